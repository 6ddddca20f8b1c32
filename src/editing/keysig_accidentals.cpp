// The accidental list of a key signature and what can be read from it.
#include <algorithm>

#include "editing/key_signature.h"
#include "editing/signatures.h"
#include "editing/spelling.h"
#include "model/fields.h"

namespace {

constexpr int MAX_ENTRIES = xkeynot_count;
// An entry is a staff step (C is 0, B is 6) plus an offset for its kind: 0 for a flat, 7 for a
// sharp, 14 for a natural. F sharp is 3 + 7 = 10, and its natural is 10 + 14 = 24 or, from the
// flat list, 3 + 14 = 17.
constexpr int16_t SHARP_ORDER[7] = {10, 7, 11, 8, 12, 9, 13}; // F C G D A E B
constexpr int16_t FLAT_ORDER[7] = {6, 2, 5, 1, 4, 0, 3};      // B E A D G C F
// Codes 0 to 7 count sharps and 8 to 14 are one to seven flats; minor adds 15. Three flats in
// minor is 7 + 3 + 15 = 25.
constexpr int KEY_CODES = 15;                                 // major keys; minor ones follow

const char *const SHARP_MAJOR[8] = {"C Major", "G Major", "D Major", "A Major",
                                    "E Major", "B Major", "F Sharp Major", "C Sharp Major"};
const char *const SHARP_MINOR[8] = {"A Minor", "E Minor", "B Minor", "F Sharp Minor",
                                    "C Sharp Minor", "G Sharp Minor", "D Sharp Minor", "A Sharp Minor"};
const char *const FLAT_MAJOR[8] = {"C Major", "F Major", "B Flat Major", "E Flat Major",
                                   "A Flat Major", "D Flat Major", "G Flat Major", "C Flat Major"};
const char *const FLAT_MINOR[8] = {"A Minor", "D Minor", "G Minor", "C Minor",
                                   "F Minor", "B Flat Minor", "E Flat Minor", "A Flat Minor"};

} // namespace

int16_t key_entry_count(Node key)
{
    if (!key)
        return 0;
    // The count is read as a signed byte, so a removal marker becomes negative and clamps to 0.
    return int16_t(std::clamp<int>(int8_t(xkeycnt(key)), 0, MAX_ENTRIES));
}

// Reverses the code built in set_keysig_accidentals: 25 gives minor, then 10, then three flats.
// The code does not record naturals, so that member keeps its default.
KeyChoice key_choice_of(Node key)
{
    KeyChoice c;
    if (!key)
        return c;
    int code = int(xkey(key));
    if (code >= 2 * KEY_CODES)
        code = 0; // no code of a key: read as C major
    c.minor = code >= KEY_CODES;
    code %= KEY_CODES;
    c.flats = code > 7;
    c.count = int16_t(c.flats ? code - 7 : code);
    return c;
}

// Writes the cancelling naturals first and the new accidentals after them; key_tonic_step relies
// on that order.
void set_keysig_accidentals(const KeyChoice &choice, Node key, Node previous)
{
    const int count = std::clamp<int>(choice.count, 0, 7);
    int code = count == 0 ? 0 : choice.flats ? 7 + count : count;
    if (choice.minor)
        code += KEY_CODES;
    set_xkey(key, uint32_t(code));
    int n = 0;
    if (choice.naturals && previous) {
        // The previous key as drawn: its sharps or flats, in order.
        int before = 0;
        bool before_flats = false;
        // Entries from 14 up are naturals left from an earlier change and do not count as
        // accidentals of the previous key.
        for (int i = 0; i < key_entry_count(previous); ++i)
            if (int e = int(xkeynot(previous, i)); e < 14) {
                before_flats = e < 7;
                ++before;
            }
        before = std::min(before, 7);
        // A change between sharps and flats cancels every previous one.
        const int from = before_flats == choice.flats ? count : 0;
        const int16_t *order = before_flats ? FLAT_ORDER : SHARP_ORDER;
        for (int i = from; i < before && n < MAX_ENTRIES; ++i)
            set_xkeynot(key, n++, uint32_t(order[i] + 14));
    }
    const int16_t *order = choice.flats ? FLAT_ORDER : SHARP_ORDER;
    for (int i = 0; i < count && n < MAX_ENTRIES; ++i)
        set_xkeynot(key, n++, uint32_t(order[i]));
    // Zero is also the entry for C flat, so the count, not the cleared tail, marks where the list
    // ends.
    for (int i = n; i < MAX_ENTRIES; ++i)
        set_xkeynot(key, i, 0);
    set_xkeycnt(key, n);
}

int16_t key_accidental_on(Node key, int16_t step)
{
    // Steps in any octave, negative ones included, fold to 0..6: -1 becomes 6, a B.
    const int s = floor_mod(step, 7);
    for (int i = 0; i < key_entry_count(key); ++i) {
        const int e = int(xkeynot(key, i));
        if (e < 7 && e == s)
            return FLAT;
        if (e >= 7 && e < 14 && e - 7 == s)
            return SHARP;
    }
    return NATURAL;
}

// The last sharp lies one step below the major tonic, and the last flat four steps below it. Two
// sharps end on C, giving D; two flats end on E, giving B. Minor keys yield the tonic of their
// relative major.
int16_t key_tonic_step(Node key)
{
    const int n = key_entry_count(key);
    if (n == 0)
        return 0;
    const int e = int(xkeynot(key, n - 1));
    if (e < 7)
        return int16_t((e + 4) % 7);
    if (e < 14)
        return int16_t((e - 7 + 1) % 7);
    return 0;
}

int16_t key_transposition(Node key) { return key ? int16_t(int8_t(xtoplay(key))) : int16_t(0); }

int16_t key_change_steps(Node old_key, Node new_key, int16_t mode)
{
    // The distance upwards, 0 to 6. From C to A it is 5, which the nearest mode turns into -2; a
    // distance of 3 stays upwards. With equal tonics, up and down move a full octave, 7 or -7, and
    // nearest gives 0.
    int d = floor_mod(key_tonic_step(new_key) - key_tonic_step(old_key) + 70, 7);
    if (mode == TRANSPOSE_DOWN || (mode == TRANSPOSE_NEAREST && d >= 4))
        d -= 7;
    else if (mode == TRANSPOSE_UP && d == 0)
        d = 7;
    return int16_t(d);
}

const char *key_name(const KeyChoice &c)
{
    const int n = std::clamp<int>(c.count, 0, 7);
    if (c.flats)
        return c.minor ? FLAT_MINOR[n] : FLAT_MAJOR[n];
    return c.minor ? SHARP_MINOR[n] : SHARP_MAJOR[n];
}
