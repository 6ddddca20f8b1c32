// The element-list dumps: every field into the dump file, and the compact
// file for outside plotting tools.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "ge_fixture.h"
#include "model/dumps.h"
#include "model/fields.h"
#include "model/view_state.h"

namespace {

// Dumps hand-built element lists through the real writers and compares the resulting files with
// exact text. The writers find their folder through XDG_DATA_HOME, so each test points that
// variable at its own temporary folder, and read() fetches a file back from the Vorn subfolder.
// The dump file is closed before the variable is switched and again before it is restored, so no
// test goes on writing into another's folder.
class GeDumps : public GeListFixture {
protected:
    void SetUp() override
    {
        GeListFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The old value is copied into a string because setenv may invalidate the pointer from
        // getenv. had_xdg keeps an unset variable apart from one set to nothing, so TearDown can
        // restore either state.
        const char *old = std::getenv("XDG_DATA_HOME");
        had_xdg = old != nullptr;
        saved_xdg = old ? old : "";
        setenv("XDG_DATA_HOME", folder.path().toLocal8Bit().constData(), 1);
        close_dump_file();
        // The dump names the open piece first; a test before may have left one.
        document_spec.name[0] = 0;
    }
    void TearDown() override
    {
        close_dump_file();
        if (had_xdg)
            setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        GeListFixture::TearDown();
    }
    // A file that cannot be opened reads as an empty string.
    std::string read(const char *name)
    {
        std::ifstream in(folder.path().toStdString() + "/Vorn/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    QTemporaryDir folder;
    std::string saved_xdg;
    bool had_xdg = false;
};

} // namespace

TEST_F(GeDumps, AnEmptyListGivesAnEmptyFile)
{
    dump_GE();
    EXPECT_EQ(read("Graphics Objects.dump"), "");
    EXPECT_EQ(read("VornDump"), "Dumping GE list into file Graphics Objects.dump\n");
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(GeDumps, CompactFileMovesEndsOutsideThePageToTheClipBox)
{
    // The left end lies at x -50 and slides along the level line to the clip edge at -330. Widths
    // are stored in tenths, so 15 prints as 1.5.
    GE_line({.x1 = -50, .y1 = 100, .x2 = 200, .y2 = 100, .width = 15, .clipx1 = -330, .clipy1 = 0, .clipx2 = 400,
             .clipy2 = 200},
            NIL);
    // The end moves along the line, not to the corner of the box: from (0, 0) to (100, 12000) the
    // line meets the clip edge x = 50 at y = 6000, short of the limit 9000.
    GE_line({.x1 = 0, .y1 = 0, .x2 = 100, .y2 = 12000, .width = 10, .clipx1 = -10, .clipy1 = -10, .clipx2 = 50,
             .clipy2 = 9000},
            NIL);
    // An upright line has no other x to slide to, so its ends stay at -20 although they lie left
    // of the page.
    GE_line({.x1 = -20, .y1 = 0, .x2 = -20, .y2 = 300, .width = 10, .clipx1 = -40, .clipy1 = -10, .clipx2 = 0,
             .clipy2 = 400},
            NIL);
    GE_curve({.x1 = 10, .y1 = 20, .c1x = 30, .c1y = 40, .c2x = 50, .c2y = 60, .x2 = 70, .y2 = 80}, NIL);
    GE_string({.x = 500, .y = 600, .font = 3, .charset = 0, .size = 12, .style = 1, .text = "Allegro"}, NIL);
    dump_GE();
    EXPECT_EQ(read("Graphics Objects.dump"), "L -330 100 200 100  1.5\n"
                                             "L   0   0  50 6000  1.0\n"
                                             "L -20   0 -20 300  1.0\n"
                                             "V Curve (10, 20) to (70, 80); control points (30, 40), (50, 60)\n"
                                             "STRING at (500, 600), 'Allegro', font 3, cset 0, size 12, style 1\n");
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(GeDumps, DebugListingNamesEveryFieldAndFlag)
{
    GE_line({.drawmode = BICMODE, .x1 = 1, .y1 = 2, .ps1 = 1, .x2 = 3, .y2 = 4, .ps2 = 1, .width = 25, .dash = 5,
             .gap = 6, .clipx1 = -1, .clipy1 = -2, .clipx2 = 7, .clipy2 = 8, .colour = 2},
            NIL);
    debug_GE();
    const std::string text = read("VornDump");
    EXPECT_EQ(text.find("\nContents of the GE list:\n"), 0u) << text;
    EXPECT_NE(text.find(" LINE var 0 wid 2.5 (  1,  2)1 to (  3,  4)1 clip (-1,-2)(7,8) color 2 DASH 5 GAP 6 BICMODE\n"),
              std::string::npos)
        << text;
}
