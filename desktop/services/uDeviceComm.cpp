// The device's screen metrics through the session that the main window hands over.
#include "uDeviceComm.h"

#include "uNavRAPIImpl.h"

int TDeviceComm::GetDeviceMetric(int index) const { return Session ? Session->GetSystemMetrics(index) : 0; }
