#pragma once
// The frame of the NIFF import tests: a program with no view, and an import
// of bytes written to a file, as File > Import NIFF makes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "documents/piece_lifecycle.h"
#include "model/dialog_items.h"
#include "model/view_state.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "support/round_trip.h"

class NiffImportFixture : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        reports.reports.clear();
    }
    void TearDown() override
    {
        if (reopens_quietly)
            expect_reopens_without_message();
        close_all_views_unsaved();
        PoolTest::TearDown();
    }
    // The imported piece, saved, reopens without a message; a test whose
    // import is known still to leave a field the reader repairs clears it.
    bool reopens_quietly = true;
    // The bytes as the NIFF file the next import reads.
    static void write_niff_file(const std::vector<uint8_t> &bytes)
    {
        const std::string path = testing::TempDir() + "import-" + std::to_string(getpid()) + ".nif";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
        std::snprintf(niff_file_spec.name, sizeof niff_file_spec.name, "%s", path.c_str());
    }
    // Imports the file written last into a new window, the options dialog
    // answered with the clicks; how many of them the import left unused
    // goes to *unused.
    static int16_t open_niff(const std::vector<int16_t> &clicks, size_t *unused = nullptr)
    {
        std::snprintf(document_spec.name, sizeof document_spec.name, "%s", UNTITLED_NAME);
        document_spec.vRefNum = 91;
        DialogDriver driver;
        for (int16_t item : clicks)
            driver.click(item);
        const int16_t result = open_view(2);
        if (unused)
            *unused = driver.pending();
        return result;
    }
};
