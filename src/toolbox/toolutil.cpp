#include "toolbox/toolutil.h"

#include <QBitmap>
#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace {

// The arrow with an eighth note beside it: the program is busy formatting
// but the user may go on working.
QCursor formatting_cursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPolygon arrow({{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}});
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    // The note: head, stem and flag, outlined for any background.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(14, 24, 7, 5));
    p.fillRect(QRect(20, 12, 2, 14), Qt::black);
    p.drawLine(22, 12, 26, 17);
    p.drawLine(22, 13, 26, 18);
    p.end();
    return QCursor(pixmap, 0, 0);
}

const QCursor *system_cursor(SystemCursor which)
{
    // Made once and kept for the life of the process: a cursor with a
    // pixmap must not outlive the application object at exit.
    static const QCursor *const made[] = {
        new QCursor(Qt::ArrowCursor), new QCursor(Qt::IBeamCursor), new QCursor(Qt::CrossCursor),
        new QCursor(Qt::SizeAllCursor), new QCursor(Qt::WaitCursor), new QCursor(formatting_cursor()),
    };
    return made[which >= IDC_ARROW && which <= IDC_APPSTARTING ? which : IDC_ARROW];
}

}  // namespace

SystemCursor mac_cursor_to_idc(int16_t id)
{
    switch (id) {
    case 1: return IDC_IBEAM;
    case 2: return IDC_CROSS;
    case 3: return IDC_SIZE;
    case 4: return IDC_WAIT;
    case 17380: return IDC_APPSTARTING;
    default: return IDC_ARROW;
    }
}

CursHandle __GetCursor(int16_t id)
{
    static Cursor record;
    static Cursor *slot = &record;
    record = Cursor{};
    // QuickDraw's cursor handle holds a non-const pointer; the cursors are never changed.
    record.hCursor = const_cast<QCursor *>(system_cursor(mac_cursor_to_idc(id)));
    return &slot;
}
