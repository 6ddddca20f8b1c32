// The menu bar as built at start-up, and the dispatch of every command to
// its menu's handler.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>

#include <string>
#include <unistd.h>
#include <vector>

#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/prefs.h"
#include "shell/startup.h"
#include "support/pool_fixture.h"
#include "toolbox/fonts.h"
#include "toolbox/globals.h"
#include "toolbox/midi_devices.h"
#include "toolbox/startup.h"
#include "toolbox/windows.h"

namespace {

// LibInit wants an event callback. This one answers 0 to whatever arrives, as the tests call the
// menu code directly.
int16_t ignore_events(LibGlobals *, int16_t) { return 0; }

// The devices the MIDI menus list; none unless a test names some.
struct ListedDevices : MidiDevices {
    // Fill these before build(): the device menus are made from the names listed at that moment.
    std::vector<std::string> outputs, inputs;
    std::vector<std::string> output_names() override { return outputs; }
    std::vector<std::string> input_names() override { return inputs; }
    // These tests only list devices, so opening one gives nothing, whatever its number.
    std::unique_ptr<MidiOutputDevice> open_output(int) override { return nullptr; }
    std::unique_ptr<MidiInputDevice> open_input(int, MidiInputOpen *result, int *) override
    {
        *result = MidiInputOpen::no_device;
        return nullptr;
    }
};

// SetUp prepares the frame but builds no menus; a test calls build() itself, after setting the
// devices or bindings that the menus should show. What the tests change in global state is put
// back in TearDown.
class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame and the toolbox managers stay for the life of the process, so the first test
        // makes them and later ones find hwndFrame set.
        if (!G->hwndFrame) {
            // The process id keeps the names of test programs running at the same time apart, so
            // that one is not taken for a second instance of another.
            std::string name = "vorn-shell-test-" + std::to_string(getpid());
            single_instance_set_name(name.c_str());
            char program[] = "test_shell";
            char *argv[] = {program, nullptr};
            ASSERT_EQ(LibInit(ignore_events, 1, argv), G);
            Rect place{0, 0, 900, 700};
            ASSERT_EQ(LibShow(&place, nullptr), 0);
            InitGraf(&G->qd);
            InitWindows();
            InitFonts();
        }
        use_midi_devices(&devices);
        // Both the tests and build_menus change these settings: building clears a binding whose
        // item does not exist.
        saved_translator = braille_translator_present;
        for (int i = 0; i < 26; ++i)
            saved_bindings[i] = prefs.command_keys[i];
    }
    void TearDown() override
    {
        menus_reset();
        // The device list is a member and dies with the fixture, so the toolbox must let go of its
        // pointer here.
        use_midi_devices(nullptr);
        braille_translator_present = saved_translator;
        for (int i = 0; i < 26; ++i)
            prefs.command_keys[i] = saved_bindings[i];
    }
    ListedDevices devices;
    // The translator flag has to be set between the reset and the build, because it decides
    // whether File gets 19 or 20 items.
    void build(bool translator)
    {
        menus_reset();
        braille_translator_present = translator;
        build_menus();
    }
    static std::string text(int16_t menu, int16_t item)
    {
        QAction *a = menu_item_action(menu_handles[menu], item);
        return a ? a->text().toStdString() : "<none>";
    }

    int16_t saved_translator = 0;
    CtrlLetterBinding saved_bindings[26];
};

TEST_F(MenuBarTest, TitlesItemsAndKeyLabels)
{
    build(false);
    std::vector<std::string> titles;
    for (QAction *a : G->hMenuBar->actions())
        titles.push_back(a->text().toStdString());
    // Checked before the resize, which would otherwise pad a short list with empty titles. Entries
    // after the eleventh are not compared.
    ASSERT_GE(titles.size(), 11u);
    titles.resize(11);
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Context", "&Page", "&Voice", "&Note", "&Stem",
                                                 "&Hear", "Sy&mbol", "F&ont", "Sty&le"}));

    struct Case {
        int16_t menu, item;
        const char *text;
    };
    const Case cases[] = {
        {FILE_MENU, 7, "&Save\tCtrl+S"},
        {FILE_MENU, 16, "P&rint Multiple..."},
        {FILE_MENU, 18, "A&bout Vorn..."},
        {FILE_MENU, 19, "E&xit"},
        {EDIT_MENU, 4, "Cut\tCtrl+X"},
        {EDIT_MENU, 7, "&Clear"},      // hierarchical: the submenu's title
        {EDIT_MENU, 11, "&Duplicate"}, // not "Duplicate Annotations"
        {EDIT_MENU, 19, "&Options..."},
        {CONTEXT_MENU, 4, "Part &Extraction..."},
        {PAGE_MENU, 1, "&Previous Page\tCtrl+["},
        {PAGE_MENU, 2, "&Next Page\tCtrl+]"},
        {PAGE_MENU, 15, "&Correct Measure"},
        {NOTE_MENU, 10, "Ta&blature String"},
        {STEM_MENU, 18, "Modify T&ie"},
        {HEAR_MENU, 6, "&Modify Playback "},
        {HEAR_MENU, 14, "MIDI &Output"},
        {MODIFY_MENU, 4, ""},
        {MODIFY_MENU, 12, "Later\tCtrl+0"},
        {SHIFT_MENU, 7, "3 Octaves Down"},
        {CLEAR_MENU, 13, "&Invisible Notes..."},
        {SLUR_MENU, 11, "&With Pitch Bend"},
        {TIE_MENU, 9, "&With Pitch Bend"},
        {MIDI_OUTPUT_MENU, 1, "MIDI MAPPER"},
        {SYMBOL_MENU, 10, "&Hidden Text..."},
        {FONT_MENU, 1, "10 point"},
        {FONT_MENU, 6, "24 point"},
        {FONT_MENU, 7, "&Point Size..."},
        {STYLE_MENU, 17, "Brac&ket"},
        {BRACKET_MENU, 3, "&Left Only"},
        {DUPLICATE_MENU, 3, "In Every &Context"},
        {TABSTRING_MENU, 3, "De&fault"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(c.menu, c.item), c.text) << "menu " << c.menu << " item " << c.item;

    // The counts include separators, since these take item numbers too; one lost or added would
    // shift the command of every item below it.
    const int16_t counts[][2] = {{FILE_MENU, 19}, {EDIT_MENU, 19}, {CONTEXT_MENU, 5},  {PAGE_MENU, 15},
                                 {VOICE_MENU, 13}, {NOTE_MENU, 18}, {STEM_MENU, 18},   {SYMBOL_MENU, 10},
                                 {HEAR_MENU, 14}, {STYLE_MENU, 17}, {MODIFY_MENU, 12}, {SHIFT_MENU, 7},
                                 {CLEAR_MENU, 13}, {TABSTRING_MENU, 3}, {SLUR_MENU, 11}, {TIE_MENU, 9},
                                 {MIDI_OUTPUT_MENU, 1}, {DUPLICATE_MENU, 3}, {BRACKET_MENU, 3}};
    for (auto [menu, count] : counts)
        EXPECT_EQ(menu_item_counts[menu], count) << "menu " << menu;
    EXPECT_EQ(midi_output_count, 1) << "only the mapper without devices";
    // The separator takes the number after the last font, and "Fonts..." the one after that.
    EXPECT_EQ(text(FONT_MENU, last_font_item + 2), "&Fonts...");

    // Every item sends menu x 256 + item.
    for (int16_t m = 2; m <= MENU_COUNT; ++m)
        for (int16_t i = 1; i <= menu_item_counts[m]; ++i) {
            QAction *a = menu_item_action(menu_handles[m], i);
            ASSERT_TRUE(a) << m << "/" << i;
            // A separator cannot be chosen and an item with a submenu only opens it, so neither is
            // held to a command. For the others, item 19 of menu 2 would be 2 x 256 + 19 = 531.
            if (!a->menu() && !a->isSeparator()) {
                EXPECT_EQ(menu_item_command(a), command_id(m, i)) << m << "/" << i;
            }
        }
}

// With the bindings a first start has, a letter shown beside an item runs
// that item, and every bound letter is shown.
TEST_F(MenuBarTest, DefaultCtrlLettersAreShownAndRunTheirItems)
{
    build(false);
    // The virtual-key code of a letter is its capital's character code, so 'S' serves as both.
    // Ctrl is not in the message; it is passed apart, as cmdKey.
    auto key = [](uintptr_t vk) { return ToolboxMsg{nullptr, WM_KEYDOWN, vk, 0, 0, {}}; };
    const struct {
        char letter;
        int16_t menu, item;
    } cases[] = {{'S', FILE_MENU, 7}, {'W', FILE_MENU, 5}, {'O', FILE_MENU, 2}, {'C', EDIT_MENU, 5}, {'Z', EDIT_MENU, 1}};
    for (const auto &c : cases) {
        // Set to 0 for each case, so that an id left from the previous letter cannot pass.
        int32_t id = 0;
        EXPECT_EQ(shortcut_for_key(key(uintptr_t(c.letter)), cmdKey, nullptr, &id), SHORTCUT_COMMAND) << c.letter;
        EXPECT_EQ(id, command_id(c.menu, c.item)) << c.letter;
    }
    int32_t id = 0;
    // The default bindings leave Q free.
    EXPECT_EQ(shortcut_for_key(key('Q'), cmdKey, nullptr, &id), SHORTCUT_NONE);
    for (int16_t m = 2; m <= MENU_COUNT; ++m)
        for (int16_t i = 1; i <= menu_item_counts[m]; ++i) {
            const std::string shown = text(m, i);
            const size_t at = shown.find("\tCtrl+");
            // Keeps only labels that end in one capital letter. In "Cut\tCtrl+X" the tab is at 3,
            // the letter at 3 + 6 = 9 and the size is 10. "Ctrl+0" and "Ctrl+[" have the right
            // length but are no letters, and have no place in the table of 26.
            if (at == std::string::npos || shown.size() != at + 7 || shown[at + 6] < 'A' || shown[at + 6] > 'Z')
                continue;
            const CtrlLetterBinding &b = prefs.command_keys[shown[at + 6] - 'A'];
            // The table holds one item per letter, so this also fails when two items show the same
            // letter.
            EXPECT_TRUE(b.menu == m && b.item == i) << shown << " is shown but runs " << b.menu << "/" << b.item;
        }
    // Now the other way round, from the table to the menus: a binding whose letter is not shown
    // fails here. Menu 0 marks a free letter.
    for (int letter = 0; letter < 26; ++letter) {
        const CtrlLetterBinding &b = prefs.command_keys[letter];
        if (b.menu) {
            EXPECT_EQ(text(b.menu, b.item).substr(text(b.menu, b.item).size() - 6), std::string("Ctrl+") + char('A' + letter));
        }
    }
}

TEST_F(MenuBarTest, TheTranslatorMovesAboutAndExitDown)
{
    build(true);
    // The added Launch item takes number 17, so About moves from 18 to 19 and Exit from 19 to 20.
    EXPECT_EQ(menu_item_counts[FILE_MENU], 20);
    EXPECT_EQ(text(FILE_MENU, 17).rfind("&Launch ", 0), 0u);
    EXPECT_EQ(text(FILE_MENU, 17).substr(text(FILE_MENU, 17).size() - 3), "...");
    EXPECT_EQ(text(FILE_MENU, 19), "A&bout Vorn...");
    EXPECT_EQ(text(FILE_MENU, 20), "E&xit");
    // The translator's state is an argument, so both answers can be asked for whichever way the
    // menus were built.
    EXPECT_EQ(file_exit_item(true), 20);
    EXPECT_EQ(file_exit_item(false), 19);
}

TEST_F(MenuBarTest, BindingsOfMissingItemsAreClearedAtStartUp)
{
    // Starts from no bindings, so that just the four set below can be kept or cleared.
    for (CtrlLetterBinding &b : prefs.command_keys)
        b = {0, 0};
    prefs.command_keys['Q' - 'A'] = {PAGE_MENU, 16}; // Page has 15 items
    // There is no menu 23.
    prefs.command_keys['Z' - 'A'] = {23, 1};
    // The one valid binding, which must survive and stay out of the report.
    prefs.command_keys['H' - 'A'] = {HEAR_MENU, 1};
    // Items count from 1, so item 0 does not exist.
    prefs.command_keys['K' - 'A'] = {VOICE_MENU, 0};
    ReportCapture capture;
    build(false);
    // The cleared keys are among the settings reported as reset.
    report_corrected_prefs();
    // One report names all the cleared keys together.
    ASSERT_EQ(capture.reports.size(), 1u);
    for (const char *key : {"Commands ^Q", "Commands ^Z", "Commands ^K"})
        EXPECT_NE(capture.reports[0].message.find(key), std::string::npos) << capture.reports[0].message;
    EXPECT_EQ(capture.reports[0].message.find("^H"), std::string::npos);
    EXPECT_EQ(prefs.command_keys['Q' - 'A'].menu, 0);
    EXPECT_EQ(prefs.command_keys['Q' - 'A'].item, 0);
    EXPECT_EQ(prefs.command_keys['Z' - 'A'].menu, 0);
    EXPECT_EQ(prefs.command_keys['K' - 'A'].menu, 0);
    EXPECT_EQ(prefs.command_keys['H' - 'A'].menu, HEAR_MENU);
    EXPECT_EQ(text(HEAR_MENU, 1), "&Hear...\tCtrl+H");
    for (int16_t i = 1; i <= menu_item_counts[PAGE_MENU]; ++i)
        EXPECT_EQ(text(PAGE_MENU, i).find("Ctrl+Q"), std::string::npos);

    // The function returns the letter shown before the call. A letter replaces it and 0 removes
    // it, so the last call returns 'J' and leaves the bare label.
    EXPECT_EQ(set_menu_item_key_text(HEAR_MENU, 1, 27), 'H') << "27 only reads";
    EXPECT_EQ(text(HEAR_MENU, 1), "&Hear...\tCtrl+H");
    EXPECT_EQ(set_menu_item_key_text(HEAR_MENU, 1, 'J'), 'H');
    EXPECT_EQ(text(HEAR_MENU, 1), "&Hear...\tCtrl+J");
    EXPECT_EQ(set_menu_item_key_text(HEAR_MENU, 1, 0), 'J');
    EXPECT_EQ(text(HEAR_MENU, 1), "&Hear...");
}

TEST_F(MenuBarTest, TheDeviceMenusListTheToolboxDevices)
{
    devices.inputs = {"Keys In"};
    devices.outputs = {"Built-in Synthesizer", "Port (2)"};
    build(false);
    EXPECT_EQ(midi_input_count, 1);
    EXPECT_EQ(text(MIDI_INPUT_MENU, 1), "Keys In");
    // The mapper is always item 1, so two devices make three items and the device at index 1 is
    // item 3.
    EXPECT_EQ(midi_output_count, 3);
    EXPECT_EQ(text(MIDI_OUTPUT_MENU, 1), "MIDI MAPPER");
    EXPECT_EQ(text(MIDI_OUTPUT_MENU, 2), "Built-in Synthesizer");
    EXPECT_EQ(text(MIDI_OUTPUT_MENU, 3), "Port (2)");
}

TEST_F(MenuBarTest, DeviceAndFontNamesAreTakenLiterally)
{
    build(false);
    MenuHandle out = menu_handles[MIDI_OUTPUT_MENU];
    // In the Toolbox's AppendMenu, ';' separates items, '/' sets a key, '<' a style and '('
    // disables the item. A device name may contain them all.
    append_literal_item(out, "Synth; A/B (x) <i");
    append_literal_item(out, "(Second");
    // The mapper and the two names; a split at ';' would give more.
    EXPECT_EQ(CountMItems(out), 3);
    EXPECT_EQ(text(MIDI_OUTPUT_MENU, 2), "Synth; A/B (x) <i");
    EXPECT_EQ(text(MIDI_OUTPUT_MENU, 3), "(Second");
    // A leading '(' taken as a code would have disabled the item.
    EXPECT_TRUE(menu_item_action(out, 3)->isEnabled());
    EXPECT_EQ(menu_item_command(menu_item_action(out, 3)), command_id(MIDI_OUTPUT_MENU, 3));
    // A command is menu x 256 + item, so an item above 255 would run into the next menu's numbers.
    EXPECT_LE(last_font_item + 2, 255);
    EXPECT_EQ(FIRST_FONT_ITEM - 1 + MAX_FONT_ITEMS + 2, 255) << "the cap leaves room for the separator and Fonts...";
}

// Which handler each command reached, with its item and mode.
struct Reached {
    int16_t menu, item, mode;
};
std::vector<Reached> reached;
// A handler is told the item and mode but not the menu. One instance for each menu number
// therefore carries the number of the slot it was put in.
template <int16_t menu> void record(int16_t item, int16_t mode) { reached.push_back({menu, item, mode}); }
// The sequence runs from 0 to MENU_COUNT - 1, so adding 1 fills slots 1 to MENU_COUNT and leaves
// slot 0 alone.
template <int16_t... menus> void install(std::integer_sequence<int16_t, menus...>, MenuHandler *table)
{
    ((table[menus + 1] = record<menus + 1>), ...);
}

class DispatchTest : public MenuBarTest {
protected:
    void SetUp() override
    {
        MenuBarTest::SetUp();
        // The handler table is global and indexed by menu number from 1, hence one entry more than
        // there are menus. TearDown copies it back for the tests that follow.
        std::copy(menu_handlers, menu_handlers + MENU_COUNT + 1, saved);
        install(std::make_integer_sequence<int16_t, MENU_COUNT>{}, menu_handlers);
        reached.clear();
    }
    void TearDown() override
    {
        std::copy(saved, saved + MENU_COUNT + 1, menu_handlers);
        MenuBarTest::TearDown();
    }
    MenuHandler saved[MENU_COUNT + 1];
    ReportCapture reports;
};

TEST_F(DispatchTest, EveryCommandReachesItsMenusHandler)
{
    build(false);
    // A menu without items is still sent item 1, so that every slot is tried.
    for (int16_t m = 1; m <= MENU_COUNT; ++m)
        for (int16_t i = 1; i <= std::max<int16_t>(menu_item_counts[m], 1); ++i) {
            reached.clear();
            do_menu_item(m, i, LOOP_MODE);
            ASSERT_EQ(reached.size(), 1u);
            EXPECT_EQ(reached[0].menu, m);
            EXPECT_EQ(reached[0].item, i);
            EXPECT_EQ(reached[0].mode, LOOP_MODE);
        }
    reached.clear();
    do_menu_item(FILE_MENU, FRAME_ABOUT_ITEM, LOOP_MODE);
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(reached[0].item, FRAME_ABOUT_ITEM);

    reached.clear();
    // Menu 0 is the Toolbox's way of saying that nothing was chosen. It must reach no handler,
    // while 23 and -1 must also be reported.
    do_menu_item(0, 3, LOOP_MODE);
    do_menu_item(23, 1, LOOP_MODE);
    do_menu_item(-1, 1, LOOP_MODE);
    EXPECT_TRUE(reached.empty());
    EXPECT_TRUE(reports.contains("Logic error in do_menu_item: menu 23"));
    EXPECT_TRUE(reports.contains("Logic error in do_menu_item: menu -1"));
}

TEST_F(DispatchTest, BuiltInKeysReachTheirHandlers)
{
    build(false);
    // Digits and item numbers do not run in step: '4' runs item 5, as item 4 has an empty label,
    // and '0' runs the last item, 12.
    const struct {
        int16_t key, menu, item;
    } keys[] = {{219, PAGE_MENU, 1}, {221, PAGE_MENU, 2}, {'0', MODIFY_MENU, 12}, {'1', MODIFY_MENU, 1},
                {'4', MODIFY_MENU, 5}, {'9', MODIFY_MENU, 11}};
    for (auto k : keys) {
        reached.clear();
        // MenuKey packs the menu into the high 16 bits and the item into the low 16.
        int32_t choice = MenuKey(k.key);
        do_menu_item(int16_t(choice >> 16), int16_t(choice & 0xFFFF), LOOP_MODE);
        ASSERT_EQ(reached.size(), 1u) << k.key;
        EXPECT_EQ(reached[0].menu, k.menu);
        EXPECT_EQ(reached[0].item, k.item);
    }
}

} // namespace
