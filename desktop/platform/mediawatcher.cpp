// The host media watcher: compares the drive map and the simulated units' plug files
// once a second and turns each difference into the notice Windows would broadcast.
#include "mediawatcher.h"

#include "winpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>

namespace {

constexpr int kPollMs = 1000;

// A drive holds something when its folder exists and is a mount point of its own or
// has entries (a CD drive's folder with no disc is empty).
bool drivePresent(const QString &root)
{
    if (!QFileInfo(root).isDir())
        return false;
    const QStorageInfo info(root);
    if (info.isValid() && QDir(info.rootPath()) == QDir(root))
        return true;
    return !QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

QString unitRoot()
{
    const QString env = qEnvironmentVariable("KX_UNIT_ROOT");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/unitsim") : env;
}

class THostMediaWatcher : public IMediaWatcher {
public:
    void start(std::function<void(const TDeviceChangeNotice &)> onNotice) override
    {
        notify = std::move(onNotice);
        last = TakeMediaSnapshot();
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const TMediaSnapshot now = TakeMediaSnapshot();
            const QList<TDeviceChangeNotice> notices = MediaNotices(last, now);
            last = now;
            for (const TDeviceChangeNotice &n : notices)
                notify(n);
        });
        timer.start(kPollMs);
    }

private:
    QTimer timer;
    TMediaSnapshot last;
    std::function<void(const TDeviceChangeNotice &)> notify;
};

} // namespace

TMediaSnapshot TakeMediaSnapshot()
{
    TMediaSnapshot s;
    for (int i = 0; i < 26; ++i) {
        const winpath::DriveEntry e = winpath::driveEntry(char('A' + i));
        if (!e.mapped || !drivePresent(QString::fromStdString(e.root)))
            continue;
        s.Drives |= 1u << i;
        if (e.kind == "cdrom")
            s.CdDrives |= 1u << i;
    }
    const QDir units(unitRoot());
    for (const QString &unit : units.entryList({QStringLiteral("unit*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        // with the plug's time: a unit pulled and put back between two looks has a new plug
        if (const QFileInfo plug(units.filePath(unit + QStringLiteral("/plugged"))); plug.exists())
            s.Plugged << unit + QLatin1Char('@') + QString::number(plug.lastModified().toMSecsSinceEpoch());
    return s;
}

QList<TDeviceChangeNotice> MediaNotices(const TMediaSnapshot &before, const TMediaSnapshot &after)
{
    QList<TDeviceChangeNotice> out;
    for (int i = 0; i < 26; ++i) {
        const uint32_t bit = 1u << i;
        if ((before.Drives & bit) == (after.Drives & bit))
            continue;
        const bool arrived = after.Drives & bit;
        const bool cd = (arrived ? after.CdDrives : before.CdDrives) & bit;
        out << TDeviceChangeNotice{arrived ? kDeviceArrival : kDeviceRemoveComplete, kDeviceTypeVolume, bit,
                                   uint16_t(cd ? kVolumeMediaFlag : 0)};
    }
    if (before.Plugged != after.Plugged)
        out << TDeviceChangeNotice{kDevNodesChanged, 0, 0, 0};
    return out;
}

std::unique_ptr<IMediaWatcher> makeHostMediaWatcher() { return std::make_unique<THostMediaWatcher>(); }
