// The window with the generated map CD in its drive and a unit plugged in: how it looks, the
// grid of chosen zones as the window and the layer boxes change, and a zone the CD's
// catalogue cannot give.
#include "mapcd_fixture.h"

#include <QCheckBox>
#include <QTest>

namespace {

class MapCDCommands : public MapCDWindow {
protected:
    static QStringList rows(QTableWidget *grid)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->item(r, 1) ? grid->item(r, 1)->text() : QString());
        return out;
    }
    int64_t sizeOf(const char *code, const TZoneMapFlags &f)
    {
        return ZoneSizeOnCD(dir.filePath("cd/Data"), code, {f.WaterAndParks, f.WaterAndParks, f.POIs, f.Roads, true, f.Contours});
    }
};

TEST_F(MapCDCommands, WindowWithTheCDAndTheUnit)
{
    TfrmMapDownloader &w = start();
    QApplication::processEvents();
    EXPECT_FALSE(part(w, "lblNoCD")->isVisible());
    EXPECT_TRUE(w.MenuItem("mFindCity")->isEnabled());
    EXPECT_EQ(entries(w, "lbMainMemory").value(0), "(0Mb) Speech Size");
    EXPECT_EQ(part<QLabel>(w, "lblSelected2")->text(), "Selected: 0.0KB");
    EXPECT_TRUE(w.grab().save(screenshotFile("mainwin-cd-unit.png")));
    // the unit's side: its media with the voices' line
    part<QTabWidget>(w, "PageControl2")->setCurrentWidget(part(w, "tsOnDevice"));
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(screenshotFile("mainwin-cd-unit-device.png")));
}

// The grid's name column takes what the window's width leaves; a zone the catalogue cannot
// give takes no row.
TEST_F(MapCDCommands, GridFollowsTheWindowAndSkipsUnknownZones)
{
    TfrmMapDownloader &w = start();
    auto *grid = part<QTableWidget>(w, "sgdDesciption");
    part<QTabWidget>(w, "PageControl2")->setCurrentWidget(part(w, "tsPC"));
    w.zoneMap()->SelectedZones = {99, 1};
    w.sgdRefresh();
    EXPECT_EQ(rows(grid), QStringList({"Nordmark", "", "", ""}));
    EXPECT_TRUE(part<QLabel>(w, "lblSelected2")->text().startsWith("Selected: "));
    EXPECT_NE(part<QLabel>(w, "lblSelected2")->text(), "Selected: 0.0KB");
    for (int width : {1000, 1400, 900}) {
        w.resize(width, 700);
        QApplication::processEvents();
        EXPECT_EQ(grid->columnWidth(0), 20) << width;
        EXPECT_EQ(grid->columnWidth(1), grid->viewport()->width() - 85) << width;
        EXPECT_EQ(grid->columnWidth(2), 65) << width;
    }
}

// Ticking a layer box gives the chosen zones' sizes for the layers that will be copied, and
// the choice stays.
TEST_F(MapCDCommands, LayerBoxesRecomputeTheChoice)
{
    TfrmMapDownloader &w = start();
    ASSERT_FALSE(w.refreshOnConnect());
    w.MenuItem("mSelectLayers")->trigger();
    QApplication::processEvents();
    w.zoneMap()->SelectedZones = {1};
    w.sgdRefresh();
    auto *grid = part<QTableWidget>(w, "sgdDesciption");
    auto *water = part<QCheckBox>(w, "WaterCheckBox");
    const auto nordmark = [grid]() -> QString {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 1) && grid->item(r, 1)->text() == "Nordmark")
                return grid->item(r, 2)->text();
        return "(no row)";
    };
    QList<int> chosen;
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(water, Qt::LeftButton, {}, QPoint(8, water->height() / 2));
        EXPECT_EQ(w.zoneMapFlags().WaterAndParks, water->isChecked());
        // the zone is chosen again as a click chooses it, with its outer area
        QList<int> now = w.zoneMap()->SelectedZones;
        std::sort(now.begin(), now.end());
        EXPECT_TRUE(now.contains(1));
        if (round > 0) {
            EXPECT_EQ(now, chosen) << "the choice stays";
        }
        chosen = now;
        EXPECT_EQ(nordmark(), FormatMemSize(sizeOf("NORD", w.zoneMapFlags()))) << water->isChecked();
    }
    EXPECT_NE(sizeOf("NORD", {true, true, true, true}), sizeOf("NORD", {true, true, false, true}))
        << "the CD's zone has water layers, so the box matters";
}

} // namespace
