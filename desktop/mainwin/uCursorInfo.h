// The position line of the cursor information.
#pragma once

#include <QString>

// Longitude, "\r\n", latitude, each as "%3d° %2d' %2.2f" with " E"/" W" or " N"/" S"; 0 counts
// as west and south.
QString LatLonText(double longitude, double latitude);
