// File > Print Setup... as a user gives it on a desktop without a print
// service, where the pages go to a PDF file: the scaling advice answered,
// the page setup dialog shown and confirmed, twice. A command the user
// chooses writes nothing to the error output.
#include <gtest/gtest.h>

#include "desktop.h"

namespace {

TEST(PageSetupScenario, PrintSetupWritesNothingToTheErrorOutput)
{
    Desktop desktop({example_piece()});
    auto errors = [&] { return desktop.errors().toStdString(); };
    ASSERT_TRUE(desktop.ok()) << errors();
    ASSERT_TRUE(desktop.pass_start_alert()) << errors();
    const Window frame = desktop.frame();
    const QString before = desktop.errors();
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(desktop.wait_for_keys(frame)) << errors();
        ASSERT_TRUE(desktop.keys("alt+f u")) << errors();
        // "Try a scaling of ... percent": Continue.
        ASSERT_TRUE(desktop.answer_alert()) << "no scaling advice\n" << errors();
        Window dialog = 0;
        ASSERT_TRUE(desktop.wait_until([&] { return (dialog = dialog_of(desktop)) != 0; })) << "no page setup\n"
                                                                                              << errors();
        ASSERT_TRUE(desktop.wait_for_keys(dialog)) << errors();
        desktop.screenshot(dialog, QString("scenario_page_setup_%1").arg(time));
        ASSERT_TRUE(desktop.keys("Return")) << errors();
        ASSERT_TRUE(desktop.wait_until([&] { return !desktop.viewable(dialog); })) << errors();
        ASSERT_TRUE(desktop.wait_until([&] { return desktop.active() == frame; })) << errors();
    }
    // The scenario's program prints the messages it shows (the scaling
    // advice); nothing else may come.
    QStringList written = desktop.errors().mid(before.size()).split('\n', Qt::SkipEmptyParts);
    written.removeIf([](const QString &line) { return line.startsWith("vorn: message: "); });
    EXPECT_EQ(written.join('\n').toStdString(), "");
    EXPECT_FALSE(desktop.internal_report_seen()) << errors();
}

} // namespace
