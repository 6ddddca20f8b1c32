#pragma once
// The choices of the helper dialogs: for each combo box its display names
// and the texts they put into the annotation, with its initial choice.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct HelperChoice {
    const char *name;
    const char *text;
};
struct HelperCombo {
    std::span<const HelperChoice> choices;
    int16_t initial; // 1 the first entry
};

enum : int16_t { HELPER_TITLE, HELPER_COMPOSER, HELPER_TEMPO, HELPER_DYNAMIC, HELPER_FRET_GRID, HELPER_CHORD,
                 HELPER_GENERAL_MIDI, HELPER_COUNT };

// The combo boxes of a helper, in item order from item 4.
std::span<const HelperCombo> helper_combos(int16_t which);
// The text a helper types for the chosen entries (1 the first of each box).
std::string compose_helper_text(int16_t which, const std::vector<int16_t> &chosen);
// The General MIDI instrument names of a class (1..16).
std::span<const HelperChoice> gm_instruments(int16_t program_class);
