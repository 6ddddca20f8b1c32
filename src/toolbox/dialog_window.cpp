// Dialog windows: a template's items as widgets at their places. Check boxes
// and radio buttons do not change themselves when clicked: the application
// sets them when it hears of the click, as it does on every platform.
#include "toolbox/dialog_window.h"
#include "toolbox/fonts.h"

#include "toolbox/code_page.h"
#include "toolbox/dialogs.h"
#include "toolbox/event_input.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <map>

DialogWindow *running_alert = nullptr;

namespace {

class ManualCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};

class ManualRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};

// A button whose face is the dialog's own drawing beneath it. A style's
// button panel (flat or not: styles fill flat buttons when focused or
// default) would hide that drawing, so the button paints only an outline,
// a tint while pressed and a dotted focus ring, all at its edges.
class PictureButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect box = rect().adjusted(0, 0, -1, -1);
        if (isDown()) {
            QColor tint = palette().color(QPalette::Highlight);
            tint.setAlpha(90);
            p.fillRect(box, tint);
        }
        p.setPen(palette().color(isEnabled() ? QPalette::Dark : QPalette::Mid));
        p.drawRect(box);
        if (hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            p.drawRect(box.adjusted(1, 1, -1, -1));
        }
    }
};

// The palette's titles may be longer than their buttons (a notation
// context's name is in two of them) and its information strip's lines
// longer than the strip: what does not fit is cut at its end with an
// ellipsis, so that it still reads from its first letter and nothing runs
// over the next item or the window's edge.
class FittingPushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = item_shown_text(this);
        painter.drawControl(QStyle::CE_PushButton, option);
    }
};

// Line by line, top down, as many lines as the strip holds.
class FittingLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const QFontMetrics metrics = fontMetrics();
        int top = contentsRect().top();
        for (const QString &line : item_shown_text(this).split('\n')) {
            painter.drawText(contentsRect().left(), top + metrics.ascent(), line);
            top += metrics.lineSpacing();
        }
    }
};

// Every live item widget by its address, so that a handle can be checked
// before it is used as a widget.
std::map<const void *, QPointer<QWidget>> &live_items()
{
    static std::map<const void *, QPointer<QWidget>> items;
    return items;
}

}  // namespace

QWidget *item_widget(const void *handle)
{
    auto &items = live_items();
    auto it = items.find(handle);
    if (it == items.end())
        return nullptr;
    if (!it->second) {
        items.erase(it);
        return nullptr;
    }
    return it->second;
}

QString item_qtext(QWidget *item)
{
    if (auto *edit = qobject_cast<QLineEdit *>(item))
        return edit->text();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(item))
        return edit->toPlainText();
    if (auto *label = qobject_cast<QLabel *>(item))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(item))
        return button->text();
    if (auto *box = qobject_cast<QGroupBox *>(item))
        return box->title();
    if (auto *combo = qobject_cast<QComboBox *>(item))
        return combo->currentText();
    return {};
}

QString item_shown_text(QWidget *item)
{
    const QFontMetrics metrics = item->fontMetrics();
    if (auto *button = dynamic_cast<FittingPushButton *>(item)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        return metrics.elidedText(button->text(), Qt::ElideRight, room);
    }
    if (auto *label = dynamic_cast<FittingLabel *>(item)) {
        const QRect room = label->contentsRect();
        QStringList lines;
        for (const QString &line : label->text().split('\n')) {
            if ((int(lines.size()) + 1) * metrics.lineSpacing() > room.height() + metrics.leading())
                break;
            lines.append(metrics.elidedText(line, Qt::ElideRight, room.width()));
        }
        return lines.join('\n');
    }
    return item_qtext(item);
}

DialogWindow::DialogWindow(const DialogTemplate &source, char kind, int16_t icon)
    : QDialog(nullptr), tmpl(&source), windowKindLetter(kind)
{
    setWindowTitle(display_text(source.title));
    setFixedSize(source.width, source.height);
    setModal(false);
    if (kind == 'P') {
        // The palette's rows are 18 pixels high whatever font the desktop
        // gives dialogs: its items take a font of a size that fits them.
        QFont compact = font();
        compact.setPixelSize(PALETTE_FONT_PIXELS);
        setFont(compact);
        setWindowFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    if (kind == 'A' && icon != 0) {
        auto *label = new QLabel(this);
        QStyle::StandardPixmap which = icon == 1 ? QStyle::SP_MessageBoxInformation : QStyle::SP_MessageBoxQuestion;
        label->setPixmap(style()->standardIcon(which).pixmap(32, 32));
        label->setGeometry(14, 14, 32, 32);
    }
    for (const DialogItemTemplate &t : source.items) {
        QWidget *w = make_item(t);
        w->setGeometry(t.box.x, t.box.y, t.box.w, t.box.h);
        if (t.style & item_disabled)
            w->setEnabled(false);
        items_.push_back({t.number, t.kind, w});
        live_items()[w] = w;
        if (kind == 'P')
            w->installEventFilter(this);
    }
    if (auto *def = qobject_cast<QPushButton *>(item(source.default_item)))
        def->setDefault(true);
    own_by_frame(this);
}

DialogWindow::~DialogWindow()
{
    for (const Slot &s : items_)
        live_items().erase(s.widget);
    if (running_alert == this)
        running_alert = nullptr;
}

QWidget *DialogWindow::make_item(const DialogItemTemplate &t)
{
    const int16_t number = t.number;
    QString text = display_text(t.text);
    switch (t.kind) {
    case ItemKind::push_button: {
        QPushButton *b = (t.style & item_picture) ? new PictureButton(text, this)
                         : windowKindLetter == 'P'  ? new FittingPushButton(text, this)
                                                    : new QPushButton(text, this);
        // Return and Enter are the default item's keys, also while another
        // button has the focus (as the first button of a modeless dialog
        // takes it when the dialog shows); Space presses the focused one.
        b->setAutoDefault(number == tmpl->default_item);
        connect(b, &QPushButton::clicked, this, [this, number] { command(number); });
        return b;
    }
    case ItemKind::check_box: {
        auto *b = new ManualCheckBox(text, this);
        b->setTristate(t.style & item_three_state);
        connect(b, &QAbstractButton::clicked, this, [this, number] { command(number); });
        return b;
    }
    case ItemKind::radio_button: {
        auto *b = new ManualRadioButton(text, this);
        b->setAutoExclusive(false);
        connect(b, &QAbstractButton::clicked, this, [this, number] { command(number); });
        return b;
    }
    case ItemKind::group_box:
        return new QGroupBox(text, this);
    case ItemKind::static_text: {
        if (windowKindLetter == 'P') {
            // The information strip: its lines as they come, in a smaller
            // size, so that three of them fit its two rows.
            auto *strip = new FittingLabel(text, this);
            QFont small = font();
            small.setPixelSize(PALETTE_STRIP_FONT_PIXELS);
            strip->setFont(small);
            return strip;
        }
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ItemKind::edit_text:
        if (t.style & item_multi_line) {
            auto *edit = new QPlainTextEdit(code_page_text(t.text, -1), this);
            connect(edit, &QPlainTextEdit::textChanged, this, [this, number, edit] {
                if (!edit->property("vornSetByProgram").toBool())
                    command(number);
            });
            return edit;
        } else {
            auto *edit = new QLineEdit(code_page_text(t.text, -1), this);
            connect(edit, &QLineEdit::textEdited, this, [this, number] { command(number); });
            return edit;
        }
    case ItemKind::list_box: {
        auto *list = new QListWidget(this);
        list->setSelectionMode((t.style & item_multiple_selection) ? QAbstractItemView::MultiSelection
                                                                   : QAbstractItemView::SingleSelection);
        connect(list, &QListWidget::itemClicked, this, [this, number] { command(number); });
        connect(list, &QListWidget::itemSelectionChanged, this, [this, number, list] {
            if (!list->property("vornSetByProgram").toBool())
                command(number);
        });
        return list;
    }
    case ItemKind::combo_box: {
        auto *combo = new QComboBox(this);
        if (t.text && *t.text)
            combo->addItems(code_page_text(t.text, -1).split('\n'));
        connect(combo, &QComboBox::activated, this, [this, number] { command(number); });
        return combo;
    }
    case ItemKind::user_item:
        break;
    }
    return new QWidget(this);
}

QWidget *DialogWindow::item(int16_t number) const
{
    if (number == -1)
        return nullptr;
    for (const Slot &s : items_)
        if (s.number == number)
            return s.widget;
    return nullptr;
}

ItemKind DialogWindow::item_kind(int16_t number) const
{
    for (const Slot &s : items_)
        if (s.number == number)
            return s.kind;
    return ItemKind::user_item;
}

int16_t DialogWindow::number_of(const QWidget *widget) const
{
    for (; widget && widget != this; widget = widget->parentWidget())
        for (const Slot &s : items_)
            if (s.widget == widget)
                return s.number == -1 ? 0 : s.number;
    return 0;
}

int16_t DialogWindow::escape_item() const
{
    if (tmpl->cancel_item && item_kind(tmpl->cancel_item) == ItemKind::push_button && item(tmpl->cancel_item))
        return tmpl->cancel_item;
    return 0;
}

namespace {
uint16_t item_modifiers = 0;
} // namespace

uint16_t last_item_modifiers() { return item_modifiers; }

void DialogWindow::command(int16_t number)
{
    QWidget *control = item(number);
    item_modifiers = input_context.valid
                         ? input_context.modifiers
                         : modifiers_of(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
    if (windowKindLetter != 'A')
        dispatch_event(this, WM_COMMAND, uintptr_t(number), reinterpret_cast<intptr_t>(control));
    if (windowKindLetter == 'P')
        return;  // the palette's buttons are commands of their own
    switch (item_kind(number)) {
    case ItemKind::push_button:
    case ItemKind::check_box:
    case ItemKind::radio_button:
        modal_state.alertHit = number;
        modal_state.hit = number;
        break;
    case ItemKind::list_box:
    case ItemKind::combo_box:
        modal_state.hit = number;
        break;
    case ItemKind::edit_text:
        if (modal_state.hasEditItem)
            modal_state.hit = number;
        break;
    default:
        break;
    }
}

void DialogWindow::paintEvent(QPaintEvent *event)
{
    GrafPtr port = record_for(this);
    if (!port || !port->image) {
        QDialog::paintEvent(event);
        return;
    }
    // The palette draws what it shows on its update event, as a window does
    // (not while a modal dialog holds the program's events back).
    if (windowKindLetter == 'P' && port->updatePending && events_started && !modal_state.modal) {
        port->updatePending = 0;
        dispatch_event(this, WM_PAINT, 0, 0);
    }
    paint_image_parts(this, *event, *port->image);
}

void DialogWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (GrafPtr port = record_for(this))
        port->updatePending = 1;
}

void DialogWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (windowKindLetter == 'P') {
        palette_click(event);
        return;
    }
    // In a dialog that runs modally, clicks belong to its items alone.
    if (windowKindLetter == 'D' && !modal_state.modal) {
        QPoint local = event->position().toPoint();
        InputScope scope(event->globalPosition().toPoint(), modifiers_of(event->modifiers(), event->buttons()));
        dispatch_event(this, WM_LBUTTONDOWN, 0, intptr_t((local.y() << 16) | (local.x() & 0xFFFF)));
    }
}

void DialogWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // The palette's releases are the application's too: a double click on
    // one of its buttons is told from the release of the first click.
    if (event->button() != Qt::LeftButton || windowKindLetter != 'P' || modal_state.modal)
        return;
    QPoint global = event->globalPosition().toPoint();
    QPoint local = mapFromGlobal(global);
    InputScope scope(global, modifiers_of(event->modifiers(), event->buttons()));
    dispatch_event(this, WM_LBUTTONUP, 0, intptr_t((local.y() << 16) | (local.x() & 0xFFFF)));
}

void DialogWindow::palette_click(QMouseEvent *event)
{
    QPoint global = event->globalPosition().toPoint();
    QPoint local = mapFromGlobal(global);
    intptr_t where = intptr_t((local.y() << 16) | (local.x() & 0xFFFF));
    InputScope scope(global, modifiers_of(event->modifiers(), event->buttons()));
    if (!modal_state.modal) {
        dispatch_event(this, WM_LBUTTONDOWN, 0, where);
        return;
    }
    // The click only becomes the current event, and ends the dialog.
    bool enabled = event_callback_enabled;
    event_callback_enabled = false;
    dispatch_event(this, WM_LBUTTONDOWN, 0, where);
    event_callback_enabled = enabled;
    modal_state.hit = special_palette_item;
}

bool DialogWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A click on one of the palette's buttons during a modal dialog is a
    // click on the palette.
    if (windowKindLetter == 'P' && modal_state.modal && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && watched->isWidgetType()) {
        palette_click(static_cast<QMouseEvent *>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DialogWindow::closeEvent(QCloseEvent *event)
{
    // The close box is Escape; the window goes only when the program disposes of it.
    event->ignore();
    reject();
}

void DialogWindow::reject()
{
    if (int16_t item = escape_item())
        command(item);
}

DialogWindow *dialog_window_of(GrafPtr port)
{
    if (!port || (port->filler != 'D' && port->filler != 'P'))
        return nullptr;
    return dynamic_cast<DialogWindow *>(port->hwnd);
}

DialogWindow *front_dialog_window()
{
    if (running_alert)
        return running_alert;
    return dialog_window_of(find_dialog_record());
}
