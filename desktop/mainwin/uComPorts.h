// The PC's serial ports, as the GPS page offers them.
#pragma once

#include <QStringList>

// Names of the serial ports that have a device behind them; empty when none can be read.
QStringList ListComPorts();
