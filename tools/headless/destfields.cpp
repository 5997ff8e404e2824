// State dump lines of the destination screens that have no text control of their own: the
// lists' page buttons, the details screen's mode and preview zoom, the nearest POI screen's stage, centre and zoom.
#include "destfields.h"

#include "apps/destdetail.h"
#include "apps/poidetail.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"

void destfields_write(std::FILE *out)
{
    // The lists' page buttons are pictures, which the dump does not list otherwise.
    static const int kButtons[] = {IDI_FAVLIST_NEXTBUTTON_BUTNEXTUP, IDI_RECENT_NEXTBUTTON_BUTNEXTUP,
                                   IDI_FAVLIST_MYHOMEICON_MYHOME};
    ResourceEntry *table = resource_getTable();
    for (int id : kButtons) {
        GuiIcon *icon = GET_ICON(id);
        if (icon != nullptr && table != nullptr)
            std::fprintf(out, "button %s %s\n", table[id].name, icon->visible ? "shown" : "hidden");
    }
    if (resource_getWindow(IDW_DESTDETAIL_MAP) != nullptr || resource_getWindow(IDW_DESTDETAIL) != nullptr) {
        DestDetailView d = destdetail_view();
        std::fprintf(out, "destdetail.mode %d\ndestdetail.zoom %d\n", d.mode, d.zoomIndex);
    }
    if (resource_getWindow(IDW_NEARESTPOI) != nullptr) {
        NearestPoiView n = nearestpoientry_view();
        std::fprintf(out, "nearest.stage %d\nnearest.centre %d,%d\nnearest.types %d\nnearest.pois %d\nnearest.zoom %d\n",
                     n.stage, static_cast<int>(n.centreX), static_cast<int>(n.centreY), n.typeCount, n.poiCount,
                     n.zoomIndex);
        char row[128];
        int32_t x, y;
        for (int i = 0; n.stage == 1 && nearestpoientry_poiRow(i, row, sizeof row, &x, &y); i++)
            std::fprintf(out, "nearest.poi %d %d,%d \"%s\"\n", i, static_cast<int>(x), static_cast<int>(y), row);
    }
}
