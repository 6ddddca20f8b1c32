// Standard File: the Open and Save dialogs.
#include "toolbox/files.h"
#include "toolbox/startup.h"
#include "toolbox/globals.h"
#include "toolbox/pass_guard.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *midi_filters = "MIDI Files (*.mid);;All Files (*.*)";
constexpr const char *document_filters = "Vorn Files (*.vrn);;All Files (*.*)";
constexpr const char *niff_filters = "NIFF Files (*.nif);;All Files (*.*)";
constexpr const char *postscript_filters = "PostScript Files (*.ps);;All Files (*.*)";
constexpr const char *all_filters = "All Files (*.*)";

// Writes path only when it returns true; on cancel or an overlong name the buffer is untouched, so
// callers must clear their own result.
bool run_file_dialog(const SFDialogRequest &request, char *path, size_t pathSize)
{
    QStringList filters = QString::fromUtf8(request.filters).split(";;");
    QFileDialog dialog(G->hwndFrame, QString::fromUtf8(request.title));
    // Must come before exec shows the dialog, because changing window flags hides a window already
    // on screen.
    own_by_frame(&dialog);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1: 2 with the MIDI filters gives index 1, All Files. An index
    // outside the list leaves the dialog on its first filter.
    int index = request.filterIndex - 1;
    if (index >= 0 && index < filters.size())
        dialog.selectNameFilter(filters[index]);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (request.initialName && *request.initialName)
            dialog.selectFile(QString::fromUtf8(request.initialName));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    HeldLoop held;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QByteArray chosen = dialog.selectedFiles().first().toUtf8();
    if (size_t(chosen.size()) >= pathSize)
        return false;  // a path cut short would name another file
    // The extra byte is QByteArray's terminating null; the size test above, with its >=, kept room
    // for it.
    std::memcpy(path, chosen.constData(), size_t(chosen.size()) + 1);
    return true;
}

enum class PromptKind { midi, niff, document };

// The search is case-sensitive and MIDI is tested first, so a prompt naming both counts as MIDI.
// Any other prompt means a document.
PromptKind prompt_kind(const char *prompt)
{
    if (std::strstr(prompt, "MIDI"))
        return PromptKind::midi;
    if (std::strstr(prompt, "NIFF"))
        return PromptKind::niff;
    return PromptKind::document;
}

}  // namespace

// Both dialogs below call through this pointer, so another runner can take the place of the Qt
// dialog. It must leave a terminated UTF-8 path when it returns true.
SFDialogRunner sf_dialog_runner = run_file_dialog;

const char *sf_filters_for_type(OSType type)
{
    if (type == four_cc("Midi"))
        return midi_filters;
    if (type == four_cc("Vorn"))
        return document_filters;
    if (type == four_cc("NIFF"))
        return niff_filters;
    if (type == four_cc("POST"))
        return postscript_filters;
    return all_filters;
}

const char *sf_filters_for_prompt(const char *prompt)
{
    switch (prompt_kind(prompt)) {
    case PromptKind::midi: return midi_filters;
    case PromptKind::niff: return niff_filters;
    default: return document_filters;
    }
}

// Only the first type in the list picks the filters; later entries are ignored.
void SFGetFile(Point, MacString, void *, int16_t numTypes, const OSType *typeList, void *,
               SFReply *reply)
{
    reply->vRefNum = 0;
    // An empty type list names no type: offer every file.
    const char *filters = (typeList && numTypes != 0) ? sf_filters_for_type(typeList[0]) : all_filters;
    // A numTypes of -1 still takes its filters from typeList[0] but starts on the second one, All
    // Files. When all_filters is used there is no second entry, and the first stays selected.
    SFDialogRequest request{false, "Open", filters, numTypes == -1 ? 2 : 1, ""};
    reply->good = sf_dialog_runner(request, reply->fName, sizeof reply->fName);
    if (!reply->good)
        reply->fName[0] = '\0';
}

void SFPutFile(Point, MacString prompt, MacString origName, void *, SFReply *reply)
{
    reply->vRefNum = 0;
    SFDialogRequest request{true, prompt.text, sf_filters_for_prompt(prompt.text), 1, origName.text};
    // A separate buffer, since snprintf may not read from the array it writes to.
    char chosen[SFNAME_SIZE];
    reply->good = sf_dialog_runner(request, chosen, sizeof chosen);
    if (!reply->good) {
        reply->fName[0] = '\0';
        return;
    }
    // Only the file's own name decides whether it has an extension: folders
    // may have dots in their names.
    if (QFileInfo(QString::fromUtf8(chosen)).fileName().contains('.')) {
        std::snprintf(reply->fName, sizeof reply->fName, "%s", chosen);
        return;
    }
    // Uses the same prompt test as the filters, so the extension matches the first filter offered:
    // "/a/song" under a NIFF prompt becomes "/a/song.nif".
    const char *extension = prompt_kind(prompt.text) == PromptKind::midi   ? "mid"
                            : prompt_kind(prompt.text) == PromptKind::niff ? "nif"
                                                                           : "vrn";
    int n = std::snprintf(reply->fName, sizeof reply->fName, "%s.%s", chosen, extension);
    // snprintf returns the full length without the terminator, so a result equal to the buffer
    // size already means the path was cut.
    if (n < 0 || size_t(n) >= sizeof reply->fName) {
        reply->good = 0;  // a path cut short would name another file
        reply->fName[0] = '\0';
    }
}
