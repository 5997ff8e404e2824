// Label boxes and drawing: boxed road names in four positions around their anchor, road-number
// shields in the colours of the road maps' rules, and the reduction of combined numbers.
#pragma once

#include "engine/display/didisplayline.h"
#include "engine/general/gerect.h"
#include "engine/mapdata/englobal.h"

struct DisplayRule;

// Road names and road-number shields share display font slot 0 in 2D.
constexpr int DILABEL_FONT = 0;

// The label font at a screen point: in 3D the 3D label font of the point's depth (far labels
// are smaller), else the slot.
void dilabel_selectFont(int is3D, int32_t sx, int32_t sy);

// The box of a road-name label of type 0-3 around (a, b); *bounds caches the text's size
// (width in right, height in top; left > right while not measured).
void dilabel_getBox(const char *text, Rect *bounds, int a, int b, int type, DisplayLine *out);
void dilabel_drawRoadName(const char *text, int a, int b, int type, int marker, int fill);
void dilabel_drawShield(const char *text, int a, int b, int textColour, int fill, int border);
// The box a road number (with its '#') takes, centred on (a, b).
void dilabel_getShieldBox(const char *number, int a, int b, DisplayLine *out);

int diroadmap_readRule(MapHandle map, int i, DisplayRule *out);
int diroadmap_findShieldRule(MapHandle map, const char *name, int roadClass, int allowWildcard, DisplayRule *out);
int diroadmap_matchNameRule(MapHandle map, int roadClass, char *name, int capacity);
void diworld_getShieldColours(int *border, int *fill, int *text, const char *number, int roadClass, int32_t x, int32_t y);
void diworld_findColourRule(char *name, int roadClass, int32_t x, int32_t y);
// name is the stored road number (with its '#'); draws its shield at the screen point.
void ShowMotorwayLabel(const char *name, const ScreenPoint *screen, const WorldPoint *world, int roadClass);
