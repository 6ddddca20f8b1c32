// A NIFF import shows its options dialog and its messages while it builds
// the new piece. Nothing that runs meanwhile may see or take that piece half
// made: a menu pass run from inside a message, or a window's activation that
// the options dialog's loop hands out.
#include "niff_fixture.h"
#include "niff_import_fixture.h"

#include <gtest/gtest.h>

#include "files.nif/niffio_writer.h"
#include "model/alerts.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/menu_items.h"
#include "support/dialog_driver.h"
#include "support/test_frame.h"
#include "toolbox/events.h"

namespace {

// A staff with notes, notation after its staff (the first message) and the
// file cut inside the next system (the second: damaged, import incomplete).
std::vector<uint8_t> two_messages_file()
{
    std::vector<uint8_t> bytes = write_niff({}, [] {
        start_staff_with_a_whole_note();
        NIFFIOEndStaff();
        niff_event(1, 4);
        niff_note(3);
        NIFFIOEndSystem();
        NIFFIOStartSystem();
        NIFFIOStartStaff();
        niff_measure(0, 1);
        niff_event(0, 1);
        niff_note(5, noteshapeWhole, {1, 1});
        NIFFIOEndStaff();
        NIFFIOEndSystem();
        NIFFIOEndPage();
    });
    bytes.resize(bytes.size() - 20);
    return bytes;
}

class ImportWhileBuilt : public NiffImportFixture {
protected:
    void SetUp() override
    {
        NiffImportFixture::SetUp();
        rebuild_test_menus();
        adjust_menus(LOOP_MODE);
    }
};

// Each message, and whether a menu pass run from inside it enabled Save or
// Close (which no piece enables while none is open).
struct PassInside {
    std::string message;
    bool save_or_close;
};
std::vector<PassInside> *passes_seen = nullptr;

AlertAnswer menu_pass_then_ok(const AlertView &alert)
{
    adjust_menus(LOOP_MODE);
    const bool save = menu_item_enabled(FILE_MENU, file_item::SAVE);
    const bool close = menu_item_enabled(FILE_MENU, file_item::CLOSE);
    passes_seen->push_back({alert.text, save || close});
    return {alert.default_item, false};
}

TEST_F(ImportWhileBuilt, MenuPassInsideTheImportMessagesSeesNoHalfBuiltPiece)
{
    write_niff_file(two_messages_file());
    std::vector<PassInside> seen;
    passes_seen = &seen;
    {
        // The messages are shown as alerts (no report sink), each one
        // running a menu pass as an event loop inside it could.
        const AlertHook saved_hook = alert_hook;
        const ReportSink saved_sink = report_error_sink;
        alert_hook = menu_pass_then_ok;
        report_error_sink = nullptr;
        EXPECT_EQ(open_niff({1}), 1);
        alert_hook = saved_hook;
        report_error_sink = saved_sink;
    }
    ASSERT_EQ(seen.size(), 2u) << "the file should give two messages";
    EXPECT_NE(seen[0].message.find("outside its staves"), std::string::npos) << seen[0].message;
    EXPECT_NE(seen[1].message.find("import is incomplete"), std::string::npos) << seen[1].message;
    for (const PassInside &pass : seen)
        EXPECT_FALSE(pass.save_or_close) << "a menu pass inside \"" << pass.message << "\" enabled the items of a piece";
    // The first pass after the open sees the piece whole.
    adjust_menus(LOOP_MODE);
    EXPECT_TRUE(menu_item_enabled(FILE_MENU, file_item::SAVE));
    EXPECT_TRUE(menu_item_enabled(FILE_MENU, file_item::CLOSE));
}

// The options dialog's loop hands window events to the program at once. A
// deactivation arriving there (of the new window, as a window manager may
// send it when the dialog takes the focus, or late for a window left
// before) must not take the new piece's window away while it is built.
TEST_F(ImportWhileBuilt, ActivationHandedOutByTheOptionsDialogLeavesTheNewWindowCurrent)
{
    enum class Deactivated { new_window, window_left_before };
    for (Deactivated which : {Deactivated::new_window, Deactivated::window_left_before}) {
        SCOPED_TRACE(which == Deactivated::new_window ? "new window" : "window left before");
        WindowPtr earlier = nullptr;
        if (which == Deactivated::window_left_before) {
            ASSERT_EQ(open_new_piece_window(), 1);
            earlier = MusicWindow;
            ASSERT_EQ(deactivate_view(), 1);
        }
        write_niff_file(two_messages_file());
        std::snprintf(document_spec.name, sizeof document_spec.name, "%s", UNTITLED_NAME);
        document_spec.vRefNum = 92;
        DialogDriver driver;
        driver.then([&] {
            EventRecord event{};
            event.what = activateEvt;
            event.message = reinterpret_cast<uintptr_t>(earlier ? earlier : MusicWindow);
            do_window_event(&event, nullptr);
        });
        driver.click(1);
        reports.reports.clear();
        ASSERT_EQ(open_view(2), 1);
        // The first menu pass after the messages.
        adjust_menus(LOOP_MODE);
        for (const Report &r : reports.reports)
            EXPECT_EQ(r.level, 2) << r.message;
        EXPECT_EQ(reports.reports.size(), 2u);
        EXPECT_GE(current_view_index, 0) << "the new window was left with no view current";
        EXPECT_NE(MusicWindow, nullptr);
        EXPECT_GT(voice_count, 0);
        close_all_views_unsaved();
    }
}

} // namespace
