// The program under a virtual X server, used as a new user would: two
// notes of the example piece selected with a click and a Shift-click, the
// Edit menu opened from the bar; then one note clicked, the Note menu
// opened. Each open menu shows the items its state allows (kept as
// menus_range_edit.png and menus_point_note.png).
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QStyleHints>
#include <QTemporaryDir>

#include <string>

#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"
#include "toolbox/globals.h"

namespace {

// "item enabled" for each item asked, as the open menu shows it.
QString states_of(int16_t menu, std::initializer_list<int> items)
{
    QString s;
    for (int item : items) {
        s += QString("%1:%2 ").arg(item).arg(item_enabled(menu, item) ? 1 : 0);
    }
    return s.trimmed();
}

} // namespace

VORN_CHILD_SCRIPT(menu_states_child)
{
    prepare_child_program("vorn-menu-states-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_MENU_STATES")));
    s->step([] {
        if (!(program_shown() && placed_note(1)))
            return false;
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        click_on(placed_note(0));
        return true;
    }, 3);
    s->step([] {
        click_on(placed_note(1), Qt::ShiftModifier);
        return true;
    }, 3);
    s->step([] {
        if (group_selected == 0)
            return false;
        open_menu(EDIT_MENU);
        return true;
    }, 5);
    s->step([=] {
        if (!menu_of(EDIT_MENU)->isVisible())
            return false;
        s->grab("range_edit.png");
        s->note("edit_copy", item_label(EDIT_MENU, 5));
        s->note("edit_range", states_of(EDIT_MENU, {4, 5, 6, 7, 8, 19}));
        menu_of(EDIT_MENU)->close();
        return true;
    }, 3);
    s->step([] {
        click_on(placed_note(2));
        return true;
    }, 3);
    s->step([] {
        if (!(insertion_point && !group_selected))
            return false;
        open_menu(NOTE_MENU);
        return true;
    }, 5);
    s->step([=] {
        if (!menu_of(NOTE_MENU)->isVisible())
            return false;
        s->grab("point_note.png");
        s->note("note_point", states_of(NOTE_MENU, {5, 8, 10, 14, 17, 18}));
        return true;
    });
    s->run_on_example();
}

TEST(MenuStatesScript, TheOpenMenusShowWhatTheSelectionAllows)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("menu_states_child", "VORN_TEST_MENU_STATES", work.path(), &errors), 0)
        << errors.toStdString();

    keep_child_files(work.path(), "menus_", {"range_edit.png", "point_note.png"});
    for (const char *name : {"range_edit.png", "point_note.png"})
        ASSERT_FALSE(QImage(work.filePath(name)).isNull()) << name;
    auto results = read_child_results(work.filePath("results"));
    // A range of notes: Copy and Clear of music; Paste, Cut, Copy Measures
    // and Options need an insertion point or nothing selected.
    EXPECT_EQ(results["edit_copy"], "Copy Music");
    EXPECT_EQ(results["edit_range"], "4:0 5:1 6:0 7:1 8:0 19:0");
    // An insertion point on a note: Default Accidentals, Transpose, Chord
    // Drag and Internal Fields; not Hide Rest (no rest) or Tablature String
    // (no tablature).
    EXPECT_EQ(results["note_point"], "5:1 8:1 10:0 14:0 17:1 18:1");
}
