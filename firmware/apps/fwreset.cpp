#include "apps/fwreset.h"

#include "apps/errors.h"
#include "apps/filename.h"
#include "apps/main.h"
#include "apps/preferences.h"
#include "apps/standins.h"
#include "engine/general/enlog.h"
#include "engine/guidance/gpparse.h"
#include "platform/platform.h"

void fwreset_all() {
    os_reset();
    enlog_reset();
    gpparse_reset();
    main_reset();
    errors_reset();
    prefs_reset();
    filename_reset();
    standin_clearEvents();
}
