/*
 * Returns the program's modules to their starting state in one call, running their reset functions
 * in a fixed order from the platform layer to the menus, then replacing the graphics context with
 * an empty one.
 */
#include "apps/fwreset.h"

#include "apps/errors.h"
#include "apps/filename.h"
#include "apps/guiex.h"
#include "apps/mapscan.h"
#include "apps/menus.h"
#include "apps/msgdlg.h"
#include "apps/rootwin.h"
#include "apps/splashwin.h"
#include "apps/main.h"
#include "apps/preferences.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grmain.h"
#include "engine/guidance/gpparse.h"
#include "guicore/guifocus.h"
#include "guicore/cyclemem.h"
#include "guicore/guimem.h"
#include "guicore/resource.h"
#include "platform/platform.h"

void fwreset_all() {
    os_reset();
    enlog_reset();
    gpparse_reset();
    main_reset();
    errors_reset();
    prefs_reset();
    // Also registers the "string:" and "bitmap:" kinds again, so file names can be asked for after
    // the reset.
    filename_reset();
    guiex_reset();
    gui_resetPools();
    gui_resetFocus();
    mapload_reset();
    graph_resetBitmaps();
    resource_reset();
    cyclemem_reset();
    rootwin_reset();
    msgdlg_reset();
    splash_reset();
    menus_reset();
    const GraphContext unbound = {};
    graph_setContext(&unbound);
}
