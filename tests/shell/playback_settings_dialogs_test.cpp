// The playback settings dialogs driven by item number: what each stores,
// what it refuses (storing nothing then), what Cancel leaves, and that each
// marks the piece changed without asking other windows to reformat.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "documents/header.h"
#include "model/changed_flags.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/part_names.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/params_services.h"
#include "shell/playback_settings.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/program_fonts.h"
#include "support/test_frame.h"
#include "toolbox/dialog_window.h"

namespace {

enum : int16_t { OK = 1, CANCEL = 2 };

bool is_on(int16_t item)
{
    auto *b = qobject_cast<QAbstractButton *>(DialogDriver::item(item));
    return b && b->isChecked();
}

void keep_picture(const char *name)
{
    QWidget *w = DialogDriver::front();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->grab().save(QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).filePath(QString(name) + ".png")));
}

class PlaybackSettings : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        header_defaults();
        refill_param_table();
        piece.voice("Flute").note(3);
        std::memset(key_spelling, 0, sizeof key_spelling);
        OrlanDirty = 0;
        PARTIALLY_FORMATTED = 0;
        clear_reformat_flags();
        selected_voice = NO_VOICE;
    }
    bool reported(const std::string &text) const { return reports.contains(text); }
    // Changed, still formatted, and no other window asked to reformat.
    void expect_changed_without_reformat() const
    {
        EXPECT_EQ(OrlanDirty, 1);
        EXPECT_EQ(PARTIALLY_FORMATTED, 0);
        EXPECT_EQ(reformat_this_context, 0);
        EXPECT_EQ(reformat_other_contexts, 0);
    }
    std::vector<uint8_t> settings() const { return {perform_struct, perform_struct + PERFORM_SIZE}; }

    PieceBuilder piece;
};

constexpr int16_t C_BUTTON = 4; // pitch class p is item 4 + p

TEST_F(PlaybackSettings, DefaultAccidentalsCycleEachSpellingAndCancelRestoresAll)
{
    const struct {
        int pitch_class, clicks, spelling;
    } cycles[] = {{0, 1, 1}, {0, 2, 2}, {0, 3, 0}, {8, 1, 1}, {8, 2, 0}, {11, 2, 2}};
    for (const auto &c : cycles) {
        SCOPED_TRACE(testing::Message() << "pitch class " << c.pitch_class << ", clicks " << c.clicks);
        std::memset(key_spelling, 0, sizeof key_spelling);
        DialogDriver d;
        for (int i = 0; i < c.clicks; ++i)
            d.click(int16_t(C_BUTTON + c.pitch_class));
        d.click(OK);
        EXPECT_EQ(default_accidentals_dialog(), 1);
        EXPECT_EQ(key_spelling[c.pitch_class], c.spelling);
    }

    // Several buttons changed, then Cancel: every one is as it was.
    const int16_t before[12] = {1, 0, 2, 1, 0, 0, 1, 2, 1, 0, 1, 2};
    std::memcpy(key_spelling, before, sizeof before);
    DialogDriver d;
    d.click(C_BUTTON).click(C_BUTTON + 8).click(C_BUTTON + 11).then([] { keep_picture("default_accidentals"); });
    d.click(CANCEL);
    EXPECT_EQ(default_accidentals_dialog(), 0);
    EXPECT_EQ(std::vector<int16_t>(key_spelling, key_spelling + 12), std::vector<int16_t>(before, before + 12));
}

// The staff runs across the twelve buttons and each button shows its note
// on it: inside each button's rectangle five rows are dark across its width
// (the staff lines), and besides them a notehead is drawn (rows off the
// lines with a dark run wider than a stem).
TEST_F(PlaybackSettings, DefaultAccidentalsDrawTheStaffAcrossTheButtons)
{
    struct Seen {
        int staff_rows = 0, head_rows = 0;
    };
    // The notes in the program's own music font, as a user sees them.
    load_program_fonts();
    look_up_platform_fonts();
    std::vector<Seen> seen;
    DialogDriver d;
    d.then([&] {
        keep_picture("default_accidentals_staff");
        const QImage picture = DialogDriver::front()->grab().toImage();
        for (int16_t item = C_BUTTON; item < C_BUTTON + 12; ++item) {
            // Inside the outline the button draws itself.
            const QRect box = DialogDriver::item(item)->geometry().adjusted(2, 2, -2, -2);
            Seen s;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                int dark = 0, run = 0, longest = 0;
                for (int x = box.left(); x <= box.right(); ++x) {
                    const bool is_dark = qGray(picture.pixel(x, y)) < 100;
                    dark += is_dark;
                    run = is_dark ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
                if (dark * 10 >= box.width() * 9)
                    ++s.staff_rows;
                else if (longest >= 3)
                    ++s.head_rows;
            }
            seen.push_back(s);
        }
    });
    d.click(CANCEL);
    EXPECT_EQ(default_accidentals_dialog(), 0);
    ASSERT_EQ(seen.size(), 12u);
    for (int p = 0; p < 12; ++p) {
        EXPECT_EQ(seen[size_t(p)].staff_rows, 5) << "pitch class " << p << ": the staff lines across its button";
        EXPECT_GE(seen[size_t(p)].head_rows, 2) << "pitch class " << p << ": no notehead on its button";
    }
}

// Each button's notehead sits on its spelling's staff step, 2.5 pixels a
// step from E on the lowest line: C on its ledger line, D under the staff,
// E on the lowest line, up to C flat in the third space. The head's centre
// is read down the middle of its column (the longest dark run there: the
// lines crossing it are one pixel each), the staff from the picture.
TEST_F(PlaybackSettings, DefaultAccidentalsDrawEachHeadAtItsStep)
{
    load_program_fonts();
    look_up_platform_fonts();
    const struct {
        const char *name;
        int16_t spelling[12];
        int step[12]; // staff steps from middle C
    } rounds[] = {
        {"spelling 0", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6}},
        {"spelling 1", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {-1, 1, 0, 2, 3, 2, 4, 3, 5, 4, 6, 7}},
    };
    const int head_width = xval_int(174, NIL, nullptr) / 10;
    for (const auto &r : rounds) {
        SCOPED_TRACE(r.name);
        std::memcpy(key_spelling, r.spelling, sizeof key_spelling);
        std::vector<double> centre;
        int lowest_line = -1;
        DialogDriver d;
        d.then([&] {
            const QImage picture = DialogDriver::front()->grab().toImage();
            for (int16_t item = C_BUTTON; item < C_BUTTON + 12; ++item) {
                const QRect box = DialogDriver::item(item)->geometry().adjusted(2, 2, -2, -2);
                // The lowest row dark across the whole button: the staff's
                // lowest line.
                for (int y = box.top(); y <= box.bottom(); ++y)
                    if (qGray(picture.pixel(box.left(), y)) < 100 && qGray(picture.pixel(box.right(), y)) < 100)
                        lowest_line = y;
                const int x = box.center().x() + 1 + head_width / 2;
                int run = 0, longest = 0, end = 0;
                for (int y = box.top(); y <= box.bottom(); ++y) {
                    run = qGray(picture.pixel(x, y)) < 100 ? run + 1 : 0;
                    if (run > longest)
                        longest = run, end = y;
                }
                centre.push_back(end - (longest - 1) / 2.0);
            }
        });
        d.click(CANCEL);
        EXPECT_EQ(default_accidentals_dialog(), 0);
        ASSERT_EQ(centre.size(), 12u);
        for (int p = 0; p < 12; ++p) {
            const double want = lowest_line - (r.step[p] - 2) * 2.5;
            EXPECT_NEAR(centre[size_t(p)], want, 1.0) << "pitch class " << p << ", step " << r.step[p];
        }
    }
}

// Every spelling of every button, reached by clicking it as a user does:
// a head on a step below the staff (C on its ledger line, B hanging from
// it) has the ledger line, whatever its letter and accidental; a head on
// the staff or just under it (D) has none. The ledger line is read in the
// two columns right of the head, which it must reach to show as a line
// (a pixel past the head reads as part of it); nothing else is drawn there.
TEST_F(PlaybackSettings, DefaultAccidentalsDrawALedgerLineWhereTheStepNeedsOne)
{
    load_program_fonts();
    look_up_platform_fonts();
    const int head_width = xval_int(174, NIL, nullptr) / 10, reach = 2;
    // Dark pixels of the ledger row right of the head in pitch class p's
    // button.
    const auto ledger_ink = [&](int p) {
        const QImage picture = DialogDriver::front()->grab().toImage();
        const QRect box = DialogDriver::item(int16_t(C_BUTTON + p))->geometry().adjusted(2, 2, -2, -2);
        int lowest_line = -1;
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (qGray(picture.pixel(box.left(), y)) < 100 && qGray(picture.pixel(box.right(), y)) < 100)
                lowest_line = y;
        const int row = lowest_line + 5, head_left = box.center().x() + 1;
        int dark = 0;
        for (int x = head_left + head_width + 1; x <= head_left + head_width + reach; ++x)
            dark += qGray(picture.pixel(x, row)) < 100;
        return dark;
    };
    const int16_t steps[12][3] = {{0, -1, 1}, {0, 1, -1}, {1, 0, 2}, {1, 2, 3}, {2, 3, 1}, {3, 2, 4},
                                  {3, 4, 2},  {4, 3, 5},  {4, 5, 4}, {5, 4, 6}, {5, 6, 7}, {6, 7, 5}};
    for (int p = 0; p < 12; ++p) {
        std::memset(key_spelling, 0, sizeof key_spelling);
        DialogDriver d;
        for (int spelling = 0; spelling < (p == 8 ? 2 : 3); ++spelling) {
            if (spelling > 0)
                d.click(int16_t(C_BUTTON + p));
            d.then([&, p, spelling] {
                SCOPED_TRACE(testing::Message() << "pitch class " << p << ", spelling " << spelling);
                const int ink = ledger_ink(p);
                if (steps[p][spelling] <= 0)
                    EXPECT_EQ(ink, reach) << "no ledger line at step " << steps[p][spelling];
                else
                    EXPECT_LE(ink, 1) << "a ledger line at step " << steps[p][spelling];
            });
        }
        d.click(CANCEL);
        EXPECT_EQ(default_accidentals_dialog(), 0);
        EXPECT_EQ(d.pending(), 0u);
    }
}

// The treble clef before the buttons stands where the page puts it: its
// curl circles the G line, the staff's second line from the bottom. The
// curl is read as the white the clef encloses (a staff line row counts as
// ink only where the clef's stroke crosses it), the staff from the picture.
TEST_F(PlaybackSettings, DefaultAccidentalsClefCurlsRoundTheGLine)
{
    load_program_fonts();
    look_up_platform_fonts();
    QImage picture;
    QRect area; // left of the first button: the staff with the clef on it
    DialogDriver d;
    d.then([&] {
        picture = DialogDriver::front()->grab().toImage();
        const QRect first = DialogDriver::item(C_BUTTON)->geometry();
        area = QRect(0, first.top(), first.left(), first.height());
    });
    d.click(CANCEL);
    EXPECT_EQ(default_accidentals_dialog(), 0);
    ASSERT_FALSE(picture.isNull());
    // The stroke's grey edges count as ink: the curl is closed by them.
    auto dark = [&](int x, int y) { return area.contains(x, y) && qGray(picture.pixel(x, y)) < 200; };
    std::vector<int> lines;
    for (int y = area.top(); y <= area.bottom(); ++y)
        if (dark(area.right() - 2, y))
            lines.push_back(y);
    ASSERT_EQ(lines.size(), 5u);
    auto on_line = [&](int y) { return std::find(lines.begin(), lines.end(), y) != lines.end(); };
    auto ink = [&](int x, int y) { return on_line(y) ? dark(x, y - 1) && dark(x, y + 1) : dark(x, y); };
    // The white reached from the area's edge; what is left is enclosed.
    std::vector<char> open(size_t(area.width() * area.height()), 0);
    auto at = [&](int x, int y) -> char & { return open[size_t((y - area.top()) * area.width() + x - area.left())]; };
    std::vector<QPoint> todo;
    for (int x = area.left(); x <= area.right(); ++x)
        todo.insert(todo.end(), {QPoint(x, area.top()), QPoint(x, area.bottom())});
    for (int y = area.top(); y <= area.bottom(); ++y)
        todo.insert(todo.end(), {QPoint(area.left(), y), QPoint(area.right(), y)});
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (!area.contains(p) || at(p.x(), p.y()) || ink(p.x(), p.y()))
            continue;
        at(p.x(), p.y()) = 1;
        todo.insert(todo.end(), {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
    }
    double sum = 0;
    int count = 0;
    // Below the middle line only: the clef's upper loop, above it, encloses
    // some white too.
    for (int y = lines[2] + 1; y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!at(x, y) && !ink(x, y))
                sum += y, ++count;
    ASSERT_GT(count, 0) << "no curl enclosed";
    EXPECT_NEAR(sum / count, lines[3], 1.0) << "the curl's centre, " << count << " pixels; lines from " << lines[0];
}

TEST_F(PlaybackSettings, DynamicLevelsStoreTwicePercentAndRefuseTooLittle)
{
    const int16_t pppp = dynamic_volume_levels(0);
    DialogDriver d;
    d.then([] { EXPECT_EQ(DialogDriver::text(4), "10"); }) // half of the default 20
        .type(4, "50").type(13, "0.25").click(OK)
        .then([&] {
            EXPECT_TRUE(reported("volume level"));
            EXPECT_EQ(dynamic_volume_levels(0), pppp); // nothing stored while a field is bad
            EXPECT_EQ(OrlanDirty, 0);
            keep_picture("dynamic_levels");
        })
        .type(13, "80.25").click(15).click(OK);
    EXPECT_EQ(dynamic_levels_dialog(), 1);
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_EQ(dynamic_volume_levels(0), 100);
    EXPECT_EQ(dynamic_volume_levels(9), 161); // 160.5 rounds away from zero
    EXPECT_EQ(dynamic_volume_levels(5), 120); // untouched fields keep their level
    EXPECT_EQ(dynamics_do_not_affect_volume(), 1);
    expect_changed_without_reformat();
}

// Each bad field, wherever it is read, leaves every field unstored, and
// Cancel then leaves the piece and its changed flag as they were.
TEST_F(PlaybackSettings, DefaultPlaybackStoresNothingUntilEveryFieldIsGood)
{
    const struct {
        int16_t item;
        const char *text, *name;
    } bad[] = {
        {8, "201", "staccato length"},
        {16, "x", "grace-note length"},
        {22, "0.25", "volume change"},
        {25, "0", "start-time change"},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.name);
        reports.reports.clear();
        const std::vector<uint8_t> before = settings();
        DialogDriver d;
        d.type(9, "80").type(10, "95").type(b.item, b.text).click(OK)
            .then([&] { EXPECT_TRUE(reported(b.name)); })
            .click(CANCEL);
        EXPECT_EQ(default_playback_dialog(), 0);
        EXPECT_EQ(d.pending(), 0u);
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(OrlanDirty, 0);
    }
}

TEST_F(PlaybackSettings, DefaultPlaybackStoresEachFieldInItsForm)
{
    DialogDriver d;
    d.then([] {
         EXPECT_EQ(DialogDriver::text(22), "5"); // the stored 10 shown as half
         EXPECT_TRUE(is_on(13));
     })
        .type(8, "40").type(11, "110").type(16, "30").type(22, "2.5").type(24, "12.25").type(23, "7")
        .type(25, "33").click(12).click(14).click(OK);
    EXPECT_EQ(default_playback_dialog(), 1);
    const struct {
        int offset;
        int16_t value;
    } stored[] = {
        {PERF_STACCATO_LENGTH, 40}, {PERF_MARCATO_LENGTH, 75}, {PERF_SLUR_LENGTH, 110},
        {PERF_GRACE_LENGTH, 30},    {PERF_VOLUME_STEP, 5},     {PERF_PITCH_STEP, 25},
        {PERF_LENGTH_STEP, 7},      {PERF_START_STEP, 33},     {PERF_NO_LENGTH_EFFECT, 1},
        {PERF_GRACE_ON_BEAT, 1},
    };
    for (const auto &s : stored)
        EXPECT_EQ(perform_word(s.offset), s.value) << "offset " << s.offset;
    expect_changed_without_reformat();
}

TEST_F(PlaybackSettings, TuningFieldsFollowRowAndColumnAndBadFieldStoresNothing)
{
    auto item = [](int r, int c) { return int16_t(6 * r + c + 5); };
    {
        DialogDriver d;
        d.type(item(0, 1), "-3").type(item(3, 4), "1.5").type(item(6, 5), "12.25").type(item(4, 2), "20000")
            .press(OK)
            .expect_keys(item(4, 2))
            .then([&] {
                EXPECT_TRUE(reported("tuning"));
                keep_picture("tuning");
            })
            .click(CANCEL);
        EXPECT_EQ(tuning_dialog(), 0);
        EXPECT_EQ(tuning_cents(0, 1), 0.0f);
        EXPECT_EQ(OrlanDirty, 0);
    }
    DialogDriver d;
    d.type(item(0, 1), "-3").type(item(3, 4), "1.5").type(item(6, 5), "12.25").click(OK);
    EXPECT_EQ(tuning_dialog(), 1);
    EXPECT_EQ(tuning_cents(0, 1), -3.0f);  // C double flat
    EXPECT_EQ(tuning_cents(3, 4), 1.5f);   // F sharp
    EXPECT_EQ(tuning_cents(6, 5), 12.25f); // B double sharp
    EXPECT_EQ(tuning_cents(2, 3), 0.0f);
    expect_changed_without_reformat();
}

enum : int16_t { CHANNEL = 5, STANDARD = 6, FB01 = 7, BEND = 8, COUNT = 11 };

// The bend channels run upward from the voice's own and end at 16.
TEST_F(PlaybackSettings, VoiceOnChannelLimitsTheBendChannelsToThoseLeft)
{
    const struct {
        const char *channel, *too_many, *most;
        uint32_t stored;
    } cases[] = {{"16", "2", "1", 15}, {"1", "17", "16", 0}, {"9", "9", "8", 8}};
    selected_voice = 0;
    Node info = voice_vinfo(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channel);
        reports.reports.clear();
        DialogDriver d;
        d.type(CHANNEL, c.channel).click(BEND).type(COUNT, c.too_many).click(OK)
            .then([&] { EXPECT_TRUE(reported("number of channels")); })
            .type(COUNT, c.most).click(OK);
        voice_channel_dialog();
        EXPECT_EQ(d.pending(), 0u);
        EXPECT_EQ(xmidichan(info), c.stored);
        EXPECT_EQ(xmidisynth(info), 2);
        EXPECT_EQ(uint32_t(xmonochans(info)), uint32_t(std::atoi(c.most)));
    }
    expect_changed_without_reformat();
}

TEST_F(PlaybackSettings, VoiceOnChannelKeepsAnUntouchedFourthModeAndCancelChangesNothing)
{
    selected_voice = 0;
    Node info = voice_vinfo(0);
    set_xmidisynth(info, 3);
    set_xmidichan(info, 4);
    {
        DialogDriver d;
        d.then([] {
             EXPECT_EQ(DialogDriver::text(CHANNEL), "5");
             EXPECT_FALSE(is_on(STANDARD) || is_on(FB01) || is_on(BEND));
         })
            .type(CHANNEL, "7").click(CANCEL);
        voice_channel_dialog();
        EXPECT_EQ(xmidichan(info), 4u);
        EXPECT_EQ(OrlanDirty, 0);
    }
    {
        DialogDriver d;
        d.type(CHANNEL, "17").click(OK).then([&] { EXPECT_TRUE(reported("MIDI channel")); }).type(CHANNEL, "7")
            .click(OK);
        voice_channel_dialog();
        EXPECT_EQ(xmidichan(info), 6u);
        EXPECT_EQ(xmidisynth(info), 3);
    }
    {
        DialogDriver d;
        d.click(FB01).click(OK);
        voice_channel_dialog();
        EXPECT_EQ(xmidisynth(info), 1);
    }

    // Without a selected voice there is nothing to set: no dialog comes (a
    // driver without steps would fail the test).
    selected_voice = NO_VOICE;
    DialogDriver none;
    voice_channel_dialog();
}

} // namespace
