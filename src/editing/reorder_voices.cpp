// Puts the voices in the order of the Parts and Voices dialog's rows. A
// voice's number indexes every per-voice table, so each table of every
// window on the piece takes the new order with the voice heads; a window
// left with the old order would walk the wrong voices.
#include "editing/parts_voices.h"

#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/part_names.h"
#include "model/report_error.h"
#include "model/view_state.h"

#include <algorithm>
#include <array>

namespace {

using VoiceMap = std::array<int16_t, MAX_VOICES>;

// The tables one window keeps per voice, in the new order: moved[new] is
// the old voice.
struct ViewTables {
    Node *page_start;
    Node *param_chain;
    int16_t *selected_voice;
    int16_t *part_list;
    int16_t part_count;
};

void reorder_view(const ViewTables &t, const VoiceMap &moved, const VoiceMap &new_number, int16_t count)
{
    Node pages[MAX_VOICES], chains[MAX_VOICES];
    for (int16_t i = 0; i < count; ++i) {
        pages[i] = t.page_start[moved[i]];
        chains[i] = t.param_chain[moved[i]];
    }
    std::copy(pages, pages + count, t.page_start);
    std::copy(chains, chains + count, t.param_chain);
    if (*t.selected_voice >= 0 && *t.selected_voice < count)
        *t.selected_voice = new_number[*t.selected_voice];
    // The voices that begin parts, still in voice order.
    for (int16_t i = 0; i < t.part_count && i < MAX_VOICES; ++i)
        if (t.part_list[i] >= 0 && t.part_list[i] < count)
            t.part_list[i] = new_number[t.part_list[i]];
    std::sort(t.part_list, t.part_list + std::clamp<int16_t>(t.part_count, 0, MAX_VOICES));
}

} // namespace

void reorder_voices(Node rows)
{
    if (current_context != 1)
        return;
    const int16_t count = std::min<int16_t>(voice_count, MAX_VOICES);
    VoiceMap moved{}, new_number{};
    new_number.fill(-1);
    int16_t placed = 0;
    for (Node row = rows; row; row = next(row)) {
        for (int i = 0; i < std::min<int>(xvcount(row), xventry_count); ++i) {
            int16_t v = int16_t(xventry(row, i) >> 2);
            if (v >= count || new_number[v] >= 0)
                continue;
            for (int16_t w = 0; w < count; ++w)
                if (new_number[w] < 0 && same_part(w, v)) {
                    new_number[w] = placed;
                    moved[placed++] = w;
                }
        }
    }
    if (placed != count) {
        report_error(4, "Confusion in reorder_voices()!");
        return;
    }
    Node heads[MAX_VOICES];
    for (int16_t i = 0; i < count; ++i)
        heads[i] = piece_start[moved[i]];
    std::copy(heads, heads + count, piece_start);
    reorder_view({page_start, param_chain, &selected_voice, part_list, part_count}, moved, new_number, count);
    for (int i = 0; view_array && i < MAX_VIEWS; ++i) {
        ViewSlot &slot = view_array[i];
        if (i == current_view_index || !slot.piece || !slot.view || !same_file(slot.piece->document_spec, document_spec))
            continue;
        ViewState &v = *slot.view;
        reorder_view({v.page_start, v.param_chain, &v.selected_voice, v.part_list, v.part_count}, moved, new_number,
                     count);
    }
    // The notes carry their voice number until the next formatting.
    for (int16_t voice = 0; voice < count; ++voice)
        for (Node n = piece_start[voice]; n; n = next(n))
            if (raw_kind(n) == NOTE)
                set_xvoice(n, uint32_t(voice));
    for (Node row = rows; row; row = next(row))
        for (int i = 0; i < std::min<int>(xvcount(row), xventry_count); ++i) {
            uint8_t e = uint8_t(xventry(row, i));
            if ((e >> 2) < count)
                set_xventry(row, i, uint8_t((new_number[e >> 2] << 2) | (e & 3)));
        }
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
    reformat_other_contexts = 1;
    mark_other_views_for_reformat();
}
