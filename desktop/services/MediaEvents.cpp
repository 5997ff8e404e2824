// Decoding of the device-change notices: volume arrival and removal by the media flag,
// and the device tree change.
#include "MediaEvents.h"

#include <bit>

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
