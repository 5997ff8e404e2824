// Renders a few overlapping windows (frames, title bars, controls with every frame style) and
// a panel of plain and anti-aliased lines, circles and an ellipse, at 8 and 16 bits per pixel:
//   guidemo [output-folder]   -> guidemo-8.png, guidemo-16.png
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "guicore/colour.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// An icon with GUI_COLOUR_NONE as its background is left unfilled, so what lies under it stays
// visible. Colour numbers pass through colour_getDisplayColour at draw time, so one icon serves
// both depths.
void fillBack(const GuiIcon *icon, const Rect *r)
{
    if (icon->backColour != GUI_COLOUR_NONE) graph_fillRect(r, colour_getDisplayColour(icon->backColour));
}

// Title bars: the text class is not here, so the bar shows its colour and a text-like band.
void drawTitle(GuiWindow *, GuiIcon *icon, const Rect *r, const Rect *)
{
    fillBack(icon, r);
    // The band hangs from the bar's top edge, from 13 to 7 below it, and takes a third of the
    // width: a bar 192 wide gets a band from left + 6 to left + 70.
    Rect band = {r->left + 6, r->top - 13, r->left + 6 + (r->right - r->left) / 3, r->top - 7};
    graph_fillRect(&band, colour_getDisplayColour(icon->foreColour));
}

void drawButton(GuiWindow *, GuiIcon *icon, const Rect *r, const Rect *) { fillBack(icon, r); }

// A fan of lines from the panel's centre, plain on the left half, anti-aliased on the right.
void drawLines(GuiWindow *, GuiIcon *icon, const Rect *r, const Rect *)
{
    fillBack(icon, r);
    int cx = (r->left + r->right) / 2, cy = (r->top + r->bottom) / 2;
    int ink = colour_getDisplayColour(icon->foreColour);
    for (int i = 0; i <= 12; i++) {
        // Multiplying before dividing keeps the steps: for a height of 108, i = 1 gives 9 and i =
        // 12 gives 108, while i / 12 taken first would be 0 up to the last line.
        int dy = (r->top - r->bottom) * i / 12;
        graph_drawLine(cx - 4, cy, r->left + 4, r->bottom + dy, 0, ink);
        graph_drawLineAA(cx + 4, cy, r->right - 4, r->bottom + dy, 0, ink);
    }
    graph_drawCircle(cx, cy, 18, colour_getDisplayColour(1));
    graph_fillCircle(cx, cy, 8, colour_getDisplayColour(24));
    graph_drawEllipse(cx, cy, 40, 26, colour_getDisplayColour(4));
    graph_drawLineTransparent(r->left, r->top, r->right, r->bottom, colour_getDisplayColour(3), 128);
}

GuiWindow *window(Rect client, uint32_t clientColour, int outer, int inner, int title, GuiWindow *parent = nullptr)
{
    // Without a parent the window goes on the background window, so render must have created that
    // first.
    GuiWindow *w = gui_createPlainWindow(&client, parent != nullptr ? parent : gui_backgroundWindow);
    w->clientColour = clientColour;
    w->outerFrameStyle = static_cast<uint8_t>(outer);
    w->clientFrameStyle = static_cast<uint8_t>(inner);
    w->hasTitleBar = static_cast<uint8_t>(title);
    // The frame styles and the title bar are set after creation, so the geometry is computed again
    // before the window is shown.
    gui_computeGeometry(w);
    gui_showWindow(w, 1);
    return w;
}

GuiIcon *icon(GuiWindow *w, Rect r, IconDrawFunction draw, uint32_t back, uint32_t fore, int frame, int order)
{
    GuiIcon *i = gui_createBareIcon(&r, w, nullptr);
    i->draw = draw;
    i->backColour = back;
    i->foreColour = fore;
    i->frameStyle = static_cast<uint8_t>(frame);
    i->focusOrder = static_cast<int16_t>(order);
    gui_showIcon(w, i, 1);
    return i;
}

bool render(int depth, const std::string &path)
{
    // Each picture starts from reset state, so nothing of the 8-bit run is left in the 16-bit one.
    // The depth is set before graph_reinit, and the title function before the first window exists.
    host_reset();
    os_reset();
    os_setScreenDepth(depth);
    graph_reinit();
    gui_setTitleDrawFunction(drawTitle);
    gui_createBackgroundWindow();

    GuiWindow *lines = window({8, -150, 200, -30}, 22, 3, 4, 1);
    icon(lines, {4, -112, 184, -4}, drawLines, 0, 7, 2, 0);

    GuiWindow *buttons = window({150, -225, 310, -95}, 18, 5, 0, 1);
    for (int style = 1; style <= 8; style++) {
        // Eight styles fill two rows of four. Style 6 gets col 1 and row 1, so its rectangle is
        // {44, -116, 76, -70}.
        int col = (style - 1) % 4, row = (style - 1) / 4;
        GuiIcon *b = icon(buttons, {6 + col * 38, -56 - row * 60, 38 + col * 38, -10 - row * 60}, drawButton,
                          style == 6 ? 24 : 10, 0, style, style);
        if (style == 6) gui_setFocus(buttons, b);
    }
    GuiWindow *inner = window({20, -230, 130, -170}, 11, 6, 0, 0);
    window({40, -220, 90, -190}, 25, 2, 0, 0, inner);
    // The move comes after the child window is shown, so the picture covers moving a window that
    // carries another.
    gui_moveWindow(inner, 0, 8);

    bool ok = host_saveScreenPng(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? std::string(argv[1]) + "/" : "";
    if (argc > 1) std::filesystem::create_directories(argv[1]);
    bool ok = render(8, folder + "guidemo-8.png");
    // render stands left of && so that the second picture is attempted even when the first failed.
    ok = render(16, folder + "guidemo-16.png") && ok;
    return ok ? 0 : 1;
}
