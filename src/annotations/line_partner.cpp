// The pieces of a line annotation cut at a system or page end find each
// other by their shared end point: a first piece and an ending piece belong
// together when xstarty, xendx and xendy are equal.
#include "annotations/line_pieces.h"

#include "annotations/annotations_services.h"
#include "model/fields.h"
#include "model/kinds.h"

namespace {

enum : uint32_t { FIRST_PIECE = 0, ENDING_PIECE = 1 };

bool same_key(Node a, Node b)
{
    return xstarty(a) == xstarty(b) && xendx(a) == xendx(b) && xendy(a) == xendy(b);
}

Node find_piece(Node line, uint32_t ord, bool forwards, int16_t *same_system)
{
    *same_system = 1;
    for (Node n = forwards ? next(line) : back(line); n; n = forwards ? next(n) : back(n)) {
        const int k = kind(n);
        if (k == ENDSYST)
            *same_system = 0;
        else if (k == LINE && xline_ord(n) == ord && same_key(n, line))
            return n;
    }
    return NIL;
}

} // namespace

void find_end_piece(Node line, Node *end, int16_t *same_system)
{
    *end = find_piece(line, ENDING_PIECE, true, same_system);
}

void find_start_piece(Node line, Node *start, int16_t *same_system)
{
    *start = find_piece(line, FIRST_PIECE, false, same_system);
}

int16_t find_line_partner(Node line, Node *partner, int16_t *same_system)
{
    if (xline_eocvar(line)) {
        *partner = NIL;
        *same_system = 1;
        return 1;
    }
    if (xline_ord(line) == ENDING_PIECE) {
        find_start_piece(line, partner, same_system);
        return 0;
    }
    find_end_piece(line, partner, same_system);
    return 1;
}

Node line_partner(Node line)
{
    if (!line || kind(line) != LINE || xline_ord(line) > ENDING_PIECE)
        return NIL;
    Node partner;
    int16_t same_system;
    find_line_partner(line, &partner, &same_system);
    return partner;
}
