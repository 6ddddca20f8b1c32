/*
 * Derives part names, voice labels and the part list from the VINFO node near the start of each
 * voice. Nearly every query goes from a voice number to its VINFO and compares the names found
 * there, so nothing is cached and a renamed part shows at the next call. Labels are rebuilt on
 * each request into a shared buffer per voice. The part list picks out voices numbered 0, so a
 * part's voices need consistent numbers before the list is made.
 */
#include "model/part_names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/fields.h"
#include "model/searches.h"

char voice_labels[MAX_VOICES][VOICE_LABEL_SIZE];
VOICE_GROUP *voice_groups = nullptr;

namespace {

// Checks both limits because voice_count alone does not bound an index into the MAX_VOICES arrays.
bool valid_voice(int voice) { return voice >= 0 && voice < voice_count && voice < MAX_VOICES; }

bool group_lists(const VOICE_GROUP *group, int voice)
{
    // The second limit keeps a count larger than the array from reading past entry. An entry of 13
    // stands for voice 3, its low two bits being flags.
    for (int i = 0; i < group->count && i < MAX_VOICES; ++i)
        if (group_entry_voice(group->entry[i]) == voice)
            return true;
    return false;
}

// The group's voices, in entry order, that exist in the piece.
template <class Visit> void each_group_voice(const VOICE_GROUP *group, Visit visit)
{
    if (!group)
        return;
    for (int i = 0; i < group->count && i < MAX_VOICES; ++i) {
        int v = group_entry_voice(group->entry[i]);
        if (valid_voice(v))
            visit(int16_t(v));
    }
}

} // namespace

Node voice_vinfo(int16_t voice)
{
    if (!valid_voice(voice) || !piece_start[voice])
        return NIL;
    // The search gives up at the first ENDSYST or NOTE, so a VINFO further on in the voice is not
    // taken for its heading.
    return findnext_until(VINFO, piece_start[voice], ENDSYST, NOTE);
}

std::string vinfo_part_name(Node vinfo)
{
    if (!vinfo)
        return std::string();
    const char *bytes = reinterpret_cast<const char *>(xpname_bytes(vinfo));
    // A full 16-character name has no NUL, so the length must be bounded here.
    return std::string(bytes, strnlen(bytes, PART_NAME_LEN));
}

void set_vinfo_part_name(Node vinfo, const char *name)
{
    uint8_t *bytes = xpname_bytes(vinfo);
    // Clearing first removes the tail of a longer old name: "Oboe" written over "Violin" would
    // otherwise read "Oboein".
    std::memset(bytes, 0, PART_NAME_LEN);
    std::memcpy(bytes, name, strnlen(name, PART_NAME_LEN));
}

std::string voice_part_name(int16_t voice) { return vinfo_part_name(voice_vinfo(voice)); }

int16_t voice_number_in_part(int16_t voice)
{
    Node vi = voice_vinfo(voice);
    // A voice without a VINFO also answers 0, like the first voice of a part; number_part_voices
    // therefore tests voice_vinfo itself.
    return vi ? int16_t(xvoiceOnPart(vi)) : 0;
}

const char *voice_label(int16_t voice)
{
    if (!valid_voice(voice))
        return "";
    char *label = voice_labels[voice];
    std::string name = voice_part_name(voice);
    int16_t on_part = voice_number_in_part(voice);
    // The bare name needs both tests: once a second "Flute" voice exists, the first one's label
    // turns from "Flute" into "Flute-1".
    if (on_part == 0 && max_voice_number_in_part(name.c_str()) == 0)
        std::snprintf(label, VOICE_LABEL_SIZE, "%s", name.c_str());
    else
        std::snprintf(label, VOICE_LABEL_SIZE, "%s-%d", name.c_str(), on_part + 1);
    return label;
}

const char *pvoice_label(int16_t voice) { return voice_label(voice); }

int16_t legal_part_name(const char *name)
{
    size_t len = std::strlen(name);
    // A hyphen is refused because the label functions take it as the start of the voice suffix.
    if (len < 1 || len > size_t(PART_NAME_LEN) || std::strchr(name, '-'))
        return 0;
    for (const char *p = name; *p; ++p)
        if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))
            return 1;
    return 0;
}

int16_t same_name(const char *a, const char *b) { return std::strncmp(a, b, PART_NAME_LEN) == 0; }

const char *label_part_name(const char *label)
{
    // The result points into this one string, so the next call overwrites it; copy it to keep it.
    static std::string name;
    name = label;
    size_t len = name.size();
    if (len > 2 && name[len - 2] == '-')
        name.resize(len - 2);
    else if (len >= 4 && name[len - 3] == '-')
        name.resize(len - 3);
    return name.c_str();
}

int16_t label_voice_number(const char *label)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t len = std::strlen(label);
    // Suffixes count from 1 and the result from 0: "Flute-2" gives 1, and "Flute-12" gives 1 * 10
    // + 2 - 1 = 11 below.
    if (len >= 2 && label[len - 2] == '-' && digit(label[len - 1]))
        return int16_t(label[len - 1] - '0' - 1);
    if (len >= 3 && label[len - 3] == '-' && digit(label[len - 2]) && digit(label[len - 1]))
        return int16_t((label[len - 2] - '0') * 10 + (label[len - 1] - '0') - 1);
    return 0;
}

int16_t same_part(int16_t voice_a, int16_t voice_b)
{
    // Voices without a VINFO have empty names and so count as one part with each other.
    return voice_part_name(voice_a) == voice_part_name(voice_b);
}

int16_t voice_in_part(int16_t voice, const char *name) { return same_name(voice_part_name(voice).c_str(), name); }

int16_t max_voice_number_in_part(const char *name)
{
    // Starting below 0 separates an unknown name, -1, from a part whose highest voice number is 0.
    int16_t most = -1;
    for (int16_t v = 0; v < voice_count; ++v)
        if (voice_in_part(v, name))
            most = std::max(most, voice_number_in_part(v));
    return most;
}

int16_t part_number(int16_t voice)
{
    if (!valid_voice(voice))
        return 0;
    // Finds the first voice of the same name, then counts the voices numbered 0 before it. With
    // Flute 0, Flute 1, Oboe 0, voice 2 gives 1. This matches the index in part_list after
    // make_part_list with all set, provided each part's first voice is numbered 0.
    std::string name = voice_part_name(voice);
    int16_t first = voice;
    for (int16_t v = 0; v < voice; ++v)
        if (voice_part_name(v) == name) {
            first = v;
            break;
        }
    int16_t number = 0;
    for (int16_t v = 0; v < first; ++v)
        if (voice_number_in_part(v) == 0)
            ++number;
    return number;
}

int16_t single_part_piece()
{
    for (int16_t v = 1; v < voice_count; ++v)
        if (!same_part(0, v))
            return 0;
    return 1;
}

bool number_part_voices(const std::string &part)
{
    std::vector<int16_t> voices;
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v)
        if (voice_vinfo(v) && voice_part_name(v) == part)
            voices.push_back(v);
    // Sorting is finished before any number is written, as the comparison reads the numbers being
    // replaced. Present numbers 1, 1, 3 become 0, 1, 2.
    std::stable_sort(voices.begin(), voices.end(),
                     [](int16_t a, int16_t b) { return voice_number_in_part(a) < voice_number_in_part(b); });
    bool changed = false;
    for (size_t i = 0; i < voices.size(); ++i) {
        Node vinfo = voice_vinfo(voices[i]);
        if (xvoiceOnPart(vinfo) == int(i))
            continue;
        set_xvoiceOnPart(vinfo, int(i));
        changed = true;
    }
    return changed;
}

void make_part_list(int16_t all)
{
    part_count = 0;
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        if (voice_number_in_part(v) != 0)
            continue;
        if (!all && !findnext(PRINT, piece_start[v]))
            continue;
        part_list[part_count++] = v;
    }
}

std::vector<std::string> context_part_names(const VOICE_GROUP *group)
{
    std::vector<std::string> names;
    each_group_voice(group, [&](int16_t v) {
        std::string name = voice_part_name(v);
        // Keeps each name once, in the order in which the group first mentions it.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    });
    return names;
}

std::vector<std::string> context_voice_labels(const VOICE_GROUP *group)
{
    std::vector<std::string> labels;
    for (const std::string &name : context_part_names(group)) {
        // Offers only voices that no group lists yet, whichever group was passed in.
        for (int16_t v = 0; v < voice_count; ++v)
            if (voice_part_name(v) == name && !group_listing_voice(v))
                labels.push_back(voice_label(v));
        // Adds a label for one further voice of the part, if the piece has room and the score is
        // in view. The 2 covers the next number and the count from 1: a highest number of 1 gives
        // "-3".
        if (voice_count < MAX_VOICES && current_context == 1) {
            char label[VOICE_LABEL_SIZE];
            std::snprintf(label, sizeof label, "%s-%d", name.c_str(),
                          max_voice_number_in_part(name.c_str()) + 2);
            labels.push_back(label);
        }
    }
    return labels;
}

std::vector<std::string> shared_part_voice_labels(const VOICE_GROUP *group)
{
    std::vector<int16_t> voices;
    each_group_voice(group, [&](int16_t v) { voices.push_back(v); });
    std::vector<std::string> labels;
    // Labels come out in reverse entry order, and only for voices sharing their part with another
    // entry of the group.
    for (auto v = voices.rbegin(); v != voices.rend(); ++v)
        if (count_part_voices_in_group(group, *v) >= 2)
            labels.push_back(voice_label(*v));
    return labels;
}

int16_t count_part_voices_in_group(const VOICE_GROUP *group, int16_t voice)
{
    int16_t count = 0;
    // same_part gives 0 or 1, so the sum counts matching entries, including the voice itself when
    // the group lists it.
    each_group_voice(group, [&](int16_t v) { count += same_part(v, voice); });
    return count;
}

VOICE_GROUP *group_listing_voice(int16_t voice)
{
    for (VOICE_GROUP *g = voice_groups; g; g = g->next)
        if (group_lists(g, voice))
            return g;
    return nullptr;
}
