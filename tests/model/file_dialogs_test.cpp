// The open and save dialogs of each kind of file: their filters, prompts,
// and the file specification each fills.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/dialog_items.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "support/pool_fixture.h"

namespace {

// Puts run() in place of the dialog runner, so no window opens: each request is recorded and
// `answer` plays the user's choice. The globals that the tests change through this fixture are
// saved first and put back in TearDown.
class FileDialogsTest : public ::testing::Test {
protected:
    // Static because run() is installed as a plain function and has no fixture object to reach.
    // The values outlive a single test, which is why SetUp sets `answer` anew.
    static inline SFDialogRequest last{};
    static inline std::string title, filters, answer;

    static bool run(const SFDialogRequest &request, char *path, size_t size)
    {
        last = request;
        title = request.title;
        filters = request.filters;
        // An empty answer acts as Cancel. One that would not fit with its terminating zero is
        // refused too, so the copy of size() + 1 bytes stays within `path`.
        if (answer.empty() || answer.size() >= size)
            return false;
        std::memcpy(path, answer.c_str(), answer.size() + 1);
        return true;
    }
    void SetUp() override
    {
        saved_runner = sf_dialog_runner;
        sf_dialog_runner = run;
        saved_document = document_spec;
        saved_alternate = menu_alternate_text;
        answer = "/music/chosen";
    }
    void TearDown() override
    {
        sf_dialog_runner = saved_runner;
        document_spec = saved_document;
        menu_alternate_text = saved_alternate;
    }
    SFDialogRunner saved_runner;
    FSSpec saved_document;
    int16_t saved_alternate;
    ReportCapture reports;
};

TEST_F(FileDialogsTest, OpenDialogsOfferTheirKindAndFillItsSpecification)
{
    struct Case {
        int16_t kind;
        bool shift;
        const char *filters;
        // Filters count from 1, so 2 preselects "All Files". Documents start on their own filter
        // unless menu_alternate_text is set; the other kinds start on 2 without it.
        int preselected;
        FSSpec *target;
    } cases[] = {
        {DOCUMENT_FILE, false, "Vorn Files (*.vrn);;All Files (*.*)", 1, &document_spec},
        {DOCUMENT_FILE, true, "Vorn Files (*.vrn);;All Files (*.*)", 2, &document_spec},
        {MIDI_FILE, false, "MIDI Files (*.mid);;All Files (*.*)", 2, &midi_file_spec},
        {NIFF_FILE, false, "NIFF Files (*.nif);;All Files (*.*)", 2, &niff_file_spec},
        {POSTSCRIPT_FILE, false, "PostScript Files (*.ps);;All Files (*.*)", 2, &postscript_file_spec},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filters);
        menu_alternate_text = c.shift;
        // A known name beforehand shows that Cancel leaves the specification alone and that the
        // accepted path then replaces it.
        std::strcpy(c.target->name, "before");
        answer = "";
        EXPECT_EQ(get_open_file(c.kind), 0) << "Cancel";
        EXPECT_STREQ(c.target->name, "before");
        answer = "/music/chosen";
        EXPECT_EQ(get_open_file(c.kind), 1);
        EXPECT_FALSE(last.save);
        EXPECT_EQ(filters, c.filters);
        EXPECT_EQ(last.filterIndex, c.preselected);
        EXPECT_STREQ(c.target->name, "/music/chosen");
    }
}

TEST_F(FileDialogsTest, SaveDialogsAskWithTheirPrompt)
{
    // The chosen path has no extension, so each expected name also proves that the one for its
    // kind was added: "/music/chosen" becomes "/music/chosen.mid" for MIDI. The formatted flag
    // changes the prompt of a document save but neither its target nor its extension.
    struct Case {
        int16_t kind, formatted;
        const char *prompt;
        FSSpec *target;
        const char *saved_as;
    } cases[] = {
        {DOCUMENT_FILE, 0, "Save piece as:", &document_spec, "/music/chosen.vrn"},
        {MIDI_FILE, 0, "Save MIDI file as:", &midi_file_spec, "/music/chosen.mid"},
        {NIFF_FILE, 0, "Save NIFF file as:", &niff_file_spec, "/music/chosen.nif"},
        {DOCUMENT_FILE, 1, "Graphics Save Vorn piece as:", &document_spec, "/music/chosen.vrn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prompt);
        EXPECT_EQ(get_save_file(c.kind, c.formatted), 1);
        EXPECT_TRUE(last.save);
        EXPECT_EQ(title, c.prompt);
        EXPECT_STREQ(last.initialName, "");
        EXPECT_STREQ(c.target->name, c.saved_as);
    }
    // A cancelled save must return 0, keep the earlier name and report nothing.
    answer = "";
    std::strcpy(midi_file_spec.name, "kept");
    EXPECT_EQ(get_save_file(MIDI_FILE, 0), 0);
    EXPECT_STREQ(midi_file_spec.name, "kept");
    EXPECT_TRUE(reports.reports.empty());
}

} // namespace
