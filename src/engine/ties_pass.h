#pragma once
// The ties pass and the partners of glissandi and bends.
#include "model/node.h"

// The note of the next voice chord that a glissando (field "xgliss"), bend
// tie ("xbendtie") or bend slur ("xbendslur") of note leads to; NIL when
// note is NIL or there is no next chord. field is a field-name handle.
Node find_partner_note(Node note, const char *const *field);
