// Tests of the POI layer: the rank list (better ranks win overlaps, inclusive squares, ties by
// fields whatever the order, the 39 kept), kept squares never overlapping on a crowded card,
// icons from the map's bm file or a framed square without one, balanced locks, type filtering.
#include "engine/display/di3dengi.h"
#include "engine/display/dicolour.h"
#include "engine/display/diframe.h"
#include "engine/display/diinit.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipoi.h"
#include "engine/display/dipoitypes.h"
#include "engine/display/display.h"
#include "engine/display/diworld.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grmain.h"
#include "engine/mapdata/ensvm.h"
#include "engine/mapdata/tests/poifixture.h"
#include "mapbitmap.h"
#include "bmwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

PlacedPoi poi(int importance, int x, int y, uint32_t record, int type = 0)
{
    PlacedPoi e;
    dipoiranklist_makeEntry(&e, importance, type, 0, {x, y}, {x, y}, 0, record);
    return e;
}

std::vector<uint32_t> records(const PoiRankList &l)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < l.count; i++) out.push_back(l.entries[i].recordOffset);
    return out;
}

TEST(PoiRankList, BetterRanksWinOverlapsWhateverTheOrder)
{
    struct Case {
        const char *what;
        std::vector<PlacedPoi> pois;
        std::vector<uint32_t> kept; // in rank order
    };
    const Case cases[] = {
        {"importance 3 over 1", {poi(1, 100, -100, 1), poi(3, 105, -100, 2)}, {2}},
        {"20 pixels apart touch", {poi(2, 100, -100, 1), poi(1, 120, -100, 2)}, {1}},
        {"21 pixels apart both stay", {poi(2, 100, -100, 1), poi(1, 121, -100, 2)}, {1, 2}},
        {"same rank: the lower type", {poi(2, 100, -100, 7, 5), poi(2, 101, -100, 3, 4)}, {3}},
        {"same rank and type: the lower record", {poi(2, 100, -100, 9), poi(2, 100, -110, 4)}, {4}},
        {"the same POI twice counts once", {poi(2, 100, -100, 9), poi(2, 100, -100, 9)}, {9}},
        {"a better one clears two", {poi(0, 90, -100, 1), poi(0, 110, -100, 2), poi(3, 100, -100, 3)}, {3}},
    };
    for (const Case &c : cases) {
        std::vector<PlacedPoi> order = c.pois;
        std::sort(order.begin(), order.end(),
                  [](const PlacedPoi &a, const PlacedPoi &b) { return a.recordOffset < b.recordOffset; });
        do {
            SCOPED_TRACE(c.what);
            PoiRankList list = {};
            for (const PlacedPoi &p : order) dipoiranklist_add(&list, &p);
            EXPECT_EQ(records(list), c.kept);
        } while (std::next_permutation(order.begin(), order.end(), [](const PlacedPoi &a, const PlacedPoi &b) {
            return a.recordOffset < b.recordOffset;
        }));
    }
}

TEST(PoiRankList, KeepsTheBest39)
{
    PoiRankList list = {};
    // 45 apart from each other, the worse ones first; record = rank order.
    for (int i = 44; i >= 0; i--) {
        PlacedPoi p = poi(3, 30 * i, -50, static_cast<uint32_t>(100 + i));
        dipoiranklist_add(&list, &p);
    }
    ASSERT_EQ(list.count, DIPOIRANKLIST_MAX);
    for (int i = 0; i < list.count; i++) EXPECT_EQ(list.entries[i].recordOffset, static_cast<uint32_t>(100 + i));
    PlacedPoi late = poi(0, 5000, -50, 1); // ranks behind all 39
    dipoiranklist_add(&list, &late);
    EXPECT_EQ(list.count, DIPOIRANKLIST_MAX);
    EXPECT_EQ(list.entries[DIPOIRANKLIST_MAX - 1].recordOffset, 138u);
}

constexpr int32_t kX = 1000000, kY = 5000000;

class PoiLayer : public PoiFixture {
  protected:
    void SetUp() override
    {
        PoiFixture::SetUp();
        dipoi_install(dineighbours_get());
        enlog_setLevelMask(LOG_CH_DISPLAY, LOG_WARN | LOG_ERROR);
        model_ = samplePoiMap(kX, kY, 600, 11);
        model_.levelMinRank = {0, 1, 2, 3}; // every display level has its sectors
        written_ = mapgen::writePoiMap(model_);
        addPoiMap(model_.fileName, written_);
    }

    void start()
    {
        ASSERT_EQ(startPoiEngine(), 1);
        ASSERT_EQ(diinit_init(), 1);
        display_setCentre(kX + 13500, kY + 9000);
        display_setScale(8000);
    }

    // Every icon name of the types, a side x side picture of one colour index.
    void writeIcons(int colour, int side = 16)
    {
        std::set<std::string> names;
        for (const mapgen::PoiType &t : model_.types) names.insert(t.icon);
        std::vector<BmRecord> icons;
        for (const std::string &n : names) {
            BmRecord r{n, side, side, 8, true, false, std::vector<uint8_t>(size_t(side * side), uint8_t(colour))};
            icons.push_back(r);
        }
        ASSERT_TRUE(bmwriter_save(
            (hostPath('b', "korvex/pois") / mapgen::poiIconFileName(model_.fileName)).string(), icons));
    }

    std::unique_ptr<MapBitmap> frame(int depth)
    {
        auto bm = std::make_unique<MapBitmap>(320, 240, depth);
        dicolour_init();
        display_redraw(bm->get());
        return bm;
    }

    static ScreenPoint centre(const PlacedPoi &e) { return {e.x0 + DIPOI_SQUARE_HALF, e.y0 + DIPOI_SQUARE_HALF}; }

    mapgen::PoiMap model_;
    mapgen::WrittenPoiMap written_;
};

TEST_F(PoiLayer, KeptSquaresNeverOverlapABetterRankedOne)
{
    start();
    frame(16);
    const PoiRankList *l = diworld_getPoiRankList();
    ASSERT_GT(l->count, 10);
    for (int i = 0; i < l->count; i++)
        for (int j = i + 1; j < l->count; j++) {
            const PlacedPoi &a = l->entries[i], &b = l->entries[j];
            EXPECT_LT(dipoiranklist_compare(&a, &b), 0) << i << " " << j;
            EXPECT_TRUE(a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0) << i << " " << j;
        }
    // Brute force over the model: the best-ranked POI in view always stays, and every kept one
    // is a POI of the map at its place.
    int bestRank = 4;
    for (const mapgen::Poi &p : model_.pois) {
        int32_t sx, sy;
        display_worldToScreen(&sx, &sy, p.x, p.y);
        if (sx >= 0 && sx < 320 && sy <= 0 && sy > -240) bestRank = std::min(bestRank, 3 - int(p.rank));
    }
    EXPECT_EQ(l->entries[0].rank, bestRank);
    for (int i = 0; i < l->count; i++) {
        const PlacedPoi &e = l->entries[i];
        bool found = false;
        for (const mapgen::Poi &p : model_.pois)
            found |= p.x == e.position.x && p.y == e.position.y && 3 - int(p.rank) == e.rank;
        EXPECT_TRUE(found) << i;
    }
}

TEST_F(PoiLayer, IconsFromTheMapsBitmapFileOrAFramedSquare)
{
    // None, one that fits the workspace, one 100 x 100 that does not.
    for (int side : {0, 16, 100}) {
        SCOPED_TRACE(side);
        const bool icons = side == 16;
        if (side > 0) writeIcons(77, side);
        start();
        for (int depth : {8, 16}) {
            SCOPED_TRACE(depth);
            auto bm = frame(depth);
            const PoiRankList *l = diworld_getPoiRankList();
            ASSERT_GT(l->count, 0);
            // The last drawn lies on top of its neighbours.
            const ScreenPoint c = centre(l->entries[l->count - 1]);
            if (icons) {
                // 8-bit icon pixels go through the palette at 16 bits: only the index is exact.
                if (depth == 8) { EXPECT_EQ(bm->at(c.x, c.y), 77); }
                EXPECT_NE(bm->at(c.x - 6, c.y + 6), dicolour_getSchemeColour(2));
            } else {
                EXPECT_EQ(bm->at(c.x, c.y), dicolour_getSchemeColour(1));
                // The border's middles; its corners keep the fill.
                EXPECT_EQ(bm->at(c.x, c.y - 3), dicolour_getSchemeColour(2));
                EXPECT_EQ(bm->at(c.x - 3, c.y), dicolour_getSchemeColour(2));
                EXPECT_EQ(bm->at(c.x, c.y + 2), dicolour_getSchemeColour(2));
                EXPECT_EQ(bm->at(c.x + 2, c.y), dicolour_getSchemeColour(2));
                EXPECT_NE(bm->at(c.x, c.y + 3), dicolour_getSchemeColour(1));
                EXPECT_NE(bm->at(c.x + 3, c.y), dicolour_getSchemeColour(1));
            }
        }
        EXPECT_EQ(dipoimap_getIcon(poiMap(0), "no_such_icon") == nullptr, true);
    }
}

TEST_F(PoiLayer, LocksBalanceAfterEveryFrame)
{
    writeIcons(40);
    start();
    const int chunks = lockedPoiChunks();
    for (uint32_t scale : {3000u, 8000u, 30000u, 140000u}) {
        display_setScale(scale);
        frame(8);
        EXPECT_EQ(lockedPoiChunks(), chunks) << scale;
        // Sector headers stay pinned while their data is cached; drawing again pins no more.
        const int headers = svm_getLockedCount();
        frame(8);
        EXPECT_EQ(svm_getLockedCount(), headers) << scale;
        EXPECT_EQ(lockedPoiChunks(), chunks) << scale;
    }
}

TEST_F(PoiLayer, AHiddenTypeIsNotDrawn)
{
    start();
    frame(8);
    const PoiRankList *l = diworld_getPoiRankList();
    ASSERT_GT(l->count, 0);
    const int type = l->entries[0].type;
    char name[DIPOITYPES_TEXT];
    enpoi_getTypeNameDefault(name, poiMap(0), type);
    const int shown = dipoitypelist_selectMap(poiMap(0));
    PoiTypeDescription d;
    int hidden = -1;
    for (int i = 0; dipoitypelist_getType(&d, i); i++)
        if (std::strcmp(d.defaultName, name) == 0 && d.category == enpoi_getTypeCategory(poiMap(0), type)) hidden = i;
    ASSERT_GE(hidden, 0);
    dipoitypelist_setShown(hidden, 0);
    EXPECT_EQ(dipoitypelist_selectMap(poiMap(0)), shown - 1);
    EXPECT_FALSE(dipoitypelist_isTypeShownInMap(type));
    frame(8);
    for (int i = 0; i < l->count; i++) EXPECT_NE(l->entries[i].type, type) << i;
    dipoitypelist_setShown(hidden, 1);
}

} // namespace

namespace {

TEST_F(PoiLayer, In3DPoisStandWhereTheyProjectFarOnesDrawnFirst)
{
    start();
    di3Dengi_set3DMode(1);
    di3Dengi_setCameraDistance(3000);
    frame(16);
    const PoiRankList *l = diworld_getPoiRankList();
    ASSERT_GT(l->count, 3);
    const Camera3D &c = *di3Dengi_getCamera();
    for (int i = 0; i < l->count; i++) {
        const PlacedPoi &e = l->entries[i];
        EXPECT_GT(e.depth, 0) << i;
        int32_t depth;
        ScreenPoint s = di3Dengi_projectGroundPointDepth(e.position.x - c.cameraX, e.position.y - c.cameraY, &depth);
        EXPECT_EQ(centre(e).x, s.x) << i;
        EXPECT_EQ(centre(e).y, s.y) << i;
        EXPECT_EQ(e.depth, depth) << i;
        if (i > 0) {
            EXPECT_GE(l->entries[i - 1].depth, e.depth) << "drawn far to near";
        }
    }
    di3Dengi_set3DMode(0);
}

} // namespace

namespace {

// In 3D a POI counts only up to the POI distance for its depth factor (threshold 22, eight
// camera distances at detail 0): a close camera over a wide map ranks the near POIs, none beyond.
TEST_F(PoiLayer, In3DPoisBeyondThePoiDistanceAreLeftOut)
{
    start();
    di3Dengi_set3DMode(1);
    di3Dengi_setCameraDistance(300);
    di3Dengi_setTiltAngle(65);
    frame(16);
    const PoiRankList *l = diworld_getPoiRankList();
    const Camera3D &c = *di3Dengi_getCamera();
    ASSERT_GT(l->count, 0);
    for (int i = 0; i < l->count; i++) {
        const PlacedPoi &e = l->entries[i];
        EXPECT_FALSE(dipoi_isBeyondRel(e.position.x - c.cameraX, e.position.y - c.cameraY)) << i;
    }
    // The check means something: POIs of the map lie on the ground in view beyond that distance.
    int beyondInView = 0;
    for (const mapgen::Poi &p : model_.pois) {
        const WorldPoint rel = {p.x - c.cameraX, p.y - c.cameraY};
        if (di3Dengi_isPointVisibleRel(rel, &c.footprintPlanes) && dipoi_isBeyondRel(rel.x, rel.y)) beyondInView++;
    }
    EXPECT_GT(beyondInView, 0);
    int32_t e, f;
    di3Dengi_getDepthFactorRel(0, 8 * 300 * 2, &e, &f);
    EXPECT_TRUE(dipoi_isBeyondRel(0, 8 * 300 * 2)) << "sixteen camera distances ahead";
    EXPECT_FALSE(dipoi_isBeyondRel(0, 300)) << "one camera distance ahead";
    di3Dengi_set3DMode(0);
    di3Dengi_setTiltAngle(54);
}

} // namespace
