// The small map pictures of the destination screens: the map around a point at one of 15
// zoom steps, drawn into one shared picture with a cross-hair on the point. The map screen's
// own view is put back after each picture.
#pragma once

#include <cstdint>

struct GuiWindow;
struct GuiIcon;
struct Rect;

constexpr int DESTPREVIEW_ZOOMS = 15;
constexpr int DESTPREVIEW_PATH = 14;
extern const uint32_t DESTPREVIEW_SCALES[DESTPREVIEW_ZOOMS];

struct DestPreview {
    int32_t x, y;       // the centre
    int32_t zoomIndex;  // 0..14
    int32_t markX, markY; // a point joined to the centre by a line (nearest POI), when marked
    uint8_t marked;
    uint8_t crossHair;
    uint8_t lastZoom; // the largest step "-" reaches; 0: the table's last
    uint8_t pathCount; // stops joined by lines, each marked (a trip of a favourite)
    int32_t pathX[DESTPREVIEW_PATH], pathY[DESTPREVIEW_PATH];
};

// Makes the icon show the preview; nothing is drawn until destpreview_render.
void destpreview_attach(GuiWindow *window, int iconId, DestPreview *preview);
// Draws the map for the preview (nothing while the maps load) and redraws the icon.
void destpreview_render(GuiWindow *window, int iconId, DestPreview *preview);
// "+" and "-" of the preview: one zoom step, kept within the table; 1 when it changed.
int destpreview_zoom(DestPreview *preview, int key);
// The smallest step whose half scale exceeds the distance in metres; 14 beyond the table.
int destpreview_zoomForDistance(uint32_t metres);
// For tests: where the last picture put its mark (pixels from its top left) and its size; 0
// when it had no mark.
int destpreview_lastMark(int32_t *x, int32_t *y, int *w, int *h);
