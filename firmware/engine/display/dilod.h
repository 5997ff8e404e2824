// Level of detail: the detail level, the distance thresholds of the 3D view and the road
// level drawn at a 2D scale.
#pragma once

#include <cstdint>

constexpr int DILOD_THRESHOLDS = 33;
constexpr int DILOD_CLASS_LIMITS = 8; // thresholds 8..15
// Camera heights between which the road and line-feature distances (thresholds 2, 8..15 and 33)
// grow with the height.
constexpr int32_t DILOD_REFERENCE_HEIGHT = 203;
constexpr int32_t DILOD_HIGHEST_HEIGHT = 2048;

struct LevelOfDetail {
    int32_t level;                        // -100..100, positive = more detail
    int32_t thresholds[DILOD_THRESHOLDS]; // numbered 1..33: thresholds[n - 1]
};

// What the thresholds take of the 3D camera (lonScaleInv: 128 = 1.0).
struct LodCamera {
    int32_t distance;
    int32_t cameraZ;
    int32_t lonScaleInv;
};

LevelOfDetail *dilod_get(); // the display's one instance
int dilod_setDetailLevel(LevelOfDetail *lod, int level);
int dilod_getDetailLevel();
int dilod_getLevel(const LevelOfDetail *lod);
int32_t dilod_threshold(const LevelOfDetail *lod, int n);
void dilod_updateThresholds(LevelOfDetail *lod, const LodCamera *camera);
int dilod_levelForScale(const LevelOfDetail *lod, uint32_t base, uint32_t scale);
int dilod_classForDistance(const LevelOfDetail *lod, int32_t depth);
