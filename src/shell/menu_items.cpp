// The item strings of the 22 menus. The item numbers they give are the
// program's command vocabulary (the key bindings, the Control Keys dialog,
// the enabling pass and every handler use them), so an item is never added
// or moved without all of those following.
#include "shell/menu_bar.h"

namespace {

const char apple_title[] = {0x14, 0};

} // namespace

// Build order: each menu is followed by its submenus, and the Symbol menu
// comes after Hear, so that the bar reads File, Edit, Context, Page, Voice,
// Note, Stem, Hear, Symbol, Font, Style.
const MenuSpec menu_specs[MENU_COUNT] = {
    {APPLE_MENU, apple_title, "About Vorn...;(-", 0, 0},
    // The File menu's tail (launch, About, Exit) depends on the translator.
    {FILE_MENU, "&File",
     "&New...;&Open...;&Import NIFF...;Import &MIDI...;&Close;(-;&Save/S;Save &As...;Export NI&FF...;"
     "Export MI&DI...;&Revert;(-;&Layout...;Print Set&up...;&Print...;P&rint Multiple...;",
     0, 0},
    {EDIT_MENU, "&Edit",
     "&Undo;&Redo;(-;Cut/X;Copy/C;Paste/V;&Clear;Copy &Measures...;(-;&Align Annotations...;"
     "&Duplicate Annotations;Extend &Line to Here;(-;Allow Any Alt-clic&k;&Enable Duration Edits;(-;"
     "Co&ntrol Keys...;Piano &Window Keys...;&Options...",
     0, 0},
    {CLEAR_MENU, "&Clear",
     "&Note;&Text;&Annotation;(-;At Each &System;On Each &Page;In Every &Context;(-;Staf&f Drag;"
     "Chor&d Drag;Accidenta&l Drag;(-;&Invisible Notes...",
     EDIT_MENU, edit_item::CLEAR},
    {DUPLICATE_MENU, "&Duplicate", "At Each &System;On Each &Page;In Every &Context", EDIT_MENU,
     edit_item::DUPLICATE},
    // The notation contexts follow item 5; the enabling pass keeps them.
    {CONTEXT_MENU, "&Context", "&Previous Notation Context;&Next Notation Context;(-;Part &Extraction...;(-", 0,
     0},
    {PAGE_MENU, "&Page",
     "&Previous Page/[;&Next Page/];(-;&Go To Page...;Go To &Bar...;(-;&Split Page;&Add to Next Page;"
     "Split Syste&m;Add to Ne&xt System;S&ystems...;(-;&Insert Measures...;&Delete Measures...;"
     "&Correct Measure",
     0, 0},
    {VOICE_MENU, "&Voice",
     "&Previous Part or Voice;&Next Part or Voice;(-;&Record...;Note &Entry;(-;Parts and &Voices...;"
     "Voice to Staff &Above;Voice to Staff &Below;(-;&Staff Drag...;&Highlight Voice;Voice on &Channel...",
     0, 0},
    {NOTE_MENU, "&Note",
     "&Previous Note;&Next Note;(-;&Show Accidental;De&fault Accidentals...;Special &Accidentals...;(-;"
     "&Transpose...;Notehead &Color...;Ta&blature String;Tablat&ure Thumb;(-;&Hide Tuplet;Hide &Rest;"
     "Don't C&ombine Rest;(-;Chord &Drag...;&Internal Fields...",
     0, 0},
    {TABSTRING_MENU, "Ta&blature String", "&Higher;&Lower;De&fault", NOTE_MENU, note_item::TABLATURE_STRING},
    {STEM_MENU, "&Stem",
     "Stem &Up;Stem &Down;&No Stem;&Slashed Stem;Stem &Between Staves;(-;&Continue Beam;&End Beam;"
     "C&ontinue Subbeam;End Subbea&m;De&fault Beaming;Beaming &Rule...;(-;&Tremolo Beam;"
     "S&wing Eighth Beam;(-;Modify Sl&ur;Modify T&ie",
     0, 0},
    {SLUR_MENU, "Modify Sl&ur",
     "On &Top;On &Bottom;Near &Notehead;(-;Hangs &Right;Hangs &Left;&Only Left;(-;&Split;&Dashed;"
     "&With Pitch Bend",
     STEM_MENU, stem_item::MODIFY_SLUR},
    {TIE_MENU, "Modify T&ie",
     "Curves &Up;Curves &Down;(-;Hangs &Right;Hangs &Left;&Only Left;(-;&Dashed;&With Pitch Bend", STEM_MENU,
     stem_item::MODIFY_TIE},
    {HEAR_MENU, "&Hear",
     "&Hear...;(-;&Tuning...;&Dynamic Levels...;De&fault Playback...;&Modify Playback ;"
     "&Recompute Playback...;(-;&Play Octave Higher;Play Octave &Lower;&Keyboard Shift;(-;MIDI &Input;"
     "MIDI &Output",
     0, 0},
    {MODIFY_MENU, "&Modify Playback ",
     "Softer/1;Louder/2;Level.../3;(-;Lower/4;Higher/5;Pitch.../6;(-;Shorter/7;Longer/8;Earlier/9;Later/0",
     HEAR_MENU, hear_item::MODIFY_PLAYBACK},
    {SHIFT_MENU, "&Keyboard Shift",
     "3 Octaves Up;2 Octaves Up;1 Octave &Up;&Normal;1 Octave &Down;2 Octaves Down;3 Octaves Down", HEAR_MENU,
     hear_item::KEYBOARD_SHIFT},
    // The device menus get one item per device when the bar is built.
    {MIDI_INPUT_MENU, "MIDI &Input", "", HEAR_MENU, hear_item::MIDI_INPUT},
    {MIDI_OUTPUT_MENU, "MIDI &Output", "MIDI MAPPER", HEAR_MENU, hear_item::MIDI_OUTPUT},
    {SYMBOL_MENU, "Sy&mbol",
     "&Clef...;&Key Signature...;&Time Signature...;(-;&Bar Line...;&Align Bars...;&System Bracket...;(-;"
     "&Parameters...;&Hidden Text...",
     0, 0},
    // The point sizes and the font names are added when the bar is built.
    {FONT_MENU, "F&ont", "", 0, 0},
    {STYLE_MENU, "Sty&le",
     "&Plain;&Bold;&Italic;&Underline;Annotation &Color...;(-;Cue &Size Adjust;Center &Hyphen;"
     "&Extend Underline;Chord S&ymbol;&Fingering;(-;&Line Width...;&Dashed Lines...;H&airpin;"
     "&Tuplet Bracket;Brac&ket",
     0, 0},
    {BRACKET_MENU, "Brac&ket", "&Normal;&Right Only;&Left Only", STYLE_MENU, style_item::BRACKET},
};

const int16_t font_point_sizes[6] = {10, 12, 14, 18, 20, 24};

const MenuSpec &menu_spec(int16_t menu)
{
    for (const MenuSpec &entry : menu_specs)
        if (entry.number == menu)
            return entry;
    return menu_specs[0];
}

const char *file_menu_tail(bool translator_found)
{
    return translator_found ? "&Launch Braille Translator...;(-;A&bout Vorn...;E&xit" : "(-;A&bout Vorn...;E&xit";
}

// The tail starts at the launch item's place: launch and a separator, or the
// separator alone.
int16_t file_about_item(bool translator_found) { return int16_t(file_item::LAUNCH + (translator_found ? 2 : 1)); }
int16_t file_exit_item(bool translator_found) { return int16_t(file_about_item(translator_found) + 1); }

int16_t count_menu_items(const char *items)
{
    if (!items || !*items)
        return 0;
    int16_t n = 1;
    for (const char *c = items; *c; ++c)
        if (*c == ';' && c[1])
            ++n;
    return n;
}

bool binding_usable(int16_t menu, int16_t item, const int16_t counts[MENU_COUNT + 1])
{
    return menu >= 1 && menu <= MENU_COUNT && item >= 1 && item <= counts[menu];
}
