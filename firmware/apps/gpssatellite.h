// The GPS satellite window: signal bars of up to twelve satellites (in the parser's order when all
// fit, else those of the fix first, then the strongest; each with its system's letter when they
// come from several), fix, position, heading and speed (page 1), and a world map with the
// receiver and the point below each satellite (page 2).
#pragma once

#include <cstdint>

struct GuiWindow;

constexpr int GPSSAT_SLOTS = 12;
constexpr int GPSSAT_GRID_COLUMNS = 256;
constexpr int GPSSAT_GRID_ROWS = 128;

struct SatelliteSlot {
    uint8_t prn;
    uint8_t elevation; // degrees
    uint16_t azimuth;  // degrees
    uint8_t snr;
    int32_t latIndex; // 0..128 on the world grid, 0 the north pole
    int32_t lonIndex; // 0..256, the receiver's column at 127
    uint8_t used;
    uint8_t hasSignal;
    uint8_t hasElevation;
    uint8_t system; // GnssSystem
};

struct GpsSnapshot {
    uint8_t fixMode; // 0 none published, 1 no fix, 2 2D, 3 3D
    uint8_t tracked;
    uint8_t used;
    uint8_t fixValid;
    int32_t latitude, longitude; // 1/100000 degree
    int32_t speedKnots;
    int32_t heading; // 1/100000 degree
};

GuiWindow *gpssatellite_createWindow();
int gpssatelliteWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);

// The grid cell below a satellite seen from the receiver at azimuth (8-bit angle) and central
// angle (radians x 4096).
void gpssatellite_findGroundPoint(int32_t latitude, int32_t longitude, int azimuth, int32_t centralAngle,
                                  int32_t *lonIndex, int32_t *latIndex);
// Distance (radians x 4096) in the upper 16 bits and bearing sine (scale 4096) in the lower
// 16 bits of a cell seen from the receiver's cell (row0, column0).
uint32_t gpssatellite_evalGridCell(int row, int column, int row0, int column0);
// Central angle (radians x 4096) between the receiver and the point below a satellite at
// that elevation (degrees).
int32_t gpssatellite_centralAngle(int elevation);
// The bar height in pixels for an SNR on a page (1 or 2); the minimum height means grey.
int gpssatellite_barHeight(int snr, int page);
int gpssatellite_barIsMinimum(int snr, int page);

// The letter that marks a satellite system's bars (0 for none).
char gpssatellite_systemMark(uint8_t system);

// For tests: whether the bars carry their system's letter, the window's current page, state,
// snapshot and slots.
int gpssatellite_marksShown();
int gpssatellite_page();
int gpssatellite_state();
const GpsSnapshot *gpssatellite_snapshot();
const SatelliteSlot *gpssatellite_slots();
