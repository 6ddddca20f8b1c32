/*
 * Runs a modal colour dialog through a replaceable function pointer. The custom colours are loaded
 * into Qt's dialog, then copied back.
 */
#include "toolbox/picker.h"

#include "toolbox/globals.h"
#include "toolbox/widgets.h"

#include <QColorDialog>

namespace {

// Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
QColor to_qcolor(uint32_t colorref) { return QColor(int(colorref & 0xFF), int(colorref >> 8 & 0xFF), int(colorref >> 16 & 0xFF)); }
uint32_t to_colorref(const QColor &c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

bool run_color_dialog(const char *prompt, const RGBColor &initial, uint32_t custom[16], RGBColor *chosen)
{
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, to_qcolor(custom[i]));
    QColor picked = QColorDialog::getColor(QColor(initial.red, initial.green, initial.blue), frame_window(), prompt);
    // Done before the cancel check, so custom colours changed in a cancelled dialog are kept.
    for (int i = 0; i < 16; ++i)
        custom[i] = to_colorref(QColorDialog::customColor(i));
    if (!picked.isValid())
        return false;
    *chosen = RGBColor{uint16_t(picked.red()), uint16_t(picked.green()), uint16_t(picked.blue())};
    return true;
}

} // namespace

ColorDialogRunner color_dialog_runner = run_color_dialog;

bool GetColor(Point, const char *prompt, const RGBColor *in, RGBColor *out)
{
    // The runner reads and writes exactly 16 entries of G->customColors.
    static_assert(USER_COLORS == 16);
    return color_dialog_runner(prompt ? prompt : "", *in, G->customColors, out);
}
