// The level-of-detail table: thresholds scaled by e^(k·level) for the 3D view, and the
// road level of a 2D scale, falling by about half per level.
#include "engine/display/dilod.h"

#include "engine/general/gemath.h"
#include "platform/fwreset.h"

namespace {

LevelOfDetail g_lod;
FW_RESET([] { g_lod = {}; }, FWRESET_GUIDANCE);

const int32_t kClassLimits[DILOD_CLASS_LIMITS] = {200000, 16000, 8000, 4600, 3000, 2200, 1400, 900};
const int32_t kPoiLimits[6] = {800, 1600, 3200, 700, 2000, 6000};
const int32_t kFixed[11] = {10000, 40000, 160000, 10000, 40000, 160000, 4000, 6000, 8000, 10000, 10000};

int32_t scaled(int64_t x, int32_t factor) { return static_cast<int32_t>((x * factor) >> 8); }

// The road and line-feature distances were set for the default camera (250 units away, 203
// high): a higher camera sees farther, so they grow with its height (256 = 1.0), up to the
// highest zoom step.
int32_t heightFactor(int32_t cameraZ)
{
    int64_t z = cameraZ < DILOD_REFERENCE_HEIGHT ? DILOD_REFERENCE_HEIGHT : cameraZ;
    if (z > DILOD_HIGHEST_HEIGHT) z = DILOD_HIGHEST_HEIGHT;
    return static_cast<int32_t>(z * 256 / DILOD_REFERENCE_HEIGHT);
}

} // namespace

LevelOfDetail *dilod_get() { return &g_lod; }

int dilod_setDetailLevel(LevelOfDetail *lod, int level)
{
    lod->level = level < -100 ? -100 : (level > 100 ? 100 : level);
    return lod->level;
}

int dilod_getDetailLevel() { return g_lod.level; }

int dilod_getLevel(const LevelOfDetail *lod) { return lod->level; }

int32_t dilod_threshold(const LevelOfDetail *lod, int n)
{
    return n >= 1 && n <= DILOD_THRESHOLDS ? lod->thresholds[n - 1] : 0;
}

void dilod_updateThresholds(LevelOfDetail *lod, const LodCamera *camera)
{
    int32_t l = lod->level, lsi = camera->lonScaleInv;
    int32_t e3 = imath_exp(3 * l), e5 = imath_exp(5 * l);
    int32_t *t = lod->thresholds;
    // Mended: fixed road distances left a zoomed-out camera only the near third of its ground.
    int32_t h = heightFactor(camera->cameraZ);
    t[0] = scaled(8000, e3);
    t[1] = scaled(scaled((int64_t(lsi) * 700) >> 7, e3), h);
    t[2] = scaled((int64_t(lsi) * 1200) >> 7, e5);
    t[3] = scaled((int64_t(lsi) * 900) >> 7, e5);
    t[4] = l > 0 ? scaled(48, imath_exp(-3 * l)) : 48;
    t[5] = scaled(camera->cameraZ, imath_exp(-5 * l));
    t[6] = static_cast<int32_t>((int64_t(lsi) * 500) >> 7);
    for (int c = 0; c < DILOD_CLASS_LIMITS; c++) t[7 + c] = scaled(scaled(kClassLimits[c], e5), h);
    for (int i = 0; i < 6; i++) t[15 + i] = scaled(kPoiLimits[i], e3);
    t[21] = scaled(int64_t(camera->distance) * 8, e5);
    for (int i = 0; i < 11; i++) t[22 + i] = kFixed[i];
    // Mended: a fixed line-feature distance ended railways and borders in mid-view when zoomed out.
    t[32] = scaled(kFixed[10], h);
}

int dilod_levelForScale(const LevelOfDetail *lod, uint32_t base, uint32_t scale)
{
    uint64_t b = static_cast<uint32_t>(static_cast<int32_t>(base) + 4 * lod->level);
    for (int i = 7; i >= 0; i--) {
        uint64_t v = (b * static_cast<uint32_t>(imath_exp(1024 + ((1 - i) * 1024) / 6))) >> 8;
        if (v >= scale) return i;
    }
    return 0;
}

int dilod_classForDistance(const LevelOfDetail *lod, int32_t depth)
{
    for (int c = DILOD_CLASS_LIMITS - 1; c >= 0; c--)
        if (lod->thresholds[7 + c] >= depth) return c;
    return -1;
}
