// The staff rows of the Parts and Voices dialog: one VOICES record per
// row, in a free-standing list in row order, and the text each row shows.
#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/part_names.h"

#include <cstdio>
#include <string>

void staff_list_row(Node staff, char *text, size_t capacity)
{
    if (!text || capacity == 0)
        return;
    text[0] = '\0';
    if (!staff)
        return;
    std::string row;
    if (xvprint(staff)) {
        int number = 1;
        for (Node r = back(staff); r; r = back(r))
            number += xvprint(r);
        row = "Staff " + std::to_string(number) + ":  ";
    } else {
        row = "Staff -:  ";
    }
    int count = xvcount(staff) < xventry_count ? xvcount(staff) : xventry_count;
    for (int i = 0; i < count; ++i) {
        if (i)
            row += ',';
        row += voice_label(int16_t(xventry(staff, i) >> 2));
    }
    std::snprintf(text, capacity, "%s", row.c_str());
}
