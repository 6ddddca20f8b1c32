// The formatter's staff and voice records, its globals, and the few
// operations on them that do not belong to one pass.
#include "model/layout_records.h"

#include "model/fields.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/view_state.h"

VDATA voice_data[MAX_VOICES];

int16_t first_pstaff = 0, last_pstaff = 0;
int16_t system_on_page = 0;
int16_t format_page_number = 0;
int32_t rl_now = 0;
int32_t syswc = 0;
int32_t measure_start[MAX_STAVES];
Node first_note_on_page;
int32_t curxloc = 0;
uint32_t format_pass_run = 0;

bool voice_inactive(int voice)
{
    if (voice < 0 || voice >= MAX_VOICES)
        return true;
    Node head = piece_start[voice];
    if (!head || !findnext_until(PRINT, head, 0, 0))
        return true;
    Node ps = page_start[voice];
    return ps && kind(ps) == ENDSYST && xendpiece(ps);
}

bool voice_system_empty(int voice)
{
    return voice_data[voice].sys_start == voice_data[voice].sys_end;
}

Node new_print_chain_head()
{
    Node note = newOrlan(NOTE, 0);
    Node nt = newOrlan(NTDATA, 0);
    set_next(note, nt);
    set_back(nt, note);
    set_xendvcd(note, 1);
    set_xvoice(note, CHAIN_HEAD_VOICE);
    // A head counts as a chord end and a beam end, so the first chord of a
    // chain closes at a real note and no beam runs back into the head.
    set_xendscd(nt, 1);
    set_xendbeam(nt, 1);
    return note;
}

void free_print_chain_heads()
{
    for (SDATA &sd : staff_data) {
        for (Node &head : sd.ppnt) {
            if (!head)
                continue;
            Node note = head;
            head = NIL;
            destroy_Orlan_list(note);
        }
    }
}

void reset_chord_extents(Node cd)
{
    set_xuphiy(cd, HIY_UNSET);
    set_xdownhiy(cd, HIY_UNSET);
    set_xprehiy(cd, HIY_UNSET);
    set_xuploy(cd, LOY_UNSET);
    set_xdownloy(cd, LOY_UNSET);
    set_xpreloy(cd, LOY_UNSET);
    set_xprex(cd, 0);
}
