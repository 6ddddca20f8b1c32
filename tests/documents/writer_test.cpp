// Saving pieces: what was read or built comes back node for node, plain
// saves leave the layout nodes out, formatted saves add font names and the
// engraved pages, and a document we may not write opens as a new piece.
#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/header.h"
#include "documents/piece_lifecycle.h"
#include "documents/reader.h"
#include "documents/writer.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/params_services.h"
#include "support/piece_builder.h"
#include "support/reader_fixture.h"
#include "support/round_trip.h"
#include "toolbox/files.h"

namespace {

namespace fs = std::filesystem;

std::string source_path(const char *relative)
{
    return qEnvironmentVariable("VORN_SOURCE_DIR").toStdString() + "/" + relative;
}

class WriterTest : public ReaderTest {
protected:
    void TearDown() override
    {
        file_faults = FileFaults{};
        free_piece();
        ReaderTest::TearDown();
    }
};

int16_t first_param_of_type(uint16_t type)
{
    for (int16_t p = 1; p <= PARAM_MAX; ++p)
        if (param_array[p].type == type)
            return p;
    return 0;
}

// One voice that holds a node of every kind a document stores, each with
// values the reader accepts, and the layout nodes a plain save leaves out.
void build_every_stored_kind()
{
    header_defaults();
    refill_param_table();
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice("Every-Kind");
    v.clef(TREBLE_CLEF).key({4, 4}).time(3, 4).beaming({1, 2, 3});
    v.node(FNAME).with([](Node n) {
        set_xfontnumber(n, 22);
        std::memcpy(rec(n) + 4, "Courier New", 11);
    });
    v.node(COLOR).with([](Node n) { rec(n)[2] = 3; });
    v.node(MIDI).with([](Node n) { rec(n)[2] = 0xB0; });
    v.node(TEMPO).with([](Node n) { rec(n)[2] = 3; rec(n)[4] = 96; });
    v.node(PARAM).with([](Node n) {
        set_xparam_index(n, first_param_of_type(PARAM_CHAR));
        set_xprev_param(n, n); // a link: stored as 0
        rec(n)[10] = 7;
    });
    v.node(PARAM).with([](Node n) {
        set_xparam_index(n, first_param_of_type(PARAM_FLOAT));
        float f = 1.5f;
        std::memcpy(rec(n) + 10, &f, 4);
    });
    v.node(TPARAM).with([](Node n) {
        set_xtextx(n, 5);
        set_xtexty(n, -5);
        set_xtextsize(n, 12);
    });
    v.node(TEXT).with([](Node n) { std::memcpy(rec(n) + 2, "S\xDC" "e", 3); });
    v.node(LINE).with([](Node n) { rec(n)[2] = 10; rec(n)[6] = 30; });
    for (int k : {SPACE, SMOVE, RMOVE, AMOVE, CMOVE, NIFFX, TSMOD, ZONE, NA})
        v.node(k).with([k](Node n) { rec(n)[3] = uint8_t(k); });
    v.node(SPACC).with([](Node n) {
        set_xnumspacc(n, 2);
        set_xspacc(n, 0, 7);
        set_xspacc(n, 1, 65);
    });
    v.note(3, 2).dots(1).note(4, 4).chord(4, 6).tuplet(3, 2).note(4, 5).grace().rest(2);
    v.bar().node(BARSEP).system().note(1).whole_measure().page().rest(1).layout();
}

TEST_F(WriterTest, EveryDocumentTheProjectHoldsComesBackNodeForNode)
{
    std::vector<std::string> documents = {source_path("examples/example.vrn")};
    for (const auto &seed : fs::directory_iterator(source_path("fuzz/corpus/reader_fuzz")))
        documents.push_back(seed.path().string());
    int opened = 0;
    for (const std::string &path : documents) {
        if (!read_piece_from(path))
            continue;
        ++opened;
        expect_round_trip(path);
    }
    EXPECT_GE(opened, 2) << "the example and at least one seed open";
}

TEST_F(WriterTest, APieceOfEveryStoredKindComesBackAndLayoutNodesStayOut)
{
    build_every_stored_kind();
    const auto stored = stored_voices();
    const std::string path = scratch_path("every-kind.vrn");
    ASSERT_EQ(save_piece_to(path), 1);
    const std::vector<uint8_t> bytes = file_bytes(path);
    const size_t header = size_t(4 + header_length_for(context_count));
    ASSERT_EQ(bytes.size(), header + 24 * stored[0].size()) << "only what the user made is stored";
    for (size_t at = header; at < bytes.size(); at += 24) {
        EXPECT_NE(bytes[at], NTDATA);
        EXPECT_NE(bytes[at], CDDATA);
        if (bytes[at] == PARAM) {
            EXPECT_EQ(bytes[at + 2] | bytes[at + 3] | bytes[at + 4] | bytes[at + 5], 0) << "a link in the file";
        }
        if (bytes[at] == TEXT) {
            EXPECT_EQ(bytes[at + 3], 0x86) << "texts are stored in the file's character set";
        }
    }
    // The reader completes what a builder leaves open (clip boxes, spelled
    // accidentals, page ends); from the piece it gives, nothing changes.
    ASSERT_EQ(read_piece_from(path), 1);
    expect_round_trip("every stored kind");
    for (const Report &r : reports.reports)
        EXPECT_NE(r.level, 4) << r.message;
}

// Saving what a formatter left: the derived nodes, the owners and screen
// twins of the element chain, and the pages' separators.
TEST_F(WriterTest, AFormattedSaveKeepsLayoutNamesFontsOnceAndReadsBackAsThePlainPiece)
{
    build_every_stored_kind();
    Node text = NIL;
    for (Node n = piece_start[0]; n; n = next(n))
        if (raw_kind(n) == TPARAM)
            text = n;
    ASSERT_TRUE(text);
    // Arial for the text; the character parameter names font 7; Courier
    // New (22) already has its FNAME.
    set_xtextfont(text, 3);
    const auto plain = stored_voices();

    // Two pages: an owner, a screen twin with its print element, a string;
    // an NA; one line.
    auto element = [](int kind, int x) {
        Node n = newOrlan(kind, 0);
        rec(n)[2] = uint8_t(x);
        return n;
    };
    Node chain = newOrlan(NOTEPTR, 0);
    Node tail = chain;
    Node twin = element(GE_CHAR, 1);
    set_gscreen(twin, 1);
    for (Node n : {twin, element(GE_CHAR, 2), element(GE_STRING, 3), newOrlan(NA, 0), element(GE_LINE, 4)}) {
        insertvc(n, tail);
        tail = n;
    }
    const std::string path = scratch_path("formatted.vrn");
    for (int save = 0; save < 2; ++save) {
        ASSERT_EQ(save_piece_to(path, 1, chain), 1);
        std::vector<int> fnames;
        for (Node n = next(next(piece_start[0])); n && raw_kind(n) == FNAME; n = next(n))
            fnames.push_back(xfontnumber(n));
        EXPECT_EQ(fnames, (std::vector<int>{3, 7})) << "save " << save;
    }
    const std::vector<uint8_t> bytes = file_bytes(path);
    std::vector<int> tail_kinds;
    for (size_t at = bytes.size() - 4 * 24; at < bytes.size(); at += 24)
        tail_kinds.push_back(bytes[at]);
    EXPECT_EQ(tail_kinds, (std::vector<int>{GE_CHAR, GE_STRING, NA, GE_LINE}))
        << "no owner, the screen twin without its print element";
    EXPECT_EQ(bytes[bytes.size() - 4 * 24 + 3], 1) << "the screen twin is the one kept";
    int ntdata = 0;
    for (size_t at = size_t(4 + header_length_for(context_count)); at < bytes.size(); at += 24)
        ntdata += bytes[at] == NTDATA;
    EXPECT_GT(ntdata, 0) << "layout nodes are kept";
    destroy_Orlan_list(chain);

    ASSERT_EQ(read_piece_from(path), 1);
    auto read = stored_voices();
    ASSERT_EQ(read[0].size(), plain[0].size() + 2) << "the plain piece and the two new FNAMEs";
}

// Which nodes name a font: a text's, and a character parameter's of either
// kind; the other parameter types hold no font number in those bytes.
TEST_F(WriterTest, FontNamesComeFromTextsAndCharacterParametersOnly)
{
    // The cases look parameters up by type, so the table is filled first.
    header_defaults();
    refill_param_table();
    const struct {
        const char *name;
        int kind;
        int16_t param; // for PARAM: its number
        int16_t font;
        std::vector<int> fnames; // in order; 22 the voice has already
    } cases[] = {
        {"a text", TPARAM, 0, 5, {5, 22}},
        {"a character", PARAM, first_param_of_type(PARAM_CHAR), 7, {7, 22}},
        {"a pair of characters", PARAM, first_param_of_type(PARAM_CHAR_PAIR), 8, {8, 22}},
        {"an integer", PARAM, first_param_of_type(PARAM_INT), 9, {22}},
        {"a pair of integers", PARAM, first_param_of_type(PARAM_INT_PAIR), 9, {22}},
        {"a string", PARAM, first_param_of_type(PARAM_STRING), 9, {22}},
        {"parameter number 0", PARAM, 0, 9, {22}},
        {"a number past the last parameter", PARAM, int16_t(PARAM_MAX + 1), 9, {22}},
        {"font 0 needs no name", TPARAM, 0, 0, {22}},
        {"a font that has its name", TPARAM, 0, 22, {22}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.kind == TPARAM || c.param == 0 || c.param > PARAM_MAX || param_array[c.param].type != 0);
        header_defaults();
        refill_param_table();
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice("Fonts");
        v.node(FNAME).with([](Node n) { set_xfontnumber(n, 22); });
        for (int twice = 0; twice < 2; ++twice)
            v.node(c.kind).with([&](Node n) {
                if (c.kind == TPARAM) {
                    set_xtextfont(n, c.font);
                    return;
                }
                set_xparam_index(n, c.param);
                std::memcpy(rec(n) + 10, &c.font, sizeof c.font);
            });
        v.note(3).bar();
        add_font_name_nodes();
        std::vector<int> fnames;
        for (Node n = next(piece_start[0]); n; n = next(n))
            if (raw_kind(n) == FNAME)
                fnames.push_back(int(xfontnumber(n)));
        EXPECT_EQ(fnames, c.fnames);
        free_piece();
    }
}

// A view node of another notation context looks like NA to the save's
// context test; stored, the reader would refuse the whole document.
TEST_F(WriterTest, WorkingNodesOfOtherContextsStayOutOfTheFile)
{
    header_defaults();
    context_count = 2;
    PieceBuilder piece;
    piece.voice("Ctx").note(3).node(NTVIEW).context(2).node(NOTEPTR).context(2).note(3);
    current_context = 1;
    const std::string path = scratch_path("contexts.vrn");
    ASSERT_EQ(save_piece_to(path), 1);
    ASSERT_EQ(read_piece_from(path), 1) << (reports.reports.empty() ? "" : reports.reports[0].message);
    for (Node n = piece_start[0]; n; n = next(n)) {
        EXPECT_NE(raw_kind(n), NTVIEW);
        EXPECT_NE(raw_kind(n), NOTEPTR);
    }
}

TEST_F(WriterTest, ADocumentWeMayNotWriteOpensAsANewPiece)
{
    FileHeader h;
    DocumentBytes doc(h);
    doc.voice("Flute");
    file_faults.open_for_writing = true;
    ASSERT_EQ(open(doc), 1);
    EXPECT_STREQ(document_spec.name, "New Piece");
    EXPECT_EQ(voice_count, 1);
}

} // namespace
