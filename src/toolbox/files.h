#pragma once
// File Manager and Standard File: files are addressed by a reference number
// (an open file descriptor) and chosen through the Open and Save dialogs.
#include "toolbox/pascal.h"
#include "toolbox/types.h"

#include <string>

constexpr int SFNAME_SIZE = 2048;  // the dialogs accept paths up to this size

struct FSSpec {
    int32_t vRefNum;
    int32_t parID;
    char name[SFNAME_SIZE];  // full path, NUL-ended
};

// File types and creators are not kept with files here; always zero.
struct FInfo {
    OSType fdType;
    OSType fdCreator;
    uint16_t fdFlags;
    Point fdLocation;
    int16_t fdFldr;
};

struct SFReply {
    Boolean good;  // a file was chosen
    Boolean copy;
    OSType fType;
    int32_t vRefNum;
    int16_t version;
    char fName[SFNAME_SIZE];  // full path of the chosen file, NUL-ended
};

enum { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
enum { fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

OSErr FSMakeFSSpec(int32_t vRefNum, int32_t dirID, MacString name, FSSpec *file_spec);
// Creates the file (replacing an existing one) and closes it.
OSErr FSpCreate(const FSSpec *file_spec, OSType creator, OSType fileType, int16_t scriptTag);
// Opens an existing file: permission 1 read only, 2 write only, else both.
OSErr FSpOpenDF(const FSSpec *file_spec, int8_t permission, int32_t *refNum);
OSErr FSpGetFInfo(const FSSpec *file_spec, FInfo *info);
// Reads count bytes. A read cut short by the end of the file returns eofErr
// and sets count to the bytes that were read; other failures return ioErr.
OSErr FSRead(int32_t refNum, int32_t *count, void *buffer);
// Writes count bytes; anything less is ioErr.
OSErr FSWrite(int32_t refNum, int32_t *count, const void *buffer);
OSErr GetEOF(int32_t refNum, int32_t *eof);
OSErr GetFPos(int32_t refNum, int32_t *pos);
// posMode fsFromStart, fsFromLEOF or fsFromMark; any other mode is ioErr and
// leaves the position.
OSErr SetFPos(int32_t refNum, int16_t posMode, int32_t offset);
OSErr FSClose(int32_t refNum);

// The codes above say little to a user: a failing call also keeps what the
// system said (its errno) and the file it was about, until a later open
// succeeds or the words are taken. "Permission denied: /a/b.vrn" for the
// last failure that gave code, else "" (a failure the system did not
// explain, or another code's); taking clears it.
std::string take_file_failure_words(OSErr code);

// Replacing a file without ever losing it: everything goes to a side file in
// the target's folder, which takes the target's place in one rename once it
// is safely on disk. Until then the target stays as it was.
// Creates the side file of target (with the target's permissions when it
// exists) and opens it for writing.
OSErr FSpCreateSideFile(const FSSpec *target, int32_t *refNum);
// Flushes the side file to disk, closes it, renames it over its target and
// flushes the folder. On failure the side file is removed and the target is
// untouched.
OSErr FSCommitSideFile(int32_t refNum);
// Closes and removes a side file whose writing failed.
void FSDiscardSideFile(int32_t refNum);
// Removes the side files of target that a save killed before its end left
// behind: those of its own name whose process is gone. A side file of a
// running program, this one too, is left alone.
void FSRemoveStaleSideFiles(const FSSpec *target);

// Failures tests inject into the file calls, as a read-only file, a broken
// device or a full disk would cause them.
struct FileFaults {
    bool open_for_writing = false; // every open with write permission, side files too
    int failing_write = 0;         // the n-th FSWrite from now fails (1 the next); 0 none
    bool disk_full = false;        // that write stores part of its bytes, then finds the disk full
    bool sync = false;             // flushing a side file to disk
    bool close = false;            // closing a side file
    bool rename = false;           // putting a side file in its target's place
};
extern FileFaults file_faults;

// Standard File. The Open dialog's filter is chosen by typeList[0] (all files
// when the list is empty); numTypes -1 preselects "All Files (*.*)".
void SFGetFile(Point where, MacString prompt, void *fileFilter, int16_t numTypes,
               const OSType *typeList, void *dlgHook, SFReply *reply);
// The Save dialog, titled with prompt; the prompt also chooses the filter and
// the extension added to a chosen name that has none.
void SFPutFile(Point where, MacString prompt, MacString origName, void *dlgHook, SFReply *reply);

// The dialog the two calls run. Returns whether a file was chosen and puts
// its full path into path. Tests replace it so that no dialog blocks.
struct SFDialogRequest {
    bool save;
    const char *title;
    const char *filters;  // "Desc (*.ext);;All Files (*.*)"
    int filterIndex;      // 1-based index of the preselected filter
    const char *initialName;
};
using SFDialogRunner = bool (*)(const SFDialogRequest &request, char *path, size_t pathSize);
extern SFDialogRunner sf_dialog_runner;

// The filters of the Open dialog for a file type, and of either dialog for a prompt.
const char *sf_filters_for_type(OSType type);
const char *sf_filters_for_prompt(const char *prompt);
