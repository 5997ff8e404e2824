// The POI commands of geocode (pois, settlements, nearby, types, categories, details).
#pragma once

#include "engine/mapdata/engeo.h"

#include <string>
#include <vector>

// Runs a POI command with the geocoder's context and the words after the command; -1 when the
// command is not a POI command, else the exit status.
int poicommands_run(const std::string &command, const std::vector<std::string> &words, const GeoSearchContext &geo,
                    int max);
