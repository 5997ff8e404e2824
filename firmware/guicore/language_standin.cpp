// Stand-in for the language module's index and change callback until guidance lands: the
// language is US English and never changes. Weak, so the real module replaces it.
#include "guicore/language_standin.h"

__attribute__((weak)) int la_getLanguage()
{
    return 0;
}

__attribute__((weak)) void la_setLanguageChangeCallback(void (*)()) {}
