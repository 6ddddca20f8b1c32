#pragma once
// The dialogs that set how the piece is played: the spelling of played
// keys, dynamic levels, default playback, tuning and a voice's channel.
// Each returns 1 for OK and 0 for Cancel.
#include <cstdint>

int16_t default_accidentals_dialog();
int16_t dynamic_levels_dialog();
int16_t default_playback_dialog();
int16_t tuning_dialog();
void voice_channel_dialog();
