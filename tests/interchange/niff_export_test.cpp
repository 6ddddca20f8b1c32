// Pieces built in code, exported as File > Export NIFF does, checked chunk
// by chunk with an independent reading of the file, and imported again
// through the program's own import.
#include "niff_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <tuple>
#include <vector>

#include "documents/header.h"
#include "files.nif/niffio.h"
#include "documents/piece_lifecycle.h"
#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/anno_drawing.h"
#include "engine/system_drawing.h"
#include "annotations/annotations_services.h"
#include "engine/page_queries.h"
#include "interchange/interchange_services.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "interchange/niff_export.h"
#include "midi/midi_output.h"
#include "midi/playback.h"
#include "midi/smf_writer.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/shell_services.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "toolbox/files.h"

namespace {

std::string chosen_path;

bool choose(const SFDialogRequest &, char *path, size_t size)
{
    std::snprintf(path, size, "%s", chosen_path.c_str());
    return true;
}

std::vector<uint8_t> file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t be32(const std::vector<uint8_t> &b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t be16(const std::vector<uint8_t> &b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
std::string fourcc(const std::vector<uint8_t> &b, size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

// An independent reading of a written file: the RIFX form, lists whose
// children fill them, the chunk length table, chunks whose tags end at the
// chunk's end, and every chunk in file order with its fixed part.
struct Chunk {
    std::string id;
    std::vector<uint8_t> data; // fixed part
    std::vector<std::pair<int, std::vector<uint8_t>>> tags;
};
struct NiffStructure {
    std::vector<std::string> faults;
    std::vector<Chunk> chunks; // lists appear as "LIST:type"
    std::map<std::string, int32_t> fixed; // from the chunk length table
    std::vector<uint8_t> strings;

    void fault(const std::string &f) { faults.push_back(f); }
    void walk(const std::vector<uint8_t> &b, size_t from, size_t to)
    {
        size_t at = from;
        while (at < to) {
            if (at + 8 > to)
                return fault("header past its parent at " + std::to_string(at));
            const std::string id = fourcc(b, at);
            const uint32_t size = be32(b, at + 4);
            const size_t end = at + 8 + size;
            if (end > to)
                return fault(id + " runs past its parent at " + std::to_string(at));
            if (id == "LIST") {
                chunks.push_back({"LIST:" + fourcc(b, at + 8), {}, {}});
                walk(b, at + 12, end);
            } else {
                Chunk c{id, {}, {}};
                if (id == "clt ") {
                    for (size_t e = at + 8; e + 8 <= end; e += 8)
                        fixed[fourcc(b, e)] = int32_t(be32(b, e + 4));
                } else if (id == "stbl") {
                    strings.assign(b.begin() + long(at + 8), b.begin() + long(end));
                } else if (auto f = fixed.find(id); f == fixed.end()) {
                    fault("chunk " + id + " not in the chunk length table");
                } else if (f->second >= 0) {
                    if (size_t(f->second) > size)
                        fault(id + " shorter than its fixed part");
                    c.data.assign(b.begin() + long(at + 8), b.begin() + long(at + 8 + std::min<size_t>(size, size_t(f->second))));
                    size_t t = at + 8 + size_t(f->second);
                    while (t < end) {
                        if (t + 2 > end)
                            return fault("tag header past the end of " + id);
                        const size_t tag_size = b[t + 1] + (b[t + 1] & 1);
                        if (t + 2 + tag_size > end)
                            return fault("tag past the end of " + id);
                        c.tags.push_back({b[t], std::vector<uint8_t>(b.begin() + long(t + 2), b.begin() + long(t + 2 + b[t + 1]))});
                        t += 2 + tag_size;
                    }
                }
                chunks.push_back(c);
            }
            at = end + (size & 1);
        }
        if (at != to)
            fault("children do not fill their parent");
    }
    explicit NiffStructure(const std::vector<uint8_t> &b)
    {
        if (b.size() < 12 || fourcc(b, 0) != "RIFX" || fourcc(b, 8) != "NIFF") {
            fault("no RIFX form NIFF");
            return;
        }
        if (be32(b, 4) + 8 != b.size())
            fault("form size is not the file's");
        walk(b, 12, b.size());
    }
    int count(const std::string &id) const
    {
        int n = 0;
        for (const Chunk &c : chunks)
            n += c.id == id;
        return n;
    }
    const Chunk *first(const std::string &id, size_t from = 0) const
    {
        for (size_t i = from; i < chunks.size(); ++i)
            if (chunks[i].id == id)
                return &chunks[i];
        return nullptr;
    }
    // A string offset names the start of a string of the table.
    bool string_start(uint32_t offset) const
    {
        return offset < strings.size() && (offset == 0 || strings[offset - 1] == 0 || strings[offset - 1] == 1);
    }
    std::string string_at(uint32_t offset) const
    {
        return string_start(offset) ? std::string(reinterpret_cast<const char *>(strings.data() + offset)) : "?";
    }
};

// A bar line on the last staff of a system is written as reaching no
// further, which the import keeps as a separator after the bar; it draws
// nothing there, so the dumps compare without it.
std::string without_separators(std::string dump)
{
    for (size_t at; (at = dump.find(" S ")) != std::string::npos;)
        dump.erase(at, 2);
    return dump;
}

class NiffExportTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        ASSERT_NO_FATAL_FAILURE(fresh_window());
        insertion_point = NIL;
        saved_runner = sf_dialog_runner;
        sf_dialog_runner = choose;
        chosen_path = testing::TempDir() + "export-" + std::to_string(getpid()) + ".nif";
        std::remove(chosen_path.c_str());
        reports.reports.clear();
    }
    void TearDown() override
    {
        sf_dialog_runner = saved_runner;
        close_all_views_unsaved();
        std::remove(chosen_path.c_str());
        PoolTest::TearDown();
    }
    // A new piece window whose voices make way for the ones a test builds.
    void fresh_window()
    {
        ASSERT_EQ(open_new_piece_window(), 1);
        for (int v = 0; v < voice_count; ++v)
            removevc_list(piece_start[v], NIL);
        piece = PieceBuilder();
    }
    // The built piece made the window's piece, and exported.
    std::vector<uint8_t> export_piece()
    {
        for (int v = 0; v < voice_count; ++v)
            set_xendpage(piece[v].end(), 1);
        return export_open();
    }
    // The window's piece as it stands, exported.
    std::vector<uint8_t> export_open()
    {
        oldpage = -500;
        current_page = 1;
        count_pages();
        export_niff();
        return file_bytes(chosen_path);
    }
    // The exported file imported into a new window (voice ids mapped to
    // voices when asked); the voice dumps.
    std::vector<std::string> import_again(bool map_ids = false)
    {
        close_all_views_unsaved();
        reports.reports.clear();
        std::snprintf(niff_file_spec.name, sizeof niff_file_spec.name, "%s", chosen_path.c_str());
        std::snprintf(document_spec.name, sizeof document_spec.name, "%s", UNTITLED_NAME);
        document_spec.vRefNum = 92;
        DialogDriver driver;
        if (map_ids)
            driver.click(4);
        driver.click(1);
        EXPECT_EQ(open_view(2), 1);
        for (const Report &r : reports.reports)
            ADD_FAILURE() << r.level << ": " << r.message;
        std::vector<std::string> dumps;
        for (int v = 0; v < voice_count; ++v)
            dumps.push_back(without_separators(voice_dump(v)));
        return dumps;
    }
    // A voice, a piano and a two-voice staff exported and imported twice.
    void two_round_trips(bool map_ids);
    SFDialogRunner saved_runner = nullptr;
    PieceBuilder piece;
};

TEST_F(NiffExportTest, OneStaffPieceRoundTrips)
{
    VoiceBuilder &v = piece.voice("Flute");
    v.clef(TREBLE_CLEF).key({}).time(4, 4);
    v.note(3, 37).dots(1).note(4, 39).note(2, 41).bar();
    v.note(4, 40).note(4, 41).note(3, 42).rest(2).bar();
    const std::vector<uint8_t> bytes = export_piece();
    ASSERT_FALSE(bytes.empty());
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;

    NiffStructure s(bytes);
    EXPECT_EQ(s.faults, std::vector<std::string>{});
    EXPECT_EQ(s.count("LIST:page"), 1);
    EXPECT_EQ(s.count("LIST:syst"), 1);
    EXPECT_EQ(s.count("LIST:staf"), 1);
    const Chunk *info = s.first("nnfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(info->data.data()), 8), std::string("6b\0\0\0\0\0\0", 8));
    // The first slice starts a measure at 0; the dotted quarter lasts 3/8.
    const Chunk *slice = s.first("tmsl");
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->data, (std::vector<uint8_t>{tsMeasureStart, 0, 0, 0, 4}));
    const Chunk *note = s.first("note");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(be16(note->data, 2), 3);
    EXPECT_EQ(be16(note->data, 4), 8);
    const Chunk *part = s.first("part");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(s.string_at(be32(part->data, 2)), "Flute");

    const std::vector<std::string> dumps = import_again();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0], "| VFlute P0 C0 K0/0 T4/4 n3:37. n4:39 n2:41 B n4:40 n4:41 n3:42 r2 B |");
}

// A text annotation in front of the voice's next note.
void text(VoiceBuilder &v, const char *s, int font, int size, int charset = 0)
{
    v.node(TPARAM).with([&](Node t) {
        set_xtextfont(t, int16_t(font));
        set_xtextsize(t, int8_t(size));
        set_xcharset(t, uint8_t(charset));
        set_xtexty(t, -300);
        set_xfromstaff(t, 1);
    });
    v.node(PDATA).node(TEXT).with([&](Node tx) {
        for (int i = 0; s[i] && i < 21; ++i)
            set_xtext(tx, i, uint8_t(s[i]));
    });
}

void set_key(VoiceBuilder &v, int code, std::initializer_list<int> entries)
{
    v.key(entries).with([code](Node k) { set_xkey(k, uint32_t(code)); });
}

// Two parts over two pages: a flute, and a piano whose upper staff holds
// two voices; three systems, the first two on page 1.
void build_two_parts(PieceBuilder &piece)
{
    VoiceBuilder &flute = piece.voice("Flute", 0);
    VoiceBuilder &upper = piece.voice("Piano", 1, 0);
    VoiceBuilder &lower = piece.voice("Piano", 1, 1);
    auto up = [](Node n) { set_xdir(n, STEM_UP); };
    auto down = [](Node n) { set_xdir(n, STEM_DOWN); };
    auto tie = [](Node n) { set_xtie(n, 3); };
    auto slur = [](Node n) { set_xslur(n, 3); };
    // System 1: keys with two sharps, common time; a start repeat.
    flute.clef(TREBLE_CLEF);
    set_key(flute, 2, {10, 7});
    flute.time(4, 4).with([](Node t) { set_xtimetype(t, 2); });
    text(flute, "dolce", -5, 12);
    flute.note(4, 37).note(4, 38).note(3, 39).with(slur).note(3, 40).with(slur).note(3, 41).bar()
        .with([](Node b) { set_xrightdots(b, 1); });
    flute.note(3, 41).tuplet(3, 8).note(3, 40).tuplet(3, 8).note(3, 39).tuplet(3, 8)
        .note(2, 38).with(tie).bar().system();
    upper.clef(TREBLE_CLEF);
    set_key(upper, 2, {10, 7});
    upper.time(4, 4).with([](Node t) { set_xtimetype(t, 2); });
    upper.note(1, 44).with(up).bar().note(2, 44).with(up).note(2, 43).with(up).bar().system();
    lower.clef(TREBLE_CLEF);
    set_key(lower, 2, {10, 7});
    lower.time(4, 4).with([](Node t) { set_xtimetype(t, 2); });
    lower.note(2, 37).with(down).note(2, 36).with(down).bar().note(1, 35).with(down).bar().system();
    // System 2, still page 1: the tie ends; a double bar, the key changes
    // to one flat (the sharps cancelled), cut time.
    flute.note(2, 38).note(2, 39).bar().with([](Node b) { set_xdouble(b, 1); });
    set_key(flute, 8, {14 + 10, 14 + 7, 6});
    flute.time(2, 2).with([](Node t) { set_xtimetype(t, 1); });
    flute.note(1, 40).with([](Node n) { set_xstacc(n, 1); }).bar().with([](Node b) {
        set_xdouble(b, 2);
        set_xleftdots(b, 1);
    }).page();
    upper.note(1, 44).with(up).bar();
    set_key(upper, 8, {14 + 10, 14 + 7, 6});
    upper.time(2, 2).with([](Node t) { set_xtimetype(t, 1); });
    upper.note(1, 43).with(up).bar().page();
    lower.note(1, 36).with(down).bar();
    set_key(lower, 8, {14 + 10, 14 + 7, 6});
    lower.time(2, 2).with([](Node t) { set_xtimetype(t, 1); });
    lower.note(1, 35).with(down).bar().page();
    // System 3 on page 2: a bass clef, a thick-thin bar, a dotted half.
    flute.clef(BASS_CLEF).note(2, 30).dots(1).note(3, 28).bar().with([](Node b) { set_xdouble(b, 3); });
    upper.note(1, 42).with(up).bar();
    lower.note(1, 33).with(down).bar();
}

TEST_F(NiffExportTest, TwoPartsOverTwoPagesRoundTrip)
{
    build_two_parts(piece);
    const std::vector<uint8_t> bytes = export_piece();
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;
    NiffStructure s(bytes);
    EXPECT_EQ(s.faults, std::vector<std::string>{});
    EXPECT_EQ(s.count("LIST:page"), 2);
    EXPECT_EQ(s.count("LIST:syst"), 3);
    EXPECT_EQ(s.count("LIST:staf"), 6);
    // The import restates the clef and key in force at each system start
    // (the repeats in context 1), a time signature only where it stands,
    // and gives the piano's two voices back as they were, each with its
    // own stems and note values.
    const std::vector<std::string> dumps = import_again();
    EXPECT_EQ(dumps, (std::vector<std::string>{
                         "| VFlute P0 C0 K2/2 T4/4 A 'dolce' n4:37 n4:38 n3:39 n3:40 n3:41 B|: n3:41 n3:40 n3:39 "
                         "n2:38 B | C0 K2/2 n2:38 n2:39 B K8/3 T2/2 n1:40 B: | C1 K8/1 n2:30. n3:28 B |",
                         "| VPiano P1 C0 K2/2 T4/4 n1:44 B n2:44 n2:43 B | C0 K2/2 n1:44 B K8/3 T2/2 n1:43 B | C0 "
                         "K8/1 n1:42 B |",
                         "| VPiano P1 C0 K2/2 T4/4 n2:37 n2:36 B n1:35 B | C0 K2/2 n1:36 B K8/3 T2/2 n1:35 B | C0 "
                         "K8/1 n1:33 B |"}));
    // What the dumps leave out: bar forms, the tie over the system break,
    // the slur, the triplet and the staccato.
    std::vector<int> forms, tuplets;
    int ties = 0, slurred = 0, staccatos = 0;
    for (Node n = piece_start[0]; n; n = next(n)) {
        if (kind(n) == BAR)
            forms.push_back(int(xdouble(n)));
        if (kind(n) != NOTE)
            continue;
        ties += xtie(n) != 0;
        slurred += xslur(n) != 0;
        staccatos += xstacc(n);
        tuplets.push_back(int(xtupl(n)));
    }
    EXPECT_EQ(forms, (std::vector<int>{0, 0, 1, 2, 3}));
    EXPECT_EQ(tuplets, (std::vector<int>{1, 1, 1, 1, 1, 3, 3, 3, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ties, 1);
    EXPECT_GE(slurred, 1);
    EXPECT_EQ(staccatos, 1);
}

// Tag values of a chunk, by tag id.
const std::vector<uint8_t> *tag(const Chunk &c, int id)
{
    for (const auto &t : c.tags)
        if (t.first == id)
            return &t.second;
    return nullptr;
}

// The font description a chunk's FontID names, or none.
const Chunk *text_font(const NiffStructure &s, const Chunk &c)
{
    std::vector<const Chunk *> fonts;
    for (const Chunk &f : s.chunks)
        if (f.id == "fntd")
            fonts.push_back(&f);
    const std::vector<uint8_t> *id = tag(c, nifftagFontID);
    return id && id->size() == 2 && be16(*id, 0) < fonts.size() ? fonts[be16(*id, 0)] : nullptr;
}

TEST_F(NiffExportTest, MarksTextsAndLyricsAreWrittenAndRead)
{
    VoiceBuilder &v = piece.voice("Oboe");
    v.clef(TREBLE_CLEF).key({}).time(3, 4);
    const ParamChar mf = xval_char(41 + 5, NIL, nullptr);
    const char glyph[2] = {char(mf.ch), 0};
    text(v, glyph, mf.font, mf.size);
    text(v, "Allegro", -5, 12);
    text(v, "\xc1\xe8\xe1", -5, 12, 161); // Greek in its own character set
    // A syllable as the Lyrics preset makes it: centred, room left, at the
    // staff's height, its hyphen centred and its extender drawn.
    v.node(TPARAM).with([](Node t) {
        set_xtextfont(t, -5);
        set_xtextsize(t, 10);
        set_xfromstaff(t, 1);
        set_xleavespace(t, 1);
        set_xjustified(t, 1);
    });
    v.node(PDATA).node(TEXT).with([](Node tx) { set_xtext(tx, 0, 'l'); set_xtext(tx, 1, 'a'); });
    v.node(TPARAM).with([](Node t) {
        set_xtextfont(t, -5);
        set_xtextsize(t, 9);
        set_xfing(t, 1);
    });
    v.node(PDATA).node(TEXT).with([](Node tx) { set_xtext(tx, 0, '3'); });
    v.node(LINE).with([](Node l) {
        set_xmetaline(l, 1);
        set_xstarty(l, -260);
        set_xendy(l, -100);
    });
    v.node(PDATA);
    v.note(3, 37).with([](Node n) {
        set_xaccent(n, 1);
        set_xferm(n, 1);
        set_xmarc(n, 1);
    });
    v.note(3, 38).note(3, 39).bar().with([](Node b) { set_xgoto_type(b, 1); });
    v.note(2, 40).dots(1).bar();
    const std::vector<uint8_t> bytes = export_piece();
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;
    NiffStructure s(bytes);
    EXPECT_EQ(s.faults, std::vector<std::string>{});

    // The dynamic, the articulations (light accent for marcato, medium for
    // an accent of kind 1, fermata), the fingering and the hairpin.
    ASSERT_NE(s.first("dynm"), nullptr);
    EXPECT_EQ(s.first("dynm")->data, std::vector<uint8_t>{6});
    std::vector<int> articulations;
    for (const Chunk &c : s.chunks)
        if (c.id == "artc")
            articulations.push_back(be16(c.data, 0));
    EXPECT_EQ(articulations, (std::vector<int>{artLightAccent, artMediumAccent, artFermata}));
    ASSERT_NE(s.first("fing"), nullptr);
    EXPECT_EQ(s.first("fing")->data, std::vector<uint8_t>{3});
    ASSERT_EQ(s.count("hrpn"), 2);
    EXPECT_EQ(s.first("hrpn")->data, std::vector<uint8_t>{2}) << "its end stands 100 below its start: it closes";
    EXPECT_NE(tag(*s.first("hrpn"), nifftagNumberOfNodes), nullptr);
    // The first ending on the slice of the bar it starts.
    bool ending = false;
    for (const Chunk &c : s.chunks)
        if (const auto *t = c.id == "tmsl" ? tag(c, nifftagAltEnding) : nullptr)
            ending = ending || *t == std::vector<uint8_t>{1};
    EXPECT_TRUE(ending);
    // Texts point at string starts; the Greek one stands twice, the second
    // copy in UTF-8 behind the marker.
    std::vector<std::string> texts;
    for (const Chunk &c : s.chunks)
        if (c.id == "text" || c.id == "lyrc") {
            EXPECT_TRUE(s.string_start(be32(c.data, 0))) << c.id;
            texts.push_back(c.id + ":" + s.string_at(be32(c.data, 0)));
        }
    EXPECT_EQ(texts, (std::vector<std::string>{"text:Allegro", "text:\xc1\xe8\xe1", "lyrc:la"}));
    const std::string table(s.strings.begin(), s.strings.end());
    EXPECT_NE(table.find(std::string("\xc1\xe8\xe1\0\x01\xce\x91\xce\xb8\xce\xb1\0", 12)), std::string::npos);

    const std::vector<std::string> dumps = import_again();
    ASSERT_EQ(dumps.size(), 1u);
    // The dynamic comes back as its glyph; the hairpin is not read yet.
    EXPECT_EQ(dumps[0], "| VOboe P0 C0 K0/0 T3/4 A '" + std::string(glyph) +
                            "' A 'Allegro' A '\xc1\xe8\xe1' A 'la' A '3' n3:37 n3:38 n3:39 B n2:40. B |");
}

// The value of a SHORT tag of a chunk, -1 when it has none.
int short_tag(const Chunk &c, int id)
{
    const std::vector<uint8_t> *t = tag(c, id);
    return t && t->size() == 2 ? int16_t(be16(*t, 0)) : -1;
}

// A hairpin ends at the note its line reaches: the note of its ending
// piece, else the first later chord past the line's length, else the last
// chord of the system; not simply the chord after its start.
TEST_F(NiffExportTest, HairpinEndsAtTheNoteItsLineReaches)
{
    VoiceBuilder &v = piece.voice("Flute");
    v.clef(TREBLE_CLEF).key({}).time(4, 4);
    v.node(LINE).with([](Node l) {
        set_xmetaline(l, 1);
        set_xstarty(l, -260);
        set_xendy(l, -100);
    });
    const Node line = v.last();
    v.node(PDATA);
    v.note(3, 37).note(3, 38).note(3, 39).note(3, 40).bar();
    NiffStructure first(export_piece());
    ASSERT_EQ(first.faults, std::vector<std::string>{});
    int16_t x[4];
    for (int i = 0; i < 4; ++i)
        x[i] = xhdx(ntdata_of(v.notes[size_t(i)]));
    ASSERT_LT(x[1], x[2]);
    ASSERT_LT(x[2], x[3]);
    // An ending piece (same key, Resizes) in front of the third note.
    const Node ending = copyOrlan(line);
    set_xline_ord(ending, 1);
    set_xendx(ending, 30000);

    struct Case {
        const char *what;
        int16_t length; // the line's xendx
        bool ending_piece;
        int end_chord; // 1-based; 0 for none
    };
    const Case cases[] = {
        {"short line: the next chord", 1, false, 2},
        {"just short of the third chord", int16_t(x[2] - x[0] - 1), false, 3},
        {"as long as the distance to the third chord: the fourth", int16_t(x[2] - x[0]), false, 4},
        {"past every chord: the last", 30000, false, 4},
        {"its ending piece's note", 30000, true, 3}, // last: the piece stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_xendx(line, c.length);
        set_xline_resize(line, c.ending_piece);
        if (c.ending_piece) {
            insertvc(ending, back(v.notes[2]));
            insertvc(newOrlan(PDATA, 0), ending);
        }
        NiffStructure s(export_piece());
        EXPECT_EQ(s.faults, std::vector<std::string>{});
        int chord = 0, start_id = -1, end_id = -2, end_chord = 0, starts = 0;
        for (const Chunk &k : s.chunks) {
            chord += k.id == "stem";
            if (k.id != "hrpn")
                continue;
            if (k.data == std::vector<uint8_t>{0}) {
                end_id = short_tag(k, nifftagID);
                end_chord = chord;
            } else {
                ++starts;
                EXPECT_EQ(chord, 1);
                EXPECT_EQ(short_tag(k, nifftagNumberOfNodes), 2);
                start_id = short_tag(k, nifftagID);
            }
        }
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(end_chord, c.end_chord);
        EXPECT_EQ(end_id, start_id);
    }
}

// Whether a hairpin opens depends on which way its line runs from its
// start, not on where it stands: above the staff as below.
TEST_F(NiffExportTest, HairpinDirectionFollowsItsLine)
{
    VoiceBuilder &v = piece.voice("Flute");
    v.clef(TREBLE_CLEF).key({}).time(4, 4);
    v.node(LINE).with([](Node l) { set_xmetaline(l, 1); });
    const Node line = v.last();
    v.node(PDATA);
    v.note(3, 37).note(3, 38).note(3, 39).note(3, 40).bar();
    const struct {
        int16_t starty, endy;
        uint8_t direction; // 1 opens, 2 closes
    } cases[] = {{-260, -100, 2}, {-260, 100, 1}, {300, 50, 1}, {300, -50, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.starty << " " << c.endy);
        set_xstarty(line, c.starty);
        set_xendy(line, c.endy);
        NiffStructure s(export_piece());
        EXPECT_EQ(s.faults, std::vector<std::string>{});
        std::vector<std::vector<uint8_t>> starts;
        for (const Chunk &k : s.chunks)
            if (k.id == "hrpn" && k.data != std::vector<uint8_t>{0})
                starts.push_back(k.data);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0], std::vector<uint8_t>{c.direction});
    }
}

// A crescendo under the first measure and a diminuendo under the second,
// each a little off the level and ending between the third and fourth
// notes, come back each as one line drawn as it went out: from where it
// started to where it ended (not to the next note or past the bar line),
// as wide open, each leg whole inside its clip box.
TEST_F(NiffExportTest, HairpinsComeBackDrawnFromStartToEnd)
{
    VoiceBuilder &v = piece.voice("Flute");
    v.clef(TREBLE_CLEF).key({}).time(4, 4);
    for (int measure = 0; measure < 2; ++measure) {
        v.node(LINE).with([measure](Node l) {
            set_xmetaline(l, 1);
            set_xline_fromstaff(l, 1);
            set_xstartx(l, -50);
            set_xstarty(l, -300);
            set_xendx(l, 1500); // past the third note, short of the fourth
            set_xendy(l, int16_t(measure == 0 ? 90 : -40));
            GE_default_line_clip(l); // as a line drawn with the mouse gets
        });
        v.node(PDATA);
        for (int beat = 0; beat < 4; ++beat)
            v.note(3, 35 + beat);
        v.bar();
    }
    struct Leg {
        int owner, x1, y1, x2, y2, cx1, cy1, cx2, cy2;
    };
    // The legs as drawn, from the head of the piece's first note.
    auto legs = [] {
        oldpage = -500;
        EXPECT_EQ(format_page(current_page, 0), 1);
        Node first = piece_start[0];
        while (first && kind(first) != NOTE)
            first = next(first);
        const int hx = xhdx(ntdata_of(first)), hy = xhdy(ntdata_of(first));
        std::vector<Leg> out;
        for (const std::string &l : ge_dump_codes({GP_HAIRPIN_FIRST, GP_HAIRPIN_FIRST + 1})) {
            Leg g{};
            int code = 0, voice = 0, ps1 = 0, ps2 = 0, width = 0;
            EXPECT_EQ(std::sscanf(l.c_str(), "line p%d o%d:%d ps%d/%d x%d y%d x2 %d y2 %d w%d clip%d,%d,%d,%d", &code,
                                  &voice, &g.owner, &ps1, &ps2, &g.x1, &g.y1, &g.x2, &g.y2, &width, &g.cx1, &g.cy1,
                                  &g.cx2, &g.cy2),
                      14)
                << l;
            EXPECT_TRUE(std::min(g.cx1, g.cx2) <= g.x1 && g.x2 <= std::max(g.cx1, g.cx2) &&
                        std::min(g.cy1, g.cy2) <= std::min(g.y1, g.y2) &&
                        std::max(g.y1, g.y2) <= std::max(g.cy1, g.cy2))
                << "cut by its clip box: " << l;
            for (int *x : {&g.x1, &g.x2, &g.cx1, &g.cx2})
                *x -= hx;
            for (int *y : {&g.y1, &g.y2, &g.cy1, &g.cy2})
                *y -= hy;
            out.push_back(g);
        }
        return out;
    };
    auto lines = [] {
        int n = 0;
        for (Node l = piece_start[0]; l; l = next(l))
            n += kind(l) == LINE;
        return n;
    };
    set_xendpage(v.end(), 1);
    count_pages();
    current_page = 1;
    const std::vector<Leg> before = legs();
    ASSERT_EQ(before.size(), 4u);
    NiffStructure s(export_piece());
    ASSERT_EQ(s.faults, std::vector<std::string>{});
    import_again();
    ASSERT_EQ(voice_count, 1);
    EXPECT_EQ(lines(), 2) << "one line a hairpin";
    const std::vector<Leg> after = legs();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        const Leg &a = after[i], &b = before[i];
        EXPECT_EQ(std::make_tuple(a.x1, a.y1, a.x2, a.y2), std::make_tuple(b.x1, b.y1, b.x2, b.y2));
    }
}

// A tuplet's node count is the chords its bracket spans, not its divisor:
// a triplet of a quarter and an eighth has two, and each group's chords
// carry that group's id, also past a grace note inside the group.
TEST_F(NiffExportTest, TupletCountsTheChordsItSpans)
{
    VoiceBuilder &v = piece.voice("Flute");
    v.clef(TREBLE_CLEF).key({}).time(4, 4);
    v.note(3, 37).tuplet(3, 8).note(4, 38).tuplet(3, 8);
    v.note(4, 39).tuplet(3, 8).note(3, 40).tuplet(3, 8);
    v.note(4, 41).tuplet(3, 8).note(5, 42).grace().note(4, 40).tuplet(3, 8).note(4, 39).tuplet(3, 8);
    v.note(3, 38).bar();
    NiffStructure s(export_piece());
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;
    EXPECT_EQ(s.faults, std::vector<std::string>{});
    std::vector<int> counts, ids;
    for (const Chunk &k : s.chunks)
        if (k.id == "tupl") {
            ids.push_back(short_tag(k, nifftagID));
            if (const int n = short_tag(k, nifftagNumberOfNodes); n >= 0)
                counts.push_back(n);
        }
    EXPECT_EQ(counts, (std::vector<int>{2, 2, 3}));
    ASSERT_EQ(ids.size(), 7u);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(ids[2], ids[3]);
    EXPECT_EQ(ids[4], ids[5]);
    EXPECT_EQ(ids[4], ids[6]);
    EXPECT_NE(ids[0], ids[2]);
    EXPECT_NE(ids[2], ids[4]);
    EXPECT_GE(ids[0], 0);
}

// Two voices on one staff, stems uniform: the upper's eighths beamed in
// pairs beside the lower's whole, then halves beside quarters. Each voice's
// chord has its own stem, on the side it is drawn; each beam's first chord
// counts the group's chords, and its id stands on them and on no other
// chord; every slice stands in its measure.
TEST_F(NiffExportTest, EachVoiceHasItsStemAndEachBeamItsChords)
{
    VoiceBuilder &upper = piece.voice("Flute");
    VoiceBuilder &lower = piece.voice("Flute");
    set_xvoiceOnPart(lower.vinfo(), 1);
    set_xprintdir(findnext(PRINT, upper.head()), 2);
    set_xprintdir(findnext(PRINT, lower.head()), 1);
    auto beam = [](Node n) { set_xcbeam(n, 1); };
    for (VoiceBuilder *v : {&upper, &lower})
        v->clef(TREBLE_CLEF).key({}).time(4, 4);
    upper.note(4, 39).with(beam).note(4, 38).note(4, 37).with(beam).note(4, 36).note(3, 35).note(3, 35).bar();
    upper.note(2, 36).note(2, 37).bar();
    lower.note(1, 32).bar().note(3, 32).note(3, 33).note(3, 34).note(3, 33).bar();
    NiffStructure s(export_piece());
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;
    EXPECT_EQ(s.faults, std::vector<std::string>{});
    std::string stems;
    std::map<int, int> chords, counted;
    for (const Chunk &k : s.chunks) {
        if (k.id == "stem") {
            const std::vector<uint8_t> *place = tag(k, nifftagLogicalPlacement);
            stems += place && place->size() >= 2 && place->at(1) == logplaceVAbove ? "u" : "d";
        } else if (k.id == "tmsl") {
            const std::vector<uint8_t> *place = tag(k, nifftagAbsPlacement);
            EXPECT_TRUE(place && int16_t(be16(*place, 0)) >= 0 && be16(*place, 0) < 0x7FFF)
                << "a slice placed in its measure";
        } else if (k.id == "beam") {
            ++chords[short_tag(k, nifftagID)];
            if (const int n = short_tag(k, nifftagNumberOfNodes); n >= 0)
                counted[short_tag(k, nifftagID)] = n;
        }
    }
    // Bar 1: the upper voice's six chords, the lower's whole at the first;
    // bar 2: a half and a quarter, a quarter, a half and a quarter, a quarter.
    EXPECT_EQ(stems, "uduuuuu" "uddudd");
    EXPECT_EQ(chords.size(), 2u);
    EXPECT_EQ(counted, chords);
}

TEST_F(NiffExportTest, TimesBecomeTheFirstFractionThatHoldsThem)
{
    struct Case {
        int64_t ticks;
        SHORT num, den;
    };
    const Case cases[] = {
        {0, 0, 4},
        {3 * 8192, 3, 8},            // a dotted quarter
        {65536 / 12, 4, 48},         // a triplet eighth
        {65536 / 12 + 40, 4, 48},    // within 50 ticks
        {40000LL * 16384, 20000, 2}, // too long for quarters in a SHORT
    };
    for (const Case &c : cases) {
        niff_out = NiffExport{};
        const RATIONAL r = ticks_to_rational(c.ticks);
        EXPECT_EQ(r.numerator, c.num) << c.ticks;
        EXPECT_EQ(r.denominator, c.den) << c.ticks;
        EXPECT_TRUE(niff_out.unrepresentable_times.empty()) << c.ticks;
    }
    // Past every fraction: held, and kept for the one report.
    niff_out = NiffExport{};
    const RATIONAL r = ticks_to_rational(int64_t(1) << 40);
    EXPECT_EQ(r.numerator, INT16_MAX);
    EXPECT_EQ(niff_out.unrepresentable_times.size(), 1u);
    niff_out = NiffExport{};
}

// The file is built in memory and written in one call: a disk that fills
// or fails during that write, a flush, close or rename that fails, or a
// folder that cannot be written leaves the old file as it was, no side file
// beside it, and one plain message.
TEST_F(NiffExportTest, FailedWriteKeepsTheOldFileAndSaysSo)
{
    VoiceBuilder &v = piece.voice("Flute");
    v.clef(TREBLE_CLEF).key({}).time(4, 4).note(1, 37).bar();
    struct Case {
        const char *what;
        FileFaults faults;
        const char *says;
    };
    const Case cases[] = {
        {"disk full", {.failing_write = 1, .disk_full = true},
         "Vorn could not export the NIFF file: writing the file failed.\r\rNo space left on device: "},
        {"write error", {.failing_write = 1}, "Vorn could not export the NIFF file: writing the file failed."},
        {"flush", {.sync = true}, "Error in program."},
        {"close", {.close = true}, "Error in program."},
        {"rename", {.rename = true}, "Error in program."},
        {"read-only folder", {.open_for_writing = true}, "Error in program."},
    };
    const std::string folder = chosen_path.substr(0, chosen_path.rfind('/'));
    const std::string side_prefix = "." + chosen_path.substr(chosen_path.rfind('/') + 1) + ".";
    auto side_files = [&] {
        int n = 0;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            n += entry.path().filename().string().rfind(side_prefix, 0) == 0;
        return n;
    };
    std::ofstream(chosen_path) << "old";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reports.reports.clear();
        file_faults = c.faults;
        const std::vector<uint8_t> bytes = export_piece();
        file_faults = FileFaults{};
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
        EXPECT_EQ(side_files(), 0);
        ASSERT_EQ(reports.reports.size(), 1u);
        EXPECT_EQ(reports.reports[0].level, 2);
        EXPECT_EQ(reports.reports[0].message.rfind(c.says, 0), 0u) << reports.reports[0].message;
        // What the failed export left open is not held against the next file.
        EXPECT_EQ(RIFFIOChunksOpen(), 0);
        EXPECT_EQ(NIFFIOTagsOpen(), 0);
    }
    reports.reports.clear();
    NiffStructure s(export_piece());
    EXPECT_EQ(s.faults, std::vector<std::string>{});
    EXPECT_EQ(s.count("note"), 1);
    EXPECT_TRUE(reports.reports.empty());
    EXPECT_EQ(side_files(), 0);
}

TEST_F(NiffExportTest, OversizedPageIsHeldAndReportedOnce)
{
    VoiceBuilder &v = piece.voice("Flute");
    v.clef(TREBLE_CLEF).key({}).time(4, 4).note(1, 37).bar();
    set_option_word(current_context, OPT_PAGE_HEIGHT, 300); // 30 inches
    NiffStructure s(export_piece());
    EXPECT_EQ(s.faults, std::vector<std::string>{});
    const Chunk *header = s.first("pghd");
    ASSERT_NE(header, nullptr);
    const std::vector<uint8_t> *height = tag(*header, nifftagHeight);
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(be16(*height, 0), 32767);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 2);
}

TEST_F(NiffExportTest, FileMenuExportsThroughTheSaveDialog)
{
    VoiceBuilder &v = piece.voice("Flute");
    v.clef(TREBLE_CLEF).key({}).time(4, 4).note(1, 37).bar();
    for (int i = 0; i < voice_count; ++i)
        set_xendpage(piece[i].end(), 1);
    oldpage = -500;
    count_pages();
    do_menu_item(FILE_MENU, file_item::EXPORT_NIFF, LOOP_MODE);
    NiffStructure s(file_bytes(chosen_path));
    EXPECT_EQ(s.faults, std::vector<std::string>{});
    EXPECT_EQ(s.count("note"), 1);
    EXPECT_TRUE(reports.reports.empty());
    // Cancel writes nothing.
    std::remove(chosen_path.c_str());
    sf_dialog_runner = [](const SFDialogRequest &, char *, size_t) { return false; };
    do_menu_item(FILE_MENU, file_item::EXPORT_NIFF, LOOP_MODE);
    EXPECT_TRUE(file_bytes(chosen_path).empty());
}

} // namespace

// What the file carries comes back as it was: a beam that ends at the chord
// before a bar line, a whole-measure rest in 3/4, a sharp tied over a bar
// line on both notes, a text at its note in the fourth bar, a run of empty
// measures, the page size, and one time signature for two systems.
TEST_F(NiffExportTest, SmallPieceRoundTripsAsItWas)
{
    auto beam = [](Node n) { set_xcbeam(n, 1); };
    auto sharp = [](Node n) {
        set_xacc(n, 4);
        set_xaccplot(n, 1);
    };
    VoiceBuilder &v = piece.voice("Piano");
    v.clef(TREBLE_CLEF).key({}).time(3, 4);
    v.note(3, 35).note(3, 36).note(4, 37).with(beam).note(4, 38).chord(4, 40).bar();
    v.rest(2).dots(1).bar();
    v.note(3, 35).note(3, 36).note(3, 38).with(sharp).with([](Node n) { set_xtie(n, 3); }).bar();
    v.note(3, 38).with([](Node n) { set_xacc(n, 4); }); // shown on the first note only
    text(v, "dolce", -5, 12);
    v.note(3, 39).note(3, 40).bar();
    for (int m = 0; m < 4; ++m)
        v.rest(2).dots(1).bar();
    v.system();
    v.note(2, 35).dots(1).bar();
    v.rest(2).dots(1).bar();
    set_option_word(current_context, OPT_PAGE_WIDTH, 83);
    set_option_word(current_context, OPT_PAGE_HEIGHT, 117);
    auto marks = [] {
        std::vector<std::string> out;
        for (Node n = piece_start[0]; n; n = next(n))
            if (kind(n) == NOTE && xrest(n))
                out.push_back("rest " + std::to_string(xlgval(n)) + std::string(xdots(n), '.'));
            else if (kind(n) == NOTE)
                out.push_back(std::to_string(xmod7(n)) + (xacc(n) ? " acc" + std::to_string(xacc(n)) : "") +
                              (xcbeam(n) ? " beam" : "") + (xtie(n) ? " tie" : ""));
        return out;
    };
    const std::vector<std::string> before = marks();
    const std::vector<uint8_t> bytes = export_piece();
    ASSERT_FALSE(bytes.empty());
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;

    const std::vector<std::string> dumps = import_again();
    ASSERT_EQ(dumps.size(), 1u);
    // The second system restates clef and key, not the time signature.
    EXPECT_EQ(dumps[0], "| VPiano P0 C0 K0/0 T3/4 n3:35 n3:36 n4:37 n4:38+ n4:40 B r2 B n3:35 n3:36 n3:38 B n3:38 "
                        "A 'dolce' n3:39 n3:40 B r2 B r2 B r2 B r2 B | C0 K0/0 n2:35. B r2 B |");
    EXPECT_EQ(marks(), before);
    EXPECT_EQ(option_word(current_context, OPT_PAGE_WIDTH), 83);
    EXPECT_EQ(option_word(current_context, OPT_PAGE_HEIGHT), 117);
}

namespace {

// Each text of the open piece with its voice, the page staff it is drawn
// on and where it stands from its note's head, as the page is formatted.
std::vector<std::string> drawn_texts()
{
    count_pages();
    current_page = 1;
    EXPECT_EQ(reformat_page(1, 0), 1);
    std::vector<std::string> out;
    for (int v = 0; v < voice_count; ++v)
        for (Node n = piece_start[v]; n; n = next(n)) {
            if (kind(n) != TPARAM || xadjacent(n))
                continue;
            Node pdata = next(n), note = n;
            while (note && kind(note) != NOTE)
                note = next(note);
            if (!pdata || kind(pdata) != PDATA || !note || !ntdata_of(note))
                continue;
            std::string text;
            for (Node t = next(pdata); t && kind(t) == TEXT; t = next(t))
                for (int i = 0; i < xtext_count && xtext(t, i); ++i)
                    text += char(xtext(t, i));
            out.push_back("v" + std::to_string(v) + " ps" + std::to_string(xy1pstaff(pdata)) + " '" + text + "' dx" +
                          std::to_string(xx1(pdata) - xhdx(ntdata_of(note))) + " dy" +
                          std::to_string(xy1(pdata) - xhdy(ntdata_of(note))));
        }
    return out;
}

} // namespace

// A grand staff made as File > New makes it, with a text and a dynamic
// above and below each staff: after Export NIFF and Import NIFF every text
// stands on its own staff where it stood, and the staves keep their brace.
TEST_F(NiffExportTest, GrandStaffKeepsItsBraceAndItsTextsInPlace)
{
    VoiceBuilder &upper = piece.voice("Piano", 0);
    VoiceBuilder &lower = piece.voice("Piano", 1);
    for (int v = 0; v < 2; ++v) {
        Node print = findnext(PRINT, piece[v].head());
        set_xpartstaff(print, uint32_t(v));
        set_xpartstaves(print, 2);
        set_xfirst_brace(print, v == 0 ? 1 : 0);
    }
    const ParamChar mf = xval_char(41 + 5, NIL, nullptr);
    const char glyph[2] = {char(mf.ch), 0};
    auto placed = [&](VoiceBuilder &v, const char *s, int font, int size, int y) {
        text(v, s, font, size);
        set_xtexty(findprev_until(TPARAM, v.end(), 0, 0), int16_t(y));
    };
    upper.clef(TREBLE_CLEF);
    set_key(upper, 2, {10, 7});
    upper.time(4, 4);
    lower.clef(BASS_CLEF);
    set_key(lower, 2, {10, 7});
    lower.time(4, 4);
    placed(upper, "dolce", -5, 12, -300);
    placed(upper, glyph, mf.font, mf.size, -250);
    placed(upper, "cantabile", -5, 12, 250);
    upper.note(3, 37).note(3, 38).note(3, 39).note(3, 40).bar();
    placed(lower, "legato", -5, 12, -300);
    placed(lower, glyph, mf.font, mf.size, 250);
    lower.note(1, 25).bar();
    upper.note(1, 41).bar();
    lower.note(1, 23).bar();
    for (int v = 0; v < 2; ++v)
        set_xendpage(piece[v].end(), 1);
    const std::vector<std::string> before = drawn_texts();
    ASSERT_EQ(before.size(), 5u);
    export_piece();
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;

    const std::vector<std::string> dumps = import_again();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(drawn_texts(), before);
    EXPECT_EQ(xfirst_brace(findnext(PRINT, piece_start[0])), 1u);
    EXPECT_EQ(xfirst_brace(findnext(PRINT, piece_start[1])), 0u);
    EXPECT_FALSE(ge_dump_codes({GP_BRACE_TOP}).empty()) << "the brace is drawn";
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;
}

namespace {

// One style run of a text: its characters, font code, point size and face.
struct StyleRun {
    std::string text;
    int font, size, face;
    bool operator==(const StyleRun &) const = default;
};
std::ostream &operator<<(std::ostream &out, const StyleRun &r)
{
    return out << "'" << r.text << "' " << r.font << " " << r.size << "pt face " << r.face;
}

// The runs of voice 0's first text annotation.
std::vector<StyleRun> first_text_runs()
{
    std::vector<StyleRun> out;
    Node head = findnext(TPARAM, piece_start[0]);
    for (Node n = head; n && kind(n) == TPARAM && (n == head || xadjacent(n)); n = next(n)) {
        std::string text;
        collect_text(text, n);
        out.push_back({text, int(xtextfont(n)), int(xtextsize(n)), int(xtextface(n))});
        while (next(n) && kind(next(n)) != TPARAM && kind(next(n)) != NOTE)
            n = next(n);
    }
    return out;
}

// A text annotation made of the runs, in front of the voice's next note.
void styled_text(VoiceBuilder &v, const std::vector<StyleRun> &runs)
{
    for (const StyleRun &r : runs) {
        if (&r == &runs.front()) {
            text(v, r.text.c_str(), r.font, r.size);
            set_xtextface(findprev_until(TPARAM, v.end(), 0, 0), uint8_t(r.face));
            continue;
        }
        v.node(TPARAM).with([&](Node t) {
            set_xtextfont(t, int16_t(r.font));
            set_xtextsize(t, int8_t(r.size));
            set_xtextface(t, uint8_t(r.face));
            set_xadjacent(t, 1);
        });
        v.node(TEXT).with([&](Node tx) {
            for (size_t i = 0; i < r.text.size() && i < 21; ++i)
                set_xtext(tx, int(i), uint8_t(r.text[i]));
        });
    }
}

// The first NOTE after n.
Node note_after(Node n)
{
    for (n = next(n); n && kind(n) != NOTE; n = next(n)) {
    }
    return n;
}

} // namespace

// A text typed in several styles (a tempo mark with its note glyph, a
// dynamic with words, a chord symbol with a smaller figure, a text with a
// bold word) goes out as one chunk per run, each with its own string and
// its own font description, and comes back as the same runs of one text:
// what playback and Export MIDI read of it (the whole text, the tempo and
// the note value it counts) stays as it was.
TEST_F(NiffExportTest, TextsOfSeveralStylesComeBackRunByRun)
{
    const ParamChar quarter = xval_char(14, NIL, nullptr), mf = xval_char(41 + 5, NIL, nullptr);
    const char *const faces[] = {"Vosk", "Pirn", "Sonata", "Geneva", "Times", "Symbol"};
    struct Row {
        const char *name;
        std::vector<StyleRun> runs;
    };
    const Row rows[] = {
        {"tempo mark", {{"Allegro ", -5, 12, 0}, {std::string(1, char(quarter.ch)), quarter.font, 12, 0}, {" = 120", -5, 12, 0}}},
        {"dynamic with words", {{std::string(1, char(mf.ch)), mf.font, mf.size, 0}, {" dolce", -5, 12, 2}}},
        {"chord symbol", {{"C", -5, 12, 0}, {"7", -5, 9, 0}}},
        {"bold word", {{"very ", -5, 12, 0}, {"loud", -5, 12, 1}, {" here", -5, 12, 0}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        close_all_views_unsaved();
        ASSERT_NO_FATAL_FAILURE(fresh_window());
        VoiceBuilder &v = piece.voice("Flute");
        v.clef(TREBLE_CLEF).key({}).time(4, 4);
        styled_text(v, row.runs);
        if (std::string(row.name) == "chord symbol")
            set_xchordsym(findnext(TPARAM, piece_start[0]), 1);
        v.note(3, 35).note(3, 36).note(2, 37).bar();
        ASSERT_EQ(first_text_runs(), row.runs);
        auto read_back = [] {
            Node head = findnext(TPARAM, piece_start[0]);
            std::string whole;
            collect_annotation_text(whole, head);
            double tempo = 0;
            int16_t unit = 0, dots = 0;
            const bool tempo_mark = read_tempo_mark(note_after(head), head, &tempo, &unit, &dots);
            return whole + (tempo_mark ? " tempo " + std::to_string(tempo) + " unit " + std::to_string(unit) : "");
        };
        const std::string before = read_back();
        reports.reports.clear();

        NiffStructure s(export_piece());
        EXPECT_EQ(s.faults, std::vector<std::string>{});
        for (const Report &r : reports.reports)
            ADD_FAILURE() << r.level << ": " << r.message;
        std::vector<std::string> written, expected;
        for (const Chunk &c : s.chunks) {
            if (c.id != "text")
                continue;
            const Chunk *f = text_font(s, c);
            written.push_back("'" + s.string_at(be32(c.data, 0)) + "' " +
                              (f ? s.string_at(be32(f->data, 0)) + " " + std::to_string(be16(f->data, 4) / 20) +
                                       "pt face " + std::to_string(f->data.back())
                                 : "no font"));
        }
        for (const StyleRun &r : row.runs)
            expected.push_back("'" + r.text + "' " + faces[-r.font - 1] + " " + std::to_string(r.size) + "pt face " +
                               std::to_string(r.face));
        EXPECT_EQ(written, expected);

        import_again();
        ASSERT_GE(voice_count, 1);
        EXPECT_EQ(first_text_runs(), row.runs);
        EXPECT_EQ(read_back(), before);
    }
}

// Syllables made with the Lyrics preset (centred, room left, at the
// staff's height; Center Hyphen and Extend Underline checked) in two
// verses, a text drawn literally (both unchecked) and a plain text: Export
// NIFF writes as lyrics, with their verses, exactly the texts Export MIDI
// writes as lyric events, and Import NIFF brings them back as lyrics of
// their verses, each at the height it stood (an import that sizes staves
// to the standard size sets lyrics in 9 points, so their centred x moves).
TEST_F(NiffExportTest, LyricsComeBackAsLyricsOfTheirVerse)
{
    auto heights = [] {
        std::vector<std::string> out = drawn_texts();
        for (std::string &t : out)
            t.erase(t.find(" dx"), t.find(" dy") - t.find(" dx"));
        return out;
    };
    VoiceBuilder &v = piece.voice("Voice");
    v.clef(TREBLE_CLEF).key({}).time(4, 4);
    auto lyric = [&v](const char *s, int y) {
        text(v, s, -5, 12);
        Node t = findprev_until(TPARAM, v.end(), 0, 0);
        set_xleavespace(t, 1);
        set_xjustified(t, 1);
        set_xtexty(t, int16_t(y));
    };
    text(v, "Allegro", -5, 12);
    lyric("Hal-", 450);
    lyric("Sun", 600);
    v.note(3, 35);
    text(v, "dolce", -5, 12);
    set_xkeep_hyphen(findprev_until(TPARAM, v.end(), 0, 0), 1);
    set_xkeep_underline(findprev_until(TPARAM, v.end(), 0, 0), 1);
    lyric("shine", 600);
    lyric("lo", 450);
    v.note(3, 36).note(2, 37).bar();
    // Each text as its kind: "lyric" (with its verse from the NIFF file)
    // or "text", from the file, from Export MIDI and from the predicate.
    auto midi_kinds = [] {
        std::vector<std::string> out;
        for (Node n = piece_start[0]; n; n = next(n))
            if (kind(n) == TPARAM && !xadjacent(n)) {
                midi_file_write_packet(nullptr);
                write_midi_text(n);
                std::string text;
                collect_text(text, n);
                const std::vector<MidiFileEvent> &events = midi_file_events();
                out.push_back(text + (events.size() == 1 && events[0].text_type == 5 ? " lyric" : " text"));
            }
        midi_file_write_packet(nullptr);
        return out;
    };
    const std::vector<std::string> midi_before = midi_kinds();
    EXPECT_EQ(midi_before, (std::vector<std::string>{"Allegro text", "Hal- lyric", "Sun lyric", "dolce text",
                                                     "shine lyric", "lo lyric"}));
    const std::vector<std::string> places = heights();
    NiffStructure s(export_piece());
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;
    std::vector<std::string> niff_kinds;
    for (const Chunk &c : s.chunks)
        if (c.id == "text" || c.id == "lyrc")
            niff_kinds.push_back(s.string_at(be32(c.data, 0)) + (c.id == "lyrc" ? " lyric" : " text") +
                                 (c.id == "lyrc" ? " verse " + std::to_string(c.data.at(4)) : ""));
    EXPECT_EQ(niff_kinds, (std::vector<std::string>{"Allegro text", "Hal- lyric verse 0", "Sun lyric verse 1",
                                                    "dolce text", "shine lyric verse 1", "lo lyric verse 0"}));

    import_again();
    ASSERT_EQ(voice_count, 1);
    EXPECT_EQ(midi_kinds(), midi_before);
    std::vector<std::string> lyrics;
    for (Node n = piece_start[0]; n; n = next(n))
        if (kind(n) == TPARAM && is_lyric(n))
            lyrics.push_back(std::string(reinterpret_cast<const char *>(xtext_bytes(next(next(n))))) + " y" +
                             std::to_string(xtexty(n)));
    EXPECT_EQ(lyrics, (std::vector<std::string>{"Hal- y450", "Sun y600", "shine y600", "lo y450"}));
    EXPECT_EQ(heights(), places);
}

// Systems start as they did: a repeat bar after a later system's clef and
// key comes back there, with its form, the clef and key are written once,
// and no system gains a bracket the piece did not have (one staff, no
// bracket, as File > New makes it).
TEST_F(NiffExportTest, SystemStartsComeBackAsTheyWere)
{
    constexpr uint32_t NO_BRACKET = 2;
    VoiceBuilder &v = piece.voice("Flute");
    set_xfirst_bracket(findnext(PRINT, v.head()), NO_BRACKET);
    v.clef(TREBLE_CLEF).key({}).time(4, 4);
    // Each later system restates its clef and key, as the program's own
    // systems do, in front of the bar.
    v.note(1, 35).bar().note(1, 36).bar().system().clef(TREBLE_CLEF).key({});
    v.bar().with([](Node b) { set_xrightdots(b, 1); }).note(1, 37).bar().note(1, 38).bar().system();
    v.clef(TREBLE_CLEF).key({}).bar().with([](Node b) {
        set_xleftdots(b, 1);
        set_xdouble(b, 2);
    });
    v.note(1, 39).bar().note(1, 40).bar();
    for (Node n = next(v.head()); n != v.end(); n = next(n))
        if (kind(n) == ENDSYST)
            set_xbracket(n, NO_BRACKET);
    auto brackets = [] {
        std::vector<int> out;
        for (Node n = piece_start[0]; n; n = next(n))
            if (kind(n) == ENDSYST && !xendpiece(n)) {
                int16_t bracket = 0, brace = 0;
                get_bracket(note_after(n), &bracket, &brace);
                out.push_back(bracket * 10 + brace);
            }
        return out;
    };
    const std::vector<int> before = brackets();
    ASSERT_EQ(before, (std::vector<int>{20, 20, 20})) << "bracket x 10 + brace of each system";
    NiffStructure s(export_piece());
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;
    ASSERT_EQ(s.count("LIST:syst"), 3);
    EXPECT_EQ(s.count("clef"), 3) << "one clef a system";
    EXPECT_EQ(s.count("keys"), 3) << "one key a system";

    const std::vector<std::string> dumps = import_again();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0], "| VFlute P0 C0 K0/0 T4/4 n1:35 B n1:36 B | C0 K0/0 B|: n1:37 B n1:38 B | C0 K0/0 B: n1:39 B "
                        "n1:40 B |");
    std::vector<int> forms;
    for (Node n = piece_start[0]; n; n = next(n))
        if (kind(n) == BAR)
            forms.push_back(int(xdouble(n)));
    EXPECT_EQ(forms, (std::vector<int>{0, 0, 0, 0, 0, 2, 0, 0}));
    EXPECT_EQ(brackets(), before);
}

namespace {

// The fields of voice v that a NIFF round trip keeps, one token per node:
// clef, key, time, bar, system end; a note's value, step, dots, shown
// accidental (#code), beam flags ([c continues, s continues the second
// beam, e ends, f ends the second beam]), tie (~) and tuplet (/n:m); a
// rest's value and dots; an annotation above (A^) or below (Av) the staff
// and its text.
std::string kept_fields(int v)
{
    std::string out;
    auto add = [&out](const std::string &token) { out += (out.empty() ? "" : " ") + token; };
    for (Node n = piece_start[v]; n; n = next(n)) {
        switch (raw_kind(n)) {
        case ENDSYST: add("|"); break;
        case CLEF: add("C" + std::to_string(xclef(n))); break;
        case KEYSIG: add("K" + std::to_string(xkey(n)) + "/" + std::to_string(xkeycnt(n))); break;
        case TIMESIG: add("T" + std::to_string(xbpm(n)) + "/" + std::to_string(xbeat(n))); break;
        case BAR: add("B"); break;
        case TPARAM:
            if (!xadjacent(n))
                add(xtexty(n) < 0 ? "A^" : "Av");
            break;
        case TEXT: add("'" + std::string(reinterpret_cast<const char *>(xtext_bytes(n))) + "'"); break;
        case NOTE: {
            std::string t = (xrest(n) ? "r" : "n") + std::to_string(xlgval(n));
            if (!xrest(n))
                t += ":" + std::to_string(xmod7(n));
            t += std::string(xdots(n), '.');
            if (!xrest(n) && xaccplot(n) && xacc(n))
                t += "#" + std::to_string(xacc(n));
            std::string beams = std::string(xcbeam(n) ? "c" : "") + (xcsbeam(n) ? "s" : "") + (xebeam(n) ? "e" : "") +
                                (xesbeam(n) ? "f" : "");
            if (!beams.empty())
                t += "[" + beams + "]";
            if (xtie(n))
                t += "~";
            if (xtupl(n) > 1)
                t += "/" + std::to_string(xtupl(n)) + ":" + std::to_string(xintimeof(n));
            add(t);
            break;
        }
        default: break;
        }
    }
    return out;
}

void shown(Node n, int code)
{
    set_xacc(n, uint32_t(code));
    set_xaccplot(n, 1);
}

// A beam group of `count` notes of value lgval, stepping up from step.
void beamed(VoiceBuilder &v, int lgval, int count, int step)
{
    for (int i = 0; i < count; ++i) {
        v.note(lgval, step + i % 4);
        if (i + 1 < count)
            v.with([](Node n) { set_xcbeam(n, 1); });
    }
}

// A text annotation at the given height (negative: above the staff).
void text_at(VoiceBuilder &v, const char *s, int y)
{
    text(v, s, -5, 12);
    for (Node n = v.last(); n; n = back(n))
        if (raw_kind(n) == TPARAM) {
            set_xtexty(n, int16_t(y));
            break;
        }
}

} // namespace

// Every kind of record the export writes and the import reads, one row
// each, compared field by field after export and import. The expected
// fields follow from the file's terms: a beam part per beam on each side
// where the group goes on (an eighth 1, a 16th 2, a 32nd 3, a 64th 4), of
// which the piece keeps the first two as its two beam flags and the rest
// in the value; a run of n rest-only measures is one multi-measure rest
// with the numeral n, read back as n measures of their own; a whole-
// measure rest comes back as the rests that fill a new measure.
TEST_F(NiffExportTest, EveryRecordKindComesBackFieldByField)
{
    struct Row {
        const char *name;
        std::function<void(VoiceBuilder &)> build;
        std::string fields; // after export and import
        std::string rests = {}; // the file's rest shapes, :numeral, a point per 'augd', where it matters
    };
    const Row rows[] = {
        {"each accidental",
         [](VoiceBuilder &v) {
             v.time(4, 4);
             for (int code = 1; code <= 4; ++code)
                 v.note(3, 34 + code).with([code](Node n) { shown(n, code); });
             v.bar().note(1, 39).with([](Node n) { shown(n, 5); }).bar();
         },
         "| C0 K0/0 T4/4 n3:35#1 n3:36#2 n3:37#3 n3:38#4 B n1:39#5 B |"},
        {"beams of one to four levels",
         [](VoiceBuilder &v) {
             v.time(4, 4);
             beamed(v, 4, 2, 35);
             beamed(v, 5, 4, 35);
             beamed(v, 6, 8, 35);
             beamed(v, 7, 16, 35);
             v.bar();
         },
         // An eighth pair, then 16ths, 32nds and 64ths: the first note
         // continues the beam (and the second beam from 16ths on), the
         // last ends them.
         "| C0 K0/0 T4/4 n4:35[c] n4:36[e] n5:35[cs] n5:36[cs] n5:37[cs] n5:38[ef] n6:35[cs] n6:36[cs] n6:37[cs] "
         "n6:38[cs] n6:35[cs] n6:36[cs] n6:37[cs] n6:38[ef] n7:35[cs] n7:36[cs] n7:37[cs] n7:38[cs] n7:35[cs] "
         "n7:36[cs] n7:37[cs] n7:38[cs] n7:35[cs] n7:36[cs] n7:37[cs] n7:38[cs] n7:35[cs] n7:36[cs] n7:37[cs] "
         "n7:38[ef] B |"},
        {"rest runs of one, two and five measures",
         [](VoiceBuilder &v) {
             v.time(4, 4).rest(1).bar().note(1, 35).bar();
             v.rest(1).bar().rest(1).bar().note(1, 36).bar();
             for (int m = 0; m < 5; ++m)
                 v.rest(1).bar();
             v.note(1, 37).bar();
         },
         // In the file: a whole rest, then multi-measure rests of 2 and 5.
         "| C0 K0/0 T4/4 r1 B n1:35 B r1 B r1 B n1:36 B r1 B r1 B r1 B r1 B r1 B n1:37 B |", "2 12:2 12:5"},
        {"whole-measure rests in 5/4 and 7/8",
         [](VoiceBuilder &v) {
             v.time(5, 4).rest(1).whole_measure().bar().note(2, 35).dots(1).note(2, 36).bar();
             v.time(7, 8).rest(1).whole_measure().bar().note(2, 35).dots(2).bar();
         },
         // The rests the program fills such a measure with: a whole and a
         // quarter, two dotted quarters and an eighth.
         "| C0 K0/0 T5/4 r1 r3 B n2:35. n2:36 B T7/8 r3. r3. r4 B n2:35.. B |"},
        {"dotted rests in 3/4: a measure of them, a run of such measures, one among notes",
         [](VoiceBuilder &v) {
             v.time(3, 4).rest(3).dots(1).rest(3).dots(1).bar().note(2, 35).dots(1).bar();
             v.rest(2).dots(1).bar().rest(2).dots(1).bar().note(2, 36).dots(1).bar();
             v.rest(3).dots(1).note(3, 35).dots(1).bar();
         },
         // Only the rest drawn as itself is dotted in the file: a rest drawn
         // for whole measures has no value of its own to dot.
         "| C0 K0/0 T3/4 r2. B n2:35. B r2. B r2. B n2:36. B r3. n3:35. B |", "2 12:2 4."},
        {"ties within and across a bar",
         [](VoiceBuilder &v) {
             auto tie = [](Node n) { set_xtie(n, 3); };
             v.time(4, 4).note(2, 35).with(tie).note(4, 35).note(4, 36).with(tie).note(3, 36).with(tie).bar();
             v.note(1, 36).bar();
         },
         // The two eighths of one beat come back beamed, as drawn.
         "| C0 K0/0 T4/4 n2:35~ n4:35[c] n4:36[e]~ n3:36~ B n1:36 B |"},
        {"tuplets of three and five",
         [](VoiceBuilder &v) {
             v.time(2, 4);
             for (int i = 0; i < 3; ++i)
                 v.note(4, 35 + i).tuplet(3, 8);
             for (int i = 0; i < 5; ++i)
                 v.note(5, 35 + i).tuplet(5, 16);
             v.bar();
         },
         "| C0 K0/0 T2/4 n4:35[c]/3:8 n4:36[c]/3:8 n4:37[e]/3:8 n5:35[cs]/5:16 n5:36[cs]/5:16 n5:37[cs]/5:16 "
         "n5:38[cs]/5:16 n5:39[ef]/5:16 B |"},
        {"texts above and below",
         [](VoiceBuilder &v) {
             v.time(2, 4);
             text_at(v, "above", -300);
             v.note(3, 35);
             text_at(v, "below", 400);
             v.note(3, 36).bar();
         },
         "| C0 K0/0 T2/4 A^ 'above' n3:35 Av 'below' n3:36 B |"},
        {"clef, key and time changed mid-system",
         [](VoiceBuilder &v) {
             v.time(2, 4).note(2, 35).bar();
             v.clef(BASS_CLEF).note(2, 28).bar();
             set_key(v, 3, {10, 7, 11});
             v.note(2, 29).bar();
             v.time(3, 8).note(3, 30).dots(1).bar();
         },
         "| C0 K0/0 T2/4 n2:35 B C1 n2:28 B K3/3 n2:29 B T3/8 n3:30. B |"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        close_all_views_unsaved();
        ASSERT_NO_FATAL_FAILURE(fresh_window());
        VoiceBuilder &v = piece.voice("Flute");
        v.clef(TREBLE_CLEF).key({});
        row.build(v);
        reports.reports.clear();
        NiffStructure s(export_piece());
        EXPECT_EQ(s.faults, std::vector<std::string>{});
        for (const Report &r : reports.reports)
            ADD_FAILURE() << r.level << ": " << r.message;
        if (!row.rests.empty()) {
            std::string rests;
            bool at_rest = false; // the dots written since belong to a rest
            for (const Chunk &c : s.chunks)
                if (c.id == "rest") {
                    rests += (rests.empty() ? "" : " ") + std::to_string(c.data.at(0));
                    if (const int numeral = short_tag(c, nifftagRestNumeral); numeral >= 0)
                        rests += ":" + std::to_string(numeral);
                    at_rest = true;
                } else if (c.id == "note") {
                    at_rest = false;
                } else if (c.id == "augd" && at_rest) {
                    rests += ".";
                }
            EXPECT_EQ(rests, row.rests);
        }
        import_again();
        ASSERT_EQ(voice_count, 1);
        EXPECT_EQ(kept_fields(0), row.fields);
    }
}

// The last page, its last system and the last voice hold annotations as
// every other does: each text is written in the list of the page it
// stands on, its string in the table, and comes back at its note.
TEST_F(NiffExportTest, TextsOnTheLastPageAndInTheLastVoiceAreWritten)
{
    VoiceBuilder &flute = piece.voice("Flute", 0);
    VoiceBuilder &oboe = piece.voice("Oboe", 1);
    for (VoiceBuilder *v : {&flute, &oboe})
        v->clef(TREBLE_CLEF).key({}).time(4, 4);
    text(flute, "one", -5, 12);
    flute.note(1, 35).bar().system();
    text(oboe, "two", -5, 12);
    oboe.note(1, 36).bar().system();
    flute.note(1, 37).bar().page();
    oboe.note(1, 38).bar().page();
    text(flute, "three", -5, 12);
    flute.note(1, 39).bar();
    oboe.note(2, 40);
    text(oboe, "four", -5, 12);
    oboe.note(2, 41).bar();
    text(oboe, "five", -5, 12);
    oboe.note(1, 42).bar();
    flute.note(1, 39).bar();
    NiffStructure s(export_piece());
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;
    EXPECT_EQ(s.faults, std::vector<std::string>{});
    ASSERT_EQ(s.count("LIST:page"), 2);
    std::vector<std::string> texts;
    int page = 0;
    for (const Chunk &c : s.chunks) {
        page += c.id == "LIST:page";
        if (c.id == "text")
            texts.push_back(std::to_string(page) + ":" + s.string_at(be32(c.data, 0)));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"1:one", "1:two", "2:three", "2:four", "2:five"}));
    const std::vector<std::string> dumps = import_again();
    EXPECT_EQ(dumps, (std::vector<std::string>{
                         "| VFlute P0 C0 K0/0 T4/4 A 'one' n1:35 B | C0 K0/0 n1:37 B | C0 K0/0 A 'three' n1:39 B n1:39 B |",
                         "| VOboe P1 C0 K0/0 T4/4 A 'two' n1:36 B | C0 K0/0 n1:38 B | C0 K0/0 n2:40 A 'four' n2:41 B A "
                         "'five' n1:42 B |"}));
}

namespace {

// A text in each of the program's faces, each before its own quarter: its
// 'text' chunk's FontID names a font description whose name is the face's
// (the font code counts back from -1 through the six faces in the order
// the string table lists them) and whose size is the text's point size in
// twentieths.
TEST_F(NiffExportTest, EachTextNamesItsFaceInItsFontDescription)
{
    struct Case {
        int font, size;
        const char *face;
    } cases[] = {{VOSK_FONT, 20, "Vosk"},     {PIRN_FONT, 18, "Pirn"},   {SONATA_FONT, 16, "Sonata"},
                 {GENEVA_FONT, 14, "Geneva"}, {TIMES_FONT, 12, "Times"}, {SYMBOL_FONT, 10, "Symbol"}};
    VoiceBuilder &v = piece.voice("Flute");
    v.clef(TREBLE_CLEF).key({}).time(3, 2);
    for (const Case &c : cases) {
        text(v, "word", c.font, c.size);
        v.note(3, 35);
    }
    v.bar();
    NiffStructure s(export_piece());
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;
    EXPECT_EQ(s.faults, std::vector<std::string>{});
    std::vector<std::string> written, expected;
    for (const Chunk &c : s.chunks) {
        if (c.id != "text")
            continue;
        const Chunk *f = text_font(s, c);
        written.push_back(f ? s.string_at(be32(f->data, 0)) + " " + std::to_string(be16(f->data, 4)) : "no font");
    }
    for (const Case &c : cases)
        expected.push_back(std::string(c.face) + " " + std::to_string(c.size * 20));
    EXPECT_EQ(written, expected);
}

} // namespace

namespace {

// Clefs with their small flag (s) and notes and rests with their cue flag
// (c), in voice order.
std::string clefs_and_cues(int v)
{
    std::string out;
    for (Node n = piece_start[v]; n; n = next(n))
        if (kind(n) == CLEF)
            out += " C" + std::to_string(xclef(n)) + (xsmallclef(n) ? "s" : "");
        else if (kind(n) == NOTE)
            out += std::string(xrest(n) ? " r" : " n") + std::to_string(xlgval(n)) + (xcue(n) ? "c" : "");
    return out;
}

} // namespace

// A small clef in the middle of a staff is small alone: the rests after it,
// the next system's clef and key stay as they were, while a cue rest and a
// cue note keep their own size.
TEST_F(NiffExportTest, SmallClefLeavesTheRestsAfterItFullSize)
{
    VoiceBuilder &v = piece.voice("Flute");
    v.clef(TREBLE_CLEF).key({}).time(4, 4);
    v.note(3, 35).note(3, 36).note(3, 37).note(3, 38).bar();
    v.note(3, 35).note(3, 36).note(3, 37).clef(BASS_CLEF).with([](Node c) { set_xsmallclef(c, 1); });
    v.rest(3).bar();
    v.rest(3).note(3, 24).rest(3).cue().note(3, 25).cue().bar();
    v.system().clef(BASS_CLEF);
    set_key(v, 2, {10, 7});
    v.note(2, 24).rest(2).bar();
    const std::string before = clefs_and_cues(0);
    ASSERT_EQ(before, " C0 n3 n3 n3 n3 n3 n3 n3 C1s r3 r3 n3 r3c n3c C1 n2 r2");
    NiffStructure s(export_piece());
    ASSERT_EQ(s.faults, std::vector<std::string>{});
    import_again();
    ASSERT_EQ(voice_count, 1);
    EXPECT_EQ(clefs_and_cues(0), before);
}

namespace {

// What a round trip must keep of each voice: its label (part name and
// number within the part), the staff it starts on with that staff's
// bracket and brace, and its music.
std::vector<std::string> parts_and_music()
{
    std::vector<std::string> out;
    for (int v = 0; v < voice_count; ++v) {
        Node vinfo = next(piece_start[v]), print = findnext(PRINT, piece_start[v]);
        std::string line = voice_part_name(int16_t(v)) + "-" + std::to_string(xvoiceOnPart(vinfo));
        if (print)
            line += " staff " + std::to_string(xsstaff(print)) + " bracket " +
                    std::to_string(xfirst_bracket(print)) + " brace " + std::to_string(xfirst_brace(print));
        out.push_back(line + ": " + kept_fields(v));
    }
    return out;
}

} // namespace

// A voice, a piano on a grand staff as File > New leaves it (its brace, no
// count of its staves, and the name every voice of an import starts with), a system bracket from the voice's staff to the
// piano's first, and a staff of two voices: Export NIFF writes each part
// with the staves it is shown on, and the bracket and brace as staff
// groupings; Import NIFF brings back each part's voices numbered from 0,
// its brace and the bracket; a second round trip gives what the first gave,
// with voice ids mapped to voices or not.
TEST_F(NiffExportTest, TwoRoundTripsGiveTheSamePiece)
{
    for (bool map_ids : {false, true}) {
        SCOPED_TRACE(map_ids ? "voice ids mapped" : "voices split by stems");
        ASSERT_NO_FATAL_FAILURE(two_round_trips(map_ids));
        close_all_views_unsaved();
        ASSERT_NO_FATAL_FAILURE(fresh_window());
    }
}

void NiffExportTest::two_round_trips(bool map_ids)
{
    constexpr uint32_t TO_NEXT = 0, CLOSING = 1, NO_BRACKET = 2;
    struct Staff {
        const char *part;
        int staff, layer, on_part;
        uint32_t bracket, brace;
        int clef;
        int16_t stems; // 3 free, 2 up, 1 down
    };
    const Staff staves[] = {
        {"Voice", 0, 0, 0, TO_NEXT, 0, TREBLE_CLEF, 3}, {"UnnamedPart", 1, 0, 0, CLOSING, 1, TREBLE_CLEF, 3},
        {"UnnamedPart", 2, 0, 1, NO_BRACKET, 0, BASS_CLEF, 3}, {"Flute", 3, 0, 0, NO_BRACKET, 0, TREBLE_CLEF, 2},
        {"Flute", 3, 1, 1, NO_BRACKET, 0, TREBLE_CLEF, 1},
    };
    for (const Staff &st : staves) {
        VoiceBuilder &v = piece.voice(st.part, st.staff, st.layer);
        set_xvoiceOnPart(v.vinfo(), int16_t(st.on_part));
        Node print = findnext(PRINT, v.head());
        set_xfirst_bracket(print, st.bracket);
        set_xfirst_brace(print, st.brace);
        set_xprintdir(print, st.stems);
        v.clef(st.clef).key({}).time(4, 4);
    }
    const int base[] = {35, 37, 23, 40, 33};
    for (int v = 0; v < 5; ++v) {
        VoiceBuilder &b = piece[v];
        if (v == 0 || v == 3)
            b.note(3, base[v]).note(3, base[v] - 1).note(2, base[v] - 2).bar();
        else
            b.note(2, base[v]).note(2, base[v] + 1).bar();
        b.note(1, base[v]).bar();
    }
    const std::vector<std::string> original = parts_and_music();
    NiffStructure s(export_piece());
    ASSERT_EQ(s.faults, std::vector<std::string>{});
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;
    std::vector<int> part_staves;
    for (const Chunk &c : s.chunks)
        if (c.id == "part")
            part_staves.push_back(c.data.at(10));
    EXPECT_EQ(part_staves, (std::vector<int>{1, 2, 1})) << "staves of each part";
    std::vector<std::vector<uint8_t>> groupings;
    for (const Chunk &c : s.chunks)
        if (c.id == "stfg")
            groupings.push_back(c.data);
    EXPECT_EQ(groupings, (std::vector<std::vector<uint8_t>>{{stgrpBracket, 0, 0, 0, 1}, {stgrpBrace, 0, 1, 0, 2}}));

    import_again(map_ids);
    const std::vector<std::string> first = parts_and_music();
    oldpage = -500;
    ASSERT_EQ(format_page(current_page, 0), 1);
    EXPECT_FALSE(ge_dump_codes({GP_BRACE_TOP}).empty()) << "the brace is drawn";
    // The voice's and the piano's parts come back as they were.
    ASSERT_GE(first.size(), 3u) << testing::PrintToString(first);
    for (size_t v = 0; v < 3; ++v)
        EXPECT_EQ(first[v].substr(0, first[v].find(':')), original[v].substr(0, original[v].find(':')));
    export_open();
    import_again(map_ids);
    EXPECT_EQ(parts_and_music(), first);
}
