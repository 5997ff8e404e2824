// Road names of a frame: the names of the drawn roads collected with their priority, sorted,
// and placed as labels or shields that do not overlap, carried over between frames.
#pragma once

#include "engine/display/diline.h"
#include "engine/display/diviewport.h"
#include "engine/general/gerect.h"

#include <cstdint>

struct DiNeighbours;
struct RoadSegment;

constexpr int DINAME_MAX_NAMES = 499;
constexpr int DINAME_MAX_POSITIONS = 500;
constexpr int DINAME_POOL_SIZE = 16000;
constexpr int DINAME_MAX_SHOWN = 10;
constexpr uint16_t DINAME_NONE = 0xFFFF;
constexpr uint8_t DINAME_NUMBER_TYPE = 255;

enum : uint32_t {
    DINAME_CLASS_MASK = 0x0F,
    DINAME_OFF_ROUTE = 0x10,
    DINAME_NOT_HIGHLIGHTED = 0x20,
    DINAME_NEVER_PLACED = 0x40,
};

// The view a frame was drawn with; two frames compare to tell a pure pan from a new view.
struct ViewTransitionState {
    WorldPoint centre;
    uint32_t scale;
    uint8_t rotation;
    uint8_t is3D;
    uint8_t valid;
    uint32_t width, height;
};

struct DisplayName {
    uint16_t name; // pool offset
    int16_t length; // -1 minus the metres drawn, saturated
    uint16_t edgeDistance;
    uint32_t flags;
};

struct RoadNamePos {
    uint16_t name; // offset into its set's pool
    WorldPoint anchor;
    uint8_t type;
    uint8_t roadClass;
    Rect bounds; // cached text size; left > right while not measured
};

struct RoadNamePosSet {
    RoadNamePos entries[DINAME_MAX_POSITIONS];
    int count;
    char pool[DINAME_POOL_SIZE];
    int poolUsed;
    ViewTransitionState state;
};

struct DisplayNameSet {
    DisplayName entries[DINAME_MAX_NAMES];
    int count;
    char pool[DINAME_POOL_SIZE];
    int poolUsed;
    ViewTransitionState state;
    RoadNamePosSet positions[2];
    int current;
};

DisplayNameSet *didisplaynameset_get();
void didisplaynameset_reset(DisplayNameSet *set, const Viewport *frame);
uint16_t didisplaynameset_addSegment(DisplayNameSet *set, const RoadSegment *segment, const Viewport *frame);
uint16_t didisplaynameset_insert(DisplayNameSet *set, const char *name, const RoadSegment *segment, const Viewport *frame);
void didisplaynameset_sort(DisplayNameSet *set);
void didisplaynameset_draw(DisplayNameSet *set, Viewport *viewport);
const char *didisplaynameset_name(const DisplayNameSet *set, uint16_t offset);
uint16_t didisplaynameset_find(const DisplayNameSet *set, const char *name);

// 0 same view, 1 a pure pan in 2D and 2 in 3D (offset in pixels towards where the view went), 3 a
// turn in 2D and 4 a turn or ground width change in 3D near the old view, 5 no continuity (a 2D
// zoom, a 2D scale above 600000, a jump beyond the screen, a switch between 2D and 3D).
int diviewporttransition_compare(const ViewTransitionState *now, const ViewTransitionState *before,
                                 const Viewport *vp, ScreenPoint *offset);

void diroadnamepos_getBox(const RoadNamePosSet *set, RoadNamePos *entry, const Viewport *vp, DisplayLine *out);
void diroadnamepos_draw(const RoadNamePosSet *set, const RoadNamePos *entry, const Viewport *vp);
int diroadnameposset_find(const RoadNamePosSet *set, const char *name);
int diroadnameposset_score(const LabelLineStore *store, const DisplayLine *box, int margin);

void diname_setHighlightName(const char *name);
// Installs collection, placement and the highlights into the display's neighbour table.
void diname_install(DiNeighbours *table);
