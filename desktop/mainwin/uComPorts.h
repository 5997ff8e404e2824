// The PC's serial ports, as the GPS page offers them: "COM1", "COM3", ...
#pragma once

#include <QStringList>

// The COM ports whose device exists (see SerialPortDevice), in number order.
QStringList ListComPorts();
