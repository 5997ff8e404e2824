// The destination wizard's option page as tests and benchmarks press it: the button by label.
#pragma once

#include "guicore/guimem.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"

#include <cstring>

// The shown option button that carries the label, 0 when none does. The destination's label
// ends in a blank, which is not part of what the driver reads.
inline int wizardpage_optionWith(const char *label)
{
    static const int ids[] = {IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON1, IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON2,
                              IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON3, IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON4,
                              IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON5, IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON6};
    size_t n = std::strlen(label);
    for (int id : ids) {
        const char *shown = GET_STRING(id);
        if (GET_ICON(id)->visible && std::strncmp(shown, label, n) == 0 &&
            (shown[n] == '\0' || (shown[n] == ' ' && shown[n + 1] == '\0')))
            return id;
    }
    return 0;
}
