// Menu buttons: the dithered face and the bitmap button variant.
// Drawn on the simulated unit's 16-bit screen and read back pixel by pixel.
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grtext.h"
#include "guicore/menubutton.h"
#include "guitest.h"

#include <set>

namespace {

class MenuButton : public GuiFixture {
  protected:
    char caption[16] = "Go";
    TMenuButtonParam param = {nullptr, 0, 0, 0, 0, 26, caption};
};

void channels(int p, int *r, int *g, int *b) { *r = (p >> 11) & 31, *g = (p >> 5) & 63, *b = p & 31; }

// The faces are ordered-dithered: the rows of a plain face mix neighbouring colours instead of
// showing one flat colour each (bands), and stay between the gradient's two end colours.
TEST_F(MenuButton, FaceIsAnOrderedDitheredGradient)
{
    startGui(16);
    Rect r = {20, -79, 219, -40};
    GuiIcon *icon = classIcon(r, menubutton_draw, &param);
    param.faceHeight = 40;
    menubutton_draw(classWindow, icon, &r, &r);
    int lo[3], hi[3];
    channels(graph_rgbToPixel(24, 32, 64), &lo[0], &lo[1], &lo[2]);
    channels(graph_rgbToPixel(48, 64, 88), &hi[0], &hi[1], &hi[2]);
    int mixedRows = 0;
    for (int y = r.top - 1; y >= r.bottom + 1; y--) {
        std::set<int> row;
        for (int x = r.left + 1; x < r.left + 60; x++) {
            int p = pixel(x, y), c[3];
            row.insert(p);
            channels(p, &c[0], &c[1], &c[2]);
            for (int k = 0; k < 3; k++) {
                ASSERT_GE(c[k], lo[k] - 1) << x << "," << y;
                ASSERT_LE(c[k], hi[k] + 1) << x << "," << y;
            }
        }
        if (row.size() > 1) mixedRows++;
    }
    EXPECT_GT(mixedRows, 20);
    // The top of the face is lighter than its bottom.
    int top[3], bottom[3];
    channels(pixel(r.left + 1, r.top - 1), &top[0], &top[1], &top[2]);
    channels(pixel(r.left + 1, r.bottom + 1), &bottom[0], &bottom[1], &bottom[2]);
    EXPECT_GT(top[1], bottom[1]);
}

TEST_F(MenuButton, BitmapButtonShowsPictureAndCaptionSideBySide)
{
    startGui(16);
    uint16_t pixels[8 * 8];
    const int red = graph_rgbToPixel(255, 0, 0);
    for (uint16_t &p : pixels) p = static_cast<uint16_t>(red);
    GraphBitmap picture{};
    picture.width = 8, picture.height = 8, picture.depth = 16, picture.data = pixels;
    param.bitmap = &picture;
    Rect r = {40, -59, 199, -30};
    GuiIcon *icon = classIcon(r, menubutton_drawBitmapButton, &param);
    icon->foreColour = 7;       // white
    icon->highlightColour = 24; // gold
    icon->focusOrder = 1;
    gui_showIcon(classWindow, icon, 1);
    for (bool focused : {false, true}) {
        SCOPED_TRACE(focused);
        gui_setFocus(classWindow, focused ? icon : nullptr);
        graph_fillRect(&r, 0);
        menubutton_drawBitmapButton(classWindow, icon, &r, &r);
        // The face inside the frame is filled in the highlight colour only when focused.
        EXPECT_EQ(pixel(r.left + 2, r.bottom + 2) == colour(24), focused);
        // A style-6 frame: a ring without its corner pixels.
        EXPECT_EQ(pixel(r.left, r.bottom + 1), colour(focused ? 23 : 0));
        EXPECT_EQ(pixel(r.left, r.top), 0);
        // The group is centred: picture first, then the caption in the fore colour.
        int firstRed = -1, lastRed = -1, firstText = -1;
        for (int x = r.left + 3; x < r.right - 2; x++)
            for (int y = r.top - 3; y > r.bottom + 3; y--) {
                if (pixel(x, y) == red) {
                    if (firstRed < 0) firstRed = x;
                    lastRed = x;
                } else if (pixel(x, y) == colour(7) && firstText < 0) {
                    firstText = x;
                }
            }
        ASSERT_GE(firstRed, 0);
        EXPECT_EQ(lastRed - firstRed, 7);
        ASSERT_GT(firstText, lastRed);
        int group = 8 + 4 + graph_getTextWidth(caption);
        EXPECT_EQ(firstRed, r.left + (r.right - r.left + 1 - group) / 2);
    }
}

} // namespace
