// The destination wizard's option page as tests and benchmarks press it: the button by label.
#pragma once

#include "guicore/guimem.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"

#include <cstring>

// The shown option button that carries the label, 0 when none does.
inline int wizardpage_optionWith(const char *label)
{
    static const int ids[] = {IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON1, IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON2,
                              IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON3, IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON4,
                              IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON5, IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON6};
    for (int id : ids)
        if (GET_ICON(id)->visible && std::strcmp(GET_STRING(id), label) == 0) return id;
    return 0;
}
