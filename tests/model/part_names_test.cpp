/*
 * Checks how part names and voice labels are formed and read back, first on plain strings, then on
 * pieces put together with PieceBuilder. Each voice carries its part's name and a number within
 * the part that counts from 0, while labels count from 1. The later tests ask which voices share a
 * part, which voice stands for a part and what the voice groups leave unlisted. Those answers also
 * depend on the globals voice_groups and current_context, so the tests set these before asking.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/fields.h"
#include "model/part_names.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

using PartNames = PoolTest;
using Labels = std::vector<std::string>;

namespace {

// Adds a voice of a part with its number within the part.
VoiceBuilder &part_voice(PieceBuilder &piece, const char *name, int on_part)
{
    VoiceBuilder &v = piece.voice(name);
    set_xvoiceOnPart(v.vinfo(), on_part);
    return v;
}

// Packs each voice as voice * 4 + 1, so voice 2 is stored as 9 and the voice comes back by
// dividing by 4. The list must fit the entry array, as nothing here checks its length.
VOICE_GROUP group_of(std::initializer_list<int> voices)
{
    VOICE_GROUP g{};
    for (int v : voices)
        g.entry[g.count++] = uint8_t(v * 4 + 1);
    return g;
}

} // namespace

TEST(PartNameRules, LegalNames)
{
    struct Case {
        const char *name;
        int legal;
    };
    // Sixteen characters are the limit: the name ending in P passes and the one ending in Q fails.
    // A hyphen is refused, and digits alone are not enough, but one letter after blanks and digits
    // is.
    const Case cases[] = {
        {"", 0},          {"1234", 0},  {"Vl-1", 0}, {"ABCDEFGHIJKLMNOPQ", 0}, {"ABCDEFGHIJKLMNOP", 1},
        {"Vl 1", 1},      {"x", 1},     {"-", 0},    {"  9 z", 1},             {"\xe9\xe9 2", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(legal_part_name(c.name), c.legal) << '"' << c.name << '"';
}

TEST(PartNameRules, LabelSuffixes)
{
    struct Case {
        const char *label, *part;
        int number;
    };
    // The number is the suffix less one, so "Violin-12" gives 11. A hyphen in first place belongs
    // to the name, and a suffix that is no number is still cut off but counts as 0.
    const Case cases[] = {
        {"Violin-12", "Violin", 11}, {"A-1", "A", 0},     {"Flute", "Flute", 0}, {"Fl-64", "Fl", 63},
        {"AB", "AB", 0},             {"-1", "-1", 0},     {"Oboe-x", "Oboe", 0}, {"", "", 0},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(label_part_name(c.label), c.part) << c.label;
        EXPECT_EQ(label_voice_number(c.label), c.number) << c.label;
    }
}

TEST_F(PartNames, LabelsShowTheVoiceNumberOnlyWhenThePartHasSeveral)
{
    PieceBuilder piece;
    part_voice(piece, "Flute", 0);
    part_voice(piece, "Violin", 0);
    EXPECT_STREQ(voice_label(0), "Flute");
    EXPECT_STREQ(voice_label(1), "Violin");
    // The second Violin also changes the label of voice 1, which was plain "Violin" a moment ago.
    part_voice(piece, "Violin", 1);
    EXPECT_STREQ(voice_label(1), "Violin-1");
    EXPECT_STREQ(voice_label(2), "Violin-2");
    EXPECT_STREQ(pvoice_label(2), "Violin-2");
    EXPECT_STREQ(voice_label(7), ""); // no such voice
}

TEST_F(PartNames, LongNamesGiveWholeLabels)
{
    // 16 characters fill the stored name without a NUL; the label of
    // voice 64 of such a part needs 20 bytes.
    PieceBuilder piece;
    part_voice(piece, "ABCDEFGHIJKLMNOP", 0);
    part_voice(piece, "ABCDEFGHIJKLMNOP", 63);
    part_voice(piece, "ABCDEFGHIJKLMNOP", -128); // damaged file
    EXPECT_EQ(voice_part_name(0), "ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(voice_label(0), "ABCDEFGHIJKLMNOP-1");
    EXPECT_STREQ(voice_label(1), "ABCDEFGHIJKLMNOP-64");
    EXPECT_STREQ(voice_label(2), "ABCDEFGHIJKLMNOP--127");
    EXPECT_STREQ(voice_label(1), "ABCDEFGHIJKLMNOP-64"); // neighbours not overwritten
}

TEST_F(PartNames, PartsAndTheirNumbers)
{
    PieceBuilder piece;
    part_voice(piece, "Flute", 0);
    part_voice(piece, "Piano", 0);
    part_voice(piece, "Piano", 1);
    part_voice(piece, "Horn", 0);
    part_voice(piece, "Piano", 2);

    // The highest number counts from 0, so three Piano voices give 2, and a part that does not
    // exist gives -1.
    EXPECT_EQ(max_voice_number_in_part("Piano"), 2);
    EXPECT_EQ(max_voice_number_in_part("Tuba"), -1);
    EXPECT_EQ(part_number(0), 0);
    // Parts are numbered in the order of their first voices: Flute 0, Piano 1, Horn 2. Voice 4 is
    // a late Piano and still gets 1.
    EXPECT_EQ(part_number(4), 1);
    EXPECT_EQ(part_number(3), 2);
    EXPECT_TRUE(same_part(1, 4));
    EXPECT_FALSE(same_part(0, 1));
    EXPECT_TRUE(voice_in_part(2, "Piano"));
    EXPECT_EQ(voice_number_in_part(4), 2);
    EXPECT_FALSE(single_part_piece());

    make_part_list(1);
    ASSERT_EQ(part_count, 3);
    EXPECT_EQ(std::vector<int16_t>(part_list, part_list + 3), (std::vector<int16_t>{0, 1, 3}));

    // Without `all`, a part whose first voice has no PRINT in its first run
    // is left out.
    rec(next(piece[1].vinfo()))[0] = BEAMING;
    make_part_list(0);
    EXPECT_EQ(std::vector<int16_t>(part_list, part_list + part_count), (std::vector<int16_t>{0, 3}));
}

TEST_F(PartNames, SinglePartPiece)
{
    PieceBuilder piece;
    part_voice(piece, "Organ", 0);
    part_voice(piece, "Organ", 1);
    EXPECT_TRUE(single_part_piece());
}

TEST_F(PartNames, VoiceGroupQueries)
{
    PieceBuilder piece;
    part_voice(piece, "Piano", 0); // 0
    part_voice(piece, "Flute", 0); // 1
    part_voice(piece, "Piano", 1); // 2
    part_voice(piece, "Piano", 2); // 3
    VOICE_GROUP a = group_of({1, 0, 2});
    VOICE_GROUP b = group_of({3});
    a.next = &b;
    voice_groups = &a;

    EXPECT_EQ(context_part_names(&a), (Labels{"Flute", "Piano"}));
    // Voice 3 is not in this group itself; the count is of its part's voices there, 0 and 2.
    EXPECT_EQ(count_part_voices_in_group(&a, 3), 2);
    EXPECT_EQ(shared_part_voice_labels(&a), (Labels{"Piano-2", "Piano-1"}));
    EXPECT_EQ(group_listing_voice(3), &b);
    EXPECT_EQ(group_listing_voice(0), &a);

    // Voices no group lists, then the next new voice of each part.
    voice_groups = &b;
    current_context = 1;
    // Only voice 3 is listed now, so Piano-3 is missing while Piano-4 is offered as the next new
    // one.
    EXPECT_EQ(context_voice_labels(&a), (Labels{"Flute", "Flute-2", "Piano-1", "Piano-2", "Piano-4"}));
    current_context = 2; // new voices are made in the score only
    EXPECT_EQ(context_voice_labels(&a), (Labels{"Flute", "Piano-1", "Piano-2"}));
    current_context = 1;
    // The groups are locals of this test, so the global must let go of them before they disappear.
    voice_groups = nullptr;
}
