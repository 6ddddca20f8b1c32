// Annotations drawn through the real passes from pieces built in code:
// texts by their placement flags, boxes and underlines, lyric hyphens and
// extenders, hidden and pulled-back markers, line shapes, stacked columns
// and annotations standing in for a music element. Expected positions are
// derived from the note's head, the text's own measure and the parameter
// defaults named beside them.
#include "plot_fixture.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "documents/header.h"
#include "engine/anno_drawing.h"
#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/param_draw.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/pool.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/params_services.h"
#include "params/symbol_metrics.h"
#include "shell/prefs.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"

namespace {

using Dump = std::vector<std::string>;
using Change = std::function<void(Node)>;

struct Measure {
    int w = 0, ascent = 0, descent = 0, space = 0;
};

// "x1,y1-x2,y2 wN" of a dumped line, or "x,y" of a text or character.
std::string ends(const std::string &l)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0;
    if (l.rfind("line", 0) == 0) {
        std::sscanf(l.c_str() + l.find(" x"), " x%d y%d x2 %d y2 %d w%d", &x1, &y1, &x2, &y2, &w);
        return std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," + std::to_string(y2) +
               " w" + std::to_string(w);
    }
    std::sscanf(l.c_str() + l.find(" x"), " x%d y%d", &x1, &y1);
    return std::to_string(x1) + "," + std::to_string(y1);
}
std::string pt(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
std::string seg(int x1, int y1, int x2, int y2, int w)
{
    return pt(x1, y1) + "-" + pt(x2, y2) + " w" + std::to_string(w);
}
Dump ends_of(const Dump &lines)
{
    Dump out;
    for (const std::string &l : lines)
        out.push_back(ends(l));
    return out;
}

class AnnoDrawingTest : public FormattedPageTest {
protected:
    // A text annotation in front of the next note: Times, 12 points.
    Node text(VoiceBuilder &v, const char *s, const Change &setup = {})
    {
        v.node(TPARAM);
        Node t = v.last();
        set_xtextfont(t, TIMES_FONT);
        set_xtextsize(t, 12);
        if (setup)
            setup(t);
        v.node(PDATA);
        const std::string str(s);
        for (size_t at = 0; at == 0 || at < str.size(); at += 21) {
            v.node(TEXT);
            for (size_t i = 0; i < 21 && at + i < str.size(); ++i)
                set_xtext(v.last(), int(i), uint8_t(str[at + i]));
        }
        return t;
    }
    // A line annotation in front of the next note, from (dx, dy) off the
    // head by (ex, ey), 1 point wide.
    Node line(VoiceBuilder &v, int dx, int dy, int ex, int ey, const Change &setup = {})
    {
        v.node(LINE);
        Node l = v.last();
        set_xstartx(l, int16_t(dx));
        set_xstarty(l, int16_t(dy));
        set_xendx(l, int16_t(ex));
        set_xendy(l, int16_t(ey));
        set_xlinewidth(l, 10);
        if (setup)
            setup(l);
        v.node(PDATA);
        return l;
    }
    VoiceBuilder &fresh_voice()
    {
        pieces.emplace_back(std::make_unique<PieceBuilder>());
        VoiceBuilder &v = pieces.back()->voice();
        v.clef(TREBLE_CLEF).time(4, 4);
        return v;
    }
    void format(VoiceBuilder &v)
    {
        set_xendpage(v.end(), 1);
        oldpage = -500;
        count_pages();
        ASSERT_EQ(format_page(1, 0), 1);
    }
    static Measure measure(Node note, Node t)
    {
        int16_t w = 0, a = 0, d = 0, hw = 0, h = 0, bu = 0, eu = 0;
        text_width(note, t, &w, &a, &d, &hw, &h, &bu, &eu);
        return {w, a, d, hw};
    }
    static int hdx(Node note) { return xhdx(ntdata_of(note)); }
    static int hdy(Node note) { return xhdy(ntdata_of(note)); }
    static int page_width() { return screen_scale * page_pixels.width; }
    static int param(int16_t p, Node note) { return xval_int(p, note, nullptr); }
    static int min_width(int w) { return std::max(w, int(option_word(current_context, OPT_MIN_LINE_WIDTH))); }

    std::vector<std::unique_ptr<PieceBuilder>> pieces;
};

// A text stands at its note's head plus its offsets, moved left by its
// whole or half width when justified; locked to the page, its x counts
// from the left edge, the middle or the right edge.
TEST_F(AnnoDrawingTest, TextPlacementByJustificationAndLocks)
{
    struct Case {
        const char *name;
        Change set;
        std::function<int(int hx, int w, int W)> x;
        bool from_staff;
    } cases[] = {
        {"left", [](Node) {}, [](int hx, int, int) { return hx + 100; }, false},
        {"centred", [](Node t) { set_xjustified(t, 1); }, [](int hx, int w, int) { return hx + 100 - w / 2; }, false},
        {"right", [](Node t) { set_xjustified(t, 2); }, [](int hx, int w, int) { return hx + 100 - w; }, false},
        {"page left",
         [](Node t) {
             set_xpagemargin(t, 1);
             set_xtextx(t, 500);
         },
         [](int, int, int) { return 500; }, false},
        {"page middle",
         [](Node t) {
             set_xpagemargin(t, 1);
             set_xjustified(t, 1);
             set_xtextx(t, 0);
         },
         [](int, int w, int W) { return W / 2 - w / 2; }, false},
        // Ends 100 units before the page's right edge.
        {"page right",
         [](Node t) {
             set_xpagemargin(t, 1);
             set_xjustified(t, 2);
             set_xtextx(t, -100);
         },
         [](int, int w, int W) { return W - 100 - w; }, false},
        {"from the staff", [](Node t) { set_xfromstaff(t, 1); }, [](int hx, int, int) { return hx + 100; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VoiceBuilder &v = fresh_voice();
        Node t = text(v, "Allegro", [&](Node n) {
            set_xtextx(n, 100);
            set_xtexty(n, 300);
            c.set(n);
        });
        v.note(1, 42).bar();
        format(v);
        Node note = v.notes[0];
        const Measure m = measure(note, t);
        ASSERT_GT(m.w, 0);
        const int x = c.x(hdx(note), m.w, page_width());
        const int y = (c.from_staff ? staff_data[0].ymid : hdy(note)) + 300;
        EXPECT_EQ(ge_dump_codes({GP_ANNO}), Dump{"text p1 o0:0 ps0 x" + std::to_string(x) + " y" +
                                                 std::to_string(y) + " f-5 s12 \"Allegro\""});
        Node pd = next(t);
        EXPECT_EQ(seg(xx1(pd), xy1(pd), xx2(pd), xy2(pd), 0), seg(x, y, x + m.w, y, 0));
        EXPECT_EQ(xhyphen_w(pd), 0);
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

// A box 40 units beside and 20 above and below the text (parameters 303,
// 304), of 10-unit lines (305); a chord symbol's underline is a line of
// width 10 (593) 20 units below the baseline (594), and its text is drawn
// without the underline style.
TEST_F(AnnoDrawingTest, BoxedTextAndChordSymbolUnderline)
{
    VoiceBuilder &v = fresh_voice();
    Node boxed = text(v, "Solo", [](Node t) {
        set_xboxed(t, 1);
        set_xtexty(t, 400);
    });
    v.note(2, 42);
    Node chord = text(v, "Cm7", [](Node t) {
        set_xchordsym(t, 1);
        set_xtextface(t, 4 | 1);
        set_xtexty(t, 400);
    });
    v.note(2, 42).bar();
    format(v);
    Node n0 = v.notes[0], n1 = v.notes[1];
    const Measure b = measure(n0, boxed), c = measure(n1, chord);
    const int l = hdx(n0) - 40, r = hdx(n0) + b.w + 40;
    const int bot = hdy(n0) + 400 - b.descent - 20, top = hdy(n0) + 400 + b.ascent + 20;
    Dump lines;
    for (const std::string &s : ge_dump_codes({GP_ANNO}))
        if (s.rfind("line", 0) == 0)
            lines.push_back(ends(s));
    const int cy = hdy(n1) + 400 - 20;
    const int w = min_width(10);
    EXPECT_EQ(lines, (Dump{seg(l, bot, r, bot, w), seg(r, bot, r, top, w), seg(r, top, l, top, w),
                           seg(l, top, l, bot, w), seg(hdx(n1), cy, hdx(n1) + c.w, cy, w)}));
    // The chord symbol's trailer keeps bold only.
    int styles = 0;
    for (Node e = next(GE_head); e; e = next(e))
        if (raw_kind(e) == GE_CHAR && gcharnum(e) == 0 && gcharvar(e) == 0 && ganno(e) == GE_ANNO) {
            styles = styles * 10 + int(gcstyle(e));
        }
    EXPECT_EQ(styles, 1); // "Solo" plain (0), then "Cm7" bold (1)
}

// Hyphens, underscores and the faces that keep them: a syllable's final
// hyphen goes to the hyphen pass unless the text keeps it or is in a music
// face; a dynamic in the music face is drawn as written.
TEST_F(AnnoDrawingTest, LyricHyphensAndMusicFacesKeepTheirSigns)
{
    struct Case {
        const char *text;
        Change set;
        const char *drawn;
        int font;
        bool hyphens;
    } cases[] = {
        {"lo-", [](Node) {}, "lo", -5, true},
        {"lo-", [](Node t) { set_xkeep_hyphen(t, 1); }, "lo-", -5, false},
        {"f-", [](Node t) { set_xtextfont(t, VOSK_FONT); }, "f-", -1, false},
        {"ff", [](Node t) { set_xtextfont(t, VOSK_FONT); }, "ff", -1, false},
        {"_", [](Node t) { set_xtextfont(t, PIRN_FONT); }, "_", -2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        VoiceBuilder &v = fresh_voice();
        text(v, c.text, [&](Node t) {
            set_xtexty(t, -300);
            c.set(t);
        });
        v.note(2, 42).note(2, 42).bar();
        format(v);
        Dump texts = ge_dump_codes({GP_ANNO});
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.size() > 1, c.hyphens);
        EXPECT_NE(texts[0].find(" f" + std::to_string(c.font) + " s12 \"" + c.drawn + "\""), std::string::npos)
            << texts[0];
        for (size_t i = 1; i < texts.size(); ++i)
            EXPECT_NE(texts[i].find("\"-\""), std::string::npos) << texts[i];
    }
}

// The hyphens in a gap between two syllables: one centred in 1000 units,
// three at the quarters of 3000 (parameter 664 is 1440), and one whatever
// the gap when the hyphen distance is not positive.
TEST_F(AnnoDrawingTest, CentredHyphensDivideTheGap)
{
    VoiceBuilder &v = fresh_voice();
    Node first = text(v, "lo-", [](Node t) { set_xtexty(t, -300); });
    v.note(2, 42);
    Node second = text(v, "rem", [](Node t) { set_xtexty(t, -300); });
    v.note(2, 42).bar();
    format(v);
    Node pd = next(first), pd2 = next(second);
    const int hw = xhyphen_w(pd);
    ASSERT_GT(hw, 0);
    const int end = 1000, y = xy1(pd);
    struct Case {
        int gap, distance;
        std::vector<int> at; // hyphen centres from the syllable's end
    } cases[] = {
        {1000, 1440, {500}},
        {3000, 1440, {750, 1500, 2250}},
        {3000, 0, {1500}},
        {3000, -5, {1500}},
    };
    const ParamEntry saved = param_array[PARAM_CENTERED_HYPHENS_MAX_DIST];
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.gap) + " by " + std::to_string(c.distance));
        param_array[PARAM_CENTERED_HYPHENS_MAX_DIST].normal.i = int16_t(c.distance);
        param_array[PARAM_CENTERED_HYPHENS_MAX_DIST].cue.i = int16_t(c.distance);
        set_xx2(pd, int16_t(end));
        set_xx1(pd2, int16_t(end + c.gap));
        set_xy1(pd2, int16_t(y));
        GEinit(0);
        draw_lyric_hyphen(v.notes[0], first, 0);
        Dump want;
        for (int at : c.at)
            want.push_back(pt(end + at - hw / 2, y));
        EXPECT_EQ(ends_of(ge_dump_codes({GP_ANNO})), want);
    }
    param_array[PARAM_CENTERED_HYPHENS_MAX_DIST] = saved;
}

// Extender lines, 6 units wide (367) on the baseline (364): after "la_" from
// its text's end + 15 (366) to the next syllable's start - 15 (365); before
// "_," on the system's first chord from the system's left + 50 (363) to the
// punctuation - 15, which itself stands 70 + 15 (392 + 365) past its x.
TEST_F(AnnoDrawingTest, ExtenderLinesOfAMelisma)
{
    VoiceBuilder &v = fresh_voice();
    Node comma = text(v, "_,", [](Node t) { set_xtexty(t, -300); });
    v.note(4, 42);
    Node la = text(v, "la_", [](Node t) { set_xtexty(t, -300); });
    v.note(4, 42).note(4, 42);
    Node di = text(v, "di", [](Node t) { set_xtexty(t, -300); });
    v.note(4, 42).bar();
    format(v);
    Node n0 = v.notes[0], n1 = v.notes[1], n3 = v.notes[3];
    const int y = hdy(n0) - 300;
    const int comma_x = hdx(n0) + param(PARAM_RIGHT_END_UNDERLINE_EXTENDS, n0) + param(PARAM_X_OFFSET_END_UNDERLINE, n0);
    ASSERT_EQ(param(PARAM_X_OFFSET_END_UNDERLINE, n0), 15);
    EXPECT_EQ(xx1(next(comma)), comma_x);
    const Measure m = measure(n1, la);
    EXPECT_EQ(xx1(next(di)), hdx(n3));
    Dump lines;
    for (const std::string &s : ge_dump_codes({GP_ANNO}))
        if (s.rfind("line", 0) == 0)
            lines.push_back(ends(s));
    // The next syllable after "la_" is where the next chord stands, whether
    // or not it has a text.
    EXPECT_EQ(lines, (Dump{seg(system_left_x(0) + 50, y, comma_x - 15, y, min_width(6)),
                           seg(hdx(n1) + m.w + 15, y, hdx(v.notes[2]) - 15, y, min_width(6))}));
    Dump texts = ge_dump_codes({GP_ANNO});
    EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const std::string &s) { return s.find("\",\"") != s.npos; }),
              texts.end());
    EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const std::string &s) { return s.find("\"la\"") != s.npos; }),
              texts.end());
}

// A hidden text, and one dragged wholly off the page's left edge (pulled
// back so that its last 80 units show), get two marker lines 30 units below
// the baseline: a wide screen-only band in erase mode and a dotted line.
TEST_F(AnnoDrawingTest, HiddenAndPulledBackTextsAreMarked)
{
    struct Case {
        const char *name;
        Change set;
        bool pulled;
    } cases[] = {
        {"hidden", [](Node t) { set_xhidden(t, 1); }, false},
        {"off the left edge", [](Node t) { set_xtextx(t, -20000); }, true},
    };
    // Hidden texts of every class show on screen and print here.
    const uint8_t saved[2] = {prefs.disp_flags, prefs.print_flags};
    prefs.disp_flags = prefs.print_flags = 0x7F;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VoiceBuilder &v = fresh_voice();
        Node t = text(v, "rit.", [&](Node n) {
            set_xtexty(n, 300);
            c.set(n);
        });
        v.note(1, 42).bar();
        format(v);
        Node note = v.notes[0];
        const Measure m = measure(note, t);
        const int x = c.pulled ? 80 - m.w : hdx(note), y = hdy(note) + 300;
        Dump got = ge_dump_codes({GP_ANNO, GP_SCREEN_ONLY});
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(ends(got[0]), seg(x, y - 30, x + m.w, y - 30, 120)); // 10 x 12 points
        EXPECT_NE(got[0].find(" p2 "), std::string::npos);
        EXPECT_NE(got[0].find(" bic"), std::string::npos);
        EXPECT_EQ(ends(got[1]), seg(x, y - 30, x + m.w, y - 30, min_width(1)));
        EXPECT_NE(got[1].find("dash1/2"), std::string::npos);
        EXPECT_EQ(ends(got[2]), pt(x, y));
        EXPECT_EQ(xx2(next(t)), c.pulled ? 80 : x + m.w);
    }
    prefs.disp_flags = saved[0];
    prefs.print_flags = saved[1];
}

// The hidden-text settings choose where a hidden text goes: its text is
// drawn for screen and print, for the screen only, for print only, or not
// at all when its class is shown nowhere.
TEST_F(AnnoDrawingTest, HiddenTextGoesWhereTheSettingsSay)
{
    struct Case {
        uint8_t disp, print;
        int code; // 0: not drawn
    } cases[] = {
        {HIDDEN_OTHER, HIDDEN_OTHER, GP_ANNO},
        {HIDDEN_OTHER, HIDDEN_DYNAMIC, GP_SCREEN_ONLY},
        {0, HIDDEN_OTHER, GP_PRINT_ONLY},
        {HIDDEN_DYNAMIC, HIDDEN_TEMPO, 0},
    };
    const uint8_t saved[2] = {prefs.disp_flags, prefs.print_flags};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        prefs.disp_flags = c.disp;
        prefs.print_flags = c.print;
        VoiceBuilder &v = fresh_voice();
        text(v, "rit.", [](Node n) { set_xhidden(n, 1); });
        v.note(1, 42).bar();
        format(v);
        for (int code : {GP_ANNO, GP_SCREEN_ONLY, GP_PRINT_ONLY}) {
            Dump got = ge_dump_codes({code});
            const auto texts = std::count_if(got.begin(), got.end(),
                                             [](const std::string &s) { return s.find("\"rit.\"") != s.npos; });
            EXPECT_EQ(texts, code == c.code ? 1 : 0) << code;
        }
    }
    prefs.disp_flags = saved[0];
    prefs.print_flags = saved[1];
}

// A hairpin's second leg is its first reflected about the lower end: the
// legs meet at the left when the line rises, at the right when it falls.
TEST_F(AnnoDrawingTest, HairpinsOpenAndClose)
{
    struct Case {
        int dy;
        std::string leg2; // relative to the line's start
    } cases[] = {
        {60, seg(0, 0, 800, -60, 0)},
        {-60, seg(0, -120, 800, -60, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dy);
        VoiceBuilder &v = fresh_voice();
        line(v, 0, -400, 800, c.dy, [](Node l) { set_xmetaline(l, 1); });
        v.note(1, 42).bar();
        format(v);
        Node note = v.notes[0];
        const int x = hdx(note), y = hdy(note) - 400, w = min_width(10);
        Dump legs = ends_of(ge_dump_codes({GP_HAIRPIN_FIRST, GP_HAIRPIN_FIRST + 1}));
        ASSERT_EQ(legs.size(), 2u);
        EXPECT_EQ(legs[0], seg(x, y, x + 800, y + c.dy, w));
        int a = 0, b = 0, d = 0, e = 0;
        std::sscanf(c.leg2.c_str(), "%d,%d-%d,%d", &a, &b, &d, &e);
        EXPECT_EQ(legs[1], seg(x + a, y + b, x + d, y + e, w));
    }
}

// A hairpin cut at a system break: each system draws its own piece, the
// first on the first system's staff, the ending piece on the second's.
TEST_F(AnnoDrawingTest, HairpinAcrossASystemBreak)
{
    VoiceBuilder &v = fresh_voice();
    line(v, 0, -400, 1500, 60, [](Node l) { set_xmetaline(l, 1); });
    v.note(2, 42).note(2, 42).bar().system();
    line(v, -300, -400, 1500, 60, [](Node l) {
        set_xmetaline(l, 1);
        set_xline_ord(l, 1);
    });
    v.note(1, 42).bar();
    format(v);
    ASSERT_EQ(pstaves, 2);
    Dump legs = ge_dump_codes({GP_HAIRPIN_FIRST, GP_HAIRPIN_FIRST + 1});
    ASSERT_EQ(legs.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(legs[size_t(i)].find(i < 2 ? " ps0/0 " : " ps1/1 "), std::string::npos) << legs[size_t(i)];
    EXPECT_EQ(ends(legs[2]).substr(0, ends(legs[2]).find(',')), std::to_string(hdx(v.notes[2]) - 300));
}

// A tuplet bracket: its number centred on the line, less half of 70 (217)
// below it, and when 60 (218) + 2 x 30 (396) fits, hooks of 50 (395)
// toward the note and two halves stopping 30 short of the number.
TEST_F(AnnoDrawingTest, TupletBracketWithAndWithoutRoom)
{
    struct Case {
        int dx;
        bool room;
    } cases[] = {{1000, true}, {119, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dx);
        VoiceBuilder &v = fresh_voice();
        line(v, 0, 400, c.dx, 0, [](Node l) { set_xmetaline(l, 2); });
        v.note(3, 42).tuplet(3, 2).note(3, 42).tuplet(3, 2).note(3, 42).tuplet(3, 2).note(4, 42).bar();
        format(v);
        Node note = v.notes[0];
        const int x1 = hdx(note), y = hdy(note) + 400, x2 = x1 + c.dx, w = min_width(10);
        const int nw = int(char_param_width(xval_char(PARAM_FONT_TUPLET_NUMS, note, nullptr), "3"));
        const int nx = x1 + (c.dx - nw) / 2;
        Dump number = ge_dump_codes({GP_TUPLET_BRACKET_NUMBER});
        ASSERT_EQ(number.size(), 1u);
        EXPECT_EQ(ends(number[0]), pt(nx, y - 35));
        EXPECT_NE(number[0].find("\"3\""), std::string::npos);
        Dump parts = ends_of(ge_dump_codes({62, 63, 64, 65}));
        if (!c.room) {
            EXPECT_TRUE(parts.empty());
            continue;
        }
        // The line passes above the head: the hooks point down.
        EXPECT_EQ(parts, (Dump{seg(x1, y, x1, y - 50, w), seg(x2, y, x2, y - 50, w), seg(x1, y, nx - 30, y, w),
                               seg(x2 - (c.dx - nw) / 2 + 30, y, x2, y, w)}));
    }
}

// Brackets with hooks at both ends, at the end only and at the start only;
// a line below the note gets hooks pointing up.
TEST_F(AnnoDrawingTest, HookBrackets)
{
    struct Case {
        int shape;
        std::vector<int> codes;
    } cases[] = {{3, {66, 67, 68}}, {4, {67, 68}}, {5, {66, 68}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape);
        VoiceBuilder &v = fresh_voice();
        const int shape = c.shape;
        line(v, 0, -500, 900, 0, [shape](Node l) { set_xmetaline(l, uint32_t(shape)); });
        v.note(1, 42).bar();
        format(v);
        Node note = v.notes[0];
        const int x1 = hdx(note), x2 = x1 + 900, y = hdy(note) - 500, w = min_width(10);
        Dump want;
        for (int code : c.codes)
            want.push_back(code == 66 ? seg(x1, y, x1, y + 50, w)
                                      : code == 67 ? seg(x2, y, x2, y + 50, w) : seg(x1, y, x2, y, w));
        EXPECT_EQ(ends_of(ge_dump_codes({66, 67, 68})), want);
        EXPECT_EQ(ge_dump_codes({66, 67, 68}).size(), c.codes.size());
    }
}

// A stacked column: one row per character, a digit-hyphen-digit pair one
// row, at most ten rows, 12 points x 10 - 10 (615) apart, the first
// character farthest from the note above it.
TEST_F(AnnoDrawingTest, MetatextRowsAndPairs)
{
    struct Case {
        const char *text;
        Dump rows;
    } cases[] = {
        {"1-2", {"1-2"}},
        {"123456789012", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        VoiceBuilder &v = fresh_voice();
        Node t = text(v, c.text, [](Node n) {
            set_xfing(n, 1);
            set_xtexty(n, 300);
        });
        v.note(1, 42).bar();
        format(v);
        Node pd = next(t);
        const int x = xx1(pd), y = xy1(pd), x2 = xx2(pd), step = 10 * 12 - 10;
        Dump rows = ge_dump_codes({GP_METATEXT_ROW});
        ASSERT_EQ(rows.size(), c.rows.size());
        const int n = int(rows.size());
        for (int i = 0; i < n; ++i) {
            const bool pair = c.rows[size_t(i)].size() == 3;
            EXPECT_EQ(ends(rows[size_t(i)]), pt(pair ? x - (x2 - x) : x, y + (n - 1 - i) * step));
            EXPECT_NE(rows[size_t(i)].find("\"" + c.rows[size_t(i)] + "\""), std::string::npos) << rows[size_t(i)];
        }
    }
}

// Fingering is refilled from the chord's notes into the last payload bytes
// of its text; a chord of more notes than the payload holds stops at its
// first byte instead of writing into the node's header.
TEST_F(AnnoDrawingTest, FingeringTextFromAChordStaysInItsNode)
{
    VoiceBuilder &v = fresh_voice();
    Node t = text(v, "1", [](Node n) { set_xfing(n, 1); });
    v.note(1, 10);
    for (int i = 1; i < 24; ++i)
        v.chord(1, 10 + i);
    for (size_t i = 0; i < v.notes.size(); ++i)
        set_xpitch(v.notes[i], uint32_t((40 + i) << 8));
    StaffChain chain(0, 0);
    chain.chord(v.notes);
    Node tx = next(next(t));
    const int context = raw_context(tx);
    fingering_text_from_chord(t, v.notes[0]);
    EXPECT_EQ(raw_context(tx), context);
    EXPECT_EQ(raw_kind(tx), TEXT);
    EXPECT_EQ(xtext(tx, 21), 40 + 23); // the last note
    EXPECT_EQ(xtext(tx, 0), 40 + 2);   // the 22nd from the last
}

// An annotation standing in for a music element hides the element it
// names by purpose code and ordinal and is drawn itself; one naming an
// element that is gone is deleted, and the deletion can be undone.
TEST_F(AnnoDrawingTest, ReplacingAnnotations)
{
    VoiceBuilder &v = fresh_voice();
    Node kept = text(v, "x", [](Node t) {
        set_xeocvar(t, GP_NOTE_HEAD);
        set_xeocord(t, 1);
    });
    v.note(2, 42);
    Node gone = text(v, "y", [](Node t) {
        set_xeocvar(t, GP_NOTE_HEAD);
        set_xeocord(t, 2); // the note has one head
    });
    v.note(2, 42).bar();
    start_undo_group(1);
    format(v);
    Dump heads = ge_dump_codes({GP_NOTE_HEAD});
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_NE(heads[0].find(" removed"), std::string::npos) << heads[0];
    EXPECT_EQ(heads[1].find(" removed"), std::string::npos) << heads[1];
    Dump texts = ge_dump_codes({GP_ANNO});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"x\""), std::string::npos);
    auto in_voice = [&](Node n) {
        for (Node p = v.head(); p; p = next(p))
            if (p == n)
                return true;
        return false;
    };
    EXPECT_TRUE(in_voice(kept));
    EXPECT_FALSE(in_voice(gone));
    auto tparams = [&] {
        int count = 0;
        for (Node p = v.head(); p; p = next(p))
            count += raw_kind(p) == TPARAM;
        return count;
    };
    EXPECT_EQ(tparams(), 1);
    start_undo_group(1);
    undo_redo(1);
    EXPECT_EQ(tparams(), 2);
}

// A text chain longer than any buffer the document could be expected to
// keep is collected whole.
TEST_F(AnnoDrawingTest, LongTextIsCollectedWhole)
{
    VoiceBuilder &v = fresh_voice();
    std::string s;
    for (int i = 0; i < 200; ++i)
        s += char('a' + i % 26);
    Node t = text(v, s.c_str());
    v.note(1, 42).bar();
    std::string got;
    collect_text(got, t);
    EXPECT_EQ(got, s);
}

// A text in two style runs is drawn as two strings, the second going on
// where the first ends: a hyphen where the runs meet stays, the last run's
// final hyphen is left to the hyphen pass, and the runs measure together.
TEST_F(AnnoDrawingTest, StyleRunsAreDrawnInTurnAndOnlyTheLastGivesUpItsHyphen)
{
    VoiceBuilder &v = fresh_voice();
    Node head = text(v, "lo-", [](Node t) { set_xtexty(t, -300); });
    v.node(TPARAM);
    Node run = v.last();
    set_xadjacent(run, 1);
    set_xtextfont(run, TIMES_FONT);
    set_xtextsize(run, 12);
    set_xtextface(run, 1);
    v.node(TEXT);
    set_xtext(v.last(), 0, 'v');
    set_xtext(v.last(), 1, 'e');
    set_xtext(v.last(), 2, '-');
    v.note(2, 42).note(2, 42).bar();
    format(v);
    Dump texts = ge_dump_codes({GP_ANNO});
    ASSERT_GE(texts.size(), 3u);
    EXPECT_NE(texts[0].find("\"lo-\""), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("\"ve\""), std::string::npos) << texts[1];
    const std::string go_on = std::to_string(GE_CONTINUE);
    EXPECT_NE(texts[1].find(" x" + go_on + " y" + go_on), std::string::npos) << texts[1];
    for (size_t i = 2; i < texts.size(); ++i)
        EXPECT_NE(texts[i].find("\"-\""), std::string::npos) << texts[i];
    Node lone = text(v, "lo-");
    v.note(2, 42);
    EXPECT_GT(measure(v.notes[0], head).w, measure(v.notes.back(), lone).w);
}

} // namespace

namespace {

// A note drawn on the other staff takes its annotations there; on a system
// of one staff there is none, and the text stays on its own staff rather
// than naming a staff the system does not have.
TEST_F(AnnoDrawingTest, OtherStaffWithinTheSystem)
{
    VoiceBuilder &v = fresh_voice();
    Node t = text(v, "dolce", [](Node n) { set_xfromstaff(n, 1); });
    v.note(1, 42).bar();
    format(v);
    Node d = ntdata_of(v.notes[0]);
    for (uint32_t stem : {1u, 2u}) {
        SCOPED_TRACE(stem);
        set_xother_staff(d, 1);
        set_xstmdir(d, stem);
        GEinit(0);
        drawtext(t, v.notes[0], 0, 1, 0);
        Dump got = ge_dump_codes({GP_ANNO});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NE(got[0].find(" ps0 x"), std::string::npos) << got[0];
        EXPECT_EQ(ends(got[0]).substr(ends(got[0]).find(',') + 1), std::to_string(staff_data[0].ymid));
    }
}

} // namespace
