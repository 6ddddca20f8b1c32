#pragma once
// The window of a dialog, built from its template (internal to the layer
// and its tests).
#include "toolbox/dialog_templates.h"
#include "toolbox/quickdra.h"

#include <QDialog>

#include <vector>

class DialogWindow : public QDialog {
public:
    // kind: 'D' dialog, 'P' palette, 'A' alert (with its icon).
    DialogWindow(const DialogTemplate &source, char kind, int16_t icon = 0);
    ~DialogWindow() override;

    const DialogTemplate &source() const { return *tmpl; }
    char kind() const { return windowKindLetter; }
    QWidget *item(int16_t number) const;
    ItemKind item_kind(int16_t number) const;
    // The item a widget is (or lies in); 0 for none.
    int16_t number_of(const QWidget *widget) const;
    bool has_item(int16_t number) const { return item(number) != nullptr; }
    // The item a control's command answers, as Escape would; 0 for none.
    int16_t escape_item() const;
    // A control of the dialog was used: the application hears of it as the
    // window system's command, and the modal loops end on it.
    void command(int16_t number);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Slot {
        int16_t number;
        ItemKind kind;
        QWidget *widget;
    };
    QWidget *make_item(const DialogItemTemplate &t);
    void palette_click(QMouseEvent *event);

    const DialogTemplate *tmpl;
    char windowKindLetter;
    std::vector<Slot> items_;
};

// The dialog window of a dialog record; null for any other port.
DialogWindow *dialog_window_of(GrafPtr port);
// The alert that __Alert runs now, else the current dialog's window.
DialogWindow *front_dialog_window();
extern DialogWindow *running_alert;
// The item widget a handle names; null for a handle that is no live item.
QWidget *item_widget(const void *handle);
// Text of an item as the window system shows it.
QString item_qtext(QWidget *item);
// Text of an item as it is drawn: in the palette, cut to what fits.
QString item_shown_text(QWidget *item);
// Pixel sizes of the palette's font and of its information strip's.
constexpr int PALETTE_FONT_PIXELS = 11, PALETTE_STRIP_FONT_PIXELS = 10;
