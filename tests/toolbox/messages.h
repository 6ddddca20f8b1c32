#pragma once
// Captures the toolbox layer's message boxes for the duration of a test.
#include "toolbox/utility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ToolboxMessages : public ::testing::Test {
protected:
    static inline std::vector<std::string> messages;

    static void capture(const char *, const char *text) { messages.push_back(text); }

    void SetUp() override
    {
        messages.clear();
        output_msg_sink = capture;
    }
    void TearDown() override { output_msg_sink = nullptr; }
};
