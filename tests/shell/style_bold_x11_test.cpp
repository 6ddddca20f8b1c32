// A new user's bold text under a virtual X server: on the example piece the
// palette's "T" icon chooses text annotations, a click on the second note
// opens a text there, the user types "dolce" and Return, Alt-clicks the
// text to select it and chooses Style > Bold from the menu bar. The child
// writes the text's style before and after and grabs the screen with the
// plain and with the bold text selected; the parent keeps the pictures as
// style_bold_plain.png and style_bold_bold.png and finds the strokes
// heavier.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWidget>

#include <map>
#include <string>

#include "annotations/annotations_services.h"
#include "annotations/palette.h"
#include "annotations/text_edit.h"
#include "editing/editing_services.h"
#include "engine/anno_drawing.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "toolbox/dialog_window.h"
#include "toolbox/dialogs.h"
#include "toolbox/globals.h"

#include "support/xvfb_child.h"
#include "support/xvfb_script.h"

namespace {

const char TYPED[] = "dolce";

QTextEdit *text_edit() { return text_record ? (*text_record)->inPort->hwnd : nullptr; }

void type_key(int key, const QString &text)
{
    QCoreApplication::postEvent(text_edit(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
}

// The first finished text before the note (its head), or NIL.
Node text_at(Node note)
{
    for (Node t = findfirst(TPARAM, note, 0); t; t = findnext(TPARAM, t))
        if (!xadjacent(t))
            return t;
    return NIL;
}

QString text_of(Node head)
{
    std::string s;
    collect_text(s, head);
    return QString::fromStdString(s);
}

// The text's place on the screen, with room above and below for its
// letters, as "x y width height".
QString screen_rect(Node head)
{
    Node pd = next(head);
    const QPoint a = MusicWindow->hwnd->mapToGlobal(window_point(xscrx1(pd), xscry1(pd)));
    const QPoint b = MusicWindow->hwnd->mapToGlobal(window_point(xscrx2(pd), xscry2(pd)));
    return rect_text(QRect(a, b).normalized().adjusted(-6, -24, 24, 12));
}


// Pixels of the box that differ from its most common shade: the ink of
// the text, drawn dark on light or light on a highlight.
int ink_in(const QImage &shot, const QRect &box)
{
    const QRect area = box.intersected(shot.rect());
    std::map<int, int> shades;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++shades[qGray(shot.pixel(x, y)) / 64];
    int most = 0, ground = 0;
    for (auto [shade, count] : shades)
        if (count > most) {
            most = count;
            ground = shade;
        }
    return area.width() * area.height() - shades[ground];
}

} // namespace

VORN_CHILD_SCRIPT(style_bold_child)
{
    prepare_child_program("vorn-style-bold-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_STYLE_BOLD")));
    auto *note = new Node(NIL);
    auto *typed = new int(0);
    s->step([=] {
        if (!program_shown() || !palette_dialog() || !placed_note(1))
            return false;
        *note = placed_note(1);
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        return true;
    }, 5);
    s->step([] {
        auto *palette = dialog_window_of(palette_dialog());
        QWidget *icon = palette ? palette->item(PAL_TEXT_MODE) : nullptr;
        if (!icon)
            return false;
        click_at(icon, QPoint(4, 4));
        return true;
    }, 3);
    s->step([=] {
        s->note("mode", QString::number(MODE));
        click_on(*note);
        return true;
    }, 3);
    s->step([=] {
        if (insertion_point != *note || !text_edit())
            return false;
        // One key a tick, as the user types.
        if (*typed < int(sizeof TYPED) - 1) {
            const QString key(QChar(TYPED[*typed]));
            type_key(Qt::Key_A + TYPED[*typed] - 'a', key);
            ++*typed;
            return false;
        }
        type_key(Qt::Key_Return, "\r");
        s->mark_reformat();
        return true;
    }, 3);
    s->step([=] {
        Node head = text_at(*note);
        if (!head || !s->reformatted())
            return false;
        s->note("text", text_of(head));
        s->note("face_before", QString::number(xtextface(head)));
        s->note("box_before", screen_rect(head));
        // Alt-click on the text's middle selects it.
        Node pd = next(head);
        click_at(MusicWindow->hwnd,
                 window_point((xscrx1(pd) + xscrx2(pd)) / 2, xscry1(pd) - 20), Qt::AltModifier);
        return true;
    }, 3);
    s->step([=] {
        if (current_anno != text_at(*note))
            return false;
        s->grab("plain.png");
        return true;
    });
    s->choose(STYLE_MENU, style_item::BOLD, [=] {
        s->note("item", item_label(STYLE_MENU, style_item::BOLD) +
                            (item_enabled(STYLE_MENU, style_item::BOLD) ? "" : " (grey)"));
        s->mark_reformat();
    });
    s->step([=] {
        if (!s->reformatted() || menu_of(STYLE_MENU)->isVisible())
            return false;
        Node head = text_at(*note);
        s->note("face_after", QString::number(head ? int(xtextface(head)) : -1));
        s->note("text_after", head ? text_of(head) : QString());
        s->note("box_after", head ? screen_rect(head) : QString());
        s->grab("bold.png");
        return true;
    });
    s->run_on_example();
}

TEST(StyleBoldScript, ANewUserMakesATypedTextBold)
{
    QTemporaryDir work;
    QString errors;
    const int code = run_child_under_xvfb("style_bold_child", "VORN_TEST_STYLE_BOLD", work.path(), &errors);
    keep_child_files(work.path(), "style_bold_", {"plain.png", "bold.png", "stalled.png", "results"});
    ASSERT_EQ(code, 0) << errors.toStdString();
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["mode"], QString::number(TEXT_MODE)) << "the T icon chooses text annotations";
    EXPECT_EQ(results["text"], TYPED);
    EXPECT_EQ(results["face_before"], "0");
    EXPECT_EQ(results["item"], "Bold");
    EXPECT_EQ(results["face_after"], "1") << "the selected text became bold";
    EXPECT_EQ(results["text_after"], TYPED);

    // The page shows it bold: more ink where the text stands. The plain
    // text is erased before the bold one is drawn, so the ink is the bold
    // text's alone (about a fifth more).
    QImage plain(work.filePath("plain.png")), bold(work.filePath("bold.png"));
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(bold.isNull());
    const QRect box = rect_from_text(results["box_before"]) | rect_from_text(results["box_after"]);
    ASSERT_FALSE(box.isEmpty());
    const int before = ink_in(plain.convertToFormat(QImage::Format_RGB32), box);
    const int after = ink_in(bold.convertToFormat(QImage::Format_RGB32), box);
    EXPECT_GT(before, 30) << "no text drawn";
    EXPECT_GT(after * 10, before * 11) << before << " plain, " << after << " bold";
}
