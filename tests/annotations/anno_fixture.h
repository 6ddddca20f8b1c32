#pragma once
// A pool with an empty undo history, the parameter table and the program's
// fonts: enough to build, measure and delete annotations in code.
#include "../model/undo_fixture.h"


#include "model/pool.h"
#include "params/font_codes.h"
#include "params/param_table.h"
#include "support/program_fonts.h"

class AnnoTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        load_program_fonts();
        look_up_platform_fonts();
        param_table_init(ParamTableInputs{});
        current_anno = NIL;
        screen_scale = 10;
        screen_scale_half = 5;
    }
    void TearDown() override
    {
        current_anno = NIL;
        UndoTest::TearDown();
    }
};
