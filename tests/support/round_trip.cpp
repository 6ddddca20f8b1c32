/*
 * Saves the open piece with the document writer, reads the file back and checks the result. Nodes
 * are compared as raw records, after dropping those a plain save leaves out and zeroing link
 * fields, which hold places in the pool and not music. expect_round_trip leaves the piece it read
 * open and compares the bytes of two saves; expect_reopens_without_message puts the test's piece
 * back and looks for messages, questions and a failed read. Both work through globals such as
 * piece_start, voice_count and document_spec, so the order of saving, clearing and reading
 * matters.
 */
#include "support/round_trip.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "documents/header.h"
#include "documents/reader.h"
#include "documents/record_layouts.h"
#include "documents/writer.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "midi/performance.h"
#include "model/alerts.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "toolbox/windows.h"
#include "support/pool_fixture.h"

namespace {

StoredRecord record_of(Node n)
{
    StoredRecord r{};
    std::memcpy(r.data(), rec(n), r.size());
    for (int i = 0; i < field_count; ++i) {
        // The kind in byte 0 selects the fields, as one table serves all kinds. Widths are in
        // bits: a 32-bit link at byte 8 clears bytes 8 to 11.
        const FieldDesc &f = field_table[i];
        if (f.sign == 'L' && f.link == 0 && f.kind == r[0])
            std::memset(r.data() + f.byte, 0, size_t(f.width / 8));
    }
    return r;
}

bool stored(Node n)
{
    // An empty layout string means the kind has no stored form. NA skips that test and is judged
    // by temp_node alone.
    int raw = raw_kind(n);
    if (raw != NA && (raw == NOTEPTR || kind_layout(raw)[0] == '\0'))
        return false;
    return !temp_node(n, DERIVED_AND_NOTEPTR);
}

// The hook receives only the alert, so the list to fill reaches it through this pointer, set
// before the hook is installed and cleared after it is removed.
std::vector<std::string> *asked = nullptr;

// Answers with the first button so that reading goes on and later questions are collected too.
AlertAnswer note_question(const AlertView &alert)
{
    if (asked)
        asked->push_back(alert.text);
    return AlertAnswer{1, false};
}

// A piece built in the pool alone has no document header: it gets a new
// piece's, as File > New gives one, keeping its voices and contexts.
void give_header_if_none()
{
    // A page width of zero is taken as the sign that no header was set up.
    if (option_word(1, OPT_PAGE_WIDTH) != 0)
        return;
    // Read before header_defaults runs, so that the piece gets its own values back afterwards.
    const int16_t voices = voice_count, contexts = context_count, context = current_context;
    auto names = std::make_unique<char[]>(sizeof ncontext_name);
    std::memcpy(names.get(), ncontext_name, sizeof ncontext_name);
    header_defaults();
    voice_count = voices;
    if (contexts < 1)
        return;
    context_count = contexts;
    current_context = context;
    // With two contexts, entries 0, 1 and 2 are copied; later names stay as header_defaults left
    // them.
    std::memcpy(ncontext_name, names.get(), size_t(contexts + 1) * CONTEXT_NAME_SIZE);
}

// Notes built in code have no playback times, which every note the program
// makes has; the reader would find such a voice out of step with the
// program's. A voice none of whose notes has one gets its notated times.
void give_playback_times_if_none()
{
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node first = NIL, last = NIL;
        bool timed = false;
        // The walk stops at the first note with a nonzero time, which leaves the whole voice
        // alone; otherwise first and last end up spanning all its notes.
        for (Node n = piece_start[v]; n && !timed; n = next(n))
            if (raw_kind(n) == NOTE) {
                first = first ? first : n;
                last = n;
                timed = xttn(n) != 0;
            }
        // The range must end on the last note of a voice chord, so a voice whose chord is still
        // open gets no times.
        if (first && !timed && xendvcd(last))
            set_default_performance(first, last, 0, 0, PERF_NOTATED, 0);
    }
}

} // namespace

// A voice without stored nodes still gets an empty entry, so the index stays the voice number.
std::vector<std::vector<StoredRecord>> stored_voices()
{
    std::vector<std::vector<StoredRecord>> voices;
    for (int v = 0; v < voice_count; ++v) {
        voices.emplace_back();
        for (Node n = piece_start[v]; n; n = next(n))
            if (stored(n))
                voices.back().push_back(record_of(n));
    }
    return voices;
}

// The process id keeps test programs running side by side out of each other's files; within one
// process the same name is overwritten.
std::string scratch_path(const char *name)
{
    auto dir = std::filesystem::temp_directory_path() / ("vorn-docs-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

std::vector<uint8_t> file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// document_spec keeps naming this path after the call.
int16_t save_piece_to(const std::string &path, int16_t formatted, Node chain)
{
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", path.c_str());
    return writevorn(formatted, chain);
}

void free_piece()
{
    // Goes through all MAX_VOICES slots, not just voice_count, so a list above the count is
    // released too.
    for (int v = 0; v < MAX_VOICES; ++v) {
        if (piece_start[v])
            destroy_Orlan_list(piece_start[v]);
        piece_start[v] = page_start[v] = NIL;
    }
    voice_count = 0;
}

int16_t read_piece_from(const std::string &path)
{
    // The old voices go before the file is read, so anything needed from them must be copied
    // first.
    free_piece();
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", path.c_str());
    return readvorn(nullptr);
}

void expect_round_trip(const std::string &label)
{
    SCOPED_TRACE(label);
    // Copies of the records, since reading the file back destroys the nodes themselves.
    const auto before = stored_voices();
    const std::string first = scratch_path("round-trip-1.vrn"), second = scratch_path("round-trip-2.vrn");
    ASSERT_EQ(save_piece_to(first), 1);
    ASSERT_EQ(read_piece_from(first), 1);
    const auto after = stored_voices();
    // The size checks stop the test here, because the loops below index both sides by the sizes of
    // before.
    ASSERT_EQ(after.size(), before.size());
    for (size_t v = 0; v < before.size(); ++v) {
        ASSERT_EQ(after[v].size(), before[v].size()) << "voice " << v;
        for (size_t i = 0; i < before[v].size(); ++i)
            EXPECT_EQ(after[v][i], before[v][i]) << "voice " << v << ", node " << i << ", kind "
                                                 << int(before[v][i][0]);
    }
    // A second file name keeps the first save intact for the comparison.
    ASSERT_EQ(save_piece_to(second), 1);
    EXPECT_EQ(file_bytes(second), file_bytes(first)) << "writing what was read gives other bytes";
}

void expect_reopens_without_message(const std::string &label)
{
    SCOPED_TRACE(label.empty() ? std::string("the piece the test built, saved and reopened") : label);
    if (voice_count <= 0 || !piece_start[0])
        return;
    // The reader fills the piece's and the window's globals: both are put
    // back, so that the test's own piece and window go on as they were.
    auto piece = std::make_unique<PieceState>();
    auto view = std::make_unique<ViewState>();
    // Both snapshots come before the header is filled in, which already changes globals.
    save_piece_globals(piece.get());
    save_view_globals(view.get());
    give_header_if_none();
    give_playback_times_if_none();
    const std::string path = scratch_path("reopened.vrn");
    std::vector<std::string> questions;
    int16_t read = 0;
    {
        // Takes the reports over from the fixture's own capture until this block ends.
        ReportCapture messages;
        asked = &questions;
        const AlertHook saved_hook = alert_hook;
        alert_hook = note_question;
        const int16_t saved = save_piece_to(path);
        EXPECT_EQ(saved, 1) << "not saved";
        if (saved) {
            // Only the pointers are dropped. The nodes still belong to the test's piece, which the
            // snapshot names, so free_piece inside read_piece_from must find nothing to destroy.
            for (int v = 0; v < MAX_VOICES; ++v)
                piece_start[v] = page_start[v] = NIL;
            voice_count = 0;
            // Read as a piece nobody looks at: no page image, and the test's
            // window keeps its size and its title.
            QWidget *window = MusicWindow && MusicWindow->hwnd ? MusicWindow->hwnd : nullptr;
            // The title is kept from the parent when there is one.
            if (window && window->parentWidget())
                window = window->parentWidget();
            const QString title = window ? window->windowTitle() : QString();
            // Without a window the file is read as a check outside any view.
            const int16_t saved_view = current_view_index;
            if (!window)
                current_view_index = -1;
            const bool saved_without_bitmap = offscreen_page_without_bitmap;
            offscreen_page_without_bitmap = true;
            read = read_piece_from(path);
            offscreen_page_without_bitmap = saved_without_bitmap;
            current_view_index = saved_view;
            if (window)
                window->setWindowTitle(title);
        }
        alert_hook = saved_hook;
        asked = nullptr;
        for (const Report &r : messages.reports)
            ADD_FAILURE() << "reopened with the level-" << r.level << " message: " << r.message;
        free_piece();
    }
    for (const std::string &q : questions)
        ADD_FAILURE() << "reopened with the question: " << q;
    load_view_globals(view.get());
    load_piece_globals(piece.get());
    // A read that failed after a question is already reported above, so it does not fail a second
    // time here.
    EXPECT_TRUE(read || questions.size()) << "not read back";
}
