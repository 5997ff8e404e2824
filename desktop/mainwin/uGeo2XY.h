// Longitude and latitude to pixels of the zone map's picture, by the catalogue's algorithm.
#pragma once

#include <QString>
#include <shapefil.h>

class TIniFile;

enum TGeo2XYAlg { G2XY_XY = 0, G2XY_SCALE = 1, G2XY_MIDLAT = 2, G2XY_ACTLAT = 3, G2XY_LCCP = 4 };

struct TGeoBounds {
    double MinLon = 0, MinLat = 0, MaxLon = 0, MaxLat = 0;
};

class TGeo2XY {
public:
    static int AlgorithmOf(const QString &name); // "SCALE", "XY", ...; anything else SCALE

    // The catalogue's [ZoneProj] values, the picture's geographic bounds and its size.
    void SetUp(const TIniFile &control, const TGeoBounds &geo, int pictureWidth, int pictureHeight);
    // The steps of SetUp, for callers that hold the values themselves.
    void InitGeo2XY(); // raises eShpError for an unknown algorithm
    void InitGeo2XY_LCCP();

    int NewSX(double longitude, double latitude) const;
    int NewSY(double longitude, double latitude) const;
    // A copy with every vertex converted and its extents recomputed; the caller destroys it.
    SHPObject *ConvertShape(const SHPObject &shape) const;

    int Alg = G2XY_SCALE;
    double Lat0 = 0, Lat1 = 0, Lat2 = 0, Long = 0;
    double XScale = 0, YScale = 0, XOffset = 0, YOffset = 0;
    // screen
    double Left = 0, Top = 0, Right = 0, Bottom = 0, Width = 0, Height = 1, MidX = 0, MidY = 0;
    // geography
    TGeoBounds Geo;
    double LonSpan = 0, LatSpan = 0, MidLon = 0, MidLat = 0;
    double C2 = 1;
    // the cone
    double N = 1, F = 1, Rho0 = 1;

private:
    void setScreen(double left, double top, double right, double bottom);
    void setGeo(const TGeoBounds &geo);
    double rho(double latitude) const;
};
