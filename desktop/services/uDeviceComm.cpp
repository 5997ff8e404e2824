// The device's screen width and height through the session the main window hands over; 0 while
// there is no session.
// The device's screen metrics through the session that the main window hands over.
#include "uDeviceComm.h"

#include "uNavRAPIImpl.h"

int TDeviceComm::GetDeviceMetric(int index) const { return Session ? Session->GetSystemMetrics(index) : 0; }
