// Between the parts of the simulated unit.
#pragma once

#include "platform/oscall.h"

void hostfs_request(OsRequest *request);
void hostfs_reset();
