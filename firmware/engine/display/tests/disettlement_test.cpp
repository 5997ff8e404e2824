// Tests of the settlement names: collected from a written POI map (marker entries only, in
// view), the larger places placed first where boxes would overlap, at most 30 kept, white text
// on the dark box where they are drawn, and in 3D the label font of their depth.
#include "engine/display/di3dengi.h"
#include "engine/display/dicolour.h"
#include "engine/display/diframe.h"
#include "engine/display/difonts.h"
#include "engine/display/diinit.h"
#include "engine/display/diline.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipoi.h"
#include "engine/display/disettlement.h"
#include "engine/display/display.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/mapdata/tests/poifixture.h"
#include "guidef/builtinfonts.h"
#include "mapbitmap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

constexpr int32_t kX = 1000000, kY = 5000000;

struct Town {
    int dx, dy; // world units from the view centre
    int type;   // -1: no type byte (0)
    bool marker;
};

class SettlementNames : public PoiFixture {
  protected:
    void SetUp() override
    {
        PoiFixture::SetUp();
        dipoi_install(dineighbours_get());
        enlog_setLevelMask(LOG_CH_DISPLAY, LOG_WARN | LOG_ERROR);
        graph_setFontTable(fonts_builtinTable());
    }

    // The towns around the centre (kX + 13500, kY + 9000); their names are the model's places.
    void write(const std::vector<Town> &towns)
    {
        model_ = samplePoiMap(kX, kY, 60, 3);
        model_.levelMinRank = {0, 1, 2, 3};
        while (model_.places.size() < towns.size() + 1) model_.places.push_back(model_.places.back());
        model_.settlements.clear();
        for (size_t i = 0; i < towns.size(); i++) {
            mapgen::PoiSettlement s;
            s.place = int(i + 1);
            s.name = "TOWN" + std::to_string(i);
            model_.places[i + 1].names[0] = s.name;
            s.x = kX + 13500 + towns[i].dx;
            s.y = kY + 9000 + towns[i].dy;
            s.marker = towns[i].marker;
            s.extra = towns[i].type;
            model_.settlements.push_back(s);
        }
        addPoiMap(model_.fileName, mapgen::writePoiMap(model_));
        ASSERT_EQ(startPoiEngine(), 1);
        ASSERT_EQ(diinit_init(), 1);
        for (int slot = 0; slot < 8; slot++) difonts_setFont(slot, graph_findFont("Tahoma", 10, 1, 0));
        display_setCentre(kX + 13500, kY + 9000);
        display_setScale(3000); // level 0, where the settlements are
    }

    std::unique_ptr<MapBitmap> frame(int depth = 16)
    {
        auto bm = std::make_unique<MapBitmap>(320, 240, depth);
        dicolour_init();
        display_redraw(bm->get());
        return bm;
    }

    // Name -> placed, over what the last frame collected.
    static std::map<std::string, bool> placed()
    {
        const SettlementNameSet *s = disettlementnameset_get();
        std::map<std::string, bool> out;
        for (int i = 0; i < s->count; i++) out[disettlementnameset_name(s, i)] = false;
        for (int k = 0; k < s->placedCount; k++) out[disettlementnameset_name(s, s->placed[k])] = true;
        return out;
    }

    mapgen::PoiMap model_;
};

TEST_F(SettlementNames, LargerPlacesWinAndOnlyMarkedOnesInViewAreCollected)
{
    write({
        {0, 0, 0, true},        // TOWN0 small, at the centre
        {30, 0, 3, true},       // TOWN1 type 3, 3 pixels right of it: wins the overlap
        {0, -600, 1, true},     // TOWN2 clear of both
        {0, 600, 2, false},     // TOWN3 without the marker: no name
        {600, 600, 7, true},    // TOWN4 type 7: collected, never placed
        {90000, 0, 3, true},    // TOWN5 far outside the view
        {-600, 600, -1, true},  // TOWN6 no type byte: type 0
    });
    frame();
    const std::map<std::string, bool> want = {
        {"TOWN0", false}, {"TOWN1", true}, {"TOWN2", true}, {"TOWN4", false}, {"TOWN6", true}};
    EXPECT_EQ(placed(), want);
    // Every placed box is registered for the road names, none overlapping another.
    const LabelLineStore *store = diline_get();
    ASSERT_GE(diline_getBoxCount(store), 3);
    for (int i = 0; i < diline_getBoxCount(store); i++)
        for (int j = i + 1; j < diline_getBoxCount(store); j++) {
            DisplayLine a, b;
            diline_getBox(store, i, &a);
            diline_getBox(store, j, &b);
            const bool apart = std::max(a.x0, a.x1) < std::min(b.x0, b.x1) ||
                               std::max(b.x0, b.x1) < std::min(a.x0, a.x1) ||
                               std::max(a.y0, a.y1) < std::min(b.y0, b.y1) ||
                               std::max(b.y0, b.y1) < std::min(a.y0, a.y1);
            EXPECT_TRUE(apart) << i << " " << j;
        }
}

TEST_F(SettlementNames, DrawnWhiteOnTheDarkBoxAtBothDepths)
{
    write({{0, 0, 2, true}});
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        auto bm = frame(depth);
        ASSERT_EQ(disettlementnameset_get()->placedCount, 1);
        int32_t sx, sy;
        display_worldToScreen(&sx, &sy, kX + 13500, kY + 9000);
        DisplayLine box;
        dilabel_drawSettlement("TOWN0", sx, sy, 0, 0, 0, 2, &box, display_getViewport());
        const int white = graph_rgbToPixel(255, 255, 255);
        int text = 0, background = 0;
        for (int y = box.y0 + 1; y < box.y1; y++)
            for (int x = box.x0 + 1; x < box.x1; x++) (bm->at(x, y) == white ? text : background)++;
        EXPECT_GT(text, 20);
        EXPECT_GT(background, text);
        // Outside the box the map is untouched by the label.
        EXPECT_NE(bm->at(box.x1 + 1, sy), white);
    }
}

TEST_F(SettlementNames, AtMostThirtyAreKept)
{
    std::vector<Town> many;
    for (int i = 0; i < 36; i++) many.push_back({(i % 6 - 3) * 220, (i / 6 - 3) * 150, 0, true});
    write(many);
    frame();
    EXPECT_EQ(disettlementnameset_get()->count, DISETTLEMENT_MAX);
    EXPECT_GT(disettlementnameset_get()->placedCount, 0);

    SettlementNameSet set = {};
    for (int i = 0; i < 40; i++) disettlementnameset_add(&set, std::string(71, char('A' + i % 26)).c_str(), {0, 0}, 0);
    EXPECT_EQ(set.count, DISETTLEMENT_MAX);
    EXPECT_LE(set.poolUsed, DISETTLEMENT_POOL_SIZE);
    EXPECT_EQ(disettlementnameset_add(&set, "", {0, 0}, 0), 0);
}

TEST_F(SettlementNames, In3DFarNamesAreSmallerAndStandWhereTheyProject)
{
    // Ahead of the camera along north: one at the view centre, one farther up the road (still
    // within the POI distance).
    write({{0, 0, 0, true}, {0, 450, 0, true}, {0, 2400, 0, true}});
    di3Dengi_set3DMode(1);
    di3Dengi_setCameraDistance(400);
    frame();
    const SettlementNameSet *s = disettlementnameset_get();
    ASSERT_EQ(s->count, 2) << "the third lies beyond the POI distance";
    const Camera3D &c = *di3Dengi_getCamera();
    int heights[2] = {0, 0};
    Viewport frame3D = *display_getViewport();
    frame3D.is3D = 1;
    for (int i = 0; i < 2; i++) {
        int32_t depth;
        const SettlementName &e = s->entries[i];
        ScreenPoint p = di3Dengi_projectGroundPointDepth(e.position.x - c.cameraX, e.position.y - c.cameraY, &depth);
        ASSERT_GT(depth, 0) << i;
        DisplayLine box;
        dilabel_drawSettlement(disettlementnameset_name(s, i), p.x, p.y, 0, 0, 0, 0, &box, &frame3D);
        EXPECT_NEAR((box.x0 + box.x1) / 2, p.x, 1) << i;
        heights[e.position.y > kY + 9000 ? 1 : 0] = std::abs(box.y1 - box.y0);
    }
    EXPECT_GT(heights[0], heights[1]) << "the far name in a smaller font";
    di3Dengi_set3DMode(0);
}

} // namespace
