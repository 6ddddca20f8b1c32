#pragma once
// What the annotation clipboard, the duplicates and the every-part copies
// share: the heads of annotation groups, their note, their duplication
// flags and the paste list's own helpers.
#include <algorithm>
#include <cstdint>

#include "model/fields.h"
#include "model/kinds.h"
#include "model/node.h"

// A head: a LINE, or a TPARAM that is not a style run of the one before.
inline bool is_anno_head(Node n)
{
    return n && (kind(n) == LINE || (kind(n) == TPARAM && !xadjacent(n)));
}
// The same in any context (the copies Duplicate In Every Part makes read as
// nothing in the score).
inline bool is_raw_anno_head(Node n)
{
    return n && (raw_kind(n) == LINE || (raw_kind(n) == TPARAM && !xadjacent(n)));
}
inline int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// The first placed note at or after an annotation; NIL when none.
Node anno_note(Node anno);
// The last node of a head's group: its PDATA, and for a text its TEXT
// nodes and style runs.
Node anno_group_last(Node head);

// Which Duplicate command made an annotation.
enum DupKind : int { EACH_SYSTEM = 0, EACH_PAGE = 1, EVERY_PART = 2 };
bool dup_flag(Node head, int which);
void set_dup_flag(Node head, int which, bool on);
// The Duplicate command's flag over the heads of a run of copies.
void set_list_dup_flag(Node first, int which, bool on);

// Removes the PDATA and PVIEW nodes from the paste list: copies made from
// it are placed when their page is formatted.
void strip_paste_screen_data();
// Copies the paste list with undo after place; the last copy, or place
// when the list is empty. Without screen data the copies get no PDATA or
// PVIEW: they are placed when their page is formatted.
Node insert_paste_copy(Node place, bool screen_data);
// Copies a head's group with undo after place, without its screen data;
// the last copy.
Node copy_group_unplaced(Node head, Node place);
// Where a walk goes on after a head that may have been deleted: prev is
// the node that stood before the head and its PVIEWs.
Node resume_after(Node prev, Node head);
Node before_group(Node head);

// In the score: copies list before the note at note's time in every voice,
// or (no list) removes the every-part copies there.
void everyparter(Node note, Node list);
