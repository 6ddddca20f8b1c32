/*
 * Defines the voice heads; when linked, these replace the weak definitions.
 */
#include "model/voice_heads.h"

Node piece_start[MAX_VOICES];
Node page_start[MAX_VOICES];
int16_t voice_count = 0;
