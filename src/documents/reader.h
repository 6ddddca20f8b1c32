#pragma once
// Reading a document file into the voice lists of the open piece: the
// header, then every voice's 24-byte node records, brought up to the
// current format and checked voice by voice.
#include <cstdint>
#include <vector>

#include "model/node.h"

constexpr int RECORD_BYTES = 24;

// Node records come through a buffer, never one system call per record.
struct RecordReader {
    int32_t file = 0;
    std::vector<uint8_t> buffer;
    size_t position = 0; // next unread byte of buffer
    size_t filled = 0;   // bytes of buffer holding file data
    bool at_end = false; // the file has nothing more after buffer
    int16_t error = 0;   // the file error that ended reading, 0 none
};
void start_record_reader(RecordReader &in, int32_t file);
// Takes the next record: 0, eofErr (-39) when the file ends before a whole
// record, or the file error.
int16_t next_record(RecordReader &in, uint8_t record[RECORD_BYTES]);

// Carried from node to node while one document is read; reset per document.
struct ReadState {
    bool repair;               // Option (Alt) held or the repair route chosen
    bool ask_program_offset;   // the MIDI program question is still to be asked
    bool program_offset_answer;
    bool system_start_context_fix;
    bool parts_only_text;
    bool text_context_fix;
    int8_t text_fix_context;
    int16_t stacked_text_count;
};
extern ReadState read_state;

// Set by the shell's explicit "open with repair" route: the structural
// refusals become repairs as if Option (Alt) were held. Cleared by readvorn.
extern int16_t open_with_repair;

// Reads the file named by document_spec. piece_state: another view's shared
// state to take the voices from instead of reading them, or null. 1 when
// the piece was read; 0 after every failure has been reported.
int16_t readvorn(void *piece_state);
// One node record into a new node: 1, or 0 after a reported failure (the
// node is then freed; the caller closes the file).
int16_t read_node(RecordReader &in, Node *out, int16_t voice);
// Brings one record, already in memory order, up to the current format.
void upgrade_node(Node node, int16_t voice);
// The repair pass of one voice.
void check_voice_after_read(int16_t voice);
// After every voice is read and repaired: a voice whose page ends disagree
// with the first voice shown in a notation context gets that voice's page
// ends (with a warning); one with another number of system ends is refused
// with a message naming it (0).
int16_t voice_systems_agree(int16_t voice);
