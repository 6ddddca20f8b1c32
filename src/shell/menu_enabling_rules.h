#pragma once
// What the parts of the menu enabling pass share: the inputs of one pass,
// the items it wants enabled, the texts it plans, and the rules of each
// menu group (one file per group, menu_enabling_*.cpp).
#include <array>
#include <cstdint>

#include "shell/menu_bar.h"

// The inputs of one pass, computed once at its start.
struct MenuInputs {
    bool S;     // a system window is in front
    bool E;     // the piece has no voices (or no piece is open)
    bool V;     // the pass runs for the event loop
    bool P;     // the pass runs for the Parameters dialog
    bool F;     // a reformat is pending
    bool B;     // not S, not E and V
    bool GN;    // a range of notes is selected in music mode
    bool GA;    // annotations are range-selected
    bool D;     // a drag rectangle is shown
    bool Q;     // B with nothing range-selected and no drag rectangle
    bool I;     // there is an insertion point
    bool N;     // it is a placed note
    bool L;     // the notation context bars editing
    bool M, T, LN, CV; // music, text, line and curve mode
    bool A;     // an annotation is current
    bool shift; // the items show their alternate texts
    bool operator==(const MenuInputs &) const = default;
};

// The nine flags anno_menu_flags computes over the selection: [0..2] the
// Duplicate commands apply, [6..8] duplicates of each kind are there to
// clear.
struct AnnoFlags {
    int16_t f[9];
};

constexpr int16_t MENU_ITEMS_MAX = 256;
using MenuItems = std::array<bool, MENU_ITEMS_MAX>;
using WantedItems = std::array<MenuItems, MENU_COUNT + 1>;

// An item's text for this pass; applied once at the pass's end, so an item
// whose text stays is not rewritten.
void set_text(int16_t menu, int16_t item, const char *text);
// Every item of menu is enabled when on (already enabled ones stay).
void enable_all(WantedItems &wanted, int16_t menu, bool on);

// The rules of each group (the Context menu's own items included).
void file_items(WantedItems &wanted, const MenuInputs &in);
void edit_items(WantedItems &wanted, const MenuInputs &in, const AnnoFlags &flags);
void context_and_page_items(WantedItems &wanted, const MenuInputs &in);
void voice_items(WantedItems &wanted, const MenuInputs &in);
void note_items(WantedItems &wanted, const MenuInputs &in);
void stem_items(WantedItems &wanted, const MenuInputs &in);
void hear_items(WantedItems &wanted, const MenuInputs &in);
void symbol_items(WantedItems &wanted, const MenuInputs &in);
void text_items(WantedItems &wanted, const MenuInputs &in);

// The marks of the Font and Style menus from the selected annotations (or
// the edited text); cleared when not from_selection.
void set_text_marks(bool from_selection);
// The marks of note entry, voice highlighting and the keyboard shift.
void set_switch_marks();
// The marks the selected notes give the Note, Stem, Modify Slur and Modify
// Tie items; cleared when not from_selection.
void set_selection_marks(bool from_selection);
// The marks of the open MIDI input and output devices.
void set_midi_device_marks();
