/*
 * Edits raise two global flags saying which contexts need a new layout, and a later pass over
 * view_array turns them into PARTIALLY_FORMATTED marks on other views of the same file. The flags
 * only accumulate until clear_reformat_flags; the marking pass leaves them set, so without a clear
 * the old requests apply again.
 */
#include "model/changed_flags.h"

#include "model/node.h"
#include "model/report_error.h"
#include "model/view_state.h"

#include <QFileInfo>
#include <QString>

#include <cstring>

int16_t reformat_this_context = 0;
int16_t reformat_other_contexts = 0;

// Two specs name one file when their volumes agree and their paths lead to
// the same file (links and "." or ".." parts resolved). An untitled piece's
// volume is its creation time, so no two untitled pieces match.
bool same_file(const FSSpec &a, const FSSpec &b)
{
    if (a.vRefNum != b.vRefNum)
        return false;
    if (std::strcmp(a.name, b.name) == 0)
        return true;
    QString ca = QFileInfo(QString::fromUtf8(a.name)).canonicalFilePath();
    QString cb = QFileInfo(QString::fromUtf8(b.name)).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so without this test two
    // different missing files would match.
    return !ca.isEmpty() && ca == cb;
}

void set_OrlanDirty_and_PARTIALLY_FORMATTED(int16_t unformatted, int16_t scope, int16_t context)
{
    if (voice_count <= 0) {
        report_error(4, "No piece for set_OrlanDirty_and_PARTIALLY_FORMATTED()");
        return;
    }
    OrlanDirty = 1;
    if (unformatted)
        PARTIALLY_FORMATTED = 1;
    // Returns only after the flags above are set, so unformatted counts even for this scope.
    if (scope == LAYOUT_UNTOUCHED)
        return;
    // With current_context 1, context 1 takes the first branch; 0 or 3 takes the second, which
    // later marks views in every context, the current one included.
    if (context == current_context)
        reformat_this_context = 1;
    else
        reformat_other_contexts = 1;
}

void clear_reformat_flags()
{
    reformat_this_context = 0;
    reformat_other_contexts = 0;
}

void mark_other_views_for_reformat()
{
    if (!reformat_this_context && !reformat_other_contexts)
        return;
    for (int i = 0; i < MAX_VIEWS; ++i) {
        const ViewSlot &slot = view_array[i];
        if (i == current_view_index || !slot.piece || !slot.view)
            continue;
        if (!same_file(slot.piece->document_spec, document_spec))
            continue;
        if (reformat_other_contexts || slot.view->current_context == current_context)
            slot.view->PARTIALLY_FORMATTED = 1;
    }
}

void mark_every_view_for_reformat()
{
    // The current view's word is the global one, so the loop skips its slot.
    if (voice_count > 0)
        PARTIALLY_FORMATTED = 1;
    for (int i = 0; i < MAX_VIEWS; ++i) {
        const ViewSlot &slot = view_array[i];
        if (i != current_view_index && slot.piece && slot.view)
            slot.view->PARTIALLY_FORMATTED = 1;
    }
}
