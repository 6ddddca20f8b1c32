// Edit > Copy in music mode: the selected notes of one voice, with their
// dependent nodes and, when asked, their annotations, go to the paste list.
// A chord is copied as far as it is selected; the unselected notes left of
// it hand their playback time and the chord end to the last copy.
#include "editing/editing_services.h"
#include "editing/note_updates.h"
#include "editing/paste.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"

namespace {

struct CopyMusicRun {
    bool started = false;
    int voice = -1;
    bool hidden_rest_seen = false;
    bool alerted = false;
};
CopyMusicRun run;

int16_t copy_selected_note(Node note)
{
    if (!run.started) {
        run.started = true;
        paste_type = MUSIC_PASTE;
        paste_count = 1;
        paste_append_voice_header(note);
        run.voice = int(xvoice(note));
    }
    if (xrest(note) && xhider(note))
        run.hidden_rest_seen = true;
    if (int(xvoice(note)) != run.voice) {
        if (!run.alerted)
            report_error(2, run.hidden_rest_seen
                                ? "When you copy music, all the notes must be from one voice!  (You have a hidden "
                                  "rest selected.)"
                                : "When you copy music, all the notes must be from one voice!  (Try Highlight Voice "
                                  "to avoid selecting multiple voices.)");
        run.alerted = true;
        return 0;
    }
    if (copy_settings.annotations) {
        Node from = note;
        while (back(from) && !is_note(back(from)) && kind(back(from)) != ENDSYST)
            from = back(from);
        for (Node n = from; n != note; n = next(n))
            if (is_copied_annotation(n))
                paste_append(copyOrlan(n));
    }
    unary_node(UNARY_COPY, note);
    Node copy = copyOrlan(note);
    set_xselected(copy, 0);
    paste_append(copy);
    // The unselected rest of the chord lends its time and its end.
    for (Node n = note; !xendvcd(n);) {
        n = next(n);
        while (n && !is_note(n))
            n = next(n);
        if (!n || xselected(n))
            break;
        set_xttn(copy, xttn(copy) + xttn(n));
        if (xendvcd(n))
            set_xendvcd(copy, 1);
    }
    return 0;
}

} // namespace

void copy_music(int16_t with_annotations)
{
    copy_settings = CopySettings{};
    copy_settings.annotations = with_annotations ? 1 : 0;
    clear_music_clipboard(0);
    run = CopyMusicRun{};
    for_each_selected(copy_selected_note);
}
