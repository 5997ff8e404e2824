#pragma once
// Natural Earth countries and cities as globe layers, read through shapelib straight into
// object sources (the layer file readers are not part of the globe control itself).

#include "Orb4.h"

// Adds a layer of the shape file's polygons or points, each with its "name" as title;
// returns nullptr when the file cannot be read.
TOrbLayer *OrbAddShapeLayer(TOrb4 &globe, const QString &shpFile, uint32_t fill, uint32_t line);
// The two layers of the shipped data: countries, then capital cities.
bool OrbAddNaturalEarth(TOrb4 &globe);
QString OrbNaturalEarthFile(const char *name);
