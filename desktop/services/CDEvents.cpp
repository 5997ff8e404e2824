// The CD component: disc arrival and removal in the PC's CD drive from the platform's
// device-change notices; what a handler raises goes to the exception report.
// The CD component: disc arrival and removal from the platform's device-change notices.
#include "CDEvents.h"

#include "platform.h"
#include "uException.h"

TCDEvents::TCDEvents(QObject *owner)
    : QObject(owner), notices([this](const TDeviceChangeNotice &n) { HandleDeviceChange(n); })
{
}

TCDEvents::~TCDEvents() = default;

void TCDEvents::HandleDeviceChange(const TDeviceChangeNotice &notice)
{
    DispatchDeviceChange([&] {
        const TMediaEvent e = DecodeDeviceChange(notice);
        if (e.Kind == TMediaEventKind::CdArrival && AfterArrival)
            AfterArrival(this, e.Letter);
        else if (e.Kind == TMediaEventKind::CdRemove && AfterRemove)
            AfterRemove(this, e.Letter);
    });
}

void DispatchDeviceChange(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        ShowExceptionDialog(e);
    }
}
