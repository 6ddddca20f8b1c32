// Notes played on the typing keyboard as a musician plays them, on a
// desktop of their own with real keys: a chord held longer than the
// desktop's key-repeat delay is one chord, the first note played where
// nothing can be heard is entered before the program says so, and a click
// on a note sets the next note back to a plain eighth. What was entered is
// read back from the piece the program saved.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "desktop.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "support/reader_fixture.h"
#include "support/round_trip.h"

namespace {

// A node of a voice as the music reads: its kind and, for a note, its
// staff step, value, dots, whether it is a rest and whether it ends its
// chord; its slur, tie and tuplet count.
struct Sign {
    int kind, step, value, dots, rest, chord_end;
    int slur = 0, tie = 0, tuplet = 1;
    bool operator==(const Sign &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const Sign &s)
    {
        return out << "kind " << s.kind << " step " << s.step << " value " << s.value << " dots " << s.dots
                   << " rest " << s.rest << " chord end " << s.chord_end << " slur " << s.slur << " tie " << s.tie
                   << " tuplet " << s.tuplet;
    }
};
using Voice = std::vector<Sign>;

std::vector<Voice> read_voices(const QString &path)
{
    std::vector<Voice> voices;
    if (read_piece_from(path.toStdString()) != 1)
        return voices;
    for (int v = 0; v < voice_count; ++v) {
        voices.emplace_back();
        for (Node n = piece_start[v]; n; n = next(n)) {
            const int k = raw_kind(n);
            if (k == NOTE)
                voices.back().push_back({k, int(xmod7(n)), int(xlgval(n)), int(xdots(n)), int(xrest(n)),
                                         int(xendvcd(n)), int(xslur(n)), int(xtie(n)), int(xtupl(n))});
            else if (k == BAR || k == CLEF || k == KEYSIG || k == TIMESIG)
                voices.back().push_back({k, 0, 0, 0, 0, 0});
        }
    }
    return voices;
}

// The voice's signs from its n-th bar line on (n counted from 1).
Voice from_bar(const Voice &voice, int n)
{
    auto it = voice.begin();
    for (int seen = 0; it != voice.end() && seen < n; ++it)
        seen += it->kind == BAR;
    return Voice(it, voice.end());
}

int bars_before(const Voice &voice, size_t end)
{
    return int(std::count_if(voice.begin(), voice.begin() + long(end), [](const Sign &s) { return s.kind == BAR; }));
}

// Staff steps of the keys played (middle C is 35).
constexpr int D4 = 36, E4 = 37, G4 = 39, A4 = 40, B4 = 41, C5 = 42;

class PlayedKeysScenario : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        piece = folder.filePath("played.vrn");
        ASSERT_TRUE(QFile::copy(example_piece(), piece));
        QFile::setPermissions(piece, QFile::ReadOwner | QFile::WriteOwner);
        original = read_voices(piece);
        ASSERT_FALSE(original.empty());
        desktop = std::make_unique<Desktop>(QStringList{piece});
        ASSERT_TRUE(desktop->ok()) << errors();
        ASSERT_TRUE(desktop->pass_start_alert()) << errors();
        frame = desktop->frame();
    }
    void TearDown() override
    {
        if (desktop) {
            EXPECT_FALSE(desktop->internal_report_seen()) << errors();
        }
        desktop.reset();
        ReaderTest::TearDown();
    }
    std::string errors() const { return desktop ? desktop->errors().toStdString() : std::string(); }

    // Clicks the first note of the first staff; its insertion point then
    // flashes and played notes go there.
    void click_first_note()
    {
        Window piano = 0;
        ASSERT_TRUE(desktop->wait_until([&] { return (piano = desktop->window_titled("Piano")) != 0; }))
            << errors();
        // The piece's window comes once its first page is formatted.
        QImage shown;
        QPoint note;
        ASSERT_TRUE(desktop->wait_until([&] {
            shown = desktop->screenshot(frame, "scenario_played_keys_start", false);
            note = first_note(shown);
            return !note.isNull();
        })) << "no note on the screen\n"
            << errors();
        // Taken once the note shows selected, its insertion point blinking;
        // a click the program was too busy for is clicked again.
        const QRect around(note - QPoint(60, 60), QSize(120, 120));
        auto selected = [&] {
            return differing_pixels(shown, desktop->screenshot(frame, "scenario_played_keys_clicked", false), around) >
                   20;
        };
        bool taken = false;
        for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
            ASSERT_TRUE(desktop->click(frame, note.x(), note.y())) << errors();
            taken = desktop->wait_until(selected, 30000);
        }
        ASSERT_TRUE(taken) << "the click on the first note selected nothing\n" << errors();
        ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
        first_note_at = note;
    }

    // The message that nothing can be heard, answered; false when it never
    // came.
    bool answer_nothing_heard(int timeout_ms)
    {
        Window message = 0;
        if (!desktop->wait_until([&] {
                message = desktop->window_titled("Vorn");
                return message != 0;
            }, timeout_ms))
            return false;
        desktop->screenshot(message, "scenario_played_keys_message");
        return desktop->wait_for_keys(message) && desktop->keys("Return") &&
               desktop->wait_until([&] { return !desktop->viewable(message); }, 30000);
    }

    // Saves the piece with Ctrl+S and reads it back.
    std::vector<Voice> saved()
    {
        const QDateTime before = QFileInfo(piece).lastModified();
        if (!desktop->wait_for_keys(frame) || !desktop->keys("ctrl+s"))
            return {};
        // The program writes a side file and renames it over the piece: a
        // piece changed is a piece written whole.
        if (!desktop->wait_until([&] { return QFileInfo(piece).lastModified() != before; }))
            return {};
        return read_voices(piece);
    }

    QTemporaryDir folder;
    QString piece;
    std::vector<Voice> original;
    std::unique_ptr<Desktop> desktop;
    Window frame = 0;
    QPoint first_note_at; // where click_first_note clicked

private:
    static QPoint first_note(const QImage &image);
};

// The example's first note is the middle C on a ledger line below the
// first staff, right of the clef and time signature (which reach below the
// staff less far): the first dark pixel a space below the staff's bottom
// line, past the clef.
QPoint PlayedKeysScenario::first_note(const QImage &image)
{
    const std::vector<int> rows = long_dark_rows(image);
    // The staff: five dark rows at one spacing.
    for (size_t i = 0; i + 4 < rows.size(); ++i) {
        const int space = rows[i + 1] - rows[i];
        bool even = space >= 4 && space <= 24;
        for (size_t j = 1; even && j < 4; ++j)
            even = std::abs(rows[i + j + 1] - rows[i + j] - space) <= 1;
        const int top = rows[i], bottom = rows[i + 4];
        if (!even || bottom + space + 2 >= image.height())
            continue;
        int left = 0;
        while (left < image.width() && qGray(image.pixel(left, top)) >= 128)
            ++left;
        for (int x = left + 3 * space + 10; x < image.width() / 2; ++x)
            for (int y = bottom + space - 1; y <= bottom + space + 1; ++y)
                if (qGray(image.pixel(x, y)) < 128)
                    return QPoint(x + space / 2 + 2, bottom + space);
    }
    return {};
}

// Held together longer than the repeat delay, h (A4) and k (C5) are one
// chord in place of the clicked note; the rest of the music is as it was.
TEST_F(PlayedKeysScenario, AHeldChordIsOneChordWithTheDesktopsKeyRepeatOn)
{
    ASSERT_TRUE(desktop->set_key_repeat(250, 30));
    ASSERT_NO_FATAL_FAILURE(click_first_note());
    ASSERT_TRUE(desktop->hold("h k", 1.2)) << errors();
    // Nothing can be heard here: the chord's first key is the first sound,
    // and the program says so once the chord is in.
    answer_nothing_heard(30000);
    const std::vector<Voice> now = saved();
    ASSERT_EQ(now.size(), original.size()) << "no save: nothing was entered\n" << errors();

    int changed = -1;
    for (size_t v = 0; v < now.size(); ++v)
        if (now[v] != original[v]) {
            EXPECT_EQ(changed, -1) << "more than one voice changed";
            changed = int(v);
        }
    ASSERT_GE(changed, 0) << "nothing was entered";
    const Voice &voice = now[size_t(changed)];
    // The chord: A4 and C5 together, the first notes that differ.
    size_t at = 0;
    while (at < voice.size() && at < original[size_t(changed)].size() && voice[at] == original[size_t(changed)][at])
        ++at;
    ASSERT_LT(at + 1, voice.size());
    std::vector<int> chord;
    for (size_t i = at; i < voice.size() && voice[i].kind == NOTE; ++i) {
        chord.push_back(voice[i].step);
        if (voice[i].chord_end)
            break;
    }
    std::sort(chord.begin(), chord.end());
    EXPECT_EQ(chord, (std::vector<int>{A4, C5})) << "the chord held";
    // Not one more C5 in the chord's measure, and from the next bar line on
    // the music as it was.
    const int bar = bars_before(voice, at) + 1;
    const Voice measure(voice.begin() + long(at), voice.end() - long(from_bar(voice, bar).size()));
    EXPECT_EQ(std::count_if(measure.begin(), measure.end(), [](const Sign &s) { return s.kind == NOTE && s.step == C5; }),
              1)
        << "the held key repeated into notes";
    EXPECT_TRUE(from_bar(voice, bar) == from_bar(original[size_t(changed)], bar))
        << "the music after the chord changed";
}

// The first note played after start, with no sound output: the note is
// entered, the message comes once, the piano window's key is not left
// marked as held, and the keys typed after the message go on entering.
TEST_F(PlayedKeysScenario, TheFirstNoteWithNoSoundIsEnteredAndTheMessageComesOnce)
{
    ASSERT_NO_FATAL_FAILURE(click_first_note());
    Window piano = desktop->window_titled("Piano");
    ASSERT_TRUE(desktop->keys("g")) << errors();
    ASSERT_TRUE(answer_nothing_heard(30000)) << "no message that nothing can be heard\n" << errors();
    ASSERT_TRUE(desktop->wait_until([&] { return desktop->active() == frame; }, 30000)) << errors();

    // The key of g (G4) on the piano window: its mark, the inverted inside
    // of a white key, is gone once the key is let go.
    const QImage keys = desktop->screenshot(piano, "scenario_played_keys_piano", false);
    ASSERT_FALSE(keys.isNull());
    EXPECT_GT(qGray(keys.pixel(266, 20)), 160) << "the key stays drawn as held";

    ASSERT_TRUE(desktop->keys("j")) << errors();
    EXPECT_FALSE(answer_nothing_heard(3000)) << "the message came again";

    const std::vector<Voice> now = saved();
    ASSERT_EQ(now.size(), original.size()) << "no save: nothing was entered\n" << errors();
    int changed = -1;
    for (size_t v = 0; v < now.size(); ++v)
        if (now[v] != original[v])
            changed = int(v);
    ASSERT_GE(changed, 0) << "nothing was entered";
    const Voice &voice = now[size_t(changed)];
    size_t at = 0;
    while (at < voice.size() && voice[at] == original[size_t(changed)][at])
        ++at;
    ASSERT_LT(at + 1, voice.size());
    EXPECT_EQ(voice[at].step, G4) << "the first note typed";
    EXPECT_TRUE(voice[at].chord_end);
    EXPECT_EQ(voice[at + 1].step, B4) << "the note typed after the message";
}

// What is chosen for the next note is for the note that blinks: a click on
// a note sets the value back to an eighth without dots and turns off the
// slur, tie and tuplet chosen, and the piano window shows the eighth. So
// after a click `s` enters a plain eighth, and `2` `2` gives a dotted half.
TEST_F(PlayedKeysScenario, AClickSetsTheNextNoteBackToAPlainEighth)
{
    ASSERT_NO_FATAL_FAILURE(click_first_note());
    const Window piano = desktop->window_titled("Piano");
    // The value buttons of the piano window: a box filled dark is chosen.
    auto shows = [&](int value, const char *artifact) {
        return desktop->wait_until([&] {
            const QImage shown = desktop->screenshot(piano, artifact, false);
            bool right = true;
            for (int v = 1; v <= 5; ++v)
                right &= (dark_inside(shown, QRect(18 + 20 * (8 + v), 31, 20, 30)) > 200) == (v == value);
            return right;
        }, 30000);
    };
    auto click_again = [&] {
        return desktop->wait_for_keys(frame) && desktop->click(frame, first_note_at.x(), first_note_at.y());
    };

    // A dotted half with a slur, a tuplet and a tie, then the click.
    ASSERT_TRUE(desktop->keys("2 2 0 7 9")) << errors();
    ASSERT_TRUE(shows(2, "scenario_played_keys_dotted_half")) << "the keys chose no dotted half\n" << errors();
    ASSERT_TRUE(click_again()) << errors();
    EXPECT_TRUE(shows(4, "scenario_played_keys_reset")) << "the piano window does not show an eighth\n"
                                                           << errors();
    ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
    ASSERT_TRUE(desktop->keys("s")) << errors();
    answer_nothing_heard(30000);
    std::vector<Voice> now = saved();
    ASSERT_EQ(now.size(), original.size()) << "no save: nothing was entered\n" << errors();
    auto first_change = [&](const std::vector<Voice> &voices) -> std::optional<Sign> {
        for (size_t v = 0; v < voices.size(); ++v)
            for (size_t i = 0; i < voices[v].size(); ++i)
                if (i >= original[v].size() || voices[v][i] != original[v][i])
                    return voices[v][i];
        return std::nullopt;
    };
    std::optional<Sign> entered = first_change(now);
    ASSERT_TRUE(entered) << "nothing was entered";
    EXPECT_EQ(*entered, (Sign{NOTE, D4, 4, 0, 0, 1, 0, 0, 1})) << "not a plain eighth D";

    // A half chosen, then a click and `2` `2`: a dotted half.
    ASSERT_TRUE(desktop->keys("2")) << errors();
    ASSERT_TRUE(shows(2, "scenario_played_keys_half")) << errors();
    ASSERT_TRUE(click_again()) << errors();
    EXPECT_TRUE(shows(4, "scenario_played_keys_reset_again")) << errors();
    ASSERT_TRUE(desktop->keys("2 2")) << errors();
    ASSERT_TRUE(shows(2, "scenario_played_keys_dotted_half_again")) << errors();
    ASSERT_TRUE(desktop->keys("d")) << errors();
    now = saved();
    entered = first_change(now);
    ASSERT_TRUE(entered) << "nothing was entered";
    EXPECT_EQ(*entered, (Sign{NOTE, E4, 2, 1, 0, 1, 0, 0, 1})) << "not a plain dotted half E";
}

} // namespace
