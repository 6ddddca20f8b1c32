// The named forms of the element creators store exactly what the positional
// forms store, member for parameter: every value below differs, so a member
// wired to the wrong parameter shows as a differing byte.
#include "engine/ge_list.h"

#include <cstring>
#include <functional>
#include <string>

#include "documents/header.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "params/param_table.h"
#include "ge_fixture.h"

namespace {

using GeNamedTest = GeListFixture;

// Copies the first 24 bytes of the node's record. The explicit length matters: zero bytes are kept
// and compared, where a plain C string would end at the first one.
std::string record_of(Node n) { return std::string(reinterpret_cast<const char *>(rec(n)), 24); }

} // namespace

// Each case builds the same element twice, through the named and then the positional creator with
// the same owner, and compares the raw records, so the test needs no accessor for each field.
TEST_F(GeNamedTest, NamedFormsStoreWhatThePositionalFormsStore)
{
    Node owner = newOrlan(NOTE, 0);
    const struct {
        const char *creator;
        // Each lambda has a type of its own, so std::function lets one array hold them all.
        // Nothing is created until the loop calls them.
        std::function<Node()> named, positional;
    } cases[] = {
        {"character",
         [&] {
             // Designated initializers must follow the order in which the struct declares its
             // members, so a new member has to be named at its declared place.
             return GE_char({.drawmode = 1, .x = 101, .y = 102, .pstaff = 3, .param = 59, .colour = 4, .code = GP_CLEF},
                            owner);
         },
         [&] { return GEcharacter(1, 101, 102, 3, 59, 4, GP_CLEF, owner); }},
        {"string",
         [&] {
             return GE_string({.drawmode = 1, .x = 101, .y = 102, .gexpand = 3, .gsuper = -4, .pstaff = 5, .font = 6,
                               .charset = 7, .size = 8, .style = 9, .colour = 10, .text = "dolce", .gpslayout = 1,
                               .code = GP_BAR_NUMBER},
                              owner);
         },
         [&] { return GEstring(1, 101, 102, 3, -4, 5, 6, 7, 8, 9, 10, "dolce", 1, GP_BAR_NUMBER, owner); }},
        {"line",
         [&] {
             return GE_line({.drawmode = 1, .x1 = 101, .y1 = 102, .ps1 = 3, .yreloc = 1, .x2 = 104, .y2 = 105,
                             .ps2 = 6, .yreloc2 = 2, .width = 7, .dash = 8, .gap = 9, .clipx1 = 110,
                             .clipy1 = 111, .clipx2 = 112, .clipy2 = 113, .colour = 14, .code = GP_BEAM},
                            owner);
         },
         [&] { return GEline(1, 101, 102, 3, 1, 104, 105, 6, 2, 7, 8, 9, 110, 111, 112, 113, 14, GP_BEAM, owner); }},
        {"curve",
         [&] {
             return GE_curve({.drawmode = 1, .x1 = 101, .y1 = 102, .ps1 = 3, .c1x = 104, .c1y = 105, .c2x = 106,
                              .c2y = 107, .x2 = 108, .y2 = 109, .ps2 = 10, .fat = 1, .dash = 11, .gap = 12,
                              .colour = 13, .code = GP_SLUR},
                             owner);
         },
         [&] {
             // The 0 after each control point, (104, 105) and (106, 107), has no member set in the
             // named call, which must still store the same bytes.
             return GEcurve(1, 101, 102, 3, 104, 105, 0, 106, 107, 0, 108, 109, 10, 1, 11, 12, 13, GP_SLUR, owner);
         }},
    };
    for (const auto &c : cases) {
        Node named = c.named(), positional = c.positional();
        EXPECT_EQ(record_of(named), record_of(positional)) << c.creator;
        // A string's text is held in a chunk just before the returned node, so comparing the
        // returned records alone would not cover "dolce".
        if (raw_kind(back(named)) == GE_STRING) {
            EXPECT_EQ(record_of(back(named)), record_of(back(positional))) << "the text's chunk";
        }
    }
    // Left-out members are 0, as a positional call passing 0 gives them.
    EXPECT_EQ(record_of(GE_line({.x2 = 50, .y2 = 60, .width = 3}, NIL)),
              record_of(GEline(0, 0, 0, 0, 0, 50, 60, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, NIL)));
}
