// Part of a page as an EPS, through the print dialog the user meets: a
// rectangle marked with a Ctrl+Alt+Shift drag across the first staff of the
// example piece, File > Print from the menu bar, the dialog's Selection
// choice clicked and the output file typed (a PDF that exists, which is
// neither asked about nor written), then the EPS file named and the preview
// question answered, all with real input on a desktop of its own.
// Then the window goes on: the rectangle is gone, a click selects a note, a
// typed note is entered and the File menu is whole again.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "desktop.h"
#include "support/eps_check.h"
#include "support/xvfb_script.h"

namespace {

// The box of the page's white that turned black between two pictures of
// one window, in the rows given (the menus' enabling changes other pixels).
QRect inverted_box(const QImage &before, const QImage &after, int top, int bottom)
{
    QRect box;
    for (int y = std::max(0, top); y < std::min({before.height(), after.height(), bottom}); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            if (qGray(before.pixel(x, y)) > 240 && qGray(after.pixel(x, y)) < 16)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Pixels of the area white in one picture and black in the other.
int turned_dark(const QImage &before, const QImage &after, const QRect &area)
{
    const QRect r = area.intersected(before.rect()).intersected(after.rect());
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += qGray(before.pixel(x, y)) > 240 && qGray(after.pixel(x, y)) < 16;
    return count;
}

// A radio button drawn chosen around the point of a picture: its dot dark,
// white inside its grey ring.
bool radio_chosen(const QImage &shown, QPoint at)
{
    auto gray = [&](int dx) { return qGray(shown.pixel(at + QPoint(dx, 0))); };
    auto ring = [](int g) { return g > 90 && g < 235; };
    return shown.rect().contains(QRect(at - QPoint(7, 0), QSize(15, 1))) && gray(0) < 90 && gray(-5) > 235 &&
           ring(gray(-7)) && ring(gray(6));
}

// Nearly all of the box's white turned black: a marked rectangle, not the
// scattered change of a page drawn anew.
bool solidly_inverted(const QImage &before, const QImage &after, const QRect &box)
{
    int white = 0;
    const QRect r = box.intersected(before.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            white += qGray(before.pixel(x, y)) > 240;
    return white > 0 && turned_dark(before, after, box) * 10 > white * 9;
}

// Presses Return until the dialog is gone: the first Return may only close
// a field's completion list.
bool confirm(Desktop &desktop, Window dialog)
{
    for (int attempt = 0; attempt < 3 && desktop.viewable(dialog); ++attempt) {
        if (!desktop.wait_for_keys(dialog) || !desktop.keys("Return"))
            return false;
        desktop.wait_until([&] { return !desktop.viewable(dialog); }, 15000);
    }
    return !desktop.viewable(dialog);
}

TEST(PrintSelectionScenario, RealDialogOffersSelectionAndWritesTheEps)
{
    QTemporaryDir out;
    const QString eps = out.filePath("selection.eps");
    Desktop desktop({example_piece()});
    ASSERT_TRUE(desktop.ok()) << desktop.errors().toStdString();
    auto errors = [&] { return desktop.errors().toStdString(); };
    ASSERT_TRUE(desktop.pass_start_alert()) << errors();
    const Window frame = desktop.frame();

    // The rectangle: from the staff's start to its middle, well above and
    // below it; the marked part of the page shows inverted. Until the piece
    // is laid out the menus beside File and Edit are grey and the page is
    // still drawn anew: a user waits for them.
    QImage before;
    std::pair<int, int> staff;
    ASSERT_TRUE(desktop.wait_until([&] {
        before = desktop.screenshot(frame, "scenario_print_selection_frame");
        staff = first_staff(long_dark_rows(before));
        return staff.second > 0 && menus_enabled(before);
    })) << "no staff on the screen, or the menus stay grey";
    int left = before.width(), right = 0;
    for (int x = 0; x < before.width(); ++x)
        if (qGray(before.pixel(x, staff.first)) < 128) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    const QPoint offset = desktop.content_offset(frame);
    const QPoint from(left + 20, staff.first - 40), to((left + right) / 2, staff.second + 40);
    // A drag the program was too busy to follow leaves nothing marked, and
    // the user drags again.
    QRect marked;
    auto shows_marked = [&] {
        const QImage now = desktop.screenshot(frame, "scenario_print_selection_marked");
        marked = inverted_box(before, now, staff.first - 100, staff.second + 100);
        return marked.width() > 40 && marked.height() > 40 && solidly_inverted(before, now, marked);
    };
    bool taken = false;
    for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
        ASSERT_TRUE(desktop.drag(frame, from - offset, to - offset, "ctrl+alt+shift")) << errors();
        taken = desktop.wait_until(shows_marked, 30000);
    }
    ASSERT_TRUE(taken) << "no marked rectangle";

    Window dialog = 0;
    for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
        ASSERT_TRUE(desktop.keys("Escape alt+f p"));
        desktop.wait_until([&] { return (dialog = desktop.window_titled("Print")) != 0; }, 30000);
    }
    ASSERT_TRUE(dialog) << "no print dialog\n" << errors();
    // The print range is among the dialog's options (Options >>); its
    // Selection choice, the fourth below "Print all", "Pages from" and
    // "Pages", has no key of its own and is clicked where the dialog shows
    // it once it has grown to show them. Without a printer the printer is
    // Print to File, whose Output file field Alt+F reaches.
    ASSERT_TRUE(desktop.wait_for_keys(dialog)) << "the print dialog did not get the keys\n" << errors();
    ASSERT_TRUE(desktop.keys("alt+o"));
    // The dialog may grow in more than one step; a click that came while it
    // was still being laid out hit something else, and a user clicks again.
    const QPoint selection(39, 315);
    bool chosen = false;
    for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
        ASSERT_TRUE(desktop.wait_until([&] { return desktop.outer_rect(dialog).height() > selection.y() + 20; }))
            << "Options >> did not show the print range\n" << errors();
        const QPoint in_dialog = desktop.content_offset(dialog);
        ASSERT_TRUE(desktop.click(dialog, selection.x() - in_dialog.x(), selection.y() - in_dialog.y()));
        chosen = desktop.wait_until(
            [&] { return radio_chosen(desktop.screenshot(dialog, "scenario_print_selection_range"), selection); },
            15000);
    }
    ASSERT_TRUE(chosen) << "the print range's Selection does not show chosen\n" << errors();
    // The PDF the dialog names already exists: a Selection does not write
    // it, so nothing asks whether to overwrite it, and it stays as it was.
    const QString pdf = out.filePath("print.pdf");
    {
        QFile kept(pdf);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly) && kept.write("kept") == 4);
    }
    ASSERT_TRUE(desktop.keys("alt+f ctrl+a"));
    ASSERT_TRUE(desktop.type(pdf));
    desktop.screenshot(dialog, "scenario_print_selection_dialog");
    ASSERT_TRUE(confirm(desktop, dialog)) << errors();

    // Selection printed to a file asks for the EPS file (no question about
    // the PDF comes first), then whether it gets a preview.
    Window file_dialog = 0;
    ASSERT_TRUE(desktop.wait_until([&] { return (file_dialog = desktop.window_titled("Print to what file?")) != 0; }))
        << "choosing Selection did not ask for the EPS file\n"
        << errors();
    ASSERT_TRUE(desktop.wait_for_keys(file_dialog)) << errors();
    ASSERT_TRUE(desktop.type(eps));
    ASSERT_TRUE(confirm(desktop, file_dialog)) << errors();
    Window question = 0;
    ASSERT_TRUE(desktop.wait_until([&] { return (question = desktop.window_titled("Vorn")) != 0; })) << errors();
    desktop.screenshot(question, "scenario_print_selection_question");
    ASSERT_TRUE(desktop.wait_for_keys(question)) << errors();
    ASSERT_TRUE(desktop.keys("Return"));  // Yes
    ASSERT_TRUE(desktop.wait_until([&] { return !desktop.window_titled("Vorn") && QFileInfo(eps).size() > 0; }))
        << errors();

    // The EPS holds the marked rectangle: at 100 % a point of the page is a
    // pixel of the screen, the inverted edge aside.
    EpsFile read = EpsFile{};
    ASSERT_TRUE(desktop.wait_until([&] { return (read = read_eps(eps)).faults.isEmpty(); }, 60000))
        << read.faults.toStdString();
    EXPECT_NEAR(read.box.width(), marked.width(), 3) << "marked " << marked.width() << "x" << marked.height();
    EXPECT_NEAR(read.box.height(), marked.height(), 3);
    {
        QFile kept(pdf);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("kept")) << "the PDF named in the print dialog was written";
    }
    QString gs_errors;
    const QImage shown = render_eps(eps, "scenario_print_selection.png", &gs_errors);
    ASSERT_FALSE(shown.isNull()) << gs_errors.toStdString();
    EXPECT_GT(dark_pixels(shown, shown.rect()), 50);

    // The picture written, the rectangle is done with: the page no longer
    // shows it inverted.
    ASSERT_TRUE(desktop.wait_until([&] {
        return turned_dark(before, desktop.screenshot(frame, "scenario_print_selection_after"), marked) <
               marked.width() * marked.height() / 10;
    })) << "the marked rectangle stays after the EPS";

    // A click on a note makes it the insertion point, which blinks: two
    // pictures of the window, one in each state of the blink.
    const QPoint note(left + (right - left) / 10, (staff.first + staff.second) / 2);
    ASSERT_TRUE(desktop.click(frame, note.x() - offset.x(), note.y() - offset.y())) << errors();
    const QRect around(note - QPoint(60, 60), QSize(120, 120));
    const QImage blink = desktop.screenshot(frame, "scenario_print_selection_clicked");
    QImage other_blink;
    ASSERT_TRUE(desktop.wait_until([&] {
        other_blink = desktop.screenshot(frame, "scenario_print_selection_clicked");
        return differing_pixels(blink, other_blink, around) > 20;
    })) << "a click on a note after the EPS selected nothing\n" << errors();

    // A half note D5 typed there replaces it and the note after it, which
    // no blink of the old picture explains.
    const QRect measure(left, staff.first - 100, (right - left) / 2, staff.second - staff.first + 200);
    auto entered = [&] {
        const QImage now = desktop.screenshot(frame, "scenario_print_selection_typed");
        return differing_pixels(blink, now, measure) > 150 && differing_pixels(other_blink, now, measure) > 150;
    };
    ASSERT_TRUE(desktop.wait_for_keys(frame)) << errors();
    ASSERT_TRUE(desktop.keys("2 l"));
    ASSERT_TRUE(desktop.wait_until(entered)) << "a note typed after the EPS was not entered\n" << errors();
    // The note typed is the first one played: without sound output the
    // program says once, when it is in, that nothing can be heard. The
    // synthesizer loads its sounds first, which on a busy machine takes a
    // while.
    Window no_sound = 0;
    ASSERT_TRUE(desktop.wait_until([&] { return (no_sound = desktop.window_titled("Vorn")) != 0; }))
        << "no message that nothing can be heard\n" << errors();
    ASSERT_TRUE(desktop.wait_for_keys(no_sound)) << errors();
    ASSERT_TRUE(desktop.keys("Return"));
    ASSERT_TRUE(desktop.wait_until([&] { return !desktop.viewable(no_sound); })) << errors();

    // The File menu is whole again: Save As... opens its dialog.
    Window save_as = 0;
    ASSERT_TRUE(desktop.wait_for_keys(frame)) << errors();
    ASSERT_TRUE(desktop.keys("alt+f a"));
    EXPECT_TRUE(desktop.wait_until([&] { return (save_as = desktop.window_titled("Save")) != 0; }))
        << "File > Save As... stays greyed after the EPS\n" << errors();
    if (save_as) {
        ASSERT_TRUE(desktop.wait_for_keys(save_as)) << errors();
        ASSERT_TRUE(desktop.keys("Escape"));
        desktop.wait_until([&] { return !desktop.viewable(save_as); }, 15000);
    }
    EXPECT_FALSE(desktop.internal_report_seen()) << errors();
}

} // namespace
