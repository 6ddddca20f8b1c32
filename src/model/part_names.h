#pragma once
// Part names, voice labels and the list of parts.
//
// Voices are grouped into parts by the name in their VINFO (xpname, 16
// bytes, NUL-padded, no NUL when all 16 are used); xvoiceOnPart numbers the
// voices of a part from 0. A voice's label is its part name alone while the
// part has one voice, else "name-N" with N = xvoiceOnPart + 1.
#include <cstdint>
#include <string>
#include <vector>

#include "model/node.h"
#include "model/view_state.h"

constexpr int PART_NAME_LEN = 16;
// A 16-character name, "-", the number and the NUL. Voice numbers run to
// 64, but a damaged file may hold any signed byte in xvoiceOnPart, so room
// is kept for "-127" and the label is never cut.
constexpr int VOICE_LABEL_SIZE = PART_NAME_LEN + 6;

// One string per voice; a later call for the same voice overwrites it.
extern char voice_labels[MAX_VOICES][VOICE_LABEL_SIZE];

// The list of the voices that begin a part (xvoiceOnPart 0), part_list
// and part_count, is the view's (model/view_state.def).

// A voice group record of the Parts and Voices command: count entries, each
// voice * 4 plus two flag bits. The records form a list from voice_groups.
struct VOICE_GROUP {
    int8_t count;
    uint8_t entry[MAX_VOICES];
    VOICE_GROUP *next;
};
extern VOICE_GROUP *voice_groups;
inline int group_entry_voice(uint8_t entry) { return entry >> 2; }

const char *voice_label(int16_t voice);
// Strings stay NUL-ended in this program, so the toolbox form is the same.
const char *pvoice_label(int16_t voice);

// 1 to 16 characters, at least one letter A-Z or a-z, no hyphen.
int16_t legal_part_name(const char *name);

// The voice's VINFO (the first after its head), NIL when it has none.
Node voice_vinfo(int16_t voice);
// The part name held in a VINFO, at most 16 characters.
std::string vinfo_part_name(Node vinfo);
// Stores name NUL-padded (cut to 16 characters) in a VINFO.
void set_vinfo_part_name(Node vinfo, const char *name);
std::string voice_part_name(int16_t voice);

// A label without its "-N" or "-NN" suffix (static buffer).
const char *label_part_name(const char *label);
// The 0-based voice within the part that a label's suffix names; 0 without.
int16_t label_voice_number(const char *label);

int16_t same_part(int16_t voice_a, int16_t voice_b);
int16_t voice_in_part(int16_t voice, const char *name);
// Exact comparison of two part names (at most 16 characters each).
int16_t same_name(const char *a, const char *b);
int16_t voice_number_in_part(int16_t voice);
int16_t part_number(int16_t voice);
// -1 when no voice has that part name.
int16_t max_voice_number_in_part(const char *name);
int16_t single_part_piece();
// Numbers the part's voices 0, 1, 2, ... in the order of their present
// numbers (voice order between equal ones), as a part list finds a part by
// its voice 0. Whether any number changed.
bool number_part_voices(const std::string &part);
// all 0: only parts whose first voice has a PRINT in its first run.
void make_part_list(int16_t all);

std::vector<std::string> context_part_names(const VOICE_GROUP *group);
std::vector<std::string> context_voice_labels(const VOICE_GROUP *group);
std::vector<std::string> shared_part_voice_labels(const VOICE_GROUP *group);
int16_t count_part_voices_in_group(const VOICE_GROUP *group, int16_t voice);
VOICE_GROUP *group_listing_voice(int16_t voice);
