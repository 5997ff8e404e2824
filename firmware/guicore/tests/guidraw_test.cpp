// Tests of icon drawing: multi-line text wraps and ends its last shown line with the ellipsis,
// single lines shorten until narrower, alignment keeps two pixels inside the frame, and a
// disabled text button draws its text greyed.
#include "guicore/guidraw.h"
#include "guicore/guiwin.h"
#include "engine/graphics/grtext.h"
#include "guitest.h"

#include <string>

namespace {

class IconDrawing : public GuiFixture {};

int width(const std::string &s) { return graph_getTextWidth(s.c_str()); }

TEST_F(IconDrawing, MultilineTextWrapsAndEndsTheLastShownLineWithEllipsis)
{
    startGui(16);
    const std::string e(1, GUI_ELLIPSIS);
    int one = width("a");
    struct Case {
        const char *what;
        const char *text;
        int available, maxLines;
        std::vector<std::string> want;
        int total;
    } cases[] = {
        {"line feed, room for two", "a\nbcd", 40 * one, 2, {"a", "bcd"}, 2},
        // One line only: the ellipsis goes on the line that is drawn.
        {"line feed, room for one", "a\nbcd", 40 * one, 1, {"a" + e}, 2},
        {"one letter after the feed", "a\nb", 40 * one, 1, {"a" + e}, 2},
        {"box lower than a line", "a\nbcd", 40 * one, 0, {}, 2},
        {"break at the blank", "aa aa", 4 * one, 3, {"aa", "aa"}, 2},
        {"blanks around the break are dropped", "aa   aa", 4 * one, 3, {"aa", "aa"}, 2},
        {"word wider than the box breaks inside", "aaaaaa", 4 * one, 3, {"aaa", "aaa"}, 2},
        {"three lines into two", "aa aa aa", 3 * one, 2, {"aa", "a" + e}, 3},
        {"empty", "", 40, 3, {}, 0},
    };
    for (const Case &c : cases) {
        GuiTextLine lines[GUI_MAX_TEXT_LINES];
        int total = -1;
        int n = gui_layoutLines(c.text, c.available, c.maxLines, lines, GUI_MAX_TEXT_LINES, &total);
        EXPECT_EQ(total, c.total) << c.what;
        ASSERT_EQ(n, static_cast<int>(c.want.size())) << c.what;
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(lines[i].text, c.want[static_cast<size_t>(i)]) << c.what << " line " << i;
            EXPECT_LT(width(lines[i].text), c.available) << c.what << " line " << i;
        }
    }
}

TEST_F(IconDrawing, SingleLineShortensWithEllipsisUntilNarrower)
{
    startGui(16);
    const std::string full = "Destination Address";
    for (int maxWidth : {1, 20, 40, 60, 80, width(full), width(full) + 1}) {
        char text[32];
        std::strcpy(text, full.c_str());
        gui_shortenText(text, maxWidth);
        std::string got = text;
        if (got == full) {
            EXPECT_LT(width(full), maxWidth);
            continue;
        }
        // The longest prefix that fits with the ellipsis, but never less than one character.
        ASSERT_EQ(got.back(), GUI_ELLIPSIS) << maxWidth;
        size_t kept = got.size() - 1;
        EXPECT_EQ(got.substr(0, kept), full.substr(0, kept)) << maxWidth;
        if (kept > 1) { EXPECT_LT(width(got), maxWidth) << maxWidth; }
        if (kept + 1 < full.size()) {
            std::string longer = full.substr(0, kept + 1) + GUI_ELLIPSIS;
            EXPECT_GE(width(longer), maxWidth) << maxWidth;
        }
    }
    char two[] = "ab";
    gui_shortenText(two, 1);
    EXPECT_STREQ(two, "ab");
}

TEST_F(IconDrawing, AlignmentLeavesTwoPixelsInsideTheFrame)
{
    startGui(16);
    GuiIcon icon{};
    Rect r = {10, -59, 109, -10};
    struct Case {
        uint8_t alignment, frameStyle, pressed;
        int x, y;
    } cases[] = {
        {1 | 4, 0, 0, 12, -12},
        {2 | 8, 0, 0, 109 - 20 - 0 - 1, -59 + 10 + 0 + 1},
        {0, 0, 0, 10 + (99 - 20 + 1) / 2, -10 - (49 - 10 + 1) / 2},
        {1 | 4, 4, 0, 14, -14},
        {1 | 4, 7, 1, 10 + 1 + 2 + 1, -10 - 1 - 2 - 1},
    };
    for (const Case &c : cases) {
        icon.alignment = c.alignment;
        icon.frameStyle = c.frameStyle;
        icon.pressed = c.pressed;
        int x, y;
        gui_alignContent(&x, &y, &icon, &r, 20, 10);
        EXPECT_EQ(x, c.x) << int(c.alignment) << "/" << int(c.frameStyle);
        EXPECT_EQ(y, c.y) << int(c.alignment) << "/" << int(c.frameStyle);
    }
    // Content wider than the box is cut evenly on both sides.
    icon = GuiIcon{};
    int x, y;
    gui_alignContent(&x, &y, &icon, &r, 140, 10);
    EXPECT_EQ(x, 10 + ((99 - 140 + 1) >> 1));
}

// Text buttons (those with a focus colour) show when they cannot be chosen; a plain label keeps
// its colour whatever its state.
TEST_F(IconDrawing, DisabledTextButtonIsGreyed)
{
    for (int depth : {16, 8}) {
        startGui(depth);
        static char text[] = "Delete";
        GuiIcon *icon = classIcon({20, -60, 140, -30}, gui_drawText, text);
        icon->backColour = 7;
        icon->foreColour = 0;
        gui_showIcon(classWindow, icon, 1);
        auto count = [&](int wanted) {
            int n = 0;
            for (int y = -59; y <= -31; y++)
                for (int x = 21; x < 140; x++) n += pixel(x, y) == colour(static_cast<uint32_t>(wanted));
            return n;
        };
        struct Case {
            uint32_t highlight;
            int disabled;
            int textColour; // the colour the letters must have; the other must be absent
            int absent;
        } cases[] = {
            {24, 0, 0, GUI_TWO_TONE_COLOUR},
            {24, 1, GUI_TWO_TONE_COLOUR, 0},
            {GUI_COLOUR_NONE, 1, 0, GUI_TWO_TONE_COLOUR},
        };
        for (const Case &c : cases) {
            icon->highlightColour = c.highlight;
            icon->disabled = static_cast<uint8_t>(c.disabled);
            gui_drawText(classWindow, icon, &icon->rect, &icon->rect);
            EXPECT_GT(count(c.textColour), 20) << depth << " bpp, disabled " << c.disabled;
            EXPECT_EQ(count(c.absent), 0) << depth << " bpp, disabled " << c.disabled;
        }
    }
}

} // namespace
