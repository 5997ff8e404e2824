// What a device-change notice means to the media components: a drive letter and one
// of the events of TCDEvents and TUSBEvents.
#pragma once

#include "mediawatcher.h"

#include <QChar>
#include <functional>

enum class TMediaEventKind { None, Change, CdArrival, CdRemove, RemovableArrive, RemovableRemove };

struct TMediaEvent {
    TMediaEventKind Kind = TMediaEventKind::None;
    QChar Letter; // the first drive of the unit mask
};

// 'A' advanced by the lowest set bit; a null character for an empty mask.
QChar FirstDriveLetter(uint32_t unitMask);
// A volume notice without a drive letter means nothing.
TMediaEvent DecodeDeviceChange(const TDeviceChangeNotice &notice);

// The process's one platform watcher, shared by every media component: it runs while any
// subscription lives and hands each notice to all of them, so that the drives are polled once.
class TMediaSubscription {
public:
    explicit TMediaSubscription(std::function<void(const TDeviceChangeNotice &)> onNotice);
    ~TMediaSubscription();
    TMediaSubscription(const TMediaSubscription &) = delete;
    TMediaSubscription &operator=(const TMediaSubscription &) = delete;

private:
    friend struct TSharedMediaWatcher;
    std::function<void(const TDeviceChangeNotice &)> OnNotice;
};
