// The import options dialogs show their long explanations whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "interchange/niff_import.h"
#include "support/dialog_driver.h"
#include "support/test_frame.h"

namespace {

TEST(ImportOptionsDialog, EveryTextFitsItsBox)
{
    ASSERT_TRUE(start_frame_without_views());
    for (int16_t kind : {1, 0}) { // Import NIFF, Import PostScript
        DialogDriver driver;
        driver.then([kind] { EXPECT_THAT(DialogDriver::clipped_texts(), ::testing::IsEmpty()) << "kind " << kind; })
            .click(2); // Cancel
        int16_t map_ids = 0, resize = 0, correct = 0;
        EXPECT_EQ(import_options_dialog(kind, &map_ids, &resize, &correct), 0);
        EXPECT_EQ(driver.pending(), 0u);
    }
}

} // namespace
