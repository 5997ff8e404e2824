#include "guicore/resource.h"

#include "guicore/guimem.h"

static ResourceEntry *s_table;
// The root window's filter asks for the number of every window that gets a message.
static const WindowDef *s_lastWindowDef;
static int s_lastWindowId;

static int findDefinition(const void *definition);

void resource_setTable(ResourceEntry *table)
{
    s_table = table;
    s_lastWindowDef = nullptr;
    s_lastWindowId = 0;
}

const WindowDef *resource_getWindowDef(int id)
{
    return s_table != nullptr ? static_cast<const WindowDef *>(s_table[id].definition) : nullptr;
}

const IconDef *resource_getIconDef(int id)
{
    return s_table != nullptr ? static_cast<const IconDef *>(s_table[id].definition) : nullptr;
}

GuiWindow *resource_getWindow(int id)
{
    const WindowDef *def = resource_getWindowDef(id);
    return def != nullptr ? *def->slot : nullptr;
}

GuiIcon *resource_getIcon(int id)
{
    const IconDef *def = resource_getIconDef(id);
    return def != nullptr ? *def->slot : nullptr;
}

char *resource_getString(int id)
{
    return s_table != nullptr ? static_cast<char *>(s_table[id].data) : nullptr;
}

int resource_getIconId(const GuiIcon *icon)
{
    if (icon == nullptr || icon->def == nullptr) return 0;
    return findDefinition(icon->def);
}

int resource_getWindowId(const GuiWindow *window)
{
    if (window == nullptr || window->def == nullptr) return 0;
    if (window->def == s_lastWindowDef) return s_lastWindowId;
    int id = findDefinition(window->def);
    if (id != 0) {
        s_lastWindowDef = window->def;
        s_lastWindowId = id;
    }
    return id;
}

static int findDefinition(const void *definition)
{
    if (s_table == nullptr) return 0;
    for (int i = 1; s_table[i].definition != nullptr || s_table[i].data != nullptr; i++)
        if (s_table[i].definition == definition) return i;
    return 0;
}
