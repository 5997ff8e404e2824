// Screen state dumps for scenario scripts: one "name value" line per item, texts quoted.
#include "statedump.h"

#include "destfields.h"

#include "apps/guiex.h"
#include "apps/map.h"
#include "guicore/check.h"
#include "guicore/guifocus.h"
#include "guicore/guimem.h"
#include "guicore/multibitmap.h"
#include "guicore/resource.h"
#include "platform/host/headless/hostunit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::vector<StateFieldWriter> s_writers;
struct Due {
    uint64_t ms;
    std::string path;
    bool picture; // the screen as PNG instead of the state
};
std::vector<Due> s_due;

const char *nameOf(int id)
{
    ResourceEntry *table = resource_getTable();
    return id > 0 && table != nullptr && table[id].name != nullptr ? table[id].name : "-";
}

const char *windowName(const GuiWindow *window)
{
    return window == nullptr ? "-" : nameOf(resource_getWindowId(window));
}

void quoted(std::FILE *out, const char *text)
{
    std::fputc('"', out);
    for (const char *p = text; *p != 0; p++) {
        if (*p == '"' || *p == '\\') std::fputc('\\', out);
        if (*p == '\n') std::fputs("\\n", out);
        else std::fputc(*p, out);
    }
    std::fputc('"', out);
}

void mapFields(std::FILE *out)
{
    const MapScreenState *s = map_getState();
    if (!map_isMapWindowOpen()) return;
    std::fprintf(out, "map.mode %d\nmap.routeState %d\nmap.startPointMode %d\nmap.zoom %d\n", s->mapMode, s->routeState,
                 s->startPointMode, static_cast<int>(s->zoomIndex));
    std::fprintf(out, "map.cursorShown %d\nmap.automatic %d\n", s->cursorShown, mapbrowser_isAutomatic());
}

// Every live control of the table: its text or picture index, and whether it is shown.
void controls(std::FILE *out)
{
    ResourceEntry *table = resource_getTable();
    if (table == nullptr) return;
    for (int id = 1; table[id].definition != nullptr || table[id].data != nullptr; id++) {
        if (table[id].id != id || std::strncmp(table[id].name, "IDI_", 4) != 0) continue;
        GuiIcon *icon = GET_ICON(id);
        if (icon == nullptr) continue;
        // A turn icon keeps its image index while it shows a junction picture instead.
        const IconDef *def = icon->def;
        if (def != nullptr && def->draw == multibitmap_draw && def->data != nullptr) {
            std::fprintf(out, "image %s %d %s%s\n", table[id].name,
                         static_cast<const MultiBitmapData *>(def->data)->index, icon->visible ? "shown" : "hidden",
                         icon->draw == def->draw ? "" : " junction");
        } else if (table[id].size > 0 && table[id].data != nullptr && static_cast<char *>(table[id].data)[0] != 0) {
            std::fprintf(out, "text %s ", table[id].name);
            quoted(out, static_cast<const char *>(table[id].data));
            std::fprintf(out, " %s\n", icon->visible ? "shown" : "hidden");
        }
        if (icon->draw == check_draw && icon->data != nullptr)
            std::fprintf(out, "check %s %d\n", table[id].name, static_cast<const CheckBoxData *>(icon->data)->checked);
    }
}

} // namespace

void statedump_addFields(StateFieldWriter writer)
{
    if (s_writers.size() < 16 && std::find(s_writers.begin(), s_writers.end(), writer) == s_writers.end())
        s_writers.push_back(writer);
}

bool statedump_write(const std::string &path)
{
    std::FILE *out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return false;
    std::fprintf(out, "time %llu\n", static_cast<unsigned long long>(host_elapsedMs()));
    std::fprintf(out, "focus %s\n", windowName(gui_focusWindow));
    std::fprintf(out, "modal %s\n", windowName(guiex_getModalWindow()));
    const GuiIcon *focused = gui_focusWindow != nullptr ? gui_focusWindow->focusIcon : nullptr;
    std::fprintf(out, "control %s\n", focused == nullptr ? "-" : nameOf(resource_getIconId(focused)));
    mapFields(out);
    destfields_write(out);
    for (StateFieldWriter w : s_writers) w(out);
    controls(out);
    return std::fclose(out) == 0;
}

void statedump_schedule(uint64_t ms, const std::string &path) { s_due.push_back({ms, path, false}); }
void statedump_scheduleScreenshot(uint64_t ms, const std::string &path) { s_due.push_back({ms, path, true}); }

static void writeDue(const Due &d)
{
    if (d.picture) host_saveScreenPng(d.path);
    else statedump_write(d.path);
}

void statedump_poll()
{
    uint64_t now = host_elapsedMs();
    for (auto it = s_due.begin(); it != s_due.end();) {
        if (it->ms <= now) {
            writeDue(*it);
            it = s_due.erase(it);
        } else {
            ++it;
        }
    }
}

void statedump_flush()
{
    for (const Due &d : s_due) writeDue(d);
    s_due.clear();
}

void statedump_reset()
{
    s_due.clear();
    s_writers.clear();
}
