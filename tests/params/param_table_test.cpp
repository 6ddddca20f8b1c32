/*
 * Builds the global parameter table from the catalogue under different context inputs and compares
 * the result with expected counts, defaults and list contents. A test calls build(), which fills
 * ParamTableInputs and runs param_table_init(), then reads param_array and the display list that
 * this leaves behind. Entries are turned into short strings by render(), so that type, value and
 * cue value are compared in one step. Error reports go through report_error_sink into one shared
 * vector, which is emptied before a test starts but not by build(). Table contents are therefore
 * valid only for the latest build, while reports add up over the whole test.
 */
#include "model/report_error.h"
#include "params/param_catalogue.h"
#include "params/param_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>
#include "support/internal_reports.h"

namespace {

// Shared by capture() and the tests. Two builds in one test add to the same vector, so a check on
// its size counts the reports of both.
std::vector<std::string> reports;

// Stores the level in front of the text, which is why the expected messages below start with "4:
// ".
int capture(int16_t level, const char *message)
{
    reports.push_back(std::to_string(level) + ": " + message);
    return 2; // Continue: item 1 of a logic-error alert quits
}

// Neither number has a letter in render_char(), so the two fonts show up as #77 and #91 and can be
// told apart from the negative font codes in the catalogue.
constexpr int16_t SYMBOL_NUMBER = 77;
constexpr int16_t SIMPLIFIED_NUMBER = 91;

// SetUp() installs the report sink but does not build the table, so a test that reads param_array
// must call build() first.
struct ParamTable : ::testing::Test {
    void SetUp() override
    {
        reports.clear();
        report_error_sink = capture;
    }
    // Detaches the sink so that reports from tests outside this fixture do not end up in the
    // vector.
    void TearDown() override { report_error_sink = nullptr; }

    // music_font 1 selects the Sonata glyphs and 0 the standard ones; simplified 0 means that no
    // simplified font is present. The symbol font is the same in every build made here.
    static void build(int16_t music_font = 0, int16_t simplified = 0, int16_t min_linewidth = 0,
                      float note_spacing = 0.5f)
    {
        ParamTableInputs in;
        in.min_linewidth = min_linewidth;
        in.note_spacing = note_spacing;
        in.default_music_font = music_font;
        in.symbol_font = SYMBOL_NUMBER;
        in.simplified_font = simplified;
        param_table_init(in);
    }
};

// Writes a value record the way the catalogue writes it, so cases can be
// checked against the printed defaults: font letter, character (quoted
// when printable, except the few the catalogue gives as numbers), size,
// b or sN for the style, offsets when not both 0.
std::string render_char(const ParamChar &c)
{
    static const std::map<int, std::string> letters = {{-1, "V"}, {-2, "P"}, {-3, "S"},
                                                       {-4, "G"}, {-5, "T"}, {-6, "Y"}};
    // A font without a letter is printed as its number, so font 0 gives "#0" and the symbol font
    // "#77".
    std::string s = letters.count(c.font) ? letters.at(c.font) : "#" + std::to_string(c.font);
    // Quotes, the asterisk and the backslash are printed as codes although they are printable: '*'
    // becomes 42 and a backslash 92. Space and codes from 127 up are numbers too.
    if (c.ch > 32 && c.ch < 127 && c.ch != '"' && c.ch != '\'' && c.ch != '*' && c.ch != '\\')
        s += std::string(" '") + char(c.ch) + "'";
    else
        s += " " + std::to_string(c.ch);
    s += ' ';
    s += std::to_string(c.size);
    // Style 1 prints as b, any other nonzero style as its number, and style 0 adds nothing. Entry
    // 1 has style 2 and so ends in "s2".
    if (c.style == 1)
        s += " b";
    else if (c.style)
        s += " s" + std::to_string(c.style);
    // One nonzero offset is enough to print both, as in (0,-20).
    if (c.x || c.y)
        s += " (" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
    return s;
}

// %g keeps six significant digits and drops trailing zeros, so the float nearest to 2.2 prints as
// "2.2" and -70 as "-70".
std::string render_number(float f)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", f);
    return buf;
}

// Pair types print "normal | cue"; single types print the normal record alone, so their cue record
// is not checked through this function. Line widths have no type of their own and appear as coord
// or coord pair. Headings, reserved and undefined numbers fall through to "type N".
std::string render(int n)
{
    const ParamEntry &e = param_array[n];
    switch (e.type) {
    case PARAM_INT: return "int " + std::to_string(e.normal.i);
    case PARAM_INT_PAIR: return "int pair " + std::to_string(e.normal.i) + " | " + std::to_string(e.cue.i);
    case PARAM_COORD: return "coord " + std::to_string(e.normal.i);
    case PARAM_COORD_PAIR:
        return "coord pair " + std::to_string(e.normal.i) + " | " + std::to_string(e.cue.i);
    case PARAM_FLOAT: return "float " + render_number(param_float(e.normal));
    case PARAM_FLOAT_PAIR:
        return "float pair " + render_number(param_float(e.normal)) + " | " + render_number(param_float(e.cue));
    case PARAM_CHAR: return "char " + render_char(e.normal.c);
    case PARAM_CHAR_PAIR: return "char pair " + render_char(e.normal.c) + " | " + render_char(e.cue.c);
    case PARAM_STRING:
        return "string \"" + std::string(e.normal.s.text) + "\" " + std::to_string(e.normal.s.font);
    default: return "type " + std::to_string(e.type);
    }
}

// Returns a copy of the list as it stands now; after another build it has to be fetched again.
std::vector<int16_t> listed()
{
    return std::vector<int16_t>(param_display_order, param_display_order + param_display_count);
}

bool is_listed(int n)
{
    for (int16_t m : listed())
        if (m == n)
            return true;
    return false;
}

} // namespace

TEST_F(ParamTable, EveryNumberIsAHeadingParameterOrReserved)
{
    build();
    std::map<int, int> by_type;
    for (int n = 1; n <= PARAM_MAX; n++)
        by_type[param_array[n].type]++;
    EXPECT_EQ(by_type[PARAM_HEADING], 27);
    EXPECT_EQ(by_type[PARAM_RESERVED], 33);
    // operator[] creates a zero count for a type that never occurred, so this also holds when the
    // map has no such key.
    EXPECT_EQ(by_type[PARAM_UNDEFINED], 0);
    // The numbers left after headings and reserved ones. The counts expected below add up to the
    // same total: 36 + 4 + 77 + 212 + 68 + 3 + 47 + 195 + 2 = 644.
    EXPECT_EQ(704 - 27 - 33, 644);
    // Line widths are coordinates: 14 single and 19 pairs among them.
    const std::map<int, int> expected = {{PARAM_INT, 36},        {PARAM_INT_PAIR, 4},   {PARAM_COORD, 63 + 14},
                                         {PARAM_COORD_PAIR, 193 + 19}, {PARAM_FLOAT, 68}, {PARAM_FLOAT_PAIR, 3},
                                         {PARAM_CHAR, 47},       {PARAM_CHAR_PAIR, 195}, {PARAM_STRING, 2}};
    for (auto [type, count] : expected)
        EXPECT_EQ(by_type[type], count) << "type " << type;
    EXPECT_EQ(param_heading_count, 27);
    for (int n : {83, 101, 106, 111, 294, 339, 340, 341, 362, 373, 377, 384})
        EXPECT_EQ(param_array[n].type, PARAM_RESERVED) << n;
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// Reads the catalogue rows directly and needs no build. Taking the 18 alternatives from 689 leaves
// 671 rows, as many as the 644 parameters and 27 headings together.
TEST_F(ParamTable, CatalogueHas689SetterCallsWith18Alternatives)
{
    std::map<int, int> setters;
    int alternatives = 0;
    auto count = [&](const ParamDef *rows, size_t n) {
        for (size_t i = 0; i < n; i++) {
            // Alternatives are kept out of the setter counts so that these agree with the entries
            // per type: 195 for both SET_CHAR4 and PARAM_CHAR_PAIR, and 193 + 19 for the
            // coordinate pairs.
            if (rows[i].when == WHEN_SONATA_GLYPHS || rows[i].when == WHEN_SIMPLIFIED)
                alternatives++;
            else
                setters[rows[i].setter]++;
        }
    };
    count(param_catalogue_first, param_catalogue_first_count);
    count(param_catalogue_second, param_catalogue_second_count);
    EXPECT_EQ(param_catalogue_first_count + param_catalogue_second_count, 689u);
    EXPECT_EQ(alternatives, 18);
    EXPECT_EQ(setters[SET_COORD_PAIR], 193);
    EXPECT_EQ(setters[SET_LINEWIDTH_PAIR], 19);
    EXPECT_EQ(setters[SET_LINEWIDTH], 14);
    EXPECT_EQ(setters[SET_CHAR4], 195);
    EXPECT_EQ(setters[SET_FLOAT], 68);
}

// Builds once without and once with the simplified font. Some entries are listed only with it and
// others only without it, so the 20 extra entries are a net difference. The headings and their
// order must stay the same in both.
TEST_F(ParamTable, DialogListDependsOnTheSimplifiedFont)
{
    const std::vector<int16_t> heading_order = {284, 296, 293, 403, 283, 298, 291, 306, 611, 300, 368, 286, 288, 287,
                                                295, 299, 608, 290, 289, 539, 540, 541, 292, 297, 542, 301, 285};
    for (int16_t simplified : {int16_t(0), SIMPLIFIED_NUMBER}) {
        SCOPED_TRACE(simplified);
        build(0, simplified);
        EXPECT_EQ(param_display_count, simplified ? 627 : 607);
        std::vector<int16_t> headings;
        std::set<int16_t> seen;
        for (int16_t n : listed()) {
            // insert() returns false in second when the number is already in the set, which is how
            // a duplicate is caught.
            EXPECT_TRUE(seen.insert(n).second) << "listed twice: " << n;
            EXPECT_NE(param_array[n].type, PARAM_RESERVED) << n;
            EXPECT_NE(param_array[n].description, nullptr) << n;
            if (param_array[n].type == PARAM_HEADING)
                headings.push_back(n);
        }
        // Comparing whole vectors checks the order as well as the number of headings.
        EXPECT_EQ(headings, heading_order);
        EXPECT_EQ(param_display_order[0], 284);
        EXPECT_EQ(param_display_order[1], 25);
        EXPECT_EQ(param_heading_count, 27);
        // Defined, but never listed.
        for (int n : {18, 19, 152, 173, 209, 329, 330, 361, 394, 573, 577, 584, 588})
            EXPECT_FALSE(is_listed(n)) << n;
        for (int n : {674, 688, 702, 151, 167, 689, 700})
            EXPECT_EQ(is_listed(n), simplified != 0) << n;
        for (int n : {535, 538})
            EXPECT_EQ(is_listed(n), simplified == 0) << n;
        // 294 is a reserved number, so it stays out of the list with either font setting.
        EXPECT_FALSE(is_listed(294));
    }
}

TEST_F(ParamTable, SimplifiedFontTurnsSpecialAccidentals57To60IntoHistoryMarks)
{
    build(0, SIMPLIFIED_NUMBER);
    EXPECT_EQ(render(475), "char pair #91 'H' 14 | #91 'H' 14");
    EXPECT_STREQ(param_array[475].description, "simplified music notation flat history mark");
    EXPECT_EQ(render(478), "char pair #91 'F' 14 | #91 'F' 14");
    // 535 lies 41 above 494, the cents offset for special accidental 16, just as 57 lies 41 above
    // 16. A history mark carries no pitch offset, hence 0 here and -70 in the build without the
    // font.
    EXPECT_EQ(render(535), "float 0");
    EXPECT_EQ(render(688), "char pair #91 'R' 14 (-25,0) | #91 'R' 14 (-25,0)");

    // Rebuilding without the font must bring the accidentals back, so nothing of the previous
    // build may remain in these entries.
    build(0, 0);
    EXPECT_EQ(render(475), "char pair T '7' 12 (0,-20) | T '7' 8");
    EXPECT_STREQ(param_array[475].description, "special accidental 57");
    EXPECT_EQ(render(535), "float -70");
    EXPECT_EQ(render(537), "float -90");
    // The heads keep their definition (with font number 0) for the lookup.
    EXPECT_EQ(render(674), "char pair #0 'S' 14 | #0 'S' 14");
}

// The glyph set changes more than characters: widths, a description and even a reference size
// differ. Both sets are built in one test, so the second build also has to undo the first.
TEST_F(ParamTable, GlyphSetChoosesCharactersAndAlternativeWidths)
{
    build(1);
    EXPECT_EQ(render(28), "char pair S '#' 20 (8,25) | S 'I' 20 (14,25)");
    EXPECT_EQ(render(44), "char S 'p' 20 (-15,0)");
    EXPECT_EQ(render(50), "char V '/' 12"); // no Sonata glyph: the standard one
    EXPECT_EQ(render(257), "coord pair 50 | 40");
    EXPECT_EQ(render(133), "coord pair 150 | 120");
    EXPECT_STREQ(param_array[133].description, "space given for clef width");
    EXPECT_EQ(render(174), "coord pair 70 | 43");
    // The default and its reference size change together: 70 is measured at staff size 60, which
    // scales to 58 at size 50, while the standard set stores 60 at size 50.
    EXPECT_EQ(param_array[174].ref_size, 60);
    EXPECT_EQ(render(683), "coord pair 82 | 49");

    build(0);
    EXPECT_EQ(render(28), "char pair V 'f' 12 (0,-20) | V 236 12 (0,-20)");
    EXPECT_EQ(render(44), "char V 'v' 12");
    EXPECT_EQ(render(257), "coord pair 60 | 50");
    EXPECT_EQ(render(133), "coord pair 150 | 140");
    EXPECT_STREQ(param_array[133].description, "width of clef symbol");
    EXPECT_EQ(render(174), "coord pair 60 | 50");
    EXPECT_EQ(param_array[174].ref_size, 50);
    // Both sets list the same entries.
    EXPECT_EQ(param_display_count, 607);
}

// A line width below the minimum is lifted to it, one above it is kept: with a minimum of 5, entry
// 179 goes from 2 to 5 and entry 322 stays at 20. In a pair this applies to the normal and the cue
// value.
TEST_F(ParamTable, LineWidthsAreRaisedToTheContextMinimum)
{
    build(0, 0, 5);
    EXPECT_EQ(param_table_linewidth, 5);
    EXPECT_EQ(render(179), "coord 5");
    EXPECT_EQ(render(322), "coord 20");
    EXPECT_EQ(render(276), "coord pair 5 | 5");  // line width pair
    EXPECT_EQ(render(202), "coord pair 25 | 15");
    EXPECT_EQ(render(327), "coord 5");           // hidden, still raised
    EXPECT_EQ(render(134), "coord 20");          // plain coordinates are not
    // The telling case for plain coordinates: 0 is below the minimum of 5 and still stays 0, which
    // a value of 20 could not show.
    EXPECT_EQ(render(316), "coord 0");
    EXPECT_EQ(render(177), "coord pair 20 | 10");

    // With a minimum of 0 the defaults appear as written, and the 5 of the previous build must not
    // linger.
    build(0, 0, 0);
    EXPECT_EQ(render(179), "coord 2");
    EXPECT_EQ(render(327), "coord 0");
}

// Both results fit 1 - note_spacing: 0.25 gives 0.75 and 0 gives 1. The helper's usual 0.5 would
// give 0.5 and could not be told from a plain copy of the input.
TEST_F(ParamTable, NoteSpacingDefaultIsComputedFromTheContext)
{
    build(0, 0, 0, 0.25f);
    EXPECT_EQ(param_array[221].type, PARAM_FLOAT);
    EXPECT_FLOAT_EQ(param_float(param_array[221].normal), 0.75f);
    build(0, 0, 0, 0.0f);
    EXPECT_FLOAT_EQ(param_float(param_array[221].normal), 1.0f);
}

TEST_F(ParamTable, ReferenceSizesStringsAndPlatformFonts)
{
    build();
    for (int n : {550, 625, 626, 627, 628, 641})
        EXPECT_EQ(param_array[n].ref_size, 100) << n;
    for (int n : {1, 28, 179, 221, 399, 653})
        EXPECT_EQ(param_array[n].ref_size, 50) << n;
    // Strings print their font as a raw number, so -5 here is the font that character entries show
    // as T.
    EXPECT_EQ(render(329), "string \"cres\" -5");
    EXPECT_EQ(render(330), "string \"dim\" -5");
    EXPECT_EQ(param_array[329].ref_size, 0); // the string setter leaves it alone
    // Special accidentals in Symbol carry the platform number; the braces keep the code.
    for (int n : {433, 434, 449, 467})
        EXPECT_EQ(param_array[n].normal.c.font, SYMBOL_NUMBER) << n;
    // 221 is above the printable range and prints as a code. Entry 399 below still shows Y, the
    // unreplaced code -6.
    EXPECT_EQ(render(433), "char pair #77 221 12 (0,-20) | #77 221 8");
    EXPECT_EQ(render(399), "char pair Y 236 14 b | Y 236 12 b");
    EXPECT_EQ(render(468), "char pair T '-' 12 (0,-20) | T '-' 8");
}

// Cue records are as written: where the cue glyph has no offsets it gets
// none, even when the normal glyph has them.
TEST_F(ParamTable, CueRecords)
{
    build();
    EXPECT_EQ(render(419), "char pair P 'g' 24 (0,-20) | P 'g' 14");
    EXPECT_EQ(render(582), "char pair V 'o' 12 (0,10) | V 'o' 12");
    // The reverse of the case above: only the cue glyph has an offset, so neither record may be
    // filled from the other.
    EXPECT_EQ(render(308), "char pair P 'e' 24 | P 'e' 14 (0,1)");
    EXPECT_EQ(render(1), "char pair T '3' 10 s2 | T '3' 7 s2");
    // The cue record can differ in character as well as in size and offsets: 'o' for normal notes,
    // 'p' for cue notes.
    EXPECT_EQ(render(342), "char pair P 'o' 24 (0,-50) | P 'p' 14 (0,-30)");
    build(1);
    EXPECT_EQ(render(24), "char pair S '{' 20 (0,-100) | S '{' 12 (0,-60)");
    // The same number as above, but in the Sonata set its cue glyph does have offsets of its own.
    EXPECT_EQ(render(582), "char pair S '.' 20 (-1,25) | S '.' 12 (-1,15)");
    EXPECT_EQ(render(408), "char pair S 'B' 20 | S 'B' 12");
}

// Pins a sample of defaults from across the table. Values and descriptions are compared character
// for character, so changing a default or the wording of a description in the catalogue means
// changing it here too.
TEST_F(ParamTable, SpotCheckOfDefaults)
{
    struct Case {
        int n;
        const char *value;
        const char *description;
    };
    const Case cases[] = {
        {254, "coord pair 70 | 50", "double flat width"},
        {122, "int pair 3 | 2", "sharps this many vertical staff spaces apart do not overlap"},
        {572, "float 2.2", "flats this many vertical staff spaces apart do not overlap"},
        {127, "coord pair 40 | 30", "offset between succesive beams"},
        {180, "float pair 0.4 | 0.4", "maximum slope for beam"},
        {335, "int 3", "minimum number of notes in a sub-beaming"},
        {112, "char pair P 'q' 24 (0,-50) | P 'q' 14 (0,-29)", "treble clef at start of staff"},
        {349, "int 36", "whole-step offset for dual bar percusson clef"},
        {578, "char T 'A' 9", "font info for hidden text made by Parameters dialog"},
        {22, "char pair V '[' 12 | V 211 12", "dot kerned left for tempo markings (\\ed)"},
        {41, "char V 'z' 12", "pppp dynamic (\\pppp)"},
        {664, "coord 1440", "centered hyphens: maximum distance for each hyphen"},
        {653, "char pair V 186 8 (0,10) | V 186 8 (0,10)", "percussion quarter note head for guitar tab staff"},
        {338, "char pair V 39 12 | V 174 12", "square quarter note head"},
        {162, "coord pair 25 | 25", "y offset for bottom of up-stem, open lozengess"},
        {198, "coord pair 170 | 110", "normal length of note-stems"},
        {671, "char pair T 34 20 | T 34 14", "breath mark (double) (\\\")"},
        {231, "coord pair -10 | -10", "amount whole rest descends below its y location"},
        {437, "char pair T 42 12 (0,-20) | T 42 8", "special accidental 19"},
        {494, "float -50", "cents offset for special accidental 16"},
        {682, "coord -25", "y offset for rule (chant bar line)"},
        {560, "int 80", "default vertical distance between systems"},
        {550, "char pair G '3' 10 (23,23) | G '3' 10 (23,23)", "font information for guitar tablature numbers"},
        {581, "char pair T '3' 6 b (7,7) | T '3' 6 b (7,7)", "font for thumb's guitar tablature numbers"},
        {379, "coord pair 1250 | 1250", "second slur length (for next two parameters below)"},
        {60, "char pair V 173 12 (0,-70) | V 173 7 (0,-41)", "cut time"},
        {105, "char V 92 12", "editor parameter"},
        {584, "char V 'a' 12 (10,7)", "double flat for chord symbols (\\]"},
        {268, "coord 10", "OUTDATED addtl y off for cue-size staff"},
    };
    // Standard glyphs, no simplified font and no minimum line width; the expected strings hold for
    // this context only.
    build();
    for (const Case &c : cases) {
        EXPECT_EQ(render(c.n), c.value) << c.n;
        EXPECT_STREQ(param_array[c.n].description, c.description) << c.n;
    }
    // Headings have no value to render, so only their text is compared.
    EXPECT_STREQ(param_array[284].description, "ACCIDENTALS, KEYS, CHORD SYMBOLS");
    EXPECT_STREQ(param_array[608].description, "PEDAL MARKING, BREATH MARKS, AND BOWING");
}

TEST_F(ParamTable, RebuildClearsChangedFlags)
{
    build();
    // Set by hand on a character pair and on a line width, so that the reset is seen on entries
    // filled in by different setters.
    param_array[28].changed = 1;
    param_array[179].changed = 1;
    build();
    EXPECT_EQ(param_array[28].changed, 0);
    EXPECT_EQ(param_array[179].changed, 0);
}

TEST_F(ParamTable, TooLongStringIsReportedAndCut)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    build();
    // "crescendo" has nine characters and only the first seven are kept, followed by the
    // terminator that the string comparison below relies on.
    param_set_string(329, "crescendo", -5, "font and text for cres");
    // ASSERT rather than EXPECT, because reports[0] must not be read when the vector is empty. The
    // count of one also requires the build before it to report nothing.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "4: String too long for 'font and text for cres' parameter!");
    EXPECT_STREQ(param_array[329].normal.s.text, "crescen");
}

// The final check names every number left without a type and the entry
// before it, also when that one is reserved and has no description.
TEST_F(ParamTable, UndefinedNumbersAreReported)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // The full build comes first because the messages quote the description of the preceding
    // entry, and those texts have to be in the table already.
    build();
    for (int n = 1; n <= PARAM_MAX; n++)
        param_array[n].type = PARAM_UNDEFINED;
    param_display_count = 0;
    param_heading_count = 0;
    ParamTableInputs in;
    // Fills in the second half and then runs the final check, so the numbers defined in the first
    // half are the ones left without a type.
    param_init(in); // without the first half of the definitions

    // A set, because a number can have an alternative row besides its usual one, while the check
    // reports it once.
    std::set<int> first_half;
    for (size_t i = 0; i < param_catalogue_first_count; i++)
        first_half.insert(param_catalogue_first[i].number);
    EXPECT_EQ(reports.size(), first_half.size());
    auto has = [](const std::string &s) {
        for (const std::string &r : reports)
            if (r == s)
                return true;
        return false;
    };
    EXPECT_TRUE(has("4: Unitialized parameter in param_init == 25; after \"repeat dots\""));
    // The entry before 112 is 111, a reserved number, so the quoted description is empty.
    EXPECT_TRUE(has("4: Unitialized parameter in param_init == 112; after \"\""));
}
