// The circles find city draws round a city: 19 points, every 20 degrees from north and back.
#pragma once

#include "OrbSysUtils.h"

#include <vector>

std::vector<TOrbPoint> CityCirclePoints(const TOrbPoint &city, double nauticalMiles);
