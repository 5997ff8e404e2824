// The GPS receiver on a PC COM port: NMEA sentences cut, checked and decoded into the
// receiver's position and the satellites it hears.
#pragma once

#include "OrbSysUtils.h"

#include <QByteArray>
#include <QString>
#include <array>

// What the receiver has told so far; the main window keeps one.
struct TNMEAState {
    static constexpr int kSlots = 12;
    // a port at the wrong rate sends no carriage return: only this much is kept waiting
    static constexpr qsizetype kBufferLimit = 4096;

    QByteArray NMEABuffer;
    std::array<int32_t, kSlots> SatPRN{};
    std::array<double, kSlots> SatElevation{}, SatAzimuth{}, SatSNR{};
    bool SkyViewComplete = false;
    double GPSLatitude = 0, GPSLongitude = 0;
};

bool NMEAChecksumOK(const QByteArray &sentence);
int HexToInt(const QByteArray &text);
// Degrees times 100 plus minutes into hundredths of a degree; false when not a number.
bool DM_To_DD(const QByteArray &text, double &result);
double ElevationToDistance(double elevation); // metres on the ground
void ParseGPS(TNMEAState &state, const QByteArray &sentence);
// Where the satellites of a complete sky view stand on the ground round the receiver.
std::array<TOrbPoint, TNMEAState::kSlots> SkyPoints(const TNMEAState &state);
// Appends what the port gave and hands each complete sentence to process.
template <typename F> void CutNMEA(TNMEAState &state, const QByteArray &text, F &&process)
{
    state.NMEABuffer += text;
    for (qsizetype p; (p = state.NMEABuffer.indexOf('\r')) >= 0;) {
        const QByteArray sentence = state.NMEABuffer.left(p);
        state.NMEABuffer.remove(0, p + 2);
        process(sentence);
    }
    if (state.NMEABuffer.size() > TNMEAState::kBufferLimit)
        state.NMEABuffer = state.NMEABuffer.right(TNMEAState::kBufferLimit);
}
