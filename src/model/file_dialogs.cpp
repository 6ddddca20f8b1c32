// The open and save dialogs for each kind of file.
#include "model/dialog_items.h"

#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "toolbox/globals.h"

#include <cstring>

// Each keeps the last file confirmed in a dialog; opening and saving share the MIDI and NIFF ones.
FSSpec midi_file_spec = {};
FSSpec niff_file_spec = {};
FSSpec postscript_file_spec = {};

namespace {

constexpr OSErr file_not_found = -43;

// Near the top of the program's window, about centred.
Point dialog_place()
{
    // A handle is a pointer to a pointer, so both levels are tested before the region is read.
    if (!G->desktopRgn || !*G->desktopRgn)
        return {0, 0};
    const Rect &desk = reinterpret_cast<const Region *>(*G->desktopRgn)->rgnBBox;
    // With left 0, right 1000 and top 20 this gives 500 - 200 = 300 across and 60 down.
    return {(desk.left + desk.right) / 2 - 200, desk.top + 40};
}

FSSpec &spec_of_open_kind(int16_t kind)
{
    switch (kind) {
    case DOCUMENT_FILE: return document_spec;
    case MIDI_FILE: return midi_file_spec;
    case NIFF_FILE: return niff_file_spec;
    // Must agree with the last case of the type chosen in get_open_file, which also takes any
    // other kind as PostScript.
    default: return postscript_file_spec;
    }
}

FSSpec &spec_of_save_kind(int16_t kind)
{
    switch (kind) {
    case DOCUMENT_FILE: return document_spec;
    case MIDI_FILE: return midi_file_spec;
    default: return niff_file_spec;
    }
}

}  // namespace

int16_t get_open_file(int16_t kind)
{
    const OSType type = kind == DOCUMENT_FILE ? four_cc("Vorn")
                        : kind == MIDI_FILE   ? four_cc("Midi")
                        : kind == NIFF_FILE   ? four_cc("NIFF")
                                              : four_cc("POST");
    // Documents are offered by type unless Shift was held; the other kinds
    // come from other programs, whose files may carry any name.
    bool all_files = kind != DOCUMENT_FILE || menu_alternate_text;
    SFReply reply{};
    // A type count of -1 makes the dialog list files of every type; with 1 only those matching
    // type are shown.
    SFGetFile(dialog_place(), "", nullptr, all_files ? int16_t(-1) : int16_t(1), &type, nullptr, &reply);
    if (!reply.good)
        return 0;
    FSSpec chosen{};
    FSMakeFSSpec(reply.vRefNum, 0, reply.fName, &chosen);
    spec_of_open_kind(kind) = chosen;
    return 1;
}

int16_t get_save_file(int16_t kind, int16_t formatted)
{
    const char *prompt = formatted               ? "Graphics Save Vorn piece as:"
                         : kind == DOCUMENT_FILE ? "Save piece as:"
                         : kind == MIDI_FILE     ? "Save MIDI file as:"
                                                 : "Save NIFF file as:";
    SFReply reply{};
    SFPutFile(dialog_place(), prompt, "", nullptr, &reply);
    if (!reply.good)
        return 0;
    FSSpec chosen{};
    OSErr err = FSMakeFSSpec(reply.vRefNum, 0, reply.fName, &chosen);
    // A new file does not exist yet, so file-not-found is the normal answer here and the spec is
    // still filled in. Other errors are reported and end the save.
    if (err != noErr && err != file_not_found) {
        report_error(4, "FSMakeFSSpec fails with %hd", err);
        return 0;
    }
    // Reached only after a confirmed choice, so a cancelled or failed dialog leaves the earlier
    // spec as it was. The formatted flag changes the prompt, not which spec is set.
    spec_of_save_kind(kind) = chosen;
    return 1;
}
