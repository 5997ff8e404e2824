// The cable pulled for a moment during a copy chosen on the globe, and put back before the
// program's own device timer looked: the first query that sees the unit again clears the
// half-copied zone, and the choice was cleared with the message that names the zone, not kept on
// the globe for an add command that installs nothing.
#include "mapcd_fixture.h"

#include <QDeadlineTimer>

namespace {

using UnitReturn = MapCDWindow;

qint64 bytesBelow(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

TEST_F(UnitReturn, ShortPullDuringACopyLeavesNothingBehind)
{
    TUnitSettings unit;
    unit.bytesPerPoll = 2048; // many polls per file, so the pull lands in the middle
    // a card whose free space reads the same whole MB with the half copy on it: the device
    // query's check of the card's free MB sees no change, as on a real card most of the time
    unit.cardBytes = 257LL * 1048576 - 1;
    TfrmMapDownloader &w = start(unit);
    const QStringList before = filesOn(unitRoot() + "/b");
    clickZone(w, "SUED");
    ASSERT_EQ(w.zoneMap()->SelectedZones, QList<int>({2, 4}));
    auto *total = part<QProgressBar>(w, "TotalProgress");
    bool pulled = false;
    QObject::connect(total, &QProgressBar::valueChanged, [&](int v) {
        if (v > 0 && !pulled) pulled = unitPlug(units.toStdString(), 0, false);
    });
    qApp->removeEventFilter(&muffler); // from here the program's own device timer runs
    TCopyErrorCloser closer;
    w.MenuItem("mAddSD")->trigger();
    ASSERT_TRUE(pulled);
    EXPECT_EQ(closer.seen.join('|').toStdString(), "The unit did not answer for a while: Suedland is not installed on Wyv SD. "
                                                 "Your Wyv does not answer now.");
    // the choice went with the message: nothing on the globe, the grid or the add commands
    EXPECT_EQ(w.globe()->LayerStore()->SelectedCount(), 0);
    EXPECT_TRUE(w.zoneMap()->SelectedZones.isEmpty());
    EXPECT_FALSE(w.MenuItem("mAddSD")->isEnabled());
    auto *grid = part<QTableWidget>(w, "sgdDesciption");
    for (int r = 0; r < grid->rowCount(); ++r)
        EXPECT_TRUE(!grid->item(r, 1) || grid->item(r, 1)->text().isEmpty()) << r;

    // back before any device query: no query ran during the copy, and none runs before this
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
    ASSERT_TRUE(filesOn(unitRoot() + "/b").contains("download.ini")) << "the unit kept the start of the copy";
    ASSERT_LT(bytesBelow(unitRoot() + "/b"), 1048576) << "the half copy stays within the card's spare MB";
    bool seenGone = false;
    const QDeadlineTimer deadline(90000); // the timer queries every fifth 2 s tick
    while (filesOn(unitRoot() + "/b") != before && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        seenGone = seenGone || !w.deviceConnected();
    }
    EXPECT_EQ(filesOn(unitRoot() + "/b").join(',').toStdString(), before.join(',').toStdString());
    EXPECT_FALSE(seenGone) << "the window never saw the unit gone";
    EXPECT_TRUE(w.deviceConnected());
    qApp->installEventFilter(&muffler);

    // a new choice is whole again: its size shown, and Add installs it
    clickZone(w, "SUED");
    ASSERT_EQ(w.zoneMap()->SelectedZones, QList<int>({2, 4}));
    EXPECT_NE(part<QLabel>(w, "lblTotal")->text(), "Total size of maps selected: 0.0KB");
    w.MenuItem("mAddSD")->trigger();
    EXPECT_EQ(listed(unitRoot() + "/b"), QStringList({"SUED", "BASE"}));
}

} // namespace
