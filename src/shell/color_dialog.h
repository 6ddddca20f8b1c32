#pragma once
// The Color dialog: one of the 16 user colours for the selected noteheads
// or annotations; Shift-click on a colour (but the first, black) changes it.
#include <cstdint>

#include "model/node.h"
#include "toolbox/dialogs.h"

constexpr int16_t COLOR_DIALOG = 138;

void color_dialog(int16_t for_notes);
// The selection callback: the note gets the chosen colour's COLOR node
// (none for colour 0).
int16_t apply_notehead_color(Node note);
// Fills the colour buttons with the user colours.
void draw_color_sample(DialogPtr dialog);
// The colour index apply_notehead_color gives.
extern int16_t chosen_color_index;
