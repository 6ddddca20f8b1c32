#include "support/collisions.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "documents/header.h"
#include "engine/ge_list.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/staff_chains.h"
#include "params/params_services.h"
#include "params/symbol_metrics.h"
#include "support/ge_dump.h"
#include "toolbox/fonts.h"

namespace {

enum Cat { OTHER, HEAD, ACC, DOT, STEM, FLAG, BEAM, TIE, SLUR, TUPLET, REST, LEDGER, STAFF_LINE, ANNO_TEXT, CATS };

Cat category(int code)
{
    switch (code) {
    case GP_NOTE_HEAD: return HEAD;
    case GP_ACCIDENTAL: return ACC;
    case GP_DOT: return DOT;
    case GP_STEM_DOWN:
    case GP_STEM_UP:
    case GP_BEAMED_STEM_FIRST:
    case GP_BEAMED_STEM_FIRST + 1: return STEM;
    case GP_FLAG_UP:
    case GP_FLAG_DOWN: return FLAG;
    case GP_BEAM:
    case GP_PARTIAL_BEAM: return BEAM;
    case GP_TIE: return TIE;
    case GP_SLUR: return SLUR;
    case GP_TUPLET_NUMBER:
    case GP_TUPLET_BRACKET_NUMBER: return TUPLET;
    case GP_REST: return REST;
    case GP_LEDGER_FIRST:
    case GP_LEDGER_FIRST + 1: return LEDGER;
    case GP_STAFF_LINES: return STAFF_LINE;
    default: return OTHER;
    }
}

// When two elements of a staff may not share ink: never, only when they
// belong to different chords, always, or (a slur and a head) when the head
// lies between the slur's ends.
enum Rule { FREE, OTHER_CHORD, NEVER_TOUCH, PASSED_OVER };

Rule same_staff_rule(Cat a, Cat b)
{
    if (a > b)
        std::swap(a, b);
    static const std::map<std::pair<Cat, Cat>, Rule> rules = {
        {{HEAD, HEAD}, OTHER_CHORD},  {{HEAD, STEM}, OTHER_CHORD},  {{HEAD, FLAG}, OTHER_CHORD},
        {{HEAD, ACC}, NEVER_TOUCH},   {{HEAD, DOT}, NEVER_TOUCH},   {{HEAD, BEAM}, NEVER_TOUCH},
        {{HEAD, TIE}, NEVER_TOUCH},   {{HEAD, SLUR}, PASSED_OVER},  {{HEAD, TUPLET}, NEVER_TOUCH},
        {{HEAD, REST}, NEVER_TOUCH},  {{ACC, ACC}, OTHER_CHORD},    {{ACC, DOT}, NEVER_TOUCH},
        {{ACC, STEM}, NEVER_TOUCH},   {{ACC, FLAG}, NEVER_TOUCH},   {{ACC, BEAM}, NEVER_TOUCH},
        {{ACC, TIE}, NEVER_TOUCH},    {{ACC, SLUR}, NEVER_TOUCH},   {{ACC, TUPLET}, NEVER_TOUCH},
        {{ACC, REST}, NEVER_TOUCH},   {{DOT, DOT}, OTHER_CHORD},    {{DOT, STEM}, NEVER_TOUCH},
        {{DOT, FLAG}, NEVER_TOUCH},   {{DOT, BEAM}, NEVER_TOUCH},   {{DOT, TIE}, NEVER_TOUCH},
        {{DOT, SLUR}, NEVER_TOUCH},   {{DOT, TUPLET}, NEVER_TOUCH}, {{DOT, REST}, NEVER_TOUCH},
        {{STEM, STEM}, OTHER_CHORD},  {{STEM, FLAG}, OTHER_CHORD},  {{STEM, TUPLET}, NEVER_TOUCH},
        {{STEM, REST}, NEVER_TOUCH},  {{FLAG, FLAG}, OTHER_CHORD},  {{FLAG, TUPLET}, NEVER_TOUCH},
        {{FLAG, REST}, NEVER_TOUCH},  {{BEAM, TUPLET}, NEVER_TOUCH}, {{BEAM, REST}, NEVER_TOUCH},
        {{REST, REST}, OTHER_CHORD},
    };
    auto it = rules.find({a, b});
    return it == rules.end() ? FREE : it->second;
}

// What of one staff may not reach into another staff's music and lines;
// a beam keeps clear of all of that music, stems and beams as well.
bool reaches(Cat c) { return c == HEAD || c == ACC || c == STEM || c == FLAG || c == BEAM || c == LEDGER; }
bool reached(Cat c) { return c == HEAD || c == ACC || c == STAFF_LINE; }
bool reached_by(Cat c, Cat other) { return reached(c) || (other == BEAM && reaches(c)); }

struct Box {
    double x1, y1, x2, y2;
};

struct Element {
    Cat cat;
    int staff;
    Node chord; // the owner's staff chord (its CDDATA), else the owner
    std::vector<Box> ink;
    Box all;
    double right; // the x that must not pass the system's end
    std::string label;
};

// The ink of a string in page units (y upward from its origin), by face
// and size, and how far it moves the pen.
struct Ink {
    Box box;
    double advance;
};

Ink string_ink(int16_t font, int size, const std::string &bytes)
{
    static std::map<std::tuple<int, int, std::string>, Ink> cache;
    auto key = std::make_tuple(int(font), size, bytes);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    QFont f(face_family(font));
    f.setPixelSize(std::max(1, size * 10));
    const int n = int(bytes.size());
    QString text = font == platform_fonts.vosk || font == platform_fonts.pirn ? private_font_text(bytes.data(), n)
                   : font == platform_fonts.symbol                             ? symbol_font_text(bytes.data(), n)
                                                                               : code_page_text(bytes.data(), n);
    QFontMetricsF metrics(f);
    QRectF r = metrics.tightBoundingRect(text);
    return cache[key] = Ink{{r.left(), -r.bottom(), r.right(), -r.top()}, metrics.horizontalAdvance(text)};
}

Box glyph_box(int16_t font, int size, int character)
{
    return string_ink(font, size, std::string(1, char(character))).box;
}

Box bounds(const std::vector<Box> &ink)
{
    Box b{1e9, 1e9, -1e9, -1e9};
    for (const Box &i : ink)
        b = {std::min(b.x1, i.x1), std::min(b.y1, i.y1), std::max(b.x2, i.x2), std::max(b.y2, i.y2)};
    return b;
}

// A stroke from p to q, half h thick, as boxes along it: a straight one as
// a single box, a slanted one in short steps.
void stroke(std::vector<Box> &ink, double px, double py, double qx, double qy, double h)
{
    const int steps = (px == qx || py == qy) ? 1 : std::max(1, int(std::hypot(qx - px, qy - py) / 15));
    for (int i = 0; i < steps; ++i) {
        double ax = px + (qx - px) * i / steps, ay = py + (qy - py) * i / steps;
        double bx = px + (qx - px) * (i + 1) / steps, by = py + (qy - py) * (i + 1) / steps;
        ink.push_back({std::min(ax, bx) - (px == qx ? h : 0), std::min(ay, by) - (py == qy ? h : 0),
                       std::max(ax, bx) + (px == qx ? h : 0), std::max(ay, by) + (py == qy ? h : 0)});
    }
}

std::string label(int code, Node owner, int x, int y)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "p%d o%s x%d y%d", code, ge_owner_label(owner).c_str(), x, y);
    return buf;
}

int purpose(Node e)
{
    int var = kind(e) == GE_CHAR ? int(gcharvar(e)) : kind(e) == GE_LINE ? int(glinevar(e)) : int(gcurvevar(e));
    return var ? var : int(ganno(e));
}

std::vector<Element> page_elements()
{
    std::vector<Element> out;
    Node owner;
    std::string text;
    double pen_x = 0, pen_y = 0; // where a text's next run goes on
    for (Node e = GE_head ? next(GE_head) : NIL; e; e = next(e)) {
        Element el{};
        switch (kind(e)) {
        case NOTEPTR: owner = xnoteptr(e); continue;
        case GE_STRING: text += reinterpret_cast<const char *>(gtext_bytes(e)); continue;
        case GE_CHAR: {
            if (gcharnum(e) == 0) {
                // A text's trailer: a run of an annotation goes where the
                // one before it ended when its x and y are that mark.
                const std::string run = std::move(text);
                text.clear();
                if (purpose(e) != GP_ANNO)
                    continue;
                if (gcharx(e) != -1111 || gchary(e) != -1111)
                    pen_x = gcharx(e), pen_y = gchary(e);
                const Ink ink = string_ink(gcfont(e), gcsize(e), run);
                if (!run.empty() && ink.box.x2 > ink.box.x1)
                    el.ink.push_back({pen_x + ink.box.x1, pen_y + ink.box.y1, pen_x + ink.box.x2, pen_y + ink.box.y2});
                el.label = label(GP_ANNO, owner, int(pen_x), int(pen_y)) + " \"" + run + "\"";
                pen_x += ink.advance;
                if (el.ink.empty())
                    continue;
                el.cat = ANNO_TEXT;
                el.staff = gcharps(e);
                break;
            }
            Box g = glyph_box(gcfont(e), gcsize(e), gcharnum(e));
            el.ink.push_back({gcharx(e) + g.x1, gchary(e) + g.y1, gcharx(e) + g.x2, gchary(e) + g.y2});
            el.staff = gcharps(e);
            el.label = label(purpose(e), owner, gcharx(e), gchary(e));
            el.right = el.ink[0].x2;
            break;
        }
        case GE_LINE: {
            const double w = glinewidth(e), x1 = glinex1(e), y1 = gliney1(e), x2 = glinex2(e), y2 = gliney2(e);
            const Cat c = category(purpose(e));
            if (c == BEAM) // the line is the beam's lower edge
                stroke(el.ink, x1, y1 + w / 2, x2, y2 + w / 2, w / 2);
            else
                stroke(el.ink, x1, y1, x2, y2, w / 2);
            if (c == BEAM) // a slanted band: each step as thick as the beam
                for (Box &b : el.ink)
                    b = {b.x1, b.y1 - w / 2, b.x2, b.y2 + w / 2};
            el.staff = glineps1(e);
            el.label = label(purpose(e), owner, glinex1(e), gliney1(e));
            el.right = std::max(x1, x2);
            break;
        }
        case GE_CURVE: {
            const double p[4][2] = {{double(gcurvex1(e)), double(gcurvey1(e))},
                                    {double(gc1x(e)), double(gc1y(e))},
                                    {double(gc2x(e)), double(gc2y(e))},
                                    {double(gcurvex2(e)), double(gcurvey2(e))}};
            auto at = [&](double t, int axis) {
                double u = 1 - t;
                return u * u * u * p[0][axis] + 3 * u * u * t * p[1][axis] + 3 * u * t * t * p[2][axis] +
                       t * t * t * p[3][axis];
            };
            constexpr int STEPS = 24;
            for (int i = 0; i < STEPS; ++i) {
                double ax = at(double(i) / STEPS, 0), ay = at(double(i) / STEPS, 1);
                double bx = at(double(i + 1) / STEPS, 0), by = at(double(i + 1) / STEPS, 1);
                el.ink.push_back({std::min(ax, bx), std::min(ay, by) - 4, std::max(ax, bx), std::max(ay, by) + 4});
            }
            el.staff = gcurveps1(e);
            el.label = label(purpose(e), owner, gcurvex1(e), gcurvey1(e));
            el.right = std::max(p[0][0], p[3][0]);
            break;
        }
        default: continue;
        }
        if (el.cat != ANNO_TEXT)
            el.cat = category(purpose(e));
        if (el.cat == OTHER && purpose(e) == GP_ANNO)
            continue; // lines of annotations answer to their own rules
        el.chord = owner && kind(owner) == NOTE && cddatptr(owner) ? cddatptr(owner) : owner;
        el.all = bounds(el.ink);
        out.push_back(std::move(el));
    }
    return out;
}

// Ink shared by more than a hair's breadth in both directions.
constexpr double HAIR = 2.0;

// A line thinner than two hairs counts once half of it is covered.
bool overlap(const Box &a, const Box &b)
{
    auto shared = [](double a1, double a2, double b1, double b2) {
        return std::min(a2, b2) - std::max(a1, b1) > std::min(HAIR, std::min(a2 - a1, b2 - b1) / 2);
    };
    return shared(a.x1, a.x2, b.x1, b.x2) && shared(a.y1, a.y2, b.y1, b.y2);
}

bool inks_meet(const Element &a, const Element &b)
{
    if (!overlap(a.all, b.all))
        return false;
    for (const Box &i : a.ink)
        for (const Box &j : b.ink)
            if (overlap(i, j))
                return true;
    return false;
}

bool forbidden(const Element &a, const Element &b)
{
    // A text is placed by its staff: it must keep clear of every other
    // staff's ink; its own staff's it may share.
    if (a.cat == ANNO_TEXT || b.cat == ANNO_TEXT)
        return a.staff != b.staff && a.staff >= 0 && b.staff >= 0 && a.cat != b.cat;
    if (a.staff != b.staff)
        return a.staff >= 0 && b.staff >= 0 &&
               ((reaches(a.cat) && reached_by(b.cat, a.cat)) || (reaches(b.cat) && reached_by(a.cat, b.cat)));
    switch (same_staff_rule(a.cat, b.cat)) {
    case FREE: return false;
    case OTHER_CHORD: return a.chord != b.chord;
    case NEVER_TOUCH: return true;
    case PASSED_OVER: {
        const Element &slur = a.cat == SLUR ? a : b, &head = a.cat == SLUR ? b : a;
        return head.all.x1 > slur.all.x1 + 10 && head.all.x2 < slur.all.x2 - 10;
    }
    }
    return false;
}

} // namespace

std::vector<std::string> collision_faults()
{
    std::vector<Element> els = page_elements();
    std::vector<std::string> faults;
    const double page_w = double(screen_scale) * page_pixels.width;
    const double page_h = option_word(current_context, OPT_PAGE_HEIGHT) * 72.0;
    for (const Element &e : els) {
        if (e.cat == ANNO_TEXT)
            continue; // a text may stand in the margins
        if (e.all.x1 < 0 || e.all.y1 < 0 || e.all.x2 > page_w || e.all.y2 > page_h)
            faults.push_back(e.label + " off the page");
        // A line at the system's end may stand on it; nothing goes past.
        if (e.staff >= 0 && e.right > system_right_x(int16_t(e.staff)) + HAIR)
            faults.push_back(e.label + " right of its system's end");
    }
    for (size_t i = 0; i < els.size(); ++i)
        for (size_t j = i + 1; j < els.size(); ++j)
            if (forbidden(els[i], els[j]) && inks_meet(els[i], els[j]))
                faults.push_back(els[i].label + " meets " + els[j].label);
    return faults;
}
