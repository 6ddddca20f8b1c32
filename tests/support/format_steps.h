// The formatter's steps found by name, for tests that put their own pass
// in place of one step.
#pragma once

#include <cstring>

#include "engine/format_page.h"

inline FormatPass *format_step(const char *name)
{
    for (int i = 0; i < format_pass_count; ++i)
        if (std::strcmp(format_pass_chain[i].name, name) == 0)
            return &format_pass_chain[i];
    return nullptr;
}
