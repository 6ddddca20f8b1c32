// What the plot path draws, pixel for pixel: the dense benchmark page and a
// treble staff with notes at 200 %, 100 % and 50 %, against images kept
// beside this test. Speeding up text, pens or paths must leave them as they
// are. With VORN_WRITE_PLOT_IMAGES set the test writes the images instead.
#include "plot_fixture.h"

#include "../../bench/dense_page.h"

#include "engine/plot.h"
#include "model/layout_records.h"

#include <QDir>

namespace {

// Page units, with y growing upwards: the five lines lie at y 5900 to 6100, 50 apart, and run 4680
// units across.
constexpr int16_t STAFF_MID = 6000, SPACE = 50, STAFF_LEFT = 720, STAFF_RIGHT = 5400;

void build_treble_staff()
{
    staff_data[0].ymid = STAFF_MID;
    staff_data[0].yspace = SPACE;
    staff_data[0].nlines = 5;
    for (int k = -2; k <= 2; ++k) {
        const int16_t y = int16_t(STAFF_MID + k * SPACE);
        GEline(0, STAFF_LEFT, y, 0, 0, STAFF_RIGHT, y, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, GP_STAFF_LINES, NIL);
    }
    GEcharacter(0, STAFF_LEFT + 80, STAFF_MID - SPACE, 0, 112, 0, GP_CLEF, NIL);
    GEcharacter(0, STAFF_LEFT + 560, STAFF_MID, 0, 59, 0, GP_COMMON_TIME, NIL);
    const int16_t steps[4] = {-2, -1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        // Step 0 is the clef's line at y 5950, and a step is half a space. Multiplying before
        // dividing keeps odd steps exact: -1 gives -50 / 2 = -25, so y 5925, where -1 / 2 in
        // integers would be 0.
        const int16_t x = int16_t(2000 + 800 * i), y = int16_t(STAFF_MID - SPACE + steps[i] * SPACE / 2);
        GEcharacter(0, x, y, 0, 73, 0, GP_NOTE_HEAD, NIL);
        // The stem starts 58 units right of the head's x and rises 350, seven spaces: the first
        // goes from y 5900 to 6250.
        GEline(0, int16_t(x + 58), y, 0, 0, int16_t(x + 58), int16_t(y + 350), 0, 0, 10, 0, 0, 0, 0, 0, 0, 0,
               GP_STEM_UP, NIL);
    }
    GEline(0, STAFF_RIGHT, STAFF_MID - 2 * SPACE, 0, 0, STAFF_RIGHT, STAFF_MID + 2 * SPACE, 0, 0, 10, 0, 0, 0, 0,
           0, 0, 0, 26, NIL);
    GE_list_complete();
}

struct ImageCase {
    const char *name;
    void (*build)();
    // Page units per pixel, so a smaller number shows the page larger: 5 is 200 %, 10 is 100 % and
    // 20 is 50 %.
    int16_t scale;
};

// Name and scale together make the file name, such as dense_page_5.png, so each pair must stay
// unique.
const ImageCase image_cases[] = {
    {"dense_page", [] { build_dense_page(); }, 5},
    {"dense_page", [] { build_dense_page(); }, 10},
    {"dense_page", [] { build_dense_page(); }, 20},
    {"treble_staff", build_treble_staff, 5},
    {"treble_staff", build_treble_staff, 10},
    {"treble_staff", build_treble_staff, 20},
};

// The first differing pixel, or an empty string when the images match.
std::string first_difference(const QImage &got, const QImage &want)
{
    // Sizes must agree before the loops, which take their bounds from one image and read both.
    if (got.size() != want.size())
        return "size " + std::to_string(got.width()) + "x" + std::to_string(got.height()) + " instead of " +
               std::to_string(want.width()) + "x" + std::to_string(want.height());
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if ((got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

TEST_F(PlotTest, PlottedPagesMatchTheKeptImages)
{
    const QString folder = qEnvironmentVariable("VORN_SOURCE_DIR") + "/tests/engine/plot_images/";
    // A variable that is set but empty counts as not set, and the images are compared.
    const bool write = !qEnvironmentVariableIsEmpty("VORN_WRITE_PLOT_IMAGES");
    for (const ImageCase &c : image_cases) {
        const std::string file = std::string(c.name) + "_" + std::to_string(c.scale) + ".png";
        SCOPED_TRACE(file);
        // The list is emptied for each case; otherwise the elements of the case before would be
        // plotted along with the new ones.
        GE_free_head();
        GE_create_head();
        ASSERT_EQ(set_up_offscreen_grafport(c.scale, 85, 110), 1);
        SetPort(&offscreen_port);
        c.build();
        plot_page();
        const QImage got = page().convertToFormat(QImage::Format_RGB32);
        if (write) {
            QDir().mkpath(folder);
            EXPECT_TRUE(got.save(folder + QString::fromStdString(file)));
            continue;
        }
        const QImage want(folder + QString::fromStdString(file));
        // A missing image ends the whole test here, while a differing one lets the remaining cases
        // run.
        ASSERT_FALSE(want.isNull()) << "no kept image";
        const std::string diff = first_difference(got, want.convertToFormat(QImage::Format_RGB32));
        if (!diff.empty())
            got.save(QString::fromStdString(test_output_path(file.c_str())));
        EXPECT_EQ(diff, "") << "differs from the kept image (the plot is in the test artifacts)";
    }
}

} // namespace
