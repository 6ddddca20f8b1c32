#pragma once
// The layer's own windows over Qt: the frame with its document area, the
// document windows (which show their port's image) and the console.
#include "toolbox/quickdra.h"

#include <QMainWindow>
#include <QWidget>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPaintEvent;
class QScrollBar;
class QTextEdit;

class FrameWindow : public QMainWindow {
public:
    FrameWindow();
    QMdiArea *mdi() const { return area; }
    QMenu *windowMenu() const { return windows; }
    // The system menu's "About Vorn..." (none until the application asks for it).
    QAction *aboutAction() const { return about; }
    void addAboutItem();
    // The document windows the Window menu lists, in the order it lists them.
    QList<QMdiSubWindow *> listedWindows() const;
    // Gives the keys to the document window in front when nothing in the
    // frame has them.
    void giveKeysBack();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void listWindows();

    QMdiArea *area;
    QMenu *windows;
    QAction *listStart;  // the separator before the list of document windows
    QAction *about = nullptr;
};

// A window whose contents are its port's image; the document windows' scroll
// bars lie over the image's right and bottom edges.
class PortWindow : public QWidget {
public:
    explicit PortWindow(bool scrollBars, QWidget *parent = nullptr);
    QScrollBar *hScroll() const { return horizontal; }
    QScrollBar *vScroll() const { return vertical; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QScrollBar *horizontal = nullptr;
    QScrollBar *vertical = nullptr;
};

class ConsoleWindow : public QWidget {
public:
    ConsoleWindow();
    QTextEdit *text() const { return view; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QTextEdit *view;
};

FrameWindow *frame_window();
// A document window's insets: the frame Qt draws around it now, which a
// window maximized in the document area does not have.
void take_document_insets(GrafPtr record, const QMdiSubWindow *sub);
// Asks for a repaint of what a window shows of its port's image (the whole
// of it without an area). Scroll bars over the image are left out: they
// change only when scrolled, and each repaint of one costs more than a page.
void update_window_image(QWidget *window, const QRect *area = nullptr);
// Copies what a paint event asks for of a window's image, one rectangle of
// its region at a time. Under a clip of many rectangles (a dialog's paint
// leaves out the opaque controls on it) the toolkit blends row by row and
// hands the rows to its thread pool; under one rectangle it copies.
void paint_image_parts(QWidget *window, const QPaintEvent &event, const QImage &image);
// Sizes a window port's image to its window, keeping what was drawn.
void fit_port_image(GrafPtr port, QSize size);
// While set, moves and resizes come from the layer itself, not the user.
extern int geometry_by_program;
// The virtual-key code the application reads for a Qt key; 0 for none.
int virtual_key(int qtKey, bool keypad);
// Installs the application-wide translation of window-system input.
void install_event_filter();
// Lets the user move a top-level window from a mouse-down at pt (screen
// coordinates) until the button is let go.
void drag_top_level_window(QWidget *window, Point pt);
