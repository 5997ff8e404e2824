// Every firmware module back to its state at program entry, so that each test starts on a
// fresh unit (the host itself is reset with host_reset).
#pragma once

void fwreset_all();
