#pragma once
// Undo and redo history of commands.
//
// Every change a command makes to the node lists goes through the recording
// operations below. List 0 (undo) and list 1 (redo) each hold, per command,
// a MARK followed by the command's records, and end in a MARK opened for the
// next command. A record is an UNDO node:
//   xundo_op 0  insert: the run after xundo_prev, through xundo_last, was linked in
//   xundo_op 1  remove: the nodes after the UNDO (up to the next record) were
//               unlinked from after xundo_prev
//   xundo_op 2  modify: the node after the UNDO is a copy of xundo_prev as it was
// xundo_prevkind keeps xundo_prev's kind so that a replay can tell when the
// history no longer matches the piece.
#include <cstdint>

#include "model/node.h"

enum : uint8_t { UNDO_INSERT = 0, UNDO_REMOVE = 1, UNDO_MODIFY = 2 };

extern Node undo_list_head[2], undo_list_tail[2];
extern int16_t undo_list_index; // the list being recorded: 0, or 1 while Undo replays
extern int32_t undo_node_count; // pool nodes held by both lists
extern bool undo_replaying;     // a group is being replayed: keep the redo list
// Counts recorded changes and replays: a cache over the node lists that
// holds the count it was built at knows whether the lists changed since.
extern uint32_t undo_edit_count;

// Opens a command's group in the list being recorded; with force 0 nothing
// happens while that list is empty.
void start_undo_group(int16_t force);
// Drops a MARK that ends the list being recorded unless it is the only node.
void remove_empty_undo_group();
// Makes the groups opened after mark (a MARK of the list being recorded)
// part of mark's group, so that one Undo takes back a long entry of many
// steps; nothing happens when mark has left the list.
void join_undo_groups_after(Node mark);

// Recording forms of the list changes. A run's last NIL means the end of
// first's run.
void insertvc_list_with_undo(Node first, Node last, Node place);
void insertvc_with_undo(Node node, Node place);
Node copyvc_list_with_undo(Node first, Node last, Node place);
void removevc_list_with_undo(Node first, Node last);
void removevc_with_undo(Node node);
// Call before changing a permanent node's fields in place.
void modifyvc_with_undo(Node node);

// 1 Undo, 0 Redo.
void undo_redo(int16_t which);
// Frees the redo list, and the undo list too when both is nonzero.
void forget_undo(int16_t both);
// Drops the oldest command of the history; false when there was none that
// may go. Called by the pool when it runs low.
bool trim_undo_history();
// Nodes held by the undo and redo lists.
int32_t undo_held_node_count();

// The nearest permanent node at or before node (flag true: derived layout
// and PARAM nodes are skipped; false: also the line-piece LINEs).
Node find_perm_node(Node node, bool flag);
// For a NOTE, the last of the derived layout nodes directly after it; any
// other node itself.
Node skip_note_attributes(Node node);
// Called at the start of every recording; a place for a breakpoint or a log.
void undo_trace(Node node, const char *label);

// Internal to the undo service's files.
void undo_append(Node first, Node last, int32_t count);
void undo_common_start(Node node, const char *label);
// Page position of the insertion point's note, 0, 0 without one.
void insertion_point_xy(int16_t *x, int16_t *y);
