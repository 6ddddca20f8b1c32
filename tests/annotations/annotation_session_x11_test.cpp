// A new user's session with texts and dynamics under a virtual X server,
// on a new piece (File > New, OK: a grand staff) and on the example piece:
// the palette's "T", typing a word, the Helpers popup's Dynamic, clicks on
// empty places of the palette, the mode keys, a click in the score while a
// note flashes, Undo and Redo of all of it, an Alt-click that selects the
// dynamic and File > Open with it selected (cancelled), and closing the
// window unsaved.
// Every internal report of the child fails the test (run_child_under_xvfb
// reads them from its error output); at the end no node is left in use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <string>

#include "annotations/annotations_services.h"
#include "annotations/palette.h"
#include "annotations/text_edit.h"
#include "editing/editing_services.h"
#include "engine/anno_drawing.h"
#include "model/alerts.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/pool_check.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "toolbox/dialog_window.h"
#include "toolbox/dialogs.h"
#include "toolbox/globals.h"

#include "support/dialog_driver.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"

namespace {

constexpr int HELPER_DYNAMIC = 4; // of the Helpers popup, from 1

QWidget *palette_item(int16_t item)
{
    auto *palette = dialog_window_of(palette_dialog());
    return palette ? palette->item(item) : nullptr;
}

void click_palette(int16_t item)
{
    if (QWidget *w = palette_item(item))
        click_at(w, QPoint(w->width() / 2, w->height() / 2));
}

// A key typed where the keyboard focus is, as the window system sends it.
void type_key(int code, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *to = QApplication::focusWidget();
    if (!to)
        to = QApplication::activeWindow();
    if (!to)
        return;
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, code, mods, text));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, code, mods, text));
}

// Every text annotation of the piece, its runs' characters joined; "|"
// between texts.
QString texts()
{
    QString all;
    for (int v = 0; v < voice_count; ++v)
        for (Node n = piece_start[v]; n; n = next(n))
            if (raw_kind(n) == TPARAM && !xadjacent(n)) {
                std::string s;
                for (Node r = n; r; r = next(r)) {
                    if (raw_kind(r) == TPARAM && r != n && !xadjacent(r))
                        break;
                    if (raw_kind(r) == TPARAM)
                        collect_text(s, r);
                }
                all += QString::fromLatin1(s.c_str()) + "|";
            }
    return all;
}

// The piece's nodes in voice order as kind numbers: what Undo and Redo must
// bring back exactly.
QString piece_kinds()
{
    QString all;
    for (int v = 0; v < voice_count; ++v)
        for (Node n = piece_start[v]; n; n = next(n))
            if (raw_kind(n) != PDATA && raw_kind(n) != NTDATA)
                all += QString::number(raw_kind(n)) + " ";
    return all;
}

// An Alt-click on the text placed last (the dynamic) picks it.
void alt_click_last_text()
{
    Node last = NIL;
    for (int v = 0; v < voice_count; ++v)
        for (Node n = piece_start[v]; n; n = next(n))
            if (raw_kind(n) == TPARAM && !xadjacent(n) && next(n) && raw_kind(next(n)) == PDATA)
                last = n;
    if (last)
        click_at(MusicWindow->hwnd, window_point(xscrx1(next(last)) + 20, xscry1(next(last)) - 40), Qt::AltModifier);
}

AlertAnswer no_to_saving(const AlertView &alert) { return {int16_t(alert.alert_id == YESNOCAN_ALERT ? 3 : 1), false}; }

// One user action a step; the program has `pause` ticks to answer it.
void act(ScriptSteps *s, std::function<void()> action, int pause = 3)
{
    s->step([action = std::move(action)] {
        action();
        return true;
    }, pause);
}

// A word typed one key a step, each key with its own key code.
void type_word(ScriptSteps *s, const char *word)
{
    for (const char *c = word; *c; ++c)
        act(s, [ch = *c] { type_key(ch == '!' ? Qt::Key_Exclam : Qt::Key_A + (ch - 'a'), QString(QChar(ch))); }, 2);
}

} // namespace

VORN_CHILD_SCRIPT(annotation_session_child)
{
    prepare_child_program("vorn-annotation-session-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_ANNOTATION_SESSION")), 900);
    const bool new_piece = qgetenv("VORN_TEST_ANNOTATION_PIECE") == "new";
    auto *before = new QString;
    auto *undos = new int(0);
    s->step([] { return program_shown() && palette_dialog(); }, 3);
    if (new_piece)
        s->file_new([](DialogDriver &answers) { answers.click(1); });
    s->step([=] {
        if (!program_shown())
            return false; // the piece as formatted, as Undo must bring it back
        alert_hook = no_to_saving;
        *before = piece_kinds();
        // A note flashes in music mode; then the text mode takes over.
        if (Node n = placed_note(0))
            click_on(n);
        return true;
    }, 3);
    act(s, [=] {
        s->note("flashing", flashing_node ? "1" : "0");
        click_palette(PAL_TEXT_MODE);
    });
    act(s, [=] { s->note("mode_after_T", QString::number(MODE)); }, 0);
    type_word(s, "dolce");
    // The "M" icon finishes the text.
    act(s, [] { click_palette(PAL_MUSIC_MODE); });
    act(s, [=] {
        s->note("typed", texts());
        click_palette(PAL_TEXT_MODE);
    });
    // Helpers > Dynamic, the helper's dialog answered OK.
    act(s, [] {
        (new DialogDriver)->click(1);
        click_palette(PAL_HELPERS);
    }, 0);
    s->step([=] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *a = menu ? menu->actions().value(HELPER_DYNAMIC - 1) : nullptr;
        if (!a)
            return false;
        click_at(menu, menu->actionGeometry(a).center());
        s->mark_reformat();
        return true;
    }, 3);
    s->step([=] {
        if (!s->reformatted())
            return false;
        s->note("dynamic", current_anno && kind(current_anno) == TPARAM ? "1" : "0");
        s->note("texts_with_dynamic", QString::number(texts().count('|')));
        s->grab("dynamic.png");
        // Empty places of the palette: its information strip and beside it.
        click_palette(PAL_STRIP);
        return true;
    }, 3);
    act(s, [] {
        if (QWidget *w = palette_item(PAL_STRIP))
            click_at(w->parentWidget(), w->geometry().bottomRight() + QPoint(0, 1));
    });
    // The mode keys in a line mode, and a click in the score in text mode.
    act(s, [] { click_palette(PAL_LINE_MODE); });
    act(s, [] {
        type_key(Qt::Key_T, "t");
        type_key(Qt::Key_M, "m");
    });
    act(s, [] { click_palette(PAL_TEXT_MODE); });
    act(s, [] {
        if (Node n = placed_note(1))
            click_on(n);
    });
    act(s, [=] {
        click_palette(PAL_MUSIC_MODE);
        s->mark_reformat();
    });
    // Undo everything, then Redo everything. The piece is compared once
    // its page is formatted again: formatting remakes the chords' records.
    s->step([=] {
        if (undo_list_head[0] && back(undo_list_tail[0])) {
            ++*undos;
            type_key(Qt::Key_Z, "\x1a", Qt::ControlModifier);
            s->mark_reformat();
            return false;
        }
        if (!s->reformatted())
            return false;
        s->note("undos", QString::number(*undos));
        s->note("undone", piece_kinds() == *before ? "1" : "0");
        return true;
    }, 3);
    act(s, [=] { s->note("texts_undone", texts()); }, 0);
    s->step([=] {
        if (undo_list_head[1] && back(undo_list_tail[1])) {
            if (choose_item(EDIT_MENU, edit_item::REDO))
                s->mark_reformat();
            else
                open_menu(EDIT_MENU);
            return false;
        }
        if (!s->reformatted())
            return false;
        s->note("texts_redone", texts());
        // Alt-click on the dynamic selects it.
        alt_click_last_text();
        return true;
    }, 3);
    act(s, [=] { s->note("selected", current_anno ? "1" : "0"); }, 0);
    s->choose(FILE_MENU, file_item::OPEN);
    s->step([=] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return false;
        dialog->reject();
        return true;
    }, 3);
    // A key typed with the dynamic selected starts a new text with it; a
    // click on that text reopens it, and Return ends it.
    act(s, alt_click_last_text);
    type_word(s, "dolce");
    act(s, [] { type_key(Qt::Key_Return, "\r"); });
    act(s, [=] {
        click_palette(PAL_MUSIC_MODE);
        s->mark_reformat();
    });
    s->step([=] {
        if (!s->reformatted())
            return false;
        s->note("typed_after_selection", texts());
        click_palette(PAL_TEXT_MODE);
        return true;
    }, 3);
    act(s, alt_click_last_text);
    act(s, [] {
        if (current_anno)
            click_at(MusicWindow->hwnd, window_point(xscrx1(next(current_anno)) + 20, xscry1(next(current_anno)) - 40));
    });
    act(s, [=] { s->note("reopened", text_edit_active() ? "1" : "0"); }, 0);
    type_word(s, "!");
    act(s, [] { type_key(Qt::Key_Return, "\r"); });
    act(s, [] { click_palette(PAL_MUSIC_MODE); });
    act(s, [=] { s->note("typed_after_reopening", texts()); }, 0);
    s->choose(FILE_MENU, file_item::CLOSE);
    s->step([=] {
        if (MusicWindow)
            return false;
        s->note("leaked", QString::number(leaked_node_count()));
        return true;
    }, 3);
    s->run_on_example();
}

namespace {

void run_session(const char *piece)
{
    QTemporaryDir work;
    QString errors;
    qputenv("VORN_TEST_ANNOTATION_PIECE", piece);
    const int code =
        run_child_under_xvfb("annotation_session_child", "VORN_TEST_ANNOTATION_SESSION", work.path(), &errors);
    keep_child_files(work.path(), QString("annotation_session_%1_").arg(piece), {"dynamic.png", "stalled.png", "results"});
    ASSERT_EQ(code, 0) << errors.toStdString();
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["flashing"], "1");
    EXPECT_EQ(results["mode_after_T"], "1");
    EXPECT_TRUE(results["typed"].contains("dolce|")) << results["typed"].toStdString();
    EXPECT_EQ(results["dynamic"], "1");
    EXPECT_EQ(results["selected"], "1") << "the Alt-click selected the dynamic";
    EXPECT_EQ(results["undone"], "1") << "Undo took everything back";
    EXPECT_EQ(results["texts_redone"].count('|'), results["texts_with_dynamic"].toInt());
    // The first key of a text typed with an annotation selected opens it.
    EXPECT_EQ(results["typed_after_selection"].count("dolce|"), 2) << results["typed_after_selection"].toStdString();
    EXPECT_EQ(results["reopened"], "1");
    EXPECT_TRUE(results["typed_after_reopening"].contains("dolce!|")) << results["typed_after_reopening"].toStdString();
    EXPECT_EQ(results["leaked"], "0") << errors.toStdString();
}

} // namespace

class AnnotationSessionScript : public testing::TestWithParam<const char *> {};

TEST_P(AnnotationSessionScript, RaisesNoReportAndLeaksNoNode) { run_session(GetParam()); }

// File > New, OK: a grand staff; and the example piece.
INSTANTIATE_TEST_SUITE_P(Pieces, AnnotationSessionScript, testing::Values("new", "example"));
