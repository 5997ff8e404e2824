// The cable pulled for a moment during a copy chosen on the globe: once the unit is back, the
// half-copied zone goes at the first device query, and the choice is cleared with the message
// that names the zone, not kept on the globe for an add command that installs nothing.
#include "mapcd_fixture.h"

#include <QMessageBox>

namespace {

using UnitReturn = MapCDWindow;

TEST_F(UnitReturn, ShortPullDuringACopyLeavesNothingBehind)
{
    TUnitSettings unit;
    unit.bytesPerPoll = 2048; // many polls per file, so the pull lands in the middle
    TfrmMapDownloader &w = start(unit);
    const QStringList before = filesOn(unitRoot() + "/b");
    clickZone(w, "SUED");
    ASSERT_EQ(w.zoneMap()->SelectedZones, QList<int>({2, 4}));
    auto *total = part<QProgressBar>(w, "TotalProgress");
    bool pulled = false;
    QObject::connect(total, &QProgressBar::valueChanged, [&](int v) {
        if (v > 0 && !pulled) pulled = unitPlug(units.toStdString(), 0, false);
    });
    TCopyErrorCloser closer;
    w.MenuItem("mAddSD")->trigger();
    ASSERT_TRUE(pulled);
    EXPECT_EQ(closer.seen.join('|').toStdString(), "The unit stopped answering: Suedland is not installed on Wyv SD.");
    // the choice went with the message: nothing on the globe, the grid or the add commands
    EXPECT_EQ(w.globe()->LayerStore()->SelectedCount(), 0);
    EXPECT_TRUE(w.zoneMap()->SelectedZones.isEmpty());
    EXPECT_FALSE(w.MenuItem("mAddSD")->isEnabled());
    auto *grid = part<QTableWidget>(w, "sgdDesciption");
    for (int r = 0; r < grid->rowCount(); ++r)
        EXPECT_TRUE(!grid->item(r, 1) || grid->item(r, 1)->text().isEmpty()) << r;

    // back before any device query saw it gone: the first query clears the zone's start
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
    ASSERT_TRUE(filesOn(unitRoot() + "/b").contains("download.ini")) << "the unit kept the start of the copy";
    for (int tick = 0; tick < 5 && filesOn(unitRoot() + "/b") != before; ++tick)
        w.timConnectedTimer(nullptr);
    EXPECT_EQ(filesOn(unitRoot() + "/b"), before);
    EXPECT_TRUE(w.deviceConnected());

    // a new choice is whole again: its size shown, and Add installs it
    clickZone(w, "SUED");
    ASSERT_EQ(w.zoneMap()->SelectedZones, QList<int>({2, 4}));
    EXPECT_NE(part<QLabel>(w, "lblTotal")->text(), "Total size of maps selected: 0.0KB");
    w.MenuItem("mAddSD")->trigger();
    EXPECT_EQ(listed(unitRoot() + "/b"), QStringList({"SUED", "BASE"}));
}

} // namespace
