// The USB component: card reader drives arriving and leaving, CD discs, and the device tree
// changing as the unit is plugged in or out, each notice mapped to its one event.
// The USB component: every device-change notice mapped to its one assigned event.
#include "USBEvents.h"

#include "platform.h"

TUSBEvents::TUSBEvents(QObject *owner)
    : QObject(owner), notices([this](const TDeviceChangeNotice &n) { HandleDeviceChange(n); })
{
}

TUSBEvents::~TUSBEvents() = default;

void TUSBEvents::HandleDeviceChange(const TDeviceChangeNotice &notice)
{
    DispatchDeviceChange([&] {
        const TMediaEvent e = DecodeDeviceChange(notice);
        const auto raise = [&](const TDeviceChangeEvent &event) {
            if (event)
                event(this, e.Letter);
        };
        switch (e.Kind) {
        case TMediaEventKind::Change:
            if (OnChange)
                OnChange(this);
            break;
        case TMediaEventKind::CdArrival: raise(After_CD_Arrival); break;
        case TMediaEventKind::CdRemove: raise(After_CD_Remove); break;
        case TMediaEventKind::RemovableArrive: raise(OnRemoveable_Drive_Arrive); break;
        case TMediaEventKind::RemovableRemove: raise(OnRemoveable_Drive_Remove); break;
        case TMediaEventKind::None: break;
        }
    });
}
