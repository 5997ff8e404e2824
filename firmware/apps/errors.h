// The application's report of a fatal assertion: the red (or orange) error screen and an
// optional screen capture. The entry points themselves are in platform/errors.h.
#pragma once

#include "platform/errors.h"

// Installs the report as the assertion hook; start-up does this first.
void errors_installReport();
