// Where the frame opens: a kept place fitted to the screen it opens on (a
// place kept on a larger screen or at a smaller scale, a title bar above
// the top, a window past an edge), the first start's default, and the
// maximized frame keeping the place it returns to.
#include <gtest/gtest.h>

#include "toolbox/frame_placement.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>

namespace {

TEST(FramePlacement, KeptPlacesAreFittedToTheAvailableArea)
{
    const QMargins title_bar(4, 24, 4, 4);
    const QRect screen(0, 0, 800, 600), under_a_panel(0, 30, 1280, 770);
    struct Case {
        const char *name;
        QRect saved;
        QRect available;
        QRect expected; // outer top-left, content size
    };
    const Case cases[] = {
        {"fits as kept", {100, 100, 600, 400}, screen, {100, 100, 600, 400}},
        {"kept at scale 1, opened at scale 2", {0, 0, 1600, 981}, screen, {0, 0, 792, 572}},
        {"past the right and bottom edges", {700, 500, 400, 300}, screen, {392, 272, 400, 300}},
        {"title bar above the top", {10, -30, 400, 300}, screen, {10, 0, 400, 300}},
        {"left of the screen", {-500, 40, 400, 300}, screen, {0, 40, 400, 300}},
        {"under a panel at the top", {0, 0, 400, 300}, under_a_panel, {0, 30, 400, 300}},
        {"first start", {0, 0, 0, 0}, screen, {9, 6, 782, 534}},
        {"first start under a panel", {0, 0, 0, 0}, under_a_panel, {9, 36, 1262, 704}},
        {"too small to use", {50, 50, 20, 10}, screen, {50, 50, 200, 150}},
        {"screen smaller than the smallest frame", {0, 0, 640, 480}, {0, 0, 160, 120}, {0, 0, 152, 92}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fit_frame_rect(c.saved, title_bar, c.available), c.expected) << c.name;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(FramePlacement, AShownFrameKeepsThePlaceItWasGivenMaximizedOrNot)
{
    const QRect given(60, 70, 320, 240);
    for (bool maximized : {false, true}) {
        auto frame = std::make_unique<QWidget>();
        place_frame(frame.get(), given, maximized);
        frame->show();
        settle();
        EXPECT_EQ(frame->isMaximized(), maximized);
        const QRect kept = kept_frame_rect(frame.get());
        EXPECT_EQ(kept.size(), given.size()) << "maximized " << maximized;
        // Opened again from what was kept, it stands where it stood.
        auto again = std::make_unique<QWidget>();
        place_frame(again.get(), kept, false);
        again->show();
        settle();
        EXPECT_EQ(kept_frame_rect(again.get()), kept) << "maximized " << maximized;
        EXPECT_EQ(again->frameGeometry().topLeft(), kept.topLeft()) << "maximized " << maximized;
    }
}

} // namespace
