// A small generated card (two countries, a few hundred roads, 40 POIs each) for the screens that
// need maps: the destination entries are offered only when the maps hold a country.
#pragma once

#include "mapgen.h"

#include <string>

// Without the user POI type the POI maps follow the place filters of a search by name.
inline bool writeSmallCard(const std::string &korvexFolder, bool userPoiType = true)
{
    mapgen::CardOptions options;
    options.countries = 2;
    options.segmentsPerMap = 300;
    options.poisPerMap = 40;
    options.userTypeInPoiMaps = userPoiType;
    std::string error;
    return mapgen::writeCard(korvexFolder, options, &error) > 0;
}
