#pragma once
// A pool with the header defaults, the parameter table and an empty
// graphic-element list, for the tests that build elements.
#include "documents/header.h"
#include "engine/ge_list.h"
#include "model/changed_flags.h"
#include "params/param_table.h"
#include "support/pool_fixture.h"

class GeListFixture : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        header_defaults();
        param_table_init(ParamTableInputs{});
        PARTIALLY_FORMATTED = 0;
        GE_create_head();
    }
    void TearDown() override
    {
        GE_free_head();
        PoolTest::TearDown();
    }
};
