// The enabling rules of the Context, Page, Voice and Symbol menus.
#include "shell/menu_enabling_rules.h"

#include "documents/header.h"
#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/navigation.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/event_loop.h"

namespace {

// Time comparisons accept this difference, so a note this close to its
// system's start is at the start.
constexpr int32_t TIME_TOLERANCE_TICKS = 50;

// The staff layout in force at the insertion point.
Node print_before(Node ip) { return ip ? findprev_until(PRINT, ip, 0, 0) : NIL; }

} // namespace

void context_and_page_items(WantedItems &w, const MenuInputs &in)
{
    auto &c = w[CONTEXT_MENU];
    c[context_item::PREVIOUS] = in.Q && current_context > 1;
    c[context_item::NEXT] = in.Q && current_context < context_count;
    c[context_item::PART_EXTRACTION] = in.Q && !in.F;
    for (int item = context_item::FIRST_CONTEXT; item < context_item::FIRST_CONTEXT + context_count &&
                                                 item < MENU_ITEMS_MAX;
         ++item)
        c[size_t(item)] = in.Q;

    auto &p = w[PAGE_MENU];
    const bool QI = in.Q && in.I, range = in.B && in.M && in.GN;
    const Node ip = QI ? insertion_point : NIL;
    p[page_item::PREVIOUS] = in.Q && page_count > 1 && current_page > 1;
    p[page_item::NEXT] = in.Q && page_count > 1 && current_page < page_count;
    p[page_item::GO_TO_PAGE] = in.Q && page_count > 1;
    p[page_item::GO_TO_BAR] = in.Q;
    p[page_item::SPLIT_PAGE] = ip && !first_system_of_page(ip);
    p[page_item::ADD_TO_NEXT_PAGE] = QI && current_page < page_count;
    p[page_item::SPLIT_SYSTEM] = (ip && find_time_in_system(ip) > TIME_TOLERANCE_TICKS) || range;
    p[page_item::ADD_TO_NEXT_SYSTEM] = (ip && in.M && !last_system_of_page(ip)) || range;
    p[page_item::SYSTEMS] = QI;
    p[page_item::INSERT_MEASURES] = p[page_item::DELETE_MEASURES] = QI && !in.L;
    // Only NIFF import leaves the marks the correction works from.
    p[page_item::CORRECT_MEASURE] = QI && !in.L && findfirst(NIFFX, ip, 0);
}

void voice_items(WantedItems &w, const MenuInputs &in)
{
    auto &v = w[VOICE_MENU];
    const bool QI = in.Q && in.I;
    v[voice_item::PREVIOUS] = v[voice_item::NEXT] = QI && voice_count > 1;
    key_permissions.up = v[voice_item::PREVIOUS];
    key_permissions.down = v[voice_item::NEXT];
    v[voice_item::RECORD] = v[voice_item::PARTS_AND_VOICES] = v[voice_item::TO_STAFF_BELOW] =
        v[voice_item::HIGHLIGHT] = QI && !in.L;
    // The top staff has no staff above it.
    const Node print = QI ? print_before(insertion_point) : NIL;
    v[voice_item::TO_STAFF_ABOVE] = QI && !in.L && print && xsstaff(print) != 0;
    v[voice_item::NOTE_ENTRY] = in.B && !in.D && !in.L;
    v[voice_item::STAFF_DRAG] = in.Q;
    v[voice_item::ON_CHANNEL] = QI;
}

// Clefs and keys go only on staves of notes, not tablature.
void symbol_items(WantedItems &w, const MenuInputs &in)
{
    auto &s = w[SYMBOL_MENU];
    const bool G = in.B && in.M && in.GN;
    const bool note = in.Q && in.I && in.N;
    const Node print = note ? print_before(insertion_point) : NIL;
    const bool notation_staff = note && (!print || xtablature(print) == 0);
    s[symbol_item::CLEF] = s[symbol_item::KEY_SIGNATURE] = (G || notation_staff) && !in.L;
    s[symbol_item::TIME_SIGNATURE] = s[symbol_item::PARAMETERS] = note && !in.L;
    s[symbol_item::BAR_LINE] = s[symbol_item::ALIGN_BARS] = s[symbol_item::SYSTEM_BRACKET] = (G || note) && !in.L;
    s[symbol_item::HIDDEN_TEXT] = in.Q;
}
