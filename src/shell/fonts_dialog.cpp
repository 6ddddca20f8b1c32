// The font chooser over the text template: what the user picks becomes the
// template's font, size and style bits.
#include "shell/parameters_dialog.h"

#include <QApplication>
#include <QFont>

#include <algorithm>

#include "model/fields.h"
#include "model/pool.h"
#include "params/font_codes.h"
#include "params/params_services.h"
#include "toolbox/console.h"
#include "toolbox/fonts.h"

namespace {

enum : uint8_t { FACE_BOLD = 1, FACE_ITALIC = 2, FACE_UNDERLINE = 4, FACE_STRIKEOUT = 8 };

} // namespace

bool fonts_dialog()
{
    const Node t = template_text_anno;
    if (!t)
        return false;
    char family[64] = {};
    GetFontName(OrlanToMacFont(int16_t(xtextfont(t))), family);
    QFont initial(QString::fromLatin1(family), std::max(1, int(xtextsize(t))));
    const unsigned face = xtextface(t);
    initial.setBold(face & FACE_BOLD);
    initial.setItalic(face & FACE_ITALIC);
    initial.setUnderline(face & FACE_UNDERLINE);
    initial.setStrikeOut(face & FACE_STRIKEOUT);
    QFont chosen;
    if (!font_dialog_runner || !font_dialog_runner(QApplication::activeWindow(), initial, &chosen))
        return false;
    int16_t number = 0;
    GetFNum(chosen.family().toLatin1().constData(), &number);
    set_xtextfont(t, MacFontToOrlan(number));
    // The size field is a signed byte; the chooser offers far more. Texts
    // keep to the sizes Point Size... allows.
    set_xtextsize(t, int8_t(std::clamp(chosen.pointSize(), SMALLEST_TEXT_SIZE, LARGEST_TEXT_SIZE)));
    set_xtextface(t, uint8_t((chosen.weight() > QFont::Normal ? FACE_BOLD : 0) | (chosen.italic() ? FACE_ITALIC : 0) |
                             (chosen.underline() ? FACE_UNDERLINE : 0) | (chosen.strikeOut() ? FACE_STRIKEOUT : 0)));
    return true;
}
