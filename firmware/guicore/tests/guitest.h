// A simulated unit with the graphics bound to its frame buffer and a background window,
// plus the checks the GUI tests share: a full repaint to compare with, and draw functions
// whose output depends on where the icon lies, so a wrong copy shows.
#pragma once

#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "guicore/colour.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guidef/builtinfonts.h"
#include "platform/host/headless/unitfixture.h"

#include <cstring>
#include <vector>

// Fills the icon in its back colour and its top-left quarter, less a border, in its fore
// colour: what it shows depends on where the icon lies but not on the clip.
inline void probeDraw(GuiWindow *, GuiIcon *icon, const Rect *r, const Rect *)
{
    if (icon->backColour != GUI_COLOUR_NONE) graph_fillRect(r, colour_getDisplayColour(icon->backColour));
    // Halves by shifting: a division would round differently on either side of 0.
    Rect mark = {r->left + 2, (r->top + r->bottom) >> 1, (r->left + r->right) >> 1, r->top - 2};
    graph_fillRect(&mark, colour_getDisplayColour(icon->foreColour));
    graph_drawVLine(r->right - 1, r->bottom, r->top, colour_getDisplayColour(icon->foreColour));
}

class GuiFixture : public UnitFixture {
  protected:
    void startGui(int depth)
    {
        os_setScreenDepth(depth);
        graph_setFontTable(fonts_builtinTable());
        graph_reinit();
        gui_setTitleDrawFunction(probeDraw);
        gui_createBackgroundWindow();
    }

    void TearDown() override
    {
        gui_setTitleDrawFunction(nullptr);
        UnitFixture::TearDown();
    }

    size_t screenBytes() const { return 320u * 240u * (graph_context.depth / 8); }

    std::vector<uint8_t> screen() const
    {
        const uint8_t *fb = static_cast<const uint8_t *>(graph_context.pixels);
        return std::vector<uint8_t>(fb, fb + screenBytes());
    }

    // What a repaint of the whole tree over a scrambled screen shows; the screen is put back.
    std::vector<uint8_t> fullRepaint()
    {
        std::vector<uint8_t> before = screen();
        uint8_t *fb = static_cast<uint8_t *>(graph_context.pixels);
        std::memset(fb, 0x5A, screenBytes());
        gui_redrawRect(gui_backgroundWindow, &gui_screenRect);
        std::vector<uint8_t> after = screen();
        std::memcpy(fb, before.data(), screenBytes());
        return after;
    }

    // Number of differing pixels between the screen and a full repaint.
    int differingPixels()
    {
        std::vector<uint8_t> now = screen(), full = fullRepaint();
        int bytes = static_cast<int>(graph_context.depth / 8), n = 0;
        Rect box = {9999, 9999, -9999, -9999};
        for (size_t i = 0; i < now.size(); i += static_cast<size_t>(bytes)) {
            if (std::memcmp(&now[i], &full[i], static_cast<size_t>(bytes)) == 0) continue;
            n++;
            int p = static_cast<int>(i) / bytes;
            if (n == 1) box = {p % 320, -(p / 320), p % 320, -(p / 320)};
            gerect_extend(&box, p % 320, -(p / 320));
        }
        if (n != 0)
            ADD_FAILURE() << n << " pixels differ from a full repaint within {" << box.left << ", " << box.bottom
                          << ", " << box.right << ", " << box.top << "}";
        return n;
    }

    int pixel(int x, int y) const
    {
        if (graph_context.depth == 8) return *graph_address8(x, y);
        return *graph_address16(x, y);
    }

    static int colour(uint32_t word) { return colour_getDisplayColour(word); }

    // A window with the given styles and colours, shown.
    GuiWindow *plainWindow(Rect r, GuiWindow *parent = nullptr, uint32_t client = 5, int outer = 3, int inner = 4,
                           int title = 0)
    {
        GuiWindow *w = gui_createPlainWindow(&r, parent != nullptr ? parent : gui_backgroundWindow);
        w->clientColour = client;
        w->hasTitleBar = static_cast<uint8_t>(title);
        w->outerFrameStyle = static_cast<uint8_t>(outer);
        w->clientFrameStyle = static_cast<uint8_t>(inner);
        gui_computeGeometry(w);
        gui_showWindow(w, 1);
        return w;
    }

    // A shown icon of a control class on a full-screen window.
    GuiIcon *classIcon(Rect r, IconDrawFunction draw, void *data)
    {
        classWindow = plainWindow({0, -239, 319, 0}, nullptr, 18, 0, 0);
        GuiIcon *icon = gui_createBareIcon(&r, classWindow, nullptr);
        icon->draw = draw;
        icon->data = data;
        return icon;
    }
    GuiWindow *classWindow = nullptr;

    GuiIcon *probeIcon(GuiWindow *w, Rect r, uint32_t back, uint32_t fore, GuiIcon *parent = nullptr)
    {
        GuiIcon *icon = gui_createBareIcon(&r, w, parent);
        icon->draw = probeDraw;
        icon->backColour = back;
        icon->foreColour = fore;
        gui_showIcon(w, icon, 1);
        return icon;
    }
};
