#include "apps/fwreset.h"

#include "apps/filename.h"
#include "apps/main.h"
#include "apps/standins.h"
#include "engine/general/enlog.h"
#include "platform/platform.h"

void fwreset_all() {
    os_reset();
    enlog_reset();
    main_reset();
    filename_reset();
    standin_clearEvents();
}
