// Device-change notices (drives and discs coming and going, the device tree changing)
// with the values of the Windows broadcast, and the watcher that produces them.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

constexpr uint32_t kDeviceArrival = 0x8000;        // DBT_DEVICEARRIVAL
constexpr uint32_t kDeviceRemoveComplete = 0x8004; // DBT_DEVICEREMOVECOMPLETE
constexpr uint32_t kDevNodesChanged = 7;           // DBT_DEVNODES_CHANGED
constexpr uint32_t kDeviceTypeVolume = 2;          // DBT_DEVTYP_VOLUME
constexpr uint16_t kVolumeMediaFlag = 1;           // DBTF_MEDIA: a disc, not a drive

struct TDeviceChangeNotice {
    uint32_t Code = 0;
    uint32_t DeviceType = 0; // of a volume notice
    uint32_t UnitMask = 0;   // bit 0 = A:
    uint16_t Flags = 0;
};

// Delivers notices on the user-interface thread from start() until it is destroyed.
class IMediaWatcher {
public:
    virtual ~IMediaWatcher() = default;
    virtual void start(std::function<void(const TDeviceChangeNotice &)> onNotice) = 0;
};

// Polls once a second: a mapped drive letter whose folder appears or goes is a volume
// notice (the media flag for a "cdrom" drive); a simulated unit plugged or unplugged
// under KX_UNIT_ROOT (else "unitsim" beside the program) is code 7.
std::unique_ptr<IMediaWatcher> makeHostMediaWatcher();

// The host watcher's view of the moment: drive letters present (bit 0 = A:), the CD
// drives among them, and the units plugged in ("unit0@<time plugged>"). Exposed for tests.
struct TMediaSnapshot {
    uint32_t Drives = 0;
    uint32_t CdDrives = 0;
    QStringList Plugged;
};
TMediaSnapshot TakeMediaSnapshot();
// The notices that lead from one snapshot to the next, drives before the device tree.
QList<TDeviceChangeNotice> MediaNotices(const TMediaSnapshot &before, const TMediaSnapshot &after);
