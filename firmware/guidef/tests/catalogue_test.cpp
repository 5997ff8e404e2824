// Tests of the window catalogue: primary entries own their definitions, class and entry figures,
// every named resource resolves, every window fits the pools, and built-in texts fit controls.
#include "apps/guiex.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grtext.h"
#include "apps/screens.h"
#include "guicore/check.h"
#include "guicore/colour.h"
#include "guicore/cycle.h"
#include "guicore/guidraw.h"
#include "guicore/menubutton.h"
#include "guicore/multibitmap.h"
#include "guicore/progress.h"
#include "guicore/radio.h"
#include "guicore/rotobitmap.h"
#include "guicore/slider.h"
#include "guidef/bmdef.h"
#include "engine/display/dineighbours.h"
#include "guidef/builtinfonts.h"
#include "guicore/guimem.h"
#include "guicore/guiwin.h"
#include "guidef/resids.h"
#include "textfit.h"
#include "platform/host/headless/unitfixture.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

class Catalogue : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        guiex_reset();
        resource_setTable(guidef_resourceTable());
        graph_reinit();
        gui_createBackgroundWindow();
    }
};

bool isEnd(const ResourceEntry &e)
{
    return e.definition == nullptr && e.data == nullptr && e.name[0] == '\0' && e.id == 0;
}

TEST_F(Catalogue, PrimaryEntriesOwnTheirDefinitionsAndSecondariesFollowThem)
{
    const ResourceEntry *t = guidef_resourceTable();
    EXPECT_TRUE(t[0].name[0] == '\0' && t[0].id == 0 && t[0].definition == nullptr);
    std::set<const void *> seen;
    std::set<std::string> names;
    int windows = 0, i = 1;
    for (; !isEnd(t[i]); i++) {
        // Secondary images may share their control's name; primary names are unique.
        if (t[i].name[0] != '\0' && t[i].id == i) { EXPECT_TRUE(names.insert(t[i].name).second) << t[i].name; }
        if (t[i].id == i) {
            if (t[i].definition != nullptr) { EXPECT_TRUE(seen.insert(t[i].definition).second) << t[i].name; }
        } else {
            // A secondary entry carries the number and definition of the primary before it.
            ASSERT_GT(t[i].id, 0) << t[i].name;
            ASSERT_LT(t[i].id, i) << t[i].name;
            EXPECT_EQ(t[i].definition, t[t[i].id].definition) << t[i].name;
        }
        if (std::strncmp(t[i].name, "IDW_", 4) == 0) {
            windows++;
            EXPECT_EQ(t[i].size, 96) << t[i].name;
        }
        if (std::strncmp(t[i].name, "IDS_", 4) == 0) { EXPECT_EQ(t[i].definition, nullptr); }
    }
    EXPECT_EQ(i, guidef_resourceCount);
    EXPECT_EQ(windows, 82);
}

// The figures of the catalogue: the controls of each class (draw function and handler) and the
// entries of each kind. A control that lands in the wrong class changes a figure.
TEST_F(Catalogue, ClassesAndEntriesHaveTheCataloguesFigures)
{
    using Draw = IconDrawFunction;
    using Handler = IconEventHandler;
    const Handler other = nullptr; // a handler of the control's own screen
    struct Class {
        Draw draw;
        Handler handler;
        int controls;
    } classes[] = {
        {gui_drawText, guiex_handleIconEvent, 413},
        {gui_drawBitmap, guiex_handleIconEvent, 198},
        {menubutton_draw, guiex_handleIconEvent, 126}, // the Alerts page's Speed among them, drawn as Active POI
        {multibitmap_drawButton, guiex_handleIconEvent, 124},
        {check_draw, check_handleEvent, 82},
        {multibitmap_draw, guiex_handleIconEvent, 56},
        {gui_drawMultilineText, guiex_handleIconEvent, 54},
        {menubutton_drawPressed, guiex_handleIconEvent, 37},
        {rotobitmap_draw, guiex_handleIconEvent, 20},
        {radio_draw, radio_handleEvent, 18},
        {cycle_draw, cycle_handleEvent, 12},
        {gui_drawFramedBitmap, guiex_handleIconEvent, 4},
        {slider_draw, slider_handleEvent, 4},
        {slider_draw, other, 2},
        {gui_drawBitmap, other, 2},
        {progress_draw, guiex_handleIconEvent, 1},
        {text_drawEntryBox, guiex_handleIconEvent, 1},
    };
    const std::set<Handler> known = {guiex_handleIconEvent, check_handleEvent, radio_handleEvent, cycle_handleEvent,
                                     slider_handleEvent};
    std::map<std::pair<Draw, Handler>, int> seen;
    const ResourceEntry *t = guidef_resourceTable();
    int entries = 0, strings = 0, windows = 0, secondary = 0, texts = 0, builtIn = 0, unset = 0, neither = 0,
        unnamedLists = 0, standalone = 0, controls = 0;
    std::set<const GraphBitmap *> pictures;
    for (int i = 0;; i++) {
        const ResourceEntry &e = t[i];
        entries++;
        if (i > 0 && isEnd(e)) break;
        if (i == 0) continue;
        bool control = std::strncmp(e.name, "IDI_", 4) == 0 || e.name[0] == '\0';
        strings += std::strncmp(e.name, "IDS_", 4) == 0;
        windows += std::strncmp(e.name, "IDW_", 4) == 0;
        if (e.id != i) secondary++;
        if (!control) continue;
        if (e.size == -1) {
            const GraphBitmap *bm = static_cast<const GraphBitmap *>(e.data);
            bool inTable = bm >= bmdef_table && bm < bmdef_table + BMDEF_COUNT;
            EXPECT_TRUE(bm == nullptr || inTable) << e.name << ": a picture of its own";
            if (bm == nullptr) unset++;
            else builtIn++, pictures.insert(bm);
        } else if (e.size > 0 && e.data != nullptr) {
            texts++;
        } else if (e.size == 0) {
            neither++;
        } else if (e.name[0] == '\0' && e.size == 128) {
            unnamedLists++;
        }
        if (e.id != i) continue;
        const IconDef *def = static_cast<const IconDef *>(e.definition);
        controls++;
        standalone += def->window == nullptr;
        seen[{def->draw, known.count(def->handler) ? def->handler : other}]++;
        // A list that cannot take the focus cannot be changed, named or not.
        if (def->draw == cycle_draw) { EXPECT_GT(def->focusOrder, 0) << i; }
    }
    for (const Class &c : classes) {
        int n = seen[{c.draw, c.handler}];
        seen.erase({c.draw, c.handler});
        EXPECT_EQ(n, c.controls) << "class " << (&c - classes);
    }
    EXPECT_TRUE(seen.empty()) << seen.size() << " classes that the catalogue has none of";
    EXPECT_EQ(controls, 1154);
    EXPECT_EQ(standalone, 22);
    EXPECT_EQ(entries, 2217); // entry 0 and the end marker included
    EXPECT_EQ(strings, 366);
    EXPECT_EQ(windows, 82);
    EXPECT_EQ(secondary, 613);
    EXPECT_EQ(texts, 787);
    EXPECT_EQ(builtIn + unset, 963);
    EXPECT_EQ(builtIn, 940);
    EXPECT_EQ(unset, 23);
    EXPECT_EQ(neither, 7);
    EXPECT_EQ(unnamedLists, 10);
    // Every built-in picture is named by an entry, so the bitmap files register all of them, or
    // the map display asks for it by name; the two never share one.
    for (const char *name : DINEIGHBOURS_NAMED_BITMAPS) {
        const GraphBitmap *bm = bmdef_find(name);
        EXPECT_NE(bm, nullptr) << name << " is not built in";
        EXPECT_EQ(pictures.count(bm), 0u) << name << " is also named by an entry";
        pictures.insert(bm);
    }
    EXPECT_EQ(pictures.size(), static_cast<size_t>(BMDEF_COUNT));
}

// How the controls start: hidden, able to take the focus, greyed. A flag flipped on a control
// changes a figure.
TEST_F(Catalogue, ControlsStartAsTheirScreensShowThem)
{
    const ResourceEntry *t = guidef_resourceTable();
    int controls = 0, hidden = 0, focusable = 0, disabled = 0;
    std::string disabledName;
    for (int i = 1; !isEnd(t[i]); i++) {
        bool control = std::strncmp(t[i].name, "IDI_", 4) == 0 || t[i].name[0] == '\0';
        if (!control || t[i].id != i) continue;
        const IconDef *def = static_cast<const IconDef *>(t[i].definition);
        controls++;
        hidden += def->visible == 0;
        focusable += def->focusOrder > 0;
        if (def->disabled != 0) {
            disabled++;
            disabledName = t[i].name;
        }
    }
    EXPECT_EQ(controls, 1154);
    // The turn rows of the five-turns map and the instruction list are among them (40 controls);
    // the navigation map's pop-up panel, which that screen hides whenever it takes the focus, is not.
    EXPECT_EQ(hidden, 156);
    // The focus orders come from the screens' key tables: 496 controls are reached by one. A
    // count of 527 names no further control: orders given to 31 guessed controls would let the
    // arrow keys stop on controls that no screen answers, which a driver would then reach.
    EXPECT_EQ(focusable, 496);
    EXPECT_EQ(disabled, 1);
    // Greyed until there is a route.
    EXPECT_EQ(disabledName, "IDI_MAINMENU_ROUTE");
}

// The screens change their controls' records in place (a text, a picture's index, a box); a reset
// (a power cycle in the same process) puts back the values the catalogue starts them with, as a
// new process starts: a picture left at four GPS bars showed in the next unit's first minutes.
TEST_F(Catalogue, AResetPutsBackTheControlsValuesAtProgramEntry)
{
    const ResourceEntry *t = guidef_resourceTable();
    auto data = [&](int id) { return static_cast<const IconDef *>(t[id].definition)->data; };
    auto text = [&](int id) { return static_cast<char *>(data(id)); };
    auto bars = [&]() { return static_cast<MultiBitmapData *>(data(IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSBARS_GPSBAR0)); };
    auto box = [&]() { return static_cast<CheckBoxData *>(data(IDI_SETTINGS_ALERT_OPERATING_CHECKBOX_GPS_LOST)); };
    struct Case {
        const char *what;
        std::function<void()> change;
        std::function<bool()> atEntry; // the catalogue's own value (catalogue.txt)
    } cases[] = {
        {"a title's text", [&] { std::strcpy(text(IDI_MAINMENU_TITLE), "Hauptmenu"); },
         [&] { return std::strcmp(text(IDI_MAINMENU_TITLE), "Main Menu") == 0; }},
        {"a picture's index", [&] { bars()->index = 4; }, [&] { return bars()->index == 0; }},
        {"a check box", [&] { box()->checked = 1; }, [&] { return box()->checked == 0; }},
        {"a live record's slot", [&] { *static_cast<const IconDef *>(t[IDI_MAINMENU_TITLE].definition)->slot = reinterpret_cast<GuiIcon *>(this); },
         [&] { return *static_cast<const IconDef *>(t[IDI_MAINMENU_TITLE].definition)->slot == nullptr; }},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.atEntry()) << c.what << ": not at its entry value before the change";
        c.change();
        ASSERT_FALSE(c.atEntry()) << c.what << ": the change did not take";
    }
    powerCycle();
    for (const Case &c : cases) EXPECT_TRUE(c.atEntry()) << c.what << " kept the last unit's value through a reset";
}

// Client rectangles: the whole screen but for the pop-ups, placed by their screens, which start
// at the top left corner.
TEST_F(Catalogue, WindowsHaveTheirKindsSize)
{
    struct Size {
        const char *window;
        int width, height;
    } sizes[] = {
        {"IDW_DRIVERWIN", 234, 124},  {"IDW_MESSAGE_WINDOW", 234, 124}, {"IDW_MAPRELOAD", 234, 124},
        {"IDW_MAP_POPUP", 154, 112},  {"IDW_MAPMENU_WINDOW", 160, 154}, {"IDW_GPSWARNING", 240, 120},
        {"IDW_VOLUME", 168, 48},      {"IDW_BRIGHT", 168, 48},          {"IDW_HOURGLASS", 34, 34},
        {"IDW_ACTIVEPOI", 41, 25},    {"IDW_DEMO_KEYPAD", 50, 105},     {"IDW_DEMO_KEYPAD_BASE", 50, 105},
        // A 321st column would lie off the 320-pixel screen; the page is the screen's width.
        {"IDW_SETTINGS_ACTIVEPOI", 320, 240},
    };
    const ResourceEntry *t = guidef_resourceTable();
    int windows = 0, named = 0;
    for (int i = 1; !isEnd(t[i]); i++) {
        if (std::strncmp(t[i].name, "IDW_", 4) != 0) continue;
        windows++;
        int width = 320, height = 240;
        for (const Size &w : sizes)
            if (std::strcmp(w.window, t[i].name) == 0) width = w.width, height = w.height, named++;
        const Rect &r = static_cast<const WindowDef *>(t[i].definition)->rect;
        EXPECT_EQ(r.right - r.left + 1, width) << t[i].name;
        EXPECT_EQ(r.top - r.bottom + 1, height) << t[i].name;
        EXPECT_EQ(r.left, 0) << t[i].name;
        EXPECT_EQ(r.top, 0) << t[i].name;
    }
    EXPECT_EQ(windows, 82);
    EXPECT_EQ(named, static_cast<int>(std::size(sizes)));
}

// Client colours by kind of window: 32 the pop-ups, 16 the four menus, 7 the big turn, 4 the POI
// alert icon, none the demonstration keypads, 18 every other window (the driver warning too).
TEST_F(Catalogue, WindowsHaveTheirKindsClientColour)
{
    struct Special {
        const char *window;
        uint32_t colour;
    } special[] = {
        {"IDW_MAP_POPUP", 32},
        {"IDW_MESSAGE_WINDOW", 32},
        {"IDW_VOLUME", 32},
        {"IDW_BRIGHT", 32},
        {"IDW_HOURGLASS", 32},
        {"IDW_MAPRELOAD", 32},
        {"IDW_MAPMENU_WINDOW", 32},
        {"IDW_GPSWARNING", 32},
        {"IDW_MAINMENU_", 16},
        {"IDW_DESTMENU", 16},
        {"IDW_ROUTEMENU", 16},
        {"IDW_SETUPMENU", 16},
        {"IDW_MAPBIGTURN", 7},
        {"IDW_ACTIVEPOI", 4},
        {"IDW_DEMO_KEYPAD", GUI_COLOUR_NONE},
        {"IDW_DEMO_KEYPAD_BASE", GUI_COLOUR_NONE},
    };
    const ResourceEntry *t = guidef_resourceTable();
    int windows = 0, named = 0;
    for (int i = 1; !isEnd(t[i]); i++) {
        if (std::strncmp(t[i].name, "IDW_", 4) != 0) continue;
        windows++;
        uint32_t expected = 18;
        for (const Special &w : special)
            if (std::strcmp(w.window, t[i].name) == 0) expected = w.colour, named++;
        const auto *def = static_cast<const WindowDef *>(t[i].definition);
        EXPECT_EQ(def->clientColour, expected) << t[i].name;
    }
    EXPECT_EQ(windows, 82);
    EXPECT_EQ(named, static_cast<int>(std::size(special)));
}

// Every window, control and string name that the screens use resolves to its own entry.
TEST_F(Catalogue, EveryNamedResourceResolves)
{
    std::ifstream in(KX_TEST_DATA_DIR "/names.txt");
    ASSERT_TRUE(in.good());
    std::string name;
    int n = 0;
    while (in >> name) {
        int id = resource_findByName(name.c_str());
        // Other names of controls are numbers for the code, not entries of their own.
        for (const GuidefAlias *a = guidef_aliases; id == 0 && a->name != nullptr; a++)
            if (name == a->name) id = a->id;
        EXPECT_NE(id, 0) << name;
        if (id == 0) continue;
        n++;
        const ResourceEntry &e = guidef_resourceTable()[id];
        if (name.rfind("IDS_", 0) == 0) {
            EXPECT_NE(e.data, nullptr) << name;
            EXPECT_GT(std::strlen(static_cast<const char *>(e.data)), 0u) << name;
        } else {
            EXPECT_NE(e.definition, nullptr) << name;
        }
    }
    EXPECT_GT(n, 700);
}

TEST_F(Catalogue, EveryWindowIsCreatedAndDestroyedWithinThePools)
{
    const ResourceEntry *t = guidef_resourceTable();
    int largest = 0;
    const int windowsBefore = gui_windowsInUse(), iconsBefore = gui_iconsInUse();
    for (int i = 1; !isEnd(t[i]); i++) {
        if (std::strncmp(t[i].name, "IDW_", 4) != 0) continue;
        GuiWindow *w = guiex_createWindow(i, guiex_defaultWndProc);
        ASSERT_NE(w, nullptr) << t[i].name;
        EXPECT_EQ(GET_WINDOW(i), w);
        EXPECT_EQ(resource_getWindowId(w), i);
        largest = std::max(largest, gui_iconsInUse());
        // Every control of the window is live and maps back to its number.
        for (int k = i + 1;
             !isEnd(t[k]) && std::strncmp(t[k].name, "IDW_", 4) != 0 && std::strncmp(t[k].name, "IDS_", 4) != 0; k++) {
            if (t[k].id != k) continue;
            GuiIcon *icon = GET_ICON(k);
            ASSERT_NE(icon, nullptr) << t[k].name;
            EXPECT_EQ(resource_getIconId(icon), k) << t[k].name;
        }
        guiex_destroyWindow(w);
        EXPECT_EQ(GET_WINDOW(i), nullptr) << t[i].name;
        EXPECT_EQ(gui_iconsInUse(), iconsBefore) << t[i].name;
        EXPECT_EQ(gui_windowsInUse(), windowsBefore) << t[i].name;
    }
    EXPECT_LE(largest, GUI_MAX_ICONS);
}

} // namespace

namespace {

// Every built-in text fits its control in the control's font.
TEST_F(Catalogue, EveryBuiltInTextFitsItsControl)
{
    std::vector<std::string> failures;
    EXPECT_GT(textfit_check(guidef_resourceTable(), &failures), 100);
    for (const std::string &f : failures) ADD_FAILURE() << f;
}

} // namespace
