// Opening a piece into a view (read, parameter table, first format, window),
// a failed open leaving nothing behind, new pieces, closing with the save
// question, and saves that fail without touching the file on disk.
#include <gtest/gtest.h>

#include <QRect>
#include <QString>
#include <QWidget>

#include <cstring>
#include <string>
#include <vector>

#include "documents/header.h"
#include "documents/piece_lifecycle.h"
#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "engine/screen_map.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/undo.h"
#include "params/param_table.h"
#include "shell/braille_translator.h"
#include "shell/event_loop.h"
#include "shell/startup.h"
#include "toolbox/events.h"
#include "shell/shell_services.h"
#include "shell/views.h"
#include "model/searches.h"
#include "documents/record_layouts.h"
#include "engine/ge_list.h"
#include "support/format_steps.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"
#include "support/reader_fixture.h"
#include "support/round_trip.h"
#include "support/test_frame.h"
#include "toolbox/files.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>


namespace {

// The save dialog answers with this path; empty: Cancel.
std::string chosen_path;
bool choose_path(const SFDialogRequest &, char *path, size_t size)
{
    if (chosen_path.empty() || chosen_path.size() >= size)
        return false;
    std::memcpy(path, chosen_path.c_str(), chosen_path.size() + 1);
    return true;
}

class PieceLifecycleTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        reports.reports.clear();
        questions.clear();
        answers.clear();
        saved_runner_ = sf_dialog_runner;
        sf_dialog_runner = choose_path;
        chosen_path.clear();
    }
    void TearDown() override
    {
        file_faults = FileFaults{};
        sf_dialog_runner = saved_runner_;
        close_all_views_unsaved();
        ReaderTest::TearDown();
    }
    SFDialogRunner saved_runner_ = nullptr;
    int16_t open_file(const std::string &path)
    {
        std::snprintf(document_spec.name, sizeof document_spec.name, "%s", path.c_str());
        document_spec.vRefNum = 0;
        return open_view(0);
    }
    int16_t open_new() { return open_new_piece_window(77); }
    std::string two_voice_piece(const char *name)
    {
        FileHeader h;
        h.voices = 2;
        DocumentBytes doc(h);
        doc.voice("Flute").voice("Oboe");
        return doc.write(name);
    }
};

enum : int16_t { YES_BUTTON = 1, CANCEL_BUTTON = 2, NO_BUTTON = 3 };

TEST_F(PieceLifecycleTest, OpeningReadsFormatsTheSavedPageAndForgetsTheHistory)
{
    undo_list_head[0] = undo_list_tail[0] = newOrlan(MARK, 0);
    param_table_linewidth = -1;
    ASSERT_EQ(open_file(two_voice_piece("opened.vrn")), 1);
    EXPECT_EQ(voice_count, 2);
    EXPECT_EQ(current_context, 1);
    EXPECT_NE(MusicWindow, nullptr);
    EXPECT_NE(offscreen_bits, nullptr) << "the header made the page the window shows";
    EXPECT_EQ(PARTIALLY_FORMATTED, 0) << "the first page was formatted to the end";
    EXPECT_EQ(oldpage, current_page);
    EXPECT_EQ(param_table_linewidth, option_word(1, OPT_MIN_LINE_WIDTH)) << "the table was refilled";
    EXPECT_EQ(undo_list_head[0], NIL);
    EXPECT_EQ(win_title(1, nullptr), "opened.vrn, page 1 of 1");
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

TEST_F(PieceLifecycleTest, AFailedOpenLeavesNoPieceAndNoWindow)
{
    EXPECT_EQ(open_file("/nonexistent/missing.vrn"), 0);
    EXPECT_TRUE(reports.contains("The file \"/nonexistent/missing.vrn\" was not found")) << reports.reports[0].message;
    EXPECT_EQ(current_view_index, -1);
    EXPECT_EQ(count_views(), 0);
    EXPECT_EQ(MusicWindow, nullptr);
    EXPECT_EQ(voice_count, 0);
    EXPECT_EQ(document_spec.name[0], 0);

    // Without a file name there is nothing to open.
    document_spec.name[0] = 0;
    reports.reports.clear();
    EXPECT_EQ(openpiece(nullptr, 0), 0);
    EXPECT_TRUE(reports.contains("Logic error in openpiece()"));
}

TEST_F(PieceLifecycleTest, ANewPieceIsTwoVoicesOfOnePartInFourFourMarkedChanged)
{
    ASSERT_EQ(open_new(), 1);
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(OrlanDirty, 1);
    for (int v = 0; v < 2; ++v) {
        // The measure the New Piece dialog offers: a whole rest and its bar
        // line (the formatter's layout nodes left out).
        std::vector<int> expected = {ENDSYST, VINFO, PRINT, CLEF, KEYSIG, TIMESIG, BEAMING, NOTE, BAR, ENDSYST};
        std::vector<int> kinds = kinds_of_voice(v);
        std::erase_if(kinds, [](int k) { return k == NTDATA || k == CDDATA || k == CDDATA2; });
        EXPECT_EQ(kinds, expected) << v;
        Node info = next(piece_start[v]);
        EXPECT_STREQ(reinterpret_cast<const char *>(xpname_bytes(info)), "UnnamedPart");
        EXPECT_EQ(int(xvoiceOnPart(info)), v);
        Node print = next(info);
        EXPECT_EQ(xsstaff(print), v);
        EXPECT_EQ(int(xclef(next(print))), v == 0 ? 0 : 1);
        Node time = next(next(next(print)));
        EXPECT_EQ(xbpm(time), 4);
        EXPECT_EQ(xbeat(time), 4);
    }
}

TEST_F(PieceLifecycleTest, ClosingAsksOnlyForChangedPiecesAndNeverDropsChangesUnsaved)
{
    // Unchanged: no question.
    ASSERT_EQ(open_file(two_voice_piece("calm.vrn")), 1);
    EXPECT_EQ(close_view(1), 1);
    EXPECT_TRUE(questions.empty());

    // Changed and untitled; Cancel keeps it open.
    ASSERT_EQ(open_new(), 1);
    answers = {CANCEL_BUTTON};
    EXPECT_EQ(close_view(1), 0);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("Save this piece?"), std::string::npos) << questions[0];
    EXPECT_EQ(current_view_index, 0);
    EXPECT_EQ(voice_count, 2);

    // Yes, then Cancel in the save dialog: nothing saved, the window stays.
    answers = {YES_BUTTON};
    EXPECT_EQ(close_view(1), 0);
    EXPECT_EQ(OrlanDirty, 1);
    EXPECT_EQ(current_view_index, 0);

    // No: closed without saving.
    answers = {NO_BUTTON};
    EXPECT_EQ(close_view(1), 1);
    EXPECT_EQ(count_views(), 0);
    EXPECT_EQ(voice_count, 0);
    EXPECT_EQ(OrlanDirty, 0);

    // Yes with a file chosen: saved (".vrn" added to the bare name), then
    // closed; the file opens as the piece.
    ASSERT_EQ(open_new(), 1);
    const std::string saved = scratch_path("new-piece");
    std::filesystem::remove(saved + ".vrn");
    chosen_path = saved;
    answers = {YES_BUTTON};
    EXPECT_EQ(close_view(1), 1);
    EXPECT_EQ(count_views(), 0);
    ASSERT_EQ(open_file(saved + ".vrn"), 1);
    EXPECT_EQ(voice_count, 2);
    EXPECT_EQ(OrlanDirty, 0);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

// Whatever step of a save fails, the file on disk stays as it was, the
// failure is reported, and the piece stays changed so it can be saved again.
TEST_F(PieceLifecycleTest, AFailedSaveLeavesTheOldFileAndThePieceChanged)
{
    struct Case {
        const char *what;
        FileFaults faults;
    };
    const std::string path = two_voice_piece("kept.vrn");
    // How many writes a whole save takes: the last one writes the records.
    ASSERT_EQ(open_file(path), 1);
    file_faults.failing_write = 1000;
    ASSERT_EQ(call_writevorn(0, 0), 1);
    const int writes = 1000 - file_faults.failing_write;
    file_faults = FileFaults{};
    ASSERT_EQ(close_view(1), 1);
    ASSERT_GT(writes, 2);

    const Case cases[] = {
        {"open for writing", {.open_for_writing = true}},
        {"the header's first write", {.failing_write = 1}},
        {"the records' write", {.failing_write = writes}},
        {"a full disk", {.failing_write = writes, .disk_full = true}},
        {"flushing to disk", {.sync = true}},
        {"closing", {.close = true}},
        {"the rename", {.rename = true}},
    };
    const std::vector<uint8_t> original = file_bytes(path);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(open_file(path), 1);
        OrlanDirty = 1;
        reports.reports.clear();
        file_faults = c.faults;
        EXPECT_EQ(call_writevorn(0, 0), 0);
        file_faults = FileFaults{};
        EXPECT_EQ(OrlanDirty, 1);
        EXPECT_TRUE(reports.contains("Error in program.  OsErr = ")) << reports.reports.size();
        EXPECT_TRUE(reports.contains("Unexpected error in writing the Vorn piece."));
        EXPECT_EQ(file_bytes(path), original);
        std::vector<std::string> leftovers;
        for (const auto &e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
            if (e.path().filename().string().find(".saving") != std::string::npos)
                leftovers.push_back(e.path().string());
        EXPECT_TRUE(leftovers.empty()) << leftovers.front();
        OrlanDirty = 0;
        ASSERT_EQ(close_view(1), 1);
    }
    // And without a fault the same save goes through, keeping no side file.
    ASSERT_EQ(open_file(path), 1);
    OrlanDirty = 1;
    EXPECT_EQ(call_writevorn(0, 0), 1);
    EXPECT_EQ(OrlanDirty, 0);
}

// A Save As that fails says why in the system's words and with the path,
// and leaves the piece under its old name: the title, Save and the page
// header go on naming the file that exists. One that succeeds renames all.
TEST_F(PieceLifecycleTest, SaveAsRenamesThePieceOnlyOnceItsFileIsWritten)
{
    struct Case {
        const char *what;
        std::string chosen;
        FileFaults faults;
        std::string message; // what the first report says after the code
    };
    header_defaults();
    {
        PieceBuilder piece; // with a bar, where the page header is drawn
        for (int v = 0; v < 2; ++v)
            piece.voice("Part", v).clef(TREBLE_CLEF).time(4, 4).note(3).note(3).bar();
        voice_count = 2;
    }
    const std::string path = scratch_path("kept.vrn");
    ASSERT_EQ(save_piece_to(path), 1);
    free_piece();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const std::string plain = folder + "/plain.txt"; // a file taken for a folder
    std::ofstream(plain) << "text";
    const Case cases[] = {
        {"a file for a folder", plain + "/new.vrn", {}, "OsErr = -36  (Not a directory: " + plain + "/new.vrn)"},
        {"a read-only folder", folder + "/denied.vrn", {.open_for_writing = true},
         "OsErr = -36  (Permission denied: " + folder + "/denied.vrn)"},
        {"a full disk", folder + "/full.vrn", {.failing_write = 2, .disk_full = true},
         "OsErr = -34  (No space left on device: " + folder + "/full.vrn)"},
    };
    ASSERT_EQ(open_file(path), 1);
    set_option_word(current_context, OPT_PRINT_FILE_NAME, 1);
    reformat_page(current_page, 0);
    auto title = [] {
        QWidget *w = MusicWindow->hwnd;
        return (w->windowTitle().isEmpty() ? w->parentWidget()->windowTitle() : w->windowTitle()).toStdString();
    };
    auto header_shows = [](const char *name) {
        if (PARTIALLY_FORMATTED)
            reformat_page(current_page, 0);
        for (const std::string &line : ge_dump())
            if (line.find(name) != std::string::npos)
                return true;
        return false;
    };
    ASSERT_NE(title().find("kept.vrn"), std::string::npos) << title();
    ASSERT_TRUE(header_shows("kept.vrn"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OrlanDirty = 1;
        reports.reports.clear();
        chosen_path = c.chosen;
        file_faults = c.faults;
        EXPECT_EQ(call_writevorn(1, 0), 0);
        file_faults = FileFaults{};
        ASSERT_EQ(reports.reports.size(), 2u);
        EXPECT_NE(reports.reports[0].message.find("Error in program.  " + c.message), std::string::npos)
            << reports.reports[0].message;
        EXPECT_EQ(reports.reports[1].message, "Unexpected error in writing the Vorn piece.");
        EXPECT_STREQ(document_spec.name, path.c_str());
        EXPECT_NE(title().find("kept.vrn"), std::string::npos) << title();
        EXPECT_FALSE(std::filesystem::exists(c.chosen));
        // Save writes the file the window names, not the path that failed.
        chosen_path.clear();
        reports.reports.clear();
        EXPECT_EQ(call_writevorn(0, 0), 1);
        EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
        EXPECT_FALSE(std::filesystem::exists(c.chosen));
    }
    chosen_path = folder + "/renamed.vrn";
    OrlanDirty = 1;
    ASSERT_EQ(call_writevorn(1, 0), 1);
    EXPECT_STREQ(document_spec.name, chosen_path.c_str());
    EXPECT_NE(title().find("renamed.vrn"), std::string::npos) << title();
    EXPECT_TRUE(header_shows("renamed.vrn"));
    EXPECT_FALSE(header_shows("kept.vrn"));
}

TEST_F(PieceLifecycleTest, TheSaveQuestionNamesTheFileByItsPathOrByItsNameWhenThePathIsLong)
{
    struct Case {
        std::string folder;
        bool whole_path;
    };
    const std::string long_folder = std::string(70, 'd');
    for (const Case &c : {Case{"", true}, Case{long_folder, false}}) {
        std::string path = two_voice_piece((c.folder.empty() ? "named.vrn" : (c.folder + "_named.vrn")).c_str());
        ASSERT_EQ(open_file(path), 1);
        OrlanDirty = 1;
        questions.clear();
        answers = {CANCEL_BUTTON};
        EXPECT_EQ(close_view(1), 0);
        ASSERT_EQ(questions.size(), 1u);
        std::string shown = c.whole_path ? path : path.substr(path.rfind('/') + 1);
        EXPECT_NE(questions[0].find("Save changes to file '" + shown + "'?"), std::string::npos) << questions[0];
        if (!c.whole_path) {
            EXPECT_EQ(questions[0].find(path), std::string::npos);
        }
        OrlanDirty = 0;
        EXPECT_EQ(close_view(1), 1);
    }
}

// Both windows of one piece formatted, then either closed: the other window
// takes its own layout back from the view nodes and formats its page, also
// when the window manager then activates the window that is already current.
TEST_F(PieceLifecycleTest, ClosingEitherOfTwoViewsOfAPieceLeavesTheOtherClean)
{
    const std::string path = qEnvironmentVariable("VORN_SOURCE_DIR").toStdString() + "/examples/example.vrn";
    auto activate_event = [] {
        EventRecord event{};
        event.what = activateEvt;
        event.message = reinterpret_cast<intptr_t>(MusicWindow);
        event.modifiers = activeFlag;
        do_window_event(&event, nullptr);
    };
    for (bool close_first : {false, true}) {
        SCOPED_TRACE(close_first ? "closing the first view" : "closing the second view");
        reports.reports.clear();
        ASSERT_EQ(open_file(path), 1);
        const int16_t first = current_view_index;
        ASSERT_EQ(deactivate_view(), 1);
        ASSERT_EQ(open_file(path), 1);
        const int16_t second = current_view_index;
        ASSERT_EQ(view_array[first].piece, view_array[second].piece);
        activate_event();
        // Back to the first window, formatted again as the event loop would.
        ASSERT_EQ(deactivate_view(), 1);
        activate_view(first);
        ASSERT_EQ(reformat_page(current_page, 0), 1);
        if (!close_first) {
            ASSERT_EQ(deactivate_view(), 1);
            activate_view(second);
            ASSERT_EQ(reformat_page(current_page, 0), 1);
        }
        ASSERT_TRUE(reports.reports.empty()) << reports.reports[0].message;

        ASSERT_EQ(close_view(0), 1);
        const int16_t left = most_recent_view();
        EXPECT_EQ(left, close_first ? second : first);
        activate_view(left);
        activate_event();
        while (PARTIALLY_FORMATTED)
            ASSERT_EQ(reformat_page(current_page, 0), 1);
        ASSERT_EQ(reformat_page(current_page, 0), 1);
        EXPECT_TRUE(reports.reports.empty()) << reports.reports.size() << " reports, the first: "
                                             << reports.reports[0].message;
        EXPECT_EQ(current_view_index, left);
        EXPECT_EQ(voice_count, 1);
        EXPECT_EQ(GE_LIST_AVAIL, 1) << "the page is formatted";
        EXPECT_NE(offscreen_bits, nullptr) << "the window has its page";
        int notes = 0;
        for (Node n = piece_start[0]; n; n = next(n))
            if (raw_kind(n) == NOTE) {
                ++notes;
                EXPECT_EQ(raw_kind(next(n)), NTDATA);
                EXPECT_NE(raw_kind(next(next(n))), NTDATA);
            } else {
                EXPECT_NE(raw_kind(n), NTVIEW);
            }
        EXPECT_EQ(notes, 11);
        close_all_views_unsaved();
    }
}

// Closing the last window gives back every node the window took: its
// voices, and its print-chain heads and page elements also when no voice
// is left.
TEST_F(PieceLifecycleTest, ClosingTheLastWindowFreesItsNodesWithOrWithoutVoices)
{
    for (bool voices_left : {true, false}) {
        SCOPED_TRACE(voices_left ? "with its voices" : "with no voice left");
        const int32_t free_before = reclaimable_nodes();
        ASSERT_EQ(open_new(), 1);
        ASSERT_EQ(oldpage, current_page) << "the page was formatted";
        if (!voices_left) {
            for (int v = 0; v < voice_count; ++v) {
                removevc_list(piece_start[v], NIL);
                piece_start[v] = page_start[v] = NIL;
            }
            voice_count = 0;
        }
        close_all_views_unsaved();
        EXPECT_EQ(reclaimable_nodes(), free_before);
    }
}

TEST_F(PieceLifecycleTest, EachFurtherWindowOpensLowerThanTheOneBefore)
{
    // New pieces and a second view of one file alike.
    const std::string path = two_voice_piece("cascade.vrn");
    std::vector<QRect> places;
    for (bool same_file : {false, false, true, true}) {
        ASSERT_EQ(same_file ? open_file(path) : open_new(), 1);
        places.push_back(MusicWindow->hwnd->parentWidget()->geometry());
        ASSERT_EQ(deactivate_view(), 1);
    }
    for (size_t i = 1; i < places.size(); ++i) {
        EXPECT_EQ(places[i].left(), places[0].left()) << i;
        EXPECT_EQ(places[i].top() - places[i - 1].top(), 22) << i;
    }
}

// A formatted save formats every page, stores the voices with their layout
// nodes and then the three pages' elements with one NA between pages, and
// leaves the page that was shown current. Read back, it is the plain piece.
// Until the drawing passes exist, each system draws one line, so that every
// page has elements of its own.
int16_t one_line_per_system()
{
    GEline(0, 0, 0, 0, 0, int16_t(100 + current_page), 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, GP_STAFF_LINES, NIL);
    return 1;
}

TEST_F(PieceLifecycleTest, AFormattedSaveStoresEveryPageAndReadsBackAsThePlainPiece)
{
    FormatPass *drawing = format_step("system drawing");
    ASSERT_TRUE(drawing);
    const auto saved_pass = drawing->run;
    drawing->run = one_line_per_system;
    struct Restore {
        FormatPass *p;
        int16_t (*run)();
        ~Restore() { p->run = run; }
    } restore{drawing, saved_pass};
    header_defaults();
    {
        PieceBuilder piece;
        for (int v = 0; v < 2; ++v)
            piece.voice("Part", v).clef(TREBLE_CLEF).time(4, 4).note(3).note(3).bar().page().note(2).note(2).bar().page().note(1).bar();
        voice_count = 2;
    }
    const std::string plain_path = scratch_path("three-pages.vrn");
    ASSERT_EQ(save_piece_to(plain_path), 1);
    free_piece();
    ASSERT_EQ(open_file(plain_path), 1);
    ASSERT_EQ(page_count, 3);
    current_page = 2;
    ASSERT_EQ(reformat_page(2, 0), 1);

    const std::string formatted_path = scratch_path("three-pages-formatted.vrn");
    chosen_path = formatted_path;
    reports.reports.clear();
    ASSERT_EQ(call_writevorn(1, 1), 1);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
    EXPECT_EQ(current_page, 2);
    EXPECT_EQ(oldpage, 2) << "the shown page was formatted last";
    EXPECT_STREQ(document_spec.name, formatted_path.c_str());

    // The voices as the save found them, then the chain.
    size_t voice_records = 0;
    int layout_nodes = 0;
    for (int v = 0; v < voice_count; ++v)
        for (Node n = piece_start[v]; n; n = next(n)) {
            int raw = raw_kind(n);
            if (raw == NTDATA)
                ++layout_nodes;
            if (!temp_node(n, VIEW_KINDS) && (raw == NA || kind_layout(raw)[0]))
                ++voice_records;
        }
    EXPECT_GT(layout_nodes, 0);
    const std::vector<uint8_t> bytes = file_bytes(formatted_path);
    const size_t chain_at = size_t(4 + header_length_for(context_count)) + 24 * voice_records;
    ASSERT_LT(chain_at, bytes.size());
    // Each page's line names its page in its second x.
    std::vector<std::vector<int>> pages{{}};
    for (size_t at = chain_at; at < bytes.size(); at += 24) {
        if (bytes[at] == NA) {
            pages.emplace_back();
        } else {
            EXPECT_EQ(bytes[at], GE_LINE);
            pages.back().push_back((bytes[at + 8] << 8 | bytes[at + 9]) - 100);
        }
    }
    ASSERT_EQ(pages.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        ASSERT_FALSE(pages[size_t(p)].empty()) << "page " << p + 1;
        for (int page : pages[size_t(p)])
            EXPECT_EQ(page, p + 1) << ::testing::PrintToString(pages);
    }

    const std::string plain_path_now = scratch_path("three-pages-plain.vrn");
    ASSERT_EQ(save_piece_to(plain_path_now), 1);
    close_all_views_unsaved();
    ASSERT_EQ(read_piece_from(plain_path_now), 1);
    const auto plain = stored_voices();
    ASSERT_EQ(read_piece_from(formatted_path), 1);
    EXPECT_EQ(stored_voices(), plain);
}

// File > Launch saves the piece first and hands the translator its file as
// one argument; a translator that cannot start is reported.
TEST_F(PieceLifecycleTest, LaunchSavesThePieceAndStartsTheTranslatorOnItsFile)
{
    const std::string path = two_voice_piece("a \"launched\" piece.vrn");
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const std::string received = folder + "/received";
    const std::string program = folder + "/" + TRANSLATOR_EXECUTABLE;
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << received << "'\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    std::filesystem::create_directories(folder + "/etc/Vorn");
    std::ofstream(folder + "/etc/" + TRANSLATOR_SETTINGS) << "[Translator]\nFolder=" << folder << "\n";
    const QByteArray old_dirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_DIRS", QByteArray::fromStdString(folder + "/etc"));
    const int16_t found = find_braille_translator();
    qputenv("XDG_CONFIG_DIRS", old_dirs);
    ASSERT_EQ(found, 1);

    ASSERT_EQ(open_file(path), 1);
    OrlanDirty = 1;
    launch_translator_command();
    EXPECT_EQ(OrlanDirty, 0) << "saved first";
    std::string got;
    for (int waited = 0; got.empty() && waited < 500; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(received);
        std::getline(in, got);
    }
    EXPECT_EQ(got, "1|" + path);
    EXPECT_TRUE(reports.reports.empty());

    std::filesystem::remove(program);
    launch_translator_command();
    EXPECT_TRUE(reports.contains("The braille translator could not be started."));
    find_braille_translator();
}

} // namespace
