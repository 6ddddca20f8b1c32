// Typed text through the escape table into text nodes, and back into the
// escapes it was typed with.
#include "anno_fixture.h"

#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "annotations/escape_table.h"
#include "annotations/text_edit.h"
#include "engine/anno_drawing.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "support/piece_builder.h"

namespace {

class Escapes : public AnnoTest {
protected:
    void SetUp() override
    {
        AnnoTest::SetUp();
        PieceBuilder builder;
        builder.voice().note(3).layout();
        note = builder[0].notes[0];
        // Texts are typed at a note of the page shown: the note stands on a
        // staff of the page, which the text's sizes come from.
        StaffChain(0, 0).chord({note});
        pstaves = 1;
        set_xtextfont(template_text_anno, TIMES_FONT);
        set_xtextsize(template_text_anno, 12);
    }
    Node note = NIL;

    // Plain Times 12 everywhere: what typing into an empty text gives.
    static TextStyle plain(int)
    {
        TextStyle s{};
        s.tsFont = OrlanToMacFont(TIMES_FONT);
        s.tsSize = 12;
        return s;
    }

    struct Out {
        int16_t count;
        ParamChar c;
    };
    std::vector<Out> match_all(const std::string &text)
    {
        std::vector<Out> out;
        match_text_escape(nullptr, nullptr, note);
        for (size_t i = 0; i < text.size();) {
            ParamChar c{};
            c.font = TIMES_FONT;
            c.size = 12;
            int16_t n = match_text_escape(text.c_str() + i, &c, note);
            if (n <= 0)
                break;
            out.push_back({n, c});
            i += size_t(n);
        }
        return out;
    }

    // The head's runs (head, then each style run) as their characters.
    static std::vector<std::string> runs(Node head)
    {
        std::vector<std::string> v;
        for (Node r = head; r; r = next(r))
            if (raw_kind(r) == TPARAM) {
                std::string s;
                collect_text(s, r);
                v.push_back(s);
            }
        return v;
    }

    std::string round_trip(const std::string &typed)
    {
        Node head = build_text_nodes(typed, plain, note);
        std::string back;
        if (!text_to_editor(nullptr, head, note))
            return "(no escapes)";
        for (Node r = head; r; r = next(r))
            if (raw_kind(r) == TPARAM) {
                std::string s;
                collect_text(s, r);
                text_to_editor(&back, r, note, s);
            }
        destroy_Orlan_list(head);
        return back;
    }
};

TEST_F(Escapes, MatchingTakesTheLastEntryThatIsAPrefix)
{
    auto glyph = [&](int16_t p) { return xval_char(p, note, nullptr).ch; };
    struct Case {
        const char *text;
        std::vector<std::pair<int16_t, uint8_t>> out; // count, character
    } cases[] = {
        {"\\pppp", {{5, glyph(PARAM_DYNAMIC_PPPP)}}},
        {"\\pe", {{2, glyph(PARAM_DYNAMIC_P)}, {1, 'e'}}},
        {"\\ped", {{4, glyph(PARAM_PEDAL_MARKING_PED)}}},
        {"\\ffff\\f", {{5, glyph(PARAM_DYNAMIC_FFFF)}, {2, glyph(PARAM_DYNAMIC_F)}}},
        {"\\qd", {{2, glyph(PARAM_TEMPO_QUARTER_NOTE)}, {1, glyph(PARAM_DOT_TEMPO_MARKINGS_QD)}}},
        {"\\z", {{1, '\\'}, {1, 'z'}}},          // no entry: an ordinary backslash
        {"\\", {{1, '\\'}}},                      // a backslash at the very end
        {"\\b\\ix", {{5, 'x'}}},                  // toggles count with the character they touch
        {"a\\b", {{1, 'a'}, {2, 0}}},             // a toggle at the end stands for nothing
    };
    for (const Case &c : cases) {
        auto got = match_all(c.text);
        ASSERT_EQ(got.size(), c.out.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].count, c.out[i].first) << c.text << " #" << i;
            EXPECT_EQ(got[i].c.ch, c.out[i].second) << c.text << " #" << i;
        }
    }
}

TEST_F(Escapes, StyleFontAndSizeEscapesChangeTheCharactersAfterThem)
{
    auto one = [&](const char *text) { return match_all(text).back().c; };
    EXPECT_EQ(one("\\bx").style, 1);
    EXPECT_EQ(one("\\b\\ix").style, 3);
    EXPECT_EQ(one("\\b\\bx").style, 0);
    EXPECT_EQ(one("\\VOSKx").font, VOSK_FONT);
    EXPECT_EQ(one("\\SYMBOLx").font, SYMBOL_FONT);
    EXPECT_EQ(one("\\1x").size, 8);
    EXPECT_EQ(one("\\2\\2x").size, 20);
    // Glyph mode: the following characters take the parameter's font and
    // offsets until the same escape comes again.
    const ParamChar sup = xval_char(PARAM_CHORD_SUPERSCRIPT, note, nullptr);
    auto got = match_all("\\u7\\ux");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].c.font, sup.font);
    EXPECT_EQ(got[0].c.y, sup.y);
    EXPECT_EQ(got[1].c.font, TIMES_FONT);
    EXPECT_EQ(got[1].c.y, 0);
}

TEST_F(Escapes, TextNodesHoldTwentyOneCharactersAndTheirNul)
{
    struct Case {
        std::string typed;
        std::vector<int> kinds; // after the head
    } cases[] = {
        {std::string(21, 'a'), {PDATA, TEXT}},
        {std::string(22, 'a'), {PDATA, TEXT, TEXT}},
        // A style change right after a full node starts one new node only.
        {std::string(21, 'a') + "\\bb", {PDATA, TEXT, TPARAM, TEXT}},
        {"ab\\bc", {PDATA, TEXT, TPARAM, TEXT}},
        // A change before any character restyles the head itself.
        {"\\bc", {PDATA, TEXT}},
    };
    for (const Case &c : cases) {
        Node head = build_text_nodes(c.typed, plain, note);
        std::vector<int> kinds;
        for (Node n = next(head); n; n = next(n))
            kinds.push_back(raw_kind(n));
        EXPECT_EQ(kinds, c.kinds) << c.typed;
        for (Node n = next(head); n; n = next(n)) {
            if (raw_kind(n) == TEXT && n != last_of_run(head) && raw_kind(next(n)) == TEXT) {
                EXPECT_EQ(xtext(n, 21), 0u) << c.typed;
            }
        }
        destroy_Orlan_list(head);
    }
    Node empty = build_text_nodes("", plain, note);
    EXPECT_EQ(empty, NIL);
}

TEST_F(Escapes, AFingeringKeepsItsFirstTenCharactersRaw)
{
    set_xfing(template_text_anno, 1);
    Node head = build_text_nodes("1\\p2345678901234", plain, note);
    EXPECT_EQ(runs(head), (std::vector<std::string>{"1\\p2345678"}));
    EXPECT_EQ(xbackslash(head), 0u);
    destroy_Orlan_list(head);
    set_xfing(template_text_anno, 0);
}

TEST_F(Escapes, GlyphsStartRunsInTheirFontAndMarkTheHead)
{
    Node head = build_text_nodes("Allegro \\q = 120", plain, note);
    EXPECT_EQ(xbackslash(head), 1u);
    const uint8_t q = xval_char(PARAM_TEMPO_QUARTER_NOTE, note, nullptr).ch;
    EXPECT_EQ(runs(head), (std::vector<std::string>{"Allegro ", std::string(1, char(q)), " = 120"}));
    EXPECT_EQ(anno_text_font(head), TIMES_FONT);
    destroy_Orlan_list(head);
    head = build_text_nodes("Allegro", plain, note);
    EXPECT_EQ(xbackslash(head), 0u);
    destroy_Orlan_list(head);
}

// Every entry, typed before an ordinary character, comes back as typed;
// so does a switch to a font that is not a music font (in those, characters
// are glyphs) and the switch back.
TEST_F(Escapes, EveryEntrySurvivesTheRoundTrip)
{
    for (const EscapeEntry &e : escape_table) {
        if (escape_class(e) == FONT_SWITCH)
            continue;
        const std::string typed = std::string(e.name) + "x";
        EXPECT_EQ(round_trip(typed), typed) << e.name;
    }
    EXPECT_EQ(round_trip("a\\SYMBOLx"), "a\\SYMBOLx");
    EXPECT_EQ(round_trip("a\\SYMBOLb\\TIMESc"), "a\\SYMBOLb\\TIMESc");
    EXPECT_EQ(round_trip("\\qd = 60"), "\\qd = 60");
    EXPECT_EQ(round_trip("\\mf\\p"), "\\mf\\p");
    EXPECT_EQ(round_trip("\\q\\qdd\\w"), "\\q\\qdd\\w");
    EXPECT_EQ(round_trip("plain text"), "(no escapes)");
}

TEST_F(Escapes, FontSwitchesSetTheFontOfWhatFollows)
{
    for (const EscapeEntry &e : escape_table) {
        if (escape_class(e) != FONT_SWITCH)
            continue;
        Node head = build_text_nodes(std::string(e.name) + "A", plain, note);
        EXPECT_EQ(int16_t(xtextfont(head)), e.value[1]) << e.name;
        destroy_Orlan_list(head);
    }
}

} // namespace
