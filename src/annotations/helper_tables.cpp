// The helper dialogs' lists, and how each composes its text.
#include "annotations/helper_tables.h"

#include <algorithm>

namespace {

// Turns the one-based choices made in a helper dialog's combo boxes into annotation text. The
// tables hold, for each list, what the user reads and what is typed, and the combo arrays group
// lists per helper with a starting choice. helper_combos hands out such a group by helper number,
// and compose_helper_text fetches the same group, looks up each choice and joins the pieces by
// that helper's own rule. Choices and starting values are positions, so reordering a table changes
// what they mean. The tables are static, so the returned spans stay valid.
constexpr HelperChoice tempo_words[] = {
    {"{None}", ""},        {"Largo", "Largo "},         {"Larghetto", "Larghetto "}, {"Adagio", "Adagio "},
    {"Andante", "Andante "}, {"Moderato", "Moderato "}, {"Allegro", "Allegro "},     {"Presto", "Presto "},
    {"Prestissimo", "Prestissimo "},
};
// The doubled backslash is C++ escaping: the entry for a quarter types \q.
constexpr HelperChoice tempo_beats[] = {
    {"Dotted Whole", "\\wd"},   {"Whole", "\\w"},   {"Dotted Half", "\\hd"}, {"Half", "\\h"},
    {"Dotted Quarter", "\\qd"}, {"Quarter", "\\q"}, {"Eighth", "\\e"},
};
constexpr HelperChoice tempo_rates[] = {
    {"40", "40"},   {"48", "48"},   {"50", "50"},   {"60", "60"},   {"66", "66"},   {"70", "70"},   {"72", "72"},
    {"80", "80"},   {"88", "88"},   {"90", "90"},   {"96", "96"},   {"100", "100"}, {"104", "104"}, {"110", "110"},
    {"112", "112"}, {"120", "120"}, {"130", "130"}, {"132", "132"}, {"140", "140"}, {"144", "144"}, {"150", "150"},
    {"160", "160"}, {"176", "176"}, {"192", "192"}, {"208", "208"},
};
// In the entries that begin with s, the s stands before the backslash, so "sfz" types s\fz.
constexpr HelperChoice dynamics[] = {
    {"pppp", "\\pppp"}, {"ppp", "\\ppp"},   {"pp", "\\pp"},     {"p", "\\p"},
    {"mp", "\\mp"},     {"mf", "\\mf"},     {"f", "\\f"},       {"ff", "\\ff"},
    {"fff", "\\fff"},   {"ffff", "\\ffff"}, {"sp", "s\\p"},     {"sf", "s\\f"},
    {"sfz", "s\\fz"},   {"fz", "\\fz"},     {"fp", "\\fp"},     {"cresc", "\\icresc"},
    {"crescendo", "\\icrescendo"},          {"dim", "\\idim"},  {"diminuendo", "\\idiminuendo"},
};
// The fret grid's characters are those of the Pirn font.
constexpr HelperChoice fret_nuts[] = {{"With Nut", "a"}, {"Without Nut", "A"}};
// "No Dot" still types a character, so each dot box fills exactly one place in the grid string.
constexpr HelperChoice fret_dots[] = {
    {"No Dot", "`"},     {"x", "9"},          {"Open", "0"},       {"Dot Fret 1", "1"},
    {"Dot Fret 2", "2"}, {"Dot Fret 3", "3"}, {"Dot Fret 4", "4"}, {"Dot Fret 5", "5"},
};
// The empty bar is the same backquote as the empty dot; bars and dots are told apart by their
// place in the string.
constexpr HelperChoice fret_bars[] = {
    {"No Bar", "`"},     {"Bar Fret 1", "!"}, {"Bar Fret 2", "@"},
    {"Bar Fret 3", "#"}, {"Bar Fret 4", "$"}, {"Bar Fret 5", "%"},
};
// Shared by roots and basses so the two lists can't drift apart. The bass list puts "{None}" in
// front, which shifts its positions by one: C is choice 1 as a root and choice 2 as a bass.
#define ROOTS                                                                                                     \
    {"C", "C"}, {"C Sharp", "C\\+"}, {"D Flat", "D\\-"}, {"D", "D"}, {"D Sharp", "D\\+"}, {"E Flat", "E\\-"},      \
        {"E", "E"}, {"F", "F"}, {"F Sharp", "F\\+"}, {"G Flat", "G\\-"}, {"G", "G"}, {"G Sharp", "G\\+"},         \
        {"A Flat", "A\\-"}, {"A", "A"}, {"A Sharp", "A\\+"}, {"B Flat", "B\\-"}, {"B", "B"}, {"H", "H"}
constexpr HelperChoice chord_roots[] = {ROOTS};
constexpr HelperChoice chord_basses[] = {{"{None}", ""}, ROOTS};
#undef ROOTS
// The diminished circle is one byte of the text font.
constexpr HelperChoice chord_qualities[] = {
    {"{None}", ""},  {"MA", "\\1MA\\2"}, {"MI", "\\1MI\\2"}, {"MI MA", "\\1MI/MA\\2"},
    {"+", "\\b+\\b"}, {"\xA1", "\xA1"},   {"dim", "dim"},     {"m", "m"},
    {"maj", "maj"},   {"mi", "mi"},       {"min", "min"},
};
constexpr HelperChoice chord_extensions[] = {
    {"{None}", ""}, {"7", "7"}, {"9", "9"}, {"11", "11"}, {"13", "13"}, {"6", "6"}, {"6 9", "6/9"}, {"sus", "sus"},
};
constexpr HelperChoice chord_suffixes[] = {
    {"{None}", ""},
    {"Flat 5", "(\\--5)"},
    {"Sharp 5", "(\\++5)"},
    {"Flat 9", "(\\--9)"},
    {"Sharp 9", "(\\++9)"},
    {"Flat 13", "(\\--13)"},
    {"Sharp 5 Flat 9", "(\\++5\\--9)"},
    {"add 9", "(add9)"},
    {"alt 5", "(alt5)"},
    {"alt 9", "(alt9)"},
    {"alt", "(alt)"},
};
// The texts are empty because only the position matters: it selects a block of eight in gm_names.
constexpr HelperChoice gm_classes[] = {
    {"Piano", ""},        {"Chromatic Percussion", ""}, {"Organ", ""},        {"Guitar", ""},
    {"Bass", ""},         {"Strings", ""},              {"Ensemble", ""},     {"Brass", ""},
    {"Reeds", ""},        {"Pipes", ""},                {"Synth Lead", ""},   {"Synth Pad", ""},
    {"Synth Effects", ""}, {"Ethnic", ""},              {"Percussion", ""},   {"Sound Effects", ""},
};
#define GM(name) {name, name}
// The order is the program numbering: program p is at index p - 1, eight to a class, in the order
// of gm_classes. Class 14, Ethnic, therefore starts at index 104 with Sitar. Because the size is
// fixed at 128, a dropped entry would still compile and leave null pointers at the end.
constexpr HelperChoice gm_names[128] = {
    GM("Acoustic Grand Piano"), GM("Bright Acoustic Piano"), GM("Electric Grand Piano"), GM("Honky-Tonk Piano"),
    GM("Rhodes Piano"), GM("Chorused Piano"), GM("Harpsichord"), GM("Clavinet"),
    GM("Celesta"), GM("Glockenspiel"), GM("Music Box"), GM("Vibraphone"),
    GM("Marimba"), GM("Xylophone"), GM("Tubular Bells"), GM("Dulcimer"),
    GM("Hammond Organ"), GM("Percussive Organ"), GM("Rock Organ"), GM("Church Organ"),
    GM("Reed Organ"), GM("Accordion"), GM("Harmonica"), GM("Tango Accordion"),
    GM("Acoustic Nylon Guitar"), GM("Acoustic Steel Guitar"), GM("Electric Jazz Guitar"), GM("Electric Clean Guitar"),
    GM("Electric Muted Guitar"), GM("Overdriven Guitar"), GM("Distortion Guitar"), GM("Guitar Harmonics"),
    GM("Acoustic Bass"), GM("Fingered Electric Bass"), GM("Plucked Electric Bass"), GM("Fretless Bass"),
    GM("Slap Bass 1"), GM("Slap Bass 2"), GM("Synth Bass 1"), GM("Synth Bass 2"),
    GM("Violin"), GM("Viola"), GM("Cello"), GM("Contrabass"),
    GM("Tremolo Strings"), GM("Pizzicato Strings"), GM("Orchestral Harp"), GM("Timpani 1"),
    GM("String Ensemble 1"), GM("String Ensemble 2"), GM("Synth Strings 1"), GM("Synth Strings 2"),
    GM("Choir \"Aah\"s"), GM("Choir \"Ooh\"s"), GM("Synth Voice"), GM("Orchestral Hit"),
    GM("Trumpet"), GM("Trombone"), GM("Tuba"), GM("Muted Trumpet"),
    GM("French Horn"), GM("Brass Section"), GM("Synth Brass 1"), GM("Synth Brass 2"),
    GM("Soprano Sax"), GM("Alto Sax"), GM("Tenor Sax"), GM("Baritone Sax"),
    GM("Oboe"), GM("English Horn"), GM("Bassoon"), GM("Clarinet"),
    GM("Piccolo"), GM("Flute"), GM("Recorder"), GM("Pan Flute"),
    GM("Bottle Blow"), GM("Shakuhachi"), GM("Whistle"), GM("Ocarina"),
    GM("Lead 1: Square"), GM("Lead 2: Square Tooth"), GM("Lead 3: Calliope"), GM("Lead 4: Chiff"),
    GM("Lead 5: Charang"), GM("Lead 6: Voice"), GM("Lead 7: Fifths"), GM("Lead 8: Bass + Lead"),
    GM("Pad 1: New Age"), GM("Pad 2: Warm"), GM("Pad 3: Polysynth"), GM("Pad 4: Choir"),
    GM("Pad 5: Bowed"), GM("Pad 6: Metallic"), GM("Pad 7: Halo"), GM("Pad 8: Sweep"),
    GM("SFX 1: Rain"), GM("SFX 2: Soundtrack"), GM("SFX 3: Crystal"), GM("SFX 4: Atmosphere"),
    GM("SFX 5: Brightness"), GM("SFX 6: Goblins"), GM("SFX 7: Echoes"), GM("SFX 8: Sci-fi"),
    GM("Sitar"), GM("Banjo"), GM("Shamisen"), GM("Koto"),
    GM("Kalimba"), GM("Bagpipe"), GM("Fiddle"), GM("Shanai"),
    GM("Tinkle Bell"), GM("Agogo"), GM("Steel Drums"), GM("Woodblock"),
    GM("Taiko Drum"), GM("Melodic Tom"), GM("Synth Drum"), GM("Reverse Cymbal"),
    GM("Guitar Fret Noise"), GM("Breath Noise"), GM("Seashore"), GM("Bird Tweet"),
    GM("Telephone Ring"), GM("Helicopter"), GM("Applause"), GM("Gun Shot"),
};
#undef GM

// The starting choices give Allegro, Quarter and 120, which compose to "Allegro \q = 120".
constexpr HelperCombo tempo_combos[] = {{tempo_words, 7}, {tempo_beats, 6}, {tempo_rates, 16}};
constexpr HelperCombo dynamic_combos[] = {{dynamics, 6}};
// One nut, then a dot box and a bar box six times over. The order here is the order of the typed
// characters; the starting choices give a5`4`0`0`0`5`.
constexpr HelperCombo fret_combos[] = {
    {fret_nuts, 1}, {fret_dots, 8}, {fret_bars, 1}, {fret_dots, 7}, {fret_bars, 1}, {fret_dots, 3}, {fret_bars, 1},
    {fret_dots, 3}, {fret_bars, 1}, {fret_dots, 3}, {fret_bars, 1}, {fret_dots, 8}, {fret_bars, 1},
};
// compose_helper_text picks these by index, so a change of order here must be matched there.
constexpr HelperCombo chord_combos[] = {
    {chord_roots, 1}, {chord_qualities, 1}, {chord_extensions, 1}, {chord_suffixes, 1}, {chord_basses, 1},
};
// The second list covers just the first class, which is the starting one; the lists for other
// classes come from gm_instruments.
constexpr HelperCombo gm_combos[] = {{gm_classes, 1}, {std::span<const HelperChoice>(gm_names, 8), 1}};

const char *text_of(const HelperCombo &combo, int16_t chosen)
{
    // The test for at least 1 comes before the cast, since a negative value would turn into a huge
    // size_t. Anything out of range, 0 included, takes the first entry, so the list must not be
    // empty.
    const size_t i = chosen >= 1 && size_t(chosen) <= combo.choices.size() ? size_t(chosen - 1) : 0;
    return combo.choices[i].text;
}

} // namespace

std::span<const HelperChoice> gm_instruments(int16_t program_class)
{
    // A class outside 1..16 gives the names of class 1, so the span always lies inside gm_names.
    const int c = program_class >= 1 && program_class <= 16 ? program_class : 1;
    // Class 3 starts at 8 * 2 = 16, Hammond Organ.
    return std::span<const HelperChoice>(gm_names + 8 * (c - 1), 8);
}

std::span<const HelperCombo> helper_combos(int16_t which)
{
    switch (which) {
    case HELPER_TEMPO: return tempo_combos;
    case HELPER_DYNAMIC: return dynamic_combos;
    case HELPER_FRET_GRID: return fret_combos;
    case HELPER_CHORD: return chord_combos;
    case HELPER_GENERAL_MIDI: return gm_combos;
    // Helpers without combo boxes, such as HELPER_TITLE, get an empty span.
    default: return {};
    }
}

std::string compose_helper_text(int16_t which, const std::vector<int16_t> &chosen)
{
    const auto combos = helper_combos(which);
    auto pick = [&](size_t i) -> std::string {
        // A choice missing from the vector falls back to the box's starting choice, whereas one
        // that is present but out of range takes the first entry in text_of. An empty vector thus
        // composes the dialog's initial text.
        return i < combos.size() ? text_of(combos[i], i < chosen.size() ? chosen[i] : combos[i].initial) : "";
    };
    switch (which) {
    // The tempo words carry their own trailing space, so "{None}" leaves no blank in front: "\q =
    // 120".
    case HELPER_TEMPO: return pick(0) + pick(1) + " = " + pick(2);
    case HELPER_DYNAMIC: return pick(0);
    case HELPER_FRET_GRID: {
        std::string s;
        for (size_t i = 0; i < combos.size(); ++i)
            s += pick(i);
        return s;
    }
    case HELPER_CHORD: {
        // Suffix and bass are fetched ahead because the separators depend on whether each is
        // empty.
        const std::string suffix = pick(3), bass = pick(4);
        std::string s = pick(0) + pick(1) + pick(2);
        if (!suffix.empty())
            s += "\\u" + suffix;
        if (!suffix.empty() && !bass.empty())
            s += "\\u";
        if (!bass.empty())
            s += "/" + bass;
        return s;
    }
    case HELPER_GENERAL_MIDI: {
        const int16_t program_class = chosen.size() > 0 ? chosen[0] : 1;
        const auto names = gm_instruments(program_class);
        int16_t instrument = chosen.size() > 1 ? chosen[1] : 1;
        // A class has eight instruments, so the check keeps the index into names valid.
        if (instrument < 1 || instrument > 8)
            instrument = 1;
        // Program numbers count from 1: class 14 with instrument 2 is 8 * 13 + 2 = 106, typed as
        // "program 106 (Banjo)".
        const int program = 8 * (std::clamp<int>(program_class, 1, 16) - 1) + instrument;
        return "program " + std::to_string(program) + " (" + names[size_t(instrument - 1)].name + ")";
    }
    default: return {};
    }
}
