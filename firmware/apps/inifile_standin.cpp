// Stand-in for the INI file reader until it lands: no INI file opens.
#include "apps/standins.h"

__attribute__((weak)) void inifile_setFileName(const char *) {}
__attribute__((weak)) int inifile_open(int) {
    return 0;
}
__attribute__((weak)) int inifile_close() {
    return 1;
}
__attribute__((weak)) int inifile_readInt(const char *, const char *, int32_t *) {
    return 0;
}
