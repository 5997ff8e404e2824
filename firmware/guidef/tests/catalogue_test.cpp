#include "apps/guiex.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grtext.h"
#include "guicore/check.h"
#include "guicore/guidraw.h"
#include "guicore/radio.h"
#include "guidef/builtinfonts.h"
#include "guicore/guimem.h"
#include "guicore/guiwin.h"
#include "guidef/resids.h"
#include "platform/host/headless/unitfixture.h"

#include <cstring>
#include <fstream>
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
        if (t[i].name[0] != '\0' && t[i].id == i) {
            EXPECT_TRUE(names.insert(t[i].name).second) << t[i].name;
        }
        if (t[i].id == i) {
            if (t[i].definition != nullptr) {
                EXPECT_TRUE(seen.insert(t[i].definition).second) << t[i].name;
            }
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
        if (std::strncmp(t[i].name, "IDS_", 4) == 0) {
            EXPECT_EQ(t[i].definition, nullptr);
        }
    }
    EXPECT_EQ(i, guidef_resourceCount);
    EXPECT_EQ(windows, 82);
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
        for (int k = i + 1; !isEnd(t[k]) && std::strncmp(t[k].name, "IDW_", 4) != 0 &&
                            std::strncmp(t[k].name, "IDS_", 4) != 0;
             k++) {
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

// Every built-in text fits its control in the control's font: one-line texts within the
// width the control draws in, multi-line texts within its lines.
TEST_F(Catalogue, EveryBuiltInTextFitsItsControl)
{
    graph_setFontTable(fonts_builtinTable());
    graph_reinit();
    const ResourceEntry *t = guidef_resourceTable();
    int checked = 0;
    for (int i = 1; !isEnd(t[i]); i++) {
        if (t[i].id != i || std::strncmp(t[i].name, "IDI_", 4) != 0 || t[i].size <= 0) continue;
        const IconDef *def = static_cast<const IconDef *>(t[i].definition);
        const char *text = static_cast<const char *>(t[i].data);
        if (def == nullptr || text[0] == '\0') continue;
        graph_setFont(nullptr, def->font != nullptr ? def->font : fonts_builtinTable()[0]);
        int width = def->rect.right - def->rect.left + 1;
        int height = def->rect.top - def->rect.bottom + 1;
        checked++;
        if (def->draw == gui_drawMultilineText) {
            GuiTextLine lines[GUI_MAX_TEXT_LINES];
            int total = 0;
            gui_layoutLines(text, width, height / graph_getFontHeight(), lines, GUI_MAX_TEXT_LINES, &total);
            EXPECT_LE(total * graph_getFontHeight(), height) << t[i].name << ": " << text;
            continue;
        }
        int room = width - 4;                                    // two pixels each side
        if (def->draw == check_draw || def->draw == radio_draw) room = width - 20;
        EXPECT_LT(graph_getTextWidth(text), room) << t[i].name << ": \"" << text << "\"";
        EXPECT_LE(graph_getFontHeight(), height) << t[i].name;
    }
    EXPECT_GT(checked, 100);
}

} // namespace
