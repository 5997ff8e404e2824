// Tests of the media events: the first drive letter is the lowest mask bit, notices raise only
// their assigned events, and the host watcher sees drives, discs and the unit.
#include "CDEvents.h"
#include "USBEvents.h"
#include "platform.h"
#include "unitlayout.h"
#include "winpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every event of both components, recorded as "<event>:<letter>".
struct TRecorder {
    // Entries stand in the order the events came. Tests compare the whole list, so an extra,
    // missing or misplaced event fails as well.
    QStringList seen;
    // With all set to false only the change and disc arrival events are assigned, which lets a
    // test send a notice whose event has no handler. The handlers keep this recorder's address, so
    // it must stay in place while notices arrive.
    void assign(TUSBEvents &u, bool all = true)
    {
        u.OnChange = [this](QObject *) { seen << "Change"; };
        u.After_CD_Arrival = [this](QObject *, QChar l) { seen << QString("CdArrival:") + l; };
        if (all) {
            u.After_CD_Remove = [this](QObject *, QChar l) { seen << QString("CdRemove:") + l; };
            u.OnRemoveable_Drive_Arrive = [this](QObject *, QChar l) { seen << QString("DriveArrive:") + l; };
            u.OnRemoveable_Drive_Remove = [this](QObject *, QChar l) { seen << QString("DriveRemove:") + l; };
        }
    }
    void assign(TCDEvents &c, bool all = true)
    {
        c.AfterArrival = [this](QObject *, QChar l) { seen << QString("CD.Arrival:") + l; };
        if (all)
            c.AfterRemove = [this](QObject *, QChar l) { seen << QString("CD.Remove:") + l; };
    }
};

// Keeps the real watcher factory aside and removes it, so that no actual drive of the test machine
// can add events. The host test puts it back.
class MediaEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostWatcher = Platform().makeMediaWatcher;
        Platform().makeMediaWatcher = nullptr; // handlers are fed by hand here
    }
    TPlatformGuard guard;
    std::function<std::unique_ptr<IMediaWatcher>()> hostWatcher;
};

// Bit 0 is A and bit 25 is Z. 0x6 has bits 1 and 2 set, B and C, and gives B; an empty mask gives
// a null character, not a letter.
TEST_F(MediaEvents, FirstDriveLetterIsTheLowestBit)
{
    EXPECT_EQ(FirstDriveLetter(0x1), QChar('A'));
    EXPECT_EQ(FirstDriveLetter(0x10), QChar('E'));
    EXPECT_EQ(FirstDriveLetter(0x6), QChar('B'));
    EXPECT_EQ(FirstDriveLetter(0x2000000), QChar('Z'));
    EXPECT_TRUE(FirstDriveLetter(0).isNull());
}

TEST_F(MediaEvents, NoticesRaiseTheAssignedEventsOnly)
{
    // Each notice goes to both components. The media flag separates a disc from a drive: with it
    // both report, without it only the USB component does and the CD list stays empty.
    struct Case {
        TDeviceChangeNotice notice;
        bool allAssigned;
        QStringList usb, cd;
    } cases[] = {
        {{kDeviceArrival, kDeviceTypeVolume, 0x10, kVolumeMediaFlag}, true, {"CdArrival:E"}, {"CD.Arrival:E"}},
        {{kDeviceRemoveComplete, kDeviceTypeVolume, 0x10, kVolumeMediaFlag}, true, {"CdRemove:E"}, {"CD.Remove:E"}},
        {{kDeviceRemoveComplete, kDeviceTypeVolume, 0x10, kVolumeMediaFlag}, false, {}, {}},
        {{kDeviceArrival, kDeviceTypeVolume, 0x6, 0}, true, {"DriveArrive:B"}, {}},
        {{kDeviceRemoveComplete, kDeviceTypeVolume, 0x1, 0}, true, {"DriveRemove:A"}, {}},
        {{kDeviceArrival, kDeviceTypeVolume, 0, kVolumeMediaFlag}, true, {}, {}}, // no letter: nothing
        {{kDeviceArrival, 3, 0x10, kVolumeMediaFlag}, true, {}, {}},             // not a volume
        {{0x8001, kDeviceTypeVolume, 0x10, kVolumeMediaFlag}, true, {}, {}},     // query remove
        {{kDevNodesChanged, 0, 0, 0}, true, {"Change"}, {}},
        {{kDevNodesChanged, 0, 0, 0}, false, {"Change"}, {}},
    };
    for (const Case &c : cases) {
        // New components for each case, so handlers assigned for one cannot answer in the next.
        TUSBEvents usb;
        TCDEvents cd;
        TRecorder r, rc;
        r.assign(usb, c.allAssigned);
        rc.assign(cd, c.allAssigned);
        usb.HandleDeviceChange(c.notice);
        cd.HandleDeviceChange(c.notice);
        EXPECT_EQ(r.seen, c.usb) << std::hex << c.notice.Code << " " << c.notice.UnitMask << " " << c.notice.Flags;
        EXPECT_EQ(rc.seen, c.cd) << std::hex << c.notice.Code << " " << c.notice.UnitMask;
    }
    TUSBEvents unassigned; // nothing assigned: nothing happens
    unassigned.HandleDeviceChange({kDevNodesChanged, 0, 0, 0});
}

// The CD and USB components together poll the drives once: one watcher, every notice to both.
TEST_F(MediaEvents, BothComponentsShareOneWatcher)
{
    // Counts itself in and out through the pointer and keeps the callback given to start(), so the
    // test can send notices itself.
    struct TFake : IMediaWatcher {
        int *Alive;
        std::function<void(const TDeviceChangeNotice &)> Notify;
        explicit TFake(int *alive) : Alive(alive) { ++*Alive; }
        ~TFake() override { --*Alive; }
        void start(std::function<void(const TDeviceChangeNotice &)> onNotice) override { Notify = std::move(onNotice); }
    };
    // Declared before the components, so the counters outlive the watchers, whose destructor still
    // writes to alive.
    int made = 0, alive = 0;
    TFake *last = nullptr;
    // Must be in place before the first component is constructed, since the watcher is made during
    // construction.
    Platform().makeMediaWatcher = [&] {
        ++made;
        auto w = std::make_unique<TFake>(&alive);
        // Taken before ownership moves to the caller; the pointer is valid only while the
        // components keep the watcher.
        last = w.get();
        return std::unique_ptr<IMediaWatcher>(std::move(w));
    };
    {
        TUSBEvents usb;
        TCDEvents cd;
        EXPECT_EQ(made, 1);
        EXPECT_EQ(alive, 1);
        TRecorder r, rc;
        r.assign(usb);
        rc.assign(cd);
        // A stored callback shows that the watcher was started as well as made.
        ASSERT_TRUE(last && last->Notify);
        last->Notify({kDeviceArrival, kDeviceTypeVolume, 0x10, kVolumeMediaFlag});
        EXPECT_EQ(r.seen, QStringList{"CdArrival:E"});
        EXPECT_EQ(rc.seen, QStringList{"CD.Arrival:E"});
    }
    EXPECT_EQ(alive, 0) << "the watcher ends with the last component";
    TCDEvents again;
    // The shared watcher was gone by then, so a later component has to get a new one and not a
    // leftover.
    EXPECT_EQ(made, 2);
}

// Waits (processing events) until the recorder has n entries, a generous minute at most.
void waitFor(const TRecorder &r, int n)
{
    QElapsedTimer t;
    t.start();
    // Running out of time is not reported here; the comparison of the recorded list in the test
    // then fails.
    while (r.seen.size() < n && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST_F(MediaEvents, HostWatcherSeesDrivesDiscsAndTheUnit)
{
    // Set before the component below is constructed, which would otherwise start without a
    // watcher.
    Platform().makeMediaWatcher = hostWatcher;
    QTemporaryDir dir;
    const QString card = dir.filePath("card"), cd = dir.filePath("cd"), units = dir.filePath("units");
    // The folder behind F does not exist yet, so creating it later is the drive's arrival. G's
    // folder is made at once, so only its content changes.
    qputenv("KX_DRIVES", QString("F=%1,removable;G=%2,cdrom,MAPS").arg(card, cd).toUtf8());
    qputenv("KX_UNIT_ROOT", units.toUtf8());
    QDir().mkpath(cd); // the drive exists but holds no disc
    ASSERT_TRUE(unitCreate(units.toStdString(), {}));
    TUSBEvents usb;
    TRecorder r;
    r.assign(usb);

    QDir().mkpath(card);
    QFile(card + "/DCIM").open(QIODevice::WriteOnly);
    // Each step waits for its event before the next change is made, which keeps the recorded order
    // certain.
    waitFor(r, 1);
    QFile(cd + "/MapInfo.ini").open(QIODevice::WriteOnly); // a disc goes in
    waitFor(r, 2);
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
    waitFor(r, 3);
    QDir(card).removeRecursively();
    QFile::remove(cd + "/MapInfo.ini");
    // Two removals are waited for together, hence the jump from three entries to five; F is
    // removed first and is expected first.
    waitFor(r, 5);
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, false));
    waitFor(r, 6);
    EXPECT_EQ(r.seen, QStringList({"DriveArrive:F", "CdArrival:G", "Change", "DriveRemove:F", "CdRemove:G", "Change"}));
    // The environment belongs to the whole process, so later tests would otherwise still find
    // these drives and this unit folder.
    qunsetenv("KX_DRIVES");
    qunsetenv("KX_UNIT_ROOT");
}

} // namespace
