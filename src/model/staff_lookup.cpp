/*
 * Walks a note's print chain back to its head to find the staff_data entry whose ppnt holds that
 * head, and shifts a staff by changing ymid in the same table.
 */
#include "model/staff_lookup.h"

#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/staff_chains.h"
#include "model/view_state.h"

int16_t find_pstaff(Node note, int16_t during_format)
{
    if (!during_format && PARTIALLY_FORMATTED)
        report_error(4, "Find_pstaff called while partially formatted!");
    Node head = note;
    // A chain is never longer than the pool; the bound only guards a
    // damaged (cyclic) chain.
    for (uint32_t guard = 0; head && guard < (1u << 28); ++guard) {
        Node prev = chain_prev(head);
        if (!prev)
            break;
        head = prev;
    }
    if (head)
        for (int k = 0; k < pstaves && k < MAX_STAVES; ++k)
            for (Node h : staff_data[k].ppnt)
                if (h == head)
                    return int16_t(k);
    // A NIL note also ends up here. Since 0 is a valid staff index too, the return value alone
    // does not tell a caller that the search failed.
    report_error(4, "Find_pstaff is unsuccessful.");
    return 0;
}

void shift_staff_y(int16_t pstaff, int16_t amount)
{
    if (pstaff < 0 || pstaff >= MAX_STAVES)
        return;
    staff_data[pstaff].ymid = int16_t(staff_data[pstaff].ymid - amount);
}
