#pragma once
// Small helpers the main window uses on a globe: a layer from a file by its extension, the
// layer showing an object, the point at a bearing and distance, fitting the view.

#include "Orb4.h"

// The index of the new layer, or -1 when the file does not exist.
int AddLayerFromFile(TOrb4 &globe, const QString &fileName);
TOrbLayer *FindObjectLayer(TOrb4 &globe, const TOrbObject *object);
// Great circle on the sphere; bearing and distance in global units. A quarter-turn bearing
// leads west: callers measuring clockwise from north pass the bearing negated.
void PointAtBearingDistance(const TOrbPoint &start, int32_t bearing, int32_t distance, TOrbPoint &result);
void CenterOnScreenRect(TOrb4 &globe, const TOrbRect &r);
