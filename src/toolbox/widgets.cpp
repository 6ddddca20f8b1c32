// The layer's windows over Qt widgets.
#include "toolbox/widgets.h"

#include "toolbox/console.h"
#include "toolbox/event_input.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>



FrameWindow::FrameWindow()
{
    setWindowTitle("Vorn");
    area = new QMdiArea(this);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(area);

    // The Window menu. Its next and previous keys work wherever the focus
    // is in the document area.
    windows = menuBar()->addMenu("&Window");
    struct Item {
        const char *text;
        const char *keys;
        int id;
    } items[] = {
        {"&Next", "Ctrl+F6", cmdNextWindow},
        {"&Previous", "Shift+Ctrl+F6", cmdPreviousWindow},
        {"Arrange &Icons", nullptr, cmdArrangeIcons},
        {"Close All", nullptr, cmdCloseAll},
    };
    for (const Item &item : items) {
        QString text = item.text;
        int id = item.id;
        if (item.keys) {
            text += QString("\t") + item.keys;
            auto *shortcut = new QShortcut(QKeySequence(item.keys), area);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(shortcut, &QShortcut::activated, this, [id] { frame_command(id); });
        }
        QAction *action = windows->addAction(text);
        QObject::connect(action, &QAction::triggered, this, [id] { frame_command(id); });
    }
    listStart = windows->addSeparator();
    listStart->setVisible(false);
    QObject::connect(windows, &QMenu::aboutToShow, this, [this] { listWindows(); });

    // Activation moves between document windows: the one left and the one
    // entered each get an activate event.
    auto previous = std::make_shared<QPointer<QWidget>>();
    QObject::connect(area, &QMdiArea::subWindowActivated, this, [previous](QMdiSubWindow *sub) {
        QWidget *entered = sub ? sub->widget() : nullptr;
        if (*previous == entered)
            return;
        if (*previous && record_of(*previous))
            dispatch_event(*previous, WM_MDIACTIVATE, 0, 0);
        *previous = entered;
        if (entered && record_of(entered))
            dispatch_event(entered, WM_MDIACTIVATE, 0, 1);
    });
}

void FrameWindow::addAboutItem()
{
    if (about)
        return;
    windows->insertSeparator(listStart);
    about = new QAction("About Vorn...", windows);
    windows->insertAction(listStart, about);
    QObject::connect(about, &QAction::triggered, this, [] { frame_command(cmdAbout, 0x10000); });
}

QList<QMdiSubWindow *> FrameWindow::listedWindows() const
{
    QList<QMdiSubWindow *> listed;
    for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget() && record_for(sub->widget()))
            listed.append(sub);
    return listed;
}

// The document windows at the end of the Window menu, numbered from the
// first child identifier on, the active one checked.
void FrameWindow::listWindows()
{
    QList<QAction *> actions = windows->actions();
    for (qsizetype i = actions.indexOf(listStart) + 1; i < actions.size(); ++i)
        delete actions[i];
    QList<QMdiSubWindow *> listed = listedWindows();
    listStart->setVisible(!listed.isEmpty());
    for (int i = 0; i < listed.size(); ++i) {
        QString title = listed[i]->windowTitle();
        QAction *action = windows->addAction(i < 9 ? QString("&%1 %2").arg(i + 1).arg(title) : title);
        action->setCheckable(true);
        action->setChecked(listed[i] == area->activeSubWindow());
        int id = cmdFirstChild + i;
        QObject::connect(action, &QAction::triggered, this, [id] { frame_command(id); });
    }
}

// Disabling the frame for a modal dialog or an alert takes the keys from
// the document window that has them, and enabling it again does not give
// them back. Activated with no widget holding the keys, the toolkit would
// hand them to the first document window it finds, the oldest, which then
// comes to the front: a dialog closed would bring another piece forward and
// the next typed note would go into it. The window in front gets them back.
void FrameWindow::giveKeysBack()
{
    if (!isEnabled() || !centralWidget()->isEnabled() || focusWidget())
        return;
    QList<QMdiSubWindow *> stack = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        QMdiSubWindow *sub = *it;
        if (sub->isVisible() && !sub->isMinimized() && sub->widget() && record_for(sub->widget())) {
            sub->widget()->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

void FrameWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Enabled again, or activated: the activation comes before the toolkit
    // chooses the widget that gets the keys.
    if ((event->type() == QEvent::EnabledChange && isEnabled()) ||
        (event->type() == QEvent::ActivationChange && isActiveWindow()))
        giveKeysBack();
}

void FrameWindow::closeEvent(QCloseEvent *event)
{
    // Closing the frame is the application's Quit command.
    event->ignore();
    frame_command(cmdQuit, 0x10000);
}

void FrameWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    update_screen_bounds();
}

void FrameWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    update_screen_bounds();
}

namespace {

// A document window's scroll bar, which keeps the pictures of the looks it
// was drawn in. Every modal dialog disables and enables the frame, and each
// change of the active window redraws the bars; drawing a tall bar's
// gradients afresh each time costs more than copying the page beside it.
class PageScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Everything the style reads of the bar to draw it at rest.
    struct Look {
        QSize size;
        qreal ratio = 0;
        int state = 0, minimum = 0, maximum = 0, position = 0, value = 0, page = 0, step = 0;
        int orientation = 0, direction = 0;
        bool upsideDown = false;
        qint64 palette = 0;
        const QStyle *style = nullptr;
        bool operator==(const Look &) const = default;
    };
    struct Picture {
        Look look;
        QImage image;
    };
    static constexpr size_t kept_pictures = 4;  // enabled or not, active window or not
    std::vector<Picture> pictures;  // the latest first

    QImage draw(const QStyleOptionSlider &option, qreal ratio) const;
};

QImage PageScrollBar::draw(const QStyleOptionSlider &option, qreal ratio) const
{
    // Every pixel is a band's: the bands are copied in, not laid over.
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    // A tall bar is drawn a band at a time, each into a picture of its own
    // with the bar moved up over it: the toolkit splits a fill of 96 runs of
    // pixels or more (a row holds one or a few) among the threads of its
    // pool, and on a busy or single core each hand-over costs more than
    // drawing the runs. Moved by whole pixels the bar's pixels are the ones
    // drawn at once.
    const int band = ratio == std::floor(ratio) ? 64 : height();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int top = 0; top < height(); top += band) {
        QImage part(QSize(width(), std::min(band, height() - top)) * ratio, QImage::Format_ARGB32_Premultiplied);
        part.setDevicePixelRatio(ratio);
        part.fill(Qt::transparent);
        QPainter on_part(&part);
        on_part.translate(0, -top);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &on_part, this);
        on_part.end();
        painter.drawImage(QPoint(0, top), part);
    }
    return image;
}

void PageScrollBar::paintEvent(QPaintEvent *event)
{
    // Pressed, dragged or under the pointer, a part of the bar is lit
    // as only the bar itself knows: it draws itself.
    if (isSliderDown() || QWidget::mouseGrabber() == this || testAttribute(Qt::WA_UnderMouse)) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const Look look{size(), devicePixelRatioF(), int(option.state), option.minimum, option.maximum,
                    option.sliderPosition, option.sliderValue, option.pageStep, option.singleStep,
                    int(option.orientation), int(option.direction), option.upsideDown,
                    option.palette.cacheKey(), style()};
    auto found = std::find_if(pictures.begin(), pictures.end(), [&](const Picture &p) { return p.look == look; });
    if (found == pictures.end()) {
        found = pictures.insert(pictures.begin(), Picture{look, draw(option, look.ratio)});
        if (pictures.size() > kept_pictures)
            pictures.pop_back();
    } else if (found != pictures.begin()) {
        std::rotate(pictures.begin(), found, found + 1);
        found = pictures.begin();
    }
    QPainter(this).drawImage(QPoint(0, 0), found->image);
}

} // namespace

PortWindow::PortWindow(bool scrollBars, QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (!scrollBars)
        return;
    horizontal = new PageScrollBar(Qt::Horizontal, this);
    vertical = new PageScrollBar(Qt::Vertical, this);
    // The application's own steps, so that the bar and the page move alike.
    for (QScrollBar *bar : {horizontal, vertical}) {
        bar->setSingleStep(16);
        bar->setPageStep(80);
    }
    // Scroll bar codes as the application reads them from wParam.
    auto code = [](int action) -> int {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: return 0;
        case QAbstractSlider::SliderSingleStepAdd: return 1;
        case QAbstractSlider::SliderPageStepSub: return 2;
        case QAbstractSlider::SliderPageStepAdd: return 3;
        case QAbstractSlider::SliderMove: return 5;
        case QAbstractSlider::SliderToMinimum: return 6;
        case QAbstractSlider::SliderToMaximum: return 7;
        default: return -1;
        }
    };
    for (QScrollBar *bar : {horizontal, vertical}) {
        uint32_t message = bar == horizontal ? WM_HSCROLL : WM_VSCROLL;
        QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, message, code](int action) {
            int c = code(action);
            if (c >= 0)
                dispatch_event(this, message, uintptr_t(c) | (uintptr_t(bar->sliderPosition() & 0xFFFF) << 16),
                               reinterpret_cast<intptr_t>(bar));
        });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar, message] {
            dispatch_event(this, message, 4 | (uintptr_t(bar->sliderPosition() & 0xFFFF) << 16),
                           reinterpret_cast<intptr_t>(bar));
        });
    }
}

void PortWindow::paintEvent(QPaintEvent *event)
{
    GrafPtr port = record_of(this);
    if (port && port->hwnd == this && port->updatePending && events_started) {
        port->updatePending = 0;
        dispatch_event(this, WM_PAINT, 0, 0);
    }
    // A blink asks for a few pixels: only the asked part is copied.
    if (port && port->hwnd == this && port->image)
        paint_image_parts(this, *event, *port->image);
    else
        QPainter(this).fillRect(rect(), Qt::white);
}

void paint_image_parts(QWidget *window, const QPaintEvent &event, const QImage &image)
{
    QPainter p(window);
    for (const QRect &part : event.region()) {
        p.setClipRect(part);
        p.drawImage(part.topLeft(), image, part);
    }
}

void update_window_image(QWidget *window, const QRect *area)
{
    QRect shown = window->rect();
    if (const auto *port_window = dynamic_cast<const PortWindow *>(window)) {
        if (const QScrollBar *bar = port_window->vScroll(); bar && bar->isVisible())
            shown.setRight(bar->x() - 1);
        if (const QScrollBar *bar = port_window->hScroll(); bar && bar->isVisible())
            shown.setBottom(bar->y() - 1);
    }
    // One rectangle, not a region: a paint clipped to a region leaves the
    // toolkit's fast image copy for a far slower one.
    window->update(area ? (*area & shown) : shown);
}

void PortWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (horizontal) {
        int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        vertical->setGeometry(width() - extent, 0, extent, height() - extent);
        horizontal->setGeometry(0, height() - extent, width() - extent, extent);
    }
    GrafPtr port = record_of(this);
    if (port && port->hwnd == this) {
        fit_port_image(port, size());
        port->updatePending = 1;
    }
}

void PortWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (GrafPtr port = record_of(this); port && port->hwnd == this)
        port->updatePending = 1;
}

void PortWindow::mousePressEvent(QMouseEvent *e)
{
    port_window_mouse(this, e, true);
}

void PortWindow::mouseDoubleClickEvent(QMouseEvent *e)
{
    port_window_mouse(this, e, true);
}

void PortWindow::mouseReleaseEvent(QMouseEvent *e)
{
    port_window_mouse(this, e, false);
}

void PortWindow::keyPressEvent(QKeyEvent *e)
{
    port_window_key(this, e, true);
}

void PortWindow::keyReleaseEvent(QKeyEvent *e)
{
    port_window_key(this, e, false);
}

ConsoleWindow::ConsoleWindow()
{
    setWindowTitle("Console");
    view = new QTextEdit(this);
    view->setReadOnly(true);
    view->setLineWrapMode(QTextEdit::NoWrap);
    InitializeFont(view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *menus = new QMenuBar(this);
    menus->addAction("&Font...", this, [this] {
        if (ChangeFont(this))
            SetFont(view);
    });
    layout->setMenuBar(menus);
    layout->addWidget(view);
    resize(500, 300);
}

void ConsoleWindow::closeEvent(QCloseEvent *event)
{
    if (!can_show_message_box())
        return;
    auto answer = QMessageBox::question(this, "Close Console Window",
                                        "Are you sure you want to quit now?\nAll unsaved files will be lost.");
    if (answer != QMessageBox::Yes)
        event->ignore();
}
