// Decoding of the device-change notices: volume arrival and removal by the media flag,
// and the device tree change.
#include "MediaEvents.h"

#include "platform.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

// Translates raw device-change notices into media events and shares one platform watcher among the
// subscriptions. The first subscription creates and starts the watcher, notices go round in order
// of subscription, and the end of the last one destroys it. Decoding keeps no state; a unit mask
// of 0x0C, for instance, gives drive C, its lowest set bit.
QChar FirstDriveLetter(uint32_t unitMask)
{
    return unitMask ? QChar(char16_t(u'A' + std::countr_zero(unitMask))) : QChar();
}

TMediaEvent DecodeDeviceChange(const TDeviceChangeNotice &n)
{
    if (n.Code == kDevNodesChanged)
        return {TMediaEventKind::Change, QChar()};
    const bool arrival = n.Code == kDeviceArrival;
    if ((!arrival && n.Code != kDeviceRemoveComplete) || n.DeviceType != kDeviceTypeVolume || n.UnitMask == 0)
        return {};
    const bool media = n.Flags & kVolumeMediaFlag;
    const TMediaEventKind kind = media ? (arrival ? TMediaEventKind::CdArrival : TMediaEventKind::CdRemove)
                                       : (arrival ? TMediaEventKind::RemovableArrive : TMediaEventKind::RemovableRemove);
    return {kind, FirstDriveLetter(n.UnitMask)};
}

struct TSharedMediaWatcher {
    std::unique_ptr<IMediaWatcher> Watcher;
    std::vector<TMediaSubscription *> Subscribers;
    static TSharedMediaWatcher &Instance()
    {
        static TSharedMediaWatcher shared;
        return shared;
    }
    void Deliver(const TDeviceChangeNotice &notice)
    {
        // a handler may end another component (or its own) while the notice goes round
        const std::vector<TMediaSubscription *> now = Subscribers;
        // The live list is searched again before each call, so a pointer in the copy is not
        // followed once its subscription has ended.
        for (TMediaSubscription *s : now)
            if (std::find(Subscribers.begin(), Subscribers.end(), s) != Subscribers.end())
                s->OnNotice(notice);
    }
};

TMediaSubscription::TMediaSubscription(std::function<void(const TDeviceChangeNotice &)> onNotice)
    : OnNotice(std::move(onNotice))
{
    TSharedMediaWatcher &shared = TSharedMediaWatcher::Instance();
    // Registered before the watcher starts, so that a notice sent during start already finds its
    // receiver.
    shared.Subscribers.push_back(this);
    // Without a factory, or when it returns null, the subscription stays registered but silent,
    // and the next one tries again.
    if (!shared.Watcher && Platform().makeMediaWatcher) {
        shared.Watcher = Platform().makeMediaWatcher();
        if (shared.Watcher)
            shared.Watcher->start([](const TDeviceChangeNotice &n) { TSharedMediaWatcher::Instance().Deliver(n); });
    }
}

TMediaSubscription::~TMediaSubscription()
{
    TSharedMediaWatcher &shared = TSharedMediaWatcher::Instance();
    std::erase(shared.Subscribers, this);
    if (shared.Subscribers.empty())
        shared.Watcher.reset();
}
