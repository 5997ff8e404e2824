// The keyboard over a list of names: typing, the full buffer, Backspace and the held cancel
// key, the automatic jump to the list, paging behind a typed-text row, and the done callback.
#include "screenfixture.h"

#include "apps/textentry.h"

#include "engine/graphics/grbitmap.h"
#include "platform/host/headless/hostunit.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_names;
std::vector<std::string> g_matches;
std::vector<int> g_results;

int gen(const char *text)
{
    g_matches.clear();
    for (const std::string &n : g_names)
        if (n.rfind(text, 0) == 0) g_matches.push_back(n);
    return static_cast<int>(g_matches.size());
}

int get(char *buffer, int size, int index)
{
    if (index < 0 || index >= static_cast<int>(g_matches.size())) return 0;
    if (buffer != nullptr) std::snprintf(buffer, static_cast<size_t>(size), "%s", g_matches[index].c_str());
    return 1;
}

void done(int result) { g_results.push_back(result); }

std::vector<std::string> numbered(int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "ROAD %02d", i);
        names.push_back(name);
    }
    return names;
}

class Keyboard : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(startAtMainMenu());
        parent = guiex_getModalWindow();
        g_results.clear();
        request = TextEntry{};
        request.parentWindow = parent;
        request.text = text;
        request.textSize = sizeof text;
        request.doneCallback = done;
        text[0] = '\0';
    }
    void withList(const std::vector<std::string> &names)
    {
        g_names = names;
        request.genFunc = gen;
        request.getFunc = get;
    }
    void type(const std::string &chars)
    {
        for (char c : chars) {
            guiex_postEvent(guiex_getModalWindow(), WM_GUI_CHAR, 0, static_cast<uint8_t>(c));
            runFor(20);
        }
    }
    void notify(int id)
    {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, id, 0);
        runFor(20);
    }
    std::string rowText(int id) { return GET_STRING(id); }

    GuiWindow *parent = nullptr;
    TextEntry request{};
    char text[12];
};

TEST_F(Keyboard, TypingSearchesAndAFullBufferHoldsCharactersBack)
{
    withList({"MONACO", "MONTE-CARLO", "MENTON", "NICE"});
    request.showInlineRows = 1;
    request.noAutoJumpToList = 1;
    request.countTitle = "Enter street (1 - %d of %d)";
    ASSERT_EQ(text_doLetterEntry(&request), 1);
    runFor(20);
    ASSERT_EQ(modalId(), IDW_TEXT);
    EXPECT_EQ(host_textInput(), true) << "the PC keyboard types while the keyboard is up";
    type("MON");
    EXPECT_STREQ(text, "MON");
    EXPECT_EQ(rowText(IDI_TEXT_ITEM01), "MONACO");
    EXPECT_EQ(rowText(IDI_TEXT_ITEM02), "MONTE-CARLO");
    EXPECT_EQ(rowText(IDI_TEXT_TITLE), "Enter street (1 - 2 of 2)");
    EXPECT_EQ(rowText(IDI_TEXT_TEXT), "MON_");
    type("\x01\x1f"); // control characters have no key
    EXPECT_STREQ(text, "MON");
    type("ABCDEFGHIJKL");
    EXPECT_EQ(std::string(text).size(), sizeof text - 2) << "at most size - 2 characters";
    EXPECT_EQ(rowText(IDI_TEXT_TITLE), "Enter Text");
    notify(IDI_TEXT_KEY_BACKSPACE);
    EXPECT_EQ(std::string(text).size(), sizeof text - 3);
    // The cancel key held for a second clears everything without ending.
    press(KEY_CANCEL);
    runFor(1100);
    release(KEY_CANCEL);
    runFor(50);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(modalId(), IDW_TEXT);
    EXPECT_TRUE(g_results.empty());
    // Backspace on an empty text ends the entry with 0.
    type("\b");
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    EXPECT_EQ(g_results, std::vector<int>{0});
    EXPECT_EQ(host_textInput(), false);
}

TEST_F(Keyboard, RefusedRequests)
{
    std::snprintf(text, sizeof text, "%s", "ABCDEFGHIJK");
    EXPECT_EQ(text_doLetterEntry(&request), 0) << "no room for the cursor";
    text[0] = '\0';
    request.genFunc = gen;
    EXPECT_EQ(text_doLetterEntry(&request), 0) << "a genFunc without a getFunc";
    runFor(20);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    EXPECT_TRUE(logged("ERROR: inadequate text buffer size in call to text_doEntry (2 bytes minimum)."));
}

// The cursor after the typed text blinks every 500 ms while the keyboard is up; a key shows it
// at once, and the typed text itself never holds it. A list opened at once stops the blinking.
TEST_F(Keyboard, CursorBlinksWhileTheKeyboardIsUp)
{
    withList({"MONACO", "MONTE-CARLO", "NICE"});
    request.noAutoJumpToList = 1;
    ASSERT_EQ(text_doLetterEntry(&request), 1);
    runFor(20);
    type("MO");
    GuiWindow *keyboard = guiex_getModalWindow();
    EXPECT_TRUE(guiex_isTimerSet(keyboard, 1035, nullptr));
    std::string phases;
    for (int step = 0; step < 20; step++) {
        phases += rowText(IDI_TEXT_TEXT).substr(2);
        runFor(100);
    }
    int changes = 0;
    for (size_t i = 1; i < phases.size(); i++) changes += phases[i] != phases[i - 1];
    EXPECT_GE(changes, 3) << phases;
    EXPECT_LE(changes, 4) << phases;
    EXPECT_EQ(phases.find_first_not_of("_ "), std::string::npos) << phases;
    EXPECT_STREQ(text, "MO");
    type("N");
    EXPECT_EQ(rowText(IDI_TEXT_TEXT), "MON_") << "a key shows the cursor";
    EXPECT_STREQ(text, "MON");
    tap(KEY_MENU);
    EXPECT_EQ(g_results, std::vector<int>{GUI_IDMENU});
    EXPECT_FALSE(guiex_isTimerSet(nullptr, 1035, nullptr)) << "the entry ended";

    SetUp();
    withList({"MONACO", "NICE"});
    request.noKeyboard = 1;
    ASSERT_EQ(text_doLetterEntry(&request), 1);
    runFor(20);
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    EXPECT_FALSE(guiex_isTimerSet(nullptr, 1035, nullptr)) << "no blinking under a list opened at once";
}

// With an empty text the letter keyboard jumps to a list of one page (8), not to more.
TEST_F(Keyboard, AutomaticJumpToTheListAtEightMatches)
{
    struct Case {
        int names;
        int opened;
    } cases[] = {{8, IDW_TEXTLIST}, {9, IDW_TEXT}, {1, IDW_TEXTLIST}, {0, IDW_TEXT}};
    for (const Case &c : cases) {
        SetUp();
        withList(numbered(c.names));
        ASSERT_EQ(text_doLetterEntry(&request), 1);
        runFor(20);
        EXPECT_EQ(modalId(), c.opened) << c.names << " names";
    }
}

// Behind the typed-text row the second page shows items 7 to 14; back shows the first again,
// and choosing a row gives its index and text.
TEST_F(Keyboard, PagesBehindTheTypedTextRow)
{
    withList(numbered(20));
    request.offerTypedText = 1;
    request.noAutoJumpToList = 1;
    ASSERT_EQ(text_doLetterEntry(&request), 1);
    runFor(20);
    type("R");
    notify(IDI_TEXT_NEXT_BUTNEXTUP);
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    runFor(600); // input is ignored at first
    EXPECT_EQ(rowText(IDI_TEXTLIST_ITEM01), "R\x85");
    EXPECT_EQ(rowText(IDI_TEXTLIST_ITEM02), "ROAD 00");
    EXPECT_EQ(rowText(IDI_TEXTLIST_TITLE), "Enter Text (1 - 8 of 20)");
    notify(IDI_TEXTLIST_NEXT_BUTNEXTUP);
    EXPECT_EQ(rowText(IDI_TEXTLIST_ITEM01), "ROAD 07");
    EXPECT_EQ(rowText(IDI_TEXTLIST_ITEM08), "ROAD 14");
    notify(IDI_TEXTLIST_BACK_BUTBACKUP);
    EXPECT_EQ(rowText(IDI_TEXTLIST_ITEM02), "ROAD 00");
    notify(IDI_TEXTLIST_NEXT_BUTNEXTUP);
    notify(IDI_TEXTLIST_ITEM03);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    EXPECT_EQ(request.selectedIndex, 9);
    EXPECT_STREQ(text, "ROAD 09");
    EXPECT_EQ(g_results, std::vector<int>{1});
}

TEST_F(Keyboard, TypedTextRowKeepsTheTypedText)
{
    withList(numbered(20));
    request.offerTypedText = 1;
    request.noAutoJumpToList = 1;
    ASSERT_EQ(text_doLetterEntry(&request), 1);
    runFor(20);
    type("RO");
    notify(IDI_TEXT_NEXT_BUTNEXTUP);
    runFor(600);
    notify(IDI_TEXTLIST_ITEM01);
    EXPECT_EQ(request.selectedIndex, -1);
    EXPECT_STREQ(text, "RO");
}

TEST_F(Keyboard, MenuKeyEndsWithNine)
{
    withList(numbered(20));
    ASSERT_EQ(text_doLetterEntry(&request), 1);
    runFor(20);
    tap(KEY_MENU);
    EXPECT_EQ(g_results, std::vector<int>{GUI_IDMENU});
}

} // namespace

namespace {

struct FocusCase {
    int from, key, to;
};

class KeyboardFocus : public Keyboard {
  protected:
    // Opens the keyboard with a match under the text box and checks every move from its key.
    void check(int keyboard, const std::vector<FocusCase> &cases)
    {
        withList(numbered(30));
        request.showInlineRows = 1;
        ASSERT_EQ(keyboard == 0 ? text_doLetterEntry(&request) : text_doNumberEntry(&request), 1);
        runFor(50);
        ASSERT_EQ(modalId(), IDW_TEXT);
        type("R"); // a match under the text box, and no jump to the list
        GuiWindow *window = guiex_getModalWindow();
        for (const FocusCase &c : cases) {
            guiex_setFocus(window, GET_ICON(c.from));
            ASSERT_EQ(window->focusIcon, GET_ICON(c.from)) << c.from;
            guiex_postEvent(window, WM_GUI_KEY, 0, c.key);
            runFor(20);
            EXPECT_EQ(resource_getIconId(window->focusIcon), c.to)
                << "from " << c.from << " key " << static_cast<char>(c.key);
        }
    }
};

// Focus moves by the letter keyboard's table: from a key, a direction key gives the next key
// (the keypad's 1-9 as well as 2, 4, 6, 8); Back and the next button by their own rules.
TEST_F(KeyboardFocus, LetterKeyboardTable)
{
    check(0, {
                 {IDI_TEXT_KEY_A, '4', IDI_TEXT_KEY_H},
                 {IDI_TEXT_KEY_H, '6', IDI_TEXT_KEY_A},
                 {IDI_TEXT_KEY_A, '2', IDI_TEXT_KEY_I},
                 {IDI_TEXT_KEY_I, '8', IDI_TEXT_KEY_A},
                 {IDI_TEXT_KEY_P, '6', IDI_TEXT_KEY_I},
                 {IDI_TEXT_KEY_I, '4', IDI_TEXT_KEY_P},
                 {IDI_TEXT_KEY_X, '2', IDI_TEXT_KEY_BACKSPACE},
                 {IDI_TEXT_KEY_Y, '4', IDI_TEXT_KEY_BACKSPACE},
                 {IDI_TEXT_KEY_BACKSPACE, '6', IDI_TEXT_KEY_Y},
                 {IDI_TEXT_KEY_Z, '6', IDI_TEXT_KEY_SPACE},
                 {IDI_TEXT_KEY_NUMBER, '4', IDI_TEXT_KEY_SPACE},
                 {IDI_TEXT_KEY_Q, '4', IDI_TEXT_KEY_X},
                 {IDI_TEXT_KEY_A, '1', IDI_TEXT_KEY_I},
                 {IDI_TEXT_KEY_H, '3', IDI_TEXT_KEY_A},
                 {IDI_TEXT_BACK_BUTBACKUP, '2', IDI_TEXT_ITEM01},
                 {IDI_TEXT_BACK_BUTBACKUP, '4', IDI_TEXT_BACK_BUTBACKUP},
                 {IDI_TEXT_NEXT_BUTNEXTUP, '4', IDI_TEXT_BACK_BUTBACKUP},
                 {IDI_TEXT_ITEM01, '8', IDI_TEXT_KEY_SPACE},
             });
}

// The number keyboard: C right passes over the hidden fourth key to E, and back.
TEST_F(KeyboardFocus, NumberKeyboardTable)
{
    check(1, {
                 {IDI_TEXT_KEY_C, '6', IDI_TEXT_KEY_E},
                 {IDI_TEXT_KEY_E, '4', IDI_TEXT_KEY_C},
                 {IDI_TEXT_KEY_K, '6', IDI_TEXT_KEY_M},
                 {IDI_TEXT_KEY_U, '4', IDI_TEXT_KEY_S},
                 {IDI_TEXT_KEY_Z, '4', IDI_TEXT_KEY_BACKSPACE},
                 {IDI_TEXT_KEY_BACKSPACE, '6', IDI_TEXT_KEY_Z},
                 {IDI_TEXT_ITEM01, '8', IDI_TEXT_KEY_SPACE_BOTTOM},
                 {IDI_TEXT_BACK_BUTBACKUP, '6', IDI_TEXT_KEY_SPACE_BOTTOM},
             });
}

// A match chosen from the first row under the text box ends the entry with its index and text.
TEST_F(Keyboard, InlineRowChoosesItsMatch)
{
    std::vector<std::string> names = numbered(10); // more than a page: no jump to the list
    names.push_back("BETA");
    names.push_back("BRAVO");
    withList(names);
    request.showInlineRows = 1;
    ASSERT_EQ(text_doLetterEntry(&request), 1);
    runFor(50);
    type("BR");
    ASSERT_EQ(rowText(IDI_TEXT_ITEM01), "BRAVO");
    EXPECT_TRUE(GET_ICON(IDI_TEXT_ITEM02)->disabled) << "an empty row cannot be chosen";
    notify(IDI_TEXT_ITEM01);
    ASSERT_EQ(g_results, std::vector<int>{1});
    EXPECT_EQ(request.selectedIndex, 0);
    EXPECT_EQ(std::string(text), "BRAVO");
}

// The zoom keys switch keyboards: '+' to the accented letters (focus on their return key), '-'
// back to the letters (focus on ALT); they type nothing.
TEST_F(Keyboard, ZoomKeysSwitchKeyboards)
{
    withList(numbered(20));
    ASSERT_EQ(text_doLetterEntry(&request), 1);
    runFor(20);
    struct Step {
        int key;
        uint8_t firstKey;
        int focused;
    } steps[] = {{'+', 0xC0, IDI_TEXT_KEY_STANDARD2}, {'-', 'A', IDI_TEXT_KEY_ALT}};
    for (const Step &step : steps) {
        tap(step.key);
        EXPECT_EQ(static_cast<uint8_t>(rowText(IDI_TEXT_KEY_A)[0]), step.firstKey) << char(step.key);
        EXPECT_EQ(guiex_getModalWindow()->focusIcon, GET_ICON(step.focused)) << char(step.key);
    }
    EXPECT_STREQ(text, "");
    EXPECT_EQ(modalId(), IDW_TEXT);
}

// A preselected item opens the list at its page with the item focused, over the keyboard or
// alone; -1 and -2 put the focus on an inline row; without the flag the index is not read.
TEST_F(Keyboard, PreselectedItemIsShownFocused)
{
    constexpr int kKeyboard = 0, kAlone = 1, kPoiList = 2;
    struct Case {
        int opened, preselect, index;
        int modal, firstRow, focused;
        const char *firstText;
    } cases[] = {
        {kKeyboard, 1, 10, IDW_TEXTLIST, IDI_TEXTLIST_ITEM01, IDI_TEXTLIST_ITEM03, "ROAD 08"},
        {kAlone, 1, 3, IDW_TEXTLIST, IDI_TEXTLIST_ITEM01, IDI_TEXTLIST_ITEM04, "ROAD 00"},
        {kAlone, 1, 19, IDW_TEXTLIST, IDI_TEXTLIST_ITEM01, IDI_TEXTLIST_ITEM04, "ROAD 16"},
        {kPoiList, 1, 15, IDW_POILIST, IDI_POILIST_ITEM01, IDI_POILIST_ITEM02, "ROAD 14"},
        {kKeyboard, 1, -1, IDW_TEXT, IDI_TEXT_ITEM01, IDI_TEXT_ITEM01, "ROAD 00"},
        {kKeyboard, 1, -2, IDW_TEXT, IDI_TEXT_ITEM01, IDI_TEXT_ITEM02, "ROAD 00"},
        {kKeyboard, 0, 10, IDW_TEXT, IDI_TEXT_ITEM01, IDI_TEXT_KEY_A, "ROAD 00"},
        {kKeyboard, 1, 20, IDW_TEXT, IDI_TEXT_ITEM01, IDI_TEXT_KEY_A, "ROAD 00"}, // past the matches
    };
    for (const Case &c : cases) {
        SetUp();
        withList(numbered(20));
        request.showInlineRows = c.opened == kKeyboard;
        request.noKeyboard = c.opened != kKeyboard;
        request.poiList = c.opened == kPoiList;
        request.preselect = static_cast<uint8_t>(c.preselect);
        request.selectedIndex = c.index;
        ASSERT_EQ(text_doLetterEntry(&request), 1);
        runFor(20);
        std::string name = "opened " + std::to_string(c.opened) + " at " + std::to_string(c.index);
        ASSERT_EQ(modalId(), c.modal) << name;
        EXPECT_EQ(rowText(c.firstRow), c.firstText) << name;
        EXPECT_EQ(guiex_getModalWindow()->focusIcon, GET_ICON(c.focused)) << name;
        if (c.modal == IDW_TEXT) continue;
        // Enter takes the focused item.
        runFor(600);
        tap(KEY_ENTER);
        EXPECT_EQ(request.selectedIndex, c.index) << name;
        EXPECT_EQ(g_results, std::vector<int>{1}) << name;
    }
}

// Back from a list opened at a preselected item returns to the keyboard, and a second page
// reached by Back shows the page before it.
TEST_F(Keyboard, BackFromAPreselectedPage)
{
    withList(numbered(20));
    request.preselect = 1;
    request.selectedIndex = 17;
    ASSERT_EQ(text_doLetterEntry(&request), 1);
    runFor(600);
    ASSERT_EQ(rowText(IDI_TEXTLIST_ITEM01), "ROAD 16");
    tap(KEY_CANCEL);
    EXPECT_EQ(rowText(IDI_TEXTLIST_ITEM01), "ROAD 08");
    tap(KEY_CANCEL);
    tap(KEY_CANCEL);
    EXPECT_EQ(modalId(), IDW_TEXT);
    EXPECT_TRUE(g_results.empty());
    EXPECT_EQ(request.selectedIndex, -1) << "the preselected index is read once";
}

// Any other negative index with the flag is the caller's error.
TEST_F(Keyboard, PreselectedOtherNegativeIndexStopsTheUnit)
{
    withList(numbered(20));
    request.preselect = 1;
    request.selectedIndex = -3;
    HostStop stop = expectStop([&] { text_doLetterEntry(&request); });
    EXPECT_NE(stop.text.find("FALSE"), std::string::npos) << stop.text;
}

} // namespace

namespace {

GraphBitmap g_icon;
std::vector<int> g_iconAsked;
const GraphBitmap *iconOf(int index)
{
    g_iconAsked.push_back(index);
    return index == 0 ? nullptr : &g_icon;
}

// The POI list shows each item's own picture, fetched for its item as the row is drawn; an
// item without one shows none.
TEST_F(Keyboard, PoiListRowsShowTheirItemsIcons)
{
    withList(numbered(5));
    request.noKeyboard = 1;
    request.poiList = 1;
    request.iconFunc = iconOf;
    g_icon = GraphBitmap{};
    g_icon.width = g_icon.height = 1;
    g_icon.depth = 16;
    static const uint16_t pixel = 0xFFFF;
    g_icon.data = &pixel;
    g_iconAsked.clear();
    ASSERT_EQ(text_doLetterEntry(&request), 1);
    runFor(50);
    ASSERT_EQ(modalId(), IDW_POILIST);
    EXPECT_FALSE(GET_ICON(IDI_POILIST_ICON01)->visible);
    EXPECT_TRUE(GET_ICON(IDI_POILIST_ICON02)->visible);
    EXPECT_TRUE(GET_ICON(IDI_POILIST_ICON05)->visible);
    EXPECT_FALSE(GET_ICON(IDI_POILIST_ICON06)->visible) << "no sixth item";
    for (int item : {1, 2, 3, 4})
        EXPECT_NE(std::find(g_iconAsked.begin(), g_iconAsked.end(), item), g_iconAsked.end()) << item;
}

// A picture larger than its slot is scaled down into it, proportions kept and centred; a
// smaller one is drawn as it is, centred. The frame shows whether the picture was cut.
TEST_F(Keyboard, PoiListIconsAreScaledIntoTheirSlot)
{
    struct Case {
        int width, height;
        int shownWidth, shownHeight;
    } cases[] = {{48, 40, 24, 20}, {48, 20, 24, 10}, {12, 10, 12, 10}, {96, 20, 24, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SetUp();
        // A frame of green pixels around red, a quarter of the smaller side thick.
        int frame = std::min(c.width, c.height) / 4;
        static std::vector<uint16_t> pixels;
        pixels.assign(static_cast<size_t>(c.width * c.height), 0xF800);
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++)
                if (x < frame || y < frame || x >= c.width - frame || y >= c.height - frame)
                    pixels[static_cast<size_t>(y * c.width + x)] = 0x07E0;
        g_icon = GraphBitmap{};
        g_icon.width = static_cast<uint16_t>(c.width);
        g_icon.height = static_cast<uint16_t>(c.height);
        g_icon.depth = 16;
        g_icon.data = pixels.data();
        withList(numbered(5));
        request.noKeyboard = 1;
        request.poiList = 1;
        request.iconFunc = iconOf;
        ASSERT_EQ(text_doLetterEntry(&request), 1);
        runFor(50);
        ASSERT_EQ(modalId(), IDW_POILIST);
        const Rect slot = GET_ICON(IDI_POILIST_ICON02)->rect;
        int slotWidth = slot.right - slot.left + 1, slotHeight = slot.top - slot.bottom + 1;
        ASSERT_EQ(slotWidth, 24);
        ASSERT_EQ(slotHeight, 20);
        // The painted box around the slot, and the colours met inside it.
        int left = 1000, right = -1, top = 1000, bottom = -1, green = 0, red = 0;
        for (int row = -slot.top - 4; row <= -slot.bottom + 4; row++)
            for (int x = slot.left - 4; x <= slot.right + 4; x++) {
                uint8_t rgb[3];
                host_pixelRgb(host_frameBuffer(), host_depth(), x, row, rgb);
                bool isRed = rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60;
                bool isGreen = rgb[1] > 200 && rgb[0] < 60 && rgb[2] < 60;
                if (!isRed && !isGreen) continue;
                red += isRed;
                green += isGreen;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        EXPECT_EQ(right - left + 1, c.shownWidth);
        EXPECT_EQ(bottom - top + 1, c.shownHeight);
        EXPECT_EQ(left - slot.left, (slotWidth - c.shownWidth) / 2) << "centred across";
        EXPECT_EQ(top - (-slot.top), (slotHeight - c.shownHeight) / 2) << "centred down";
        EXPECT_GT(green, 0) << "the frame is inside the slot";
        EXPECT_GT(red, 0);
    }
}

} // namespace
