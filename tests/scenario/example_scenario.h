#pragma once
// A scenario on a copy of the example piece: the program started on it on a
// desktop of its own, the start's alert answered, the frame and the piano
// window found. A report of an internal or fatal error fails the scenario.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "desktop.h"

class ExampleScenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString piece = folder.filePath("example.vrn");
        ASSERT_TRUE(QFile::copy(example_piece(), piece));
        QFile::setPermissions(piece, QFile::ReadOwner | QFile::WriteOwner);
        desktop = std::make_unique<Desktop>(QStringList{piece});
        ASSERT_TRUE(desktop->ok()) << errors();
        ASSERT_TRUE(desktop->pass_start_alert()) << errors();
        frame = desktop->frame();
        ASSERT_TRUE(desktop->wait_until([&] { return (piano = desktop->window_titled("Piano")) != 0; })) << errors();
    }
    void TearDown() override
    {
        if (desktop) {
            EXPECT_FALSE(desktop->internal_report_seen()) << errors();
        }
        desktop.reset();
    }
    std::string errors() const { return desktop ? desktop->errors().toStdString() : std::string(); }

    QTemporaryDir folder;
    std::unique_ptr<Desktop> desktop;
    Window frame = 0, piano = 0;
};
