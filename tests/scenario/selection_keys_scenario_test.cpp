// Keys over each kind of selection, pressed as a user presses them, on the
// example piece: Delete, Backspace, Shift+Delete and the keypad's Delete
// over a picked annotation (a text, a line, a hairpin, a curve, a group)
// clear it as Edit > Clear > Annotation does and Undo brings it back; the
// other keys do what their selection makes of them. Each step reads the
// page from the screen, and any internal or fatal report fails the row
// (the program prints it and ends).
#include "annotation_scenario.h"

namespace {

// What is selected when the first step's keys are pressed.
enum class On {
    TEXT,              // a text picked with Alt+click from music mode
    TEXT_IN_TEXT_MODE, // the same, picked in text mode
    LINE,
    HAIRPIN,
    CURVE,
    GROUP,           // a text and a line: Alt+click, Shift+Alt+click
    INSERTION_POINT, // text mode at a note: an empty text open there
    RANGE,           // the first measure's notes, dragged across
    MARKED_RECTANGLE,
    NO_PIECE,
};

// What the selection's area shows after a step: as it was before the
// selection was made (the annotation, the typed text gone), not so (the
// annotation there, typed text shown, the notes gone), as it was before
// the step, or only no report.
enum class Shows { BARE, NOT_BARE, SAME, ANYTHING };

struct Step {
    const char *keys;
    Shows shows;
    // The annotation picked again first (after an Undo nothing is picked).
    bool pick = false;
};

struct KeyRow {
    const char *name;
    On on;
    std::vector<Step> steps;
    // The piece is left as it was read: no Revert after the row.
    bool unchanged = false;
};

// Rows that end with their selection gone leave the piece for the next
// row as it was read, but for the change flag; the others are followed by
// a Revert. Closing the piece needs it unchanged, as read.
const KeyRow rows[] = {
    {"LineDeleteThenUndo", On::LINE, {{"Delete", Shows::BARE}, {"ctrl+z", Shows::NOT_BARE}}},
    {"HairpinBackspace", On::HAIRPIN, {{"BackSpace", Shows::BARE}}},
    {"CurveShiftDelete", On::CURVE, {{"shift+Delete", Shows::BARE}}},
    {"TextPickedInTextModeKeypadDelete", On::TEXT_IN_TEXT_MODE, {{"KP_Delete", Shows::BARE}}},
    {"TextDeleteCutCopyAndOtherKeys",
     On::TEXT,
     {{"Delete", Shows::BARE},
      {"ctrl+z", Shows::NOT_BARE},
      {"ctrl+x", Shows::BARE, true},
      {"ctrl+z", Shows::NOT_BARE},
      {"ctrl+c", Shows::NOT_BARE, true},
      // The text given up for a new one at its note, which takes the keys.
      {"Return Tab space Left Right Up Down q 5", Shows::NOT_BARE}}},
    {"GroupOfLineAndTextBackspaceThenUndo", On::GROUP, {{"BackSpace", Shows::BARE}, {"ctrl+z", Shows::NOT_BARE}}},
    // The empty text at the note: erasing keys and arrows find nothing to
    // do; what is typed shows, Backspace takes it away again, and Return
    // and Tab finish it.
    {"InsertionPointKeys",
     On::INSERTION_POINT,
     {{"BackSpace Delete Left Right Up Down", Shows::SAME},
      {"a 5", Shows::NOT_BARE},
      {"BackSpace BackSpace", Shows::BARE},
      {"x Return y Tab z ctrl+a ctrl+x ctrl+v ctrl+z", Shows::ANYTHING}}},
    {"RangeDeleteThenUndo", On::RANGE, {{"Delete", Shows::NOT_BARE}, {"ctrl+z", Shows::ANYTHING}}},
    {"MarkedRectangle", On::MARKED_RECTANGLE, {{"Delete BackSpace Return Tab space Left a 5 ctrl+c ctrl+x", Shows::SAME}},
     true},
    {"NoPiece", On::NO_PIECE, {{"Delete BackSpace Return Tab space Left Right a 5 ctrl+x ctrl+c ctrl+v ctrl+z", Shows::SAME}}},
};

// Pixels of a picture's area unlike either phase of a state.
int unlike(const std::pair<QImage, QImage> &state, const QImage &now, const QRect &area)
{
    int count = 0;
    changed_box(state.first, state.second, now, area, &count);
    return count;
}

class SelectionKeys : public AnnotationScenario {
protected:
    // The selection made; the areas whose look the steps read.
    void select(On on)
    {
        areas.clear();
        QRect box;
        switch (on) {
        case On::TEXT:
        case On::TEXT_IN_TEXT_MODE:
        case On::LINE:
        case On::CURVE:
        case On::HAIRPIN: {
            const Subject subject = on == On::LINE ? Subject::LINE
                                    : on == On::CURVE  ? Subject::CURVE
                                    : on == On::HAIRPIN ? Subject::SLANTED_LINE
                                                       : Subject::TEXT;
            picked_as = subject;
            ASSERT_TRUE(make_subject(subject, &box, 1, &bare)) << "the annotation did not appear\n" << errors();
            areas.push_back(box);
            if (on == On::TEXT_IN_TEXT_MODE) {
                ASSERT_TRUE(choose_mode("T")) << errors();
                const auto before = settled("text_mode");
                ASSERT_TRUE(click_page(QPoint(box.left() + 2, box.center().y()), "alt")) << errors();
                // The picked text's handles show.
                ASSERT_TRUE(desktop->wait_until(
                    [&] { return unlike(before, desktop->screenshot(frame, name("picked")), box.adjusted(-20, -20, 20, 20)) > 20; },
                    30000))
                    << "the Alt+click did not pick the text\n" << errors();
            } else {
                ASSERT_TRUE(pick(box, subject)) << "the Alt+click did not pick the annotation\n" << errors();
            }
            if (on == On::HAIRPIN) {
                // Style > Hairpin; its drawing is the area now.
                const auto line = settled("line");
                ASSERT_TRUE(desktop->keys("alt+l a")) << errors();
                QRect hairpin;
                desktop->wait_until([&] {
                    hairpin = changed_box(line.first, line.second, desktop->screenshot(frame, name("hairpin")), page_area());
                    return hairpin.height() > 8;
                });
                ASSERT_GT(hairpin.height(), 8) << "no hairpin\n" << errors();
                areas.back() |= hairpin;
            }
            break;
        }
        case On::GROUP: {
            // The line picked, the text (at a note, where a Shift+Alt+click
            // selects) added: handles give way to the group's marks.
            QRect line;
            ASSERT_TRUE(make_subject(Subject::TEXT, &box, 1, &bare)) << "the text did not appear\n" << errors();
            ASSERT_TRUE(make_subject(Subject::LINE, &line)) << "the line did not appear\n" << errors();
            areas = {line, box};
            picked_as = Subject::LINE;
            ASSERT_TRUE(pick(line, Subject::LINE)) << errors();
            const auto picked = settled("picked");
            ASSERT_TRUE(click_page(QPoint(box.left() + 2, box.center().y()), "shift+alt")) << errors();
            ASSERT_TRUE(desktop->wait_until(
                [&] {
                    const QImage now = desktop->screenshot(frame, name("grouped"));
                    return unlike(picked, now, line.adjusted(-20, -20, 20, 20)) > 20 ||
                           unlike(picked, now, box.adjusted(-20, -20, 20, 20)) > 20;
                },
                30000))
                << "the Shift+Alt+click did not add the text\n" << errors();
            break;
        }
        case On::INSERTION_POINT: {
            const QPoint note(left + (right - left) / 10, (staff.first + staff.second) / 2);
            ASSERT_TRUE(click_page(note)) << errors();
            settled("note");
            ASSERT_TRUE(choose_mode("T")) << errors();
            ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
            bare = settled("text_mode");
            areas.push_back(page_area());
            break;
        }
        case On::RANGE: {
            FirstMeasure m;
            std::string why;
            ASSERT_TRUE(select_first_measure(*desktop, frame, palette, m, why)) << why << "\n" << errors();
            const int space = m.space();
            areas.push_back(QRect(QPoint(m.note - space, m.staff.first - 4 * space),
                                  QPoint(m.bar - space, m.staff.second + 4 * space))
                                .translated(offset));
            bare = settled("range");
            break;
        }
        case On::MARKED_RECTANGLE: {
            const QPoint from(left + (right - left) / 10, staff.first - 30), to(left + (right - left) / 3, staff.second + 30);
            const auto before = settled("unmarked");
            ASSERT_TRUE(desktop->drag(frame, from - offset, to - offset, "ctrl+alt+shift")) << errors();
            areas.push_back(QRect(from, to));
            ASSERT_TRUE(desktop->wait_until(
                [&] { return unlike(before, desktop->screenshot(frame, name("marked")), areas[0]) > 200; }, 30000))
                << "no rectangle marked\n" << errors();
            bare = settled("marked");
            break;
        }
        case On::NO_PIECE: {
            // File > Close: the piece was not changed, so nothing is asked.
            // A message the row before gave is answered first.
            while (desktop->answer_alert(3000)) {
            }
            ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
            ASSERT_TRUE(desktop->keys("alt+f c")) << errors();
            ASSERT_TRUE(desktop->wait_until([&] { return first_staff(long_dark_rows(desktop->screenshot(frame, name("closed")))).second == 0; }))
                << "the piece stayed\n" << errors();
            bare = settled("closed");
            areas.push_back(bare.first.rect());
            break;
        }
        }
    }

    void step(const Step &s)
    {
        if (s.pick) {
            ASSERT_TRUE(pick(areas[0], picked_as)) << "the Alt+click did not pick the annotation again\n" << errors();
        }
        const auto before = settled("before_keys");
        ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
        ASSERT_TRUE(desktop->keys(s.keys)) << errors();
        // Bare: nothing but the odd blinking caret's pixels; not bare:
        // letters or a line drawn, many pixels.
        constexpr int blink = 30, ink = 60;
        auto holds = [&](const QImage &now) {
            for (const QRect &area : areas) {
                const bool ok = s.shows == Shows::BARE       ? unlike(bare, now, area) <= blink
                                : s.shows == Shows::NOT_BARE ? unlike(bare, now, area) >= ink
                                : s.shows == Shows::SAME     ? unlike(before, now, area) <= blink
                                                             : true;
                if (!ok)
                    return false;
            }
            return true;
        };
        QImage now;
        const bool held = desktop->wait_until(
            [&] {
                now = desktop->screenshot(frame, name("after_keys"));
                return holds(now) && s.shows != Shows::SAME;
            },
            s.shows == Shows::SAME || s.shows == Shows::ANYTHING ? 3000 : 30000);
        if (s.shows == Shows::SAME) {
            now = settled("after_keys").first;
        }
        EXPECT_TRUE(held || holds(now)) << "after " << s.keys << " the page is not as expected (see the artifact "
                                        << name("after_keys").toStdString() << ")";
        ASSERT_FALSE(desktop->internal_report_seen()) << errors();
        ASSERT_TRUE(desktop->ok()) << "the program ended\n" << errors();
    }

    std::pair<QImage, QImage> bare;
    std::vector<QRect> areas;
    Subject picked_as = Subject::TEXT;
};

TEST_F(SelectionKeys, EachKeyDoesWhatItsSelectionMakesOfIt)
{
    bool fresh = true, leaves = false;
    for (const KeyRow &row : rows) {
        SCOPED_TRACE(row.name);
        row_name = row.name;
        if (fresh) {
            ASSERT_NO_FATAL_FAILURE(start());
        } else if (leaves) {
            ASSERT_NO_FATAL_FAILURE(revert());
        } else if (desktop->title(palette) != "Piano") {
            ASSERT_TRUE(choose_mode("M")) << errors();
        }
        const int failed_before = failures();
        select(row.on);
        for (const Step &s : row.steps) {
            if (failures() > failed_before)
                break;
            SCOPED_TRACE(s.keys);
            step(s);
        }
        EXPECT_FALSE(desktop->internal_report_seen()) << errors();
        fresh = failures() > failed_before;
        leaves = row.steps.back().shows != Shows::BARE && !row.unchanged;
    }
}

} // namespace
