#pragma once
// Text dumps of the node lists for diagnosing the model and the engine. The
// dump menu opens from any error alert answered with Shift held and from
// the debug key; the dumps go into one file, "VornDump", in the user's data
// folder for Vorn, kept open until the menu closes it.
#include <cstdint>
#include <string>

#include "model/node.h"

// Appends a printf-formatted piece (at most 511 bytes) to a dump line.
void dump_add(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Set from the dump menu: the relocation of each system opens the menu
// before it goes on.
extern int16_t stop_in_relocate;

// The dump menu: asks a number and writes that dump.
void choose_dump();
// Writes text to the dump file, creating the file first when needed; when
// it cannot be made the text is dropped after a report.
void open_dump_file(const char *text);
// Closes the dump file; the next dump makes it anew.
void close_dump_file();
// The folder dumps go to ($XDG_DATA_HOME/Vorn, or ~/.local/share/Vorn),
// made when missing; empty when it cannot be made.
std::string dump_folder();

// Sections of dump_system.
enum : int16_t {
    DUMP_FORMATTED_SYSTEM = 0,
    DUMP_VOICES = 1,
    DUMP_UNDO_LISTS = 2,
    DUMP_RODS = 3,
    DUMP_SPRINGS = 4,
    DUMP_PLAY_NODES = 5,
};
void dump_system(int16_t section);
// One node as one line (without its line break). Nodes are named by their
// pool index in hexadecimal.
void dump_node(Node node, std::string &out);
