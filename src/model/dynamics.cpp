// Recognising dynamics in annotations and setting the playback volumes
// they govern.
#include "model/dynamics.h"

#include <algorithm>
#include <cstring>

#include "model/fields.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/params_services.h"

const int16_t dynamic_level_of_index[DYNAMIC_INDEXES] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 6, 6, 6, 3};

namespace {

// Offsets of the dynamics settings in the playback block.
constexpr int PERF_DYNAMIC_LEVELS = 46; // 10 words
constexpr int PERF_DYNAMICS_DO_NOT_AFFECT = 66;

constexpr int16_t PARAM_FIRST_DYNAMIC = 41; // pppp; 42..50 up to ffff
constexpr int16_t PARAM_P = 44;
constexpr int16_t PARAM_F = 47;

enum : uint16_t { DYN_SP = 10, DYN_SF = 11, DYN_SFZ = 12, DYN_FZ = 13, DYN_FP = 14 };

int16_t perform_word_at(int offset)
{
    int16_t v;
    std::memcpy(&v, &perform_struct[offset], 2);
    return v;
}

void set_perform_word_at(int offset, int16_t v) { std::memcpy(&perform_struct[offset], &v, 2); }

// Sees the annotation in its own notation context while it is read, and
// puts the current context back on every return. Contexts 0 (every one)
// and -1 (every one but the score) name no context record, so they leave
// the current one alone.
class OwnContext {
public:
    explicit OwnContext(Node node) : saved_(current_context)
    {
        const int c = raw_context(node);
        if (c >= 1 && c <= context_count)
            current_context = int16_t(c);
    }
    ~OwnContext() { current_context = saved_; }
    OwnContext(const OwnContext &) = delete;
    OwnContext &operator=(const OwnContext &) = delete;

private:
    int16_t saved_;
};

// The TEXT of a TPARAM: the node after it, or after the PDATA that may
// follow it; NIL when there is none.
Node text_of(Node tparam)
{
    Node t = next(tparam);
    if (t && raw_kind(t) == PDATA)
        t = next(t);
    return t && raw_kind(t) == TEXT ? t : NIL;
}

// The annotation joined to the one whose TEXT is text, NIL when none is.
Node joined_after(Node text)
{
    Node q = next(text);
    return q && raw_kind(q) == TPARAM && xadjacent(q) && text_of(q) ? q : NIL;
}

ParamChar char_param(int16_t number, Node note) { return xval(number, note, nullptr)->c; }

bool is_glyph(const ParamChar &p, uint8_t c, int16_t font) { return p.ch == c && p.font == font; }

uint8_t clamp_volume(int16_t volume) { return uint8_t(std::clamp<int>(volume, 0, 255)); }

} // namespace

int16_t dynamic_volume_levels(int level) { return perform_word_at(PERF_DYNAMIC_LEVELS + 2 * level); }
void set_dynamic_volume_levels(int level, int16_t volume) { set_perform_word_at(PERF_DYNAMIC_LEVELS + 2 * level, volume); }
int16_t dynamics_do_not_affect_volume() { return perform_word_at(PERF_DYNAMICS_DO_NOT_AFFECT); }
void set_dynamics_do_not_affect_volume(int16_t flag) { set_perform_word_at(PERF_DYNAMICS_DO_NOT_AFFECT, flag); }

uint16_t dynamic_index_of_text(Node note, Node node, int16_t *trailing)
{
    if (trailing)
        *trailing = -1;
    if (!node || raw_kind(node) != TPARAM)
        return NOT_A_DYNAMIC;
    OwnContext own(node);
    Node text = text_of(node);
    if (!text)
        return NOT_A_DYNAMIC;
    const ParamChar f = char_param(PARAM_F, note);
    const ParamChar p = char_param(PARAM_P, note);

    const int16_t font0 = int16_t(xtextfont(node));
    uint8_t c0 = uint8_t(xtext(text, 0)), c1 = uint8_t(xtext(text, 1)), c2 = uint8_t(xtext(text, 2));
    int16_t font1 = font0, font2 = font0;
    if (c0 == 0)
        return NOT_A_DYNAMIC;
    // A dynamic typed in pieces (a text "s" and a glyph) is a run of
    // joined annotations; their first characters make up the rest.
    if (c1 == 0) {
        if (Node q = joined_after(text)) {
            text = text_of(q);
            c1 = uint8_t(xtext(text, 0));
            c2 = uint8_t(xtext(text, 1));
            font1 = font2 = int16_t(xtextfont(q));
            if (font1 != f.font && font1 != p.font) {
                c1 = '-';
                c2 = 0;
            }
        }
    }
    if (c2 == 0) {
        if (Node q = joined_after(text)) {
            c2 = uint8_t(xtext(text_of(q), 0));
            font2 = int16_t(xtextfont(q));
        }
    }

    if (trailing)
        for (int16_t k = 0; k < DYNAMIC_LEVELS; ++k)
            if (is_glyph(char_param(int16_t(PARAM_FIRST_DYNAMIC + k), note), c2, font2))
                *trailing = k;

    if (c0 == 's' && is_glyph(p, c1, font1))
        return DYN_SP;
    if (c0 == 's' && is_glyph(f, c1, font1))
        return c2 == 'z' ? DYN_SFZ : DYN_SF;
    if (is_glyph(f, c0, font0) && c1 == 'z')
        return DYN_FZ;
    if (is_glyph(f, c0, font0) && is_glyph(p, c1, font1))
        return DYN_FP;
    for (uint16_t k = 0; k < DYNAMIC_LEVELS; ++k)
        if (is_glyph(char_param(int16_t(PARAM_FIRST_DYNAMIC + k), note), c0, font0))
            return k;
    return NOT_A_DYNAMIC;
}

namespace {

int16_t volume_of_index(uint16_t index) { return dynamic_volume_levels(dynamic_level_of_index[index]); }

// Only the first TPARAM of a run of joined ones is an annotation; the
// others continue it, and a glyph among them must not count on its own.
bool starts_annotation(Node tparam) { return !xadjacent(tparam); }

} // namespace

int16_t dynamic_volume_before(Node note)
{
    for (Node t = findprev_raw(TPARAM, note); t; t = findprev_raw(TPARAM, t)) {
        if (!starts_annotation(t))
            continue;
        const uint16_t index = dynamic_index_of_text(note, t, nullptr);
        if (index != NOT_A_DYNAMIC)
            return volume_of_index(index);
    }
    return dynamic_volume_levels(DEFAULT_DYNAMIC_LEVEL);
}

void set_dynamic_volumes(Node node)
{
    if (!node || dynamics_do_not_affect_volume())
        return;
    // Called on the dynamic itself, its own level governs: the search
    // before it would find the dynamic it replaces.
    const uint16_t own = dynamic_index_of_text(node, node, nullptr);
    const uint8_t volume = clamp_volume(own != NOT_A_DYNAMIC ? volume_of_index(own) : dynamic_volume_before(node));
    for (Node n = node; n; n = next(n)) {
        const int k = raw_kind(n);
        if (n != node && k == TPARAM && starts_annotation(n) && dynamic_index_of_text(n, n, nullptr) != NOT_A_DYNAMIC)
            break;
        if (k == NOTE && (xvolume(n) != volume || xmodvol(n))) {
            modifyvc_with_undo(n);
            set_xvolume(n, volume);
            set_xmodvol(n, 0);
        }
        if (k == ENDSYST && xendpiece(n))
            break;
    }
}
