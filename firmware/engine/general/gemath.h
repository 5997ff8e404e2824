// Integer maths for geometry without floating point: the 8-bit angle (256 units per turn)
// with sine and cosine at scale 4096, arctangent, square roots, segment tests, the
// exponential table, unit conversions and distance rounding.
#pragma once

#include <cstdint>

constexpr int32_t IMATH_TRIG_SCALE = 4096;

// Distance types of imath_roundDistance.
enum : int { IMATH_DIST_KM = 0, IMATH_DIST_MILES = 1, IMATH_DIST_NAUTICAL = 2 };

int imath_log2(uint32_t x);
int32_t imath_cos(int angle); // angle 0..255, not reduced
int32_t imath_sin(int angle);
int imath_atanRatio(int k); // k 0..128
// Angle of the vector with component a along angle 0 and b along angle 64; |a|, |b| < 2^24.
int imath_atan2(int32_t a, int32_t b);

uint32_t imath_sqrt(uint32_t x);
uint32_t imath_hypot(int32_t a, int32_t b); // a² + b² must stay below 2^32
uint32_t imath_sqrt64(uint32_t low, uint32_t high);

int32_t imath_sideOfLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x, int32_t y);
// 0 misses, 1 crosses the border, 2 both ends inside (bounds inclusive).
int imath_segmentInRect(int32_t left, int32_t bottom, int32_t right, int32_t top, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1);
int imath_segmentCrossesHEdge(int32_t left, int32_t y, int32_t right, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int imath_segmentCrossesVEdge(int32_t x, int32_t bottom, int32_t top, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Nearest point of the segment; returns its position along the segment in 1/256.
int32_t imath_projectOnSegment(int32_t *outX, int32_t *outY, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px,
                               int32_t py);
void imath_lineIntersection(int32_t *outX, int32_t *outY, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2, int32_t x3, int32_t y3);

int32_t imath_exp(int32_t x); // 256 × e^(x/256), x clamped to -1600..1600
int32_t imath_roundDistance(int32_t metres, int type);

int32_t imath_milesToKm(int32_t v);
int32_t imath_kmToMiles(int32_t v);
int32_t imath_knotsToKmh(int32_t v);
int32_t imath_kmhToKnots(int32_t v);
int32_t imath_knotsToMph(int32_t v);
int32_t imath_mphToKnots(int32_t v);
int32_t imath_knotsToMps(int32_t v);
int32_t imath_mpsToKnots(int32_t v);
int32_t imath_knotsToFeetPerSec(int32_t v);
int32_t imath_metresToFeet(int32_t v);
int32_t imath_feetToMetres(int32_t v);
