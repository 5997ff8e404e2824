// The file-name provider: a table of kinds, each with the handler that names its files.
// Apps adds its own kinds at start-up, so the platform needs no knowledge of them.
#include "platform/fileprov.h"

#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

namespace {

constexpr int kMaxKinds = 12;

struct KindEntry {
    const char *kind;
    FileNameHandler handler;
};

KindEntry s_kinds[kMaxKinds];
char s_result[MAX_PATH];

void powerOn()
{
    for (KindEntry &entry : s_kinds) entry = {};
}

} // namespace

FW_RESET(powerOn, FWRESET_PLATFORM);

char *os_getFileName(int index, const char *kind)
{
    for (const KindEntry &entry : s_kinds) {
        if (entry.kind == nullptr || std::strcmp(entry.kind, kind) != 0) continue;
        return entry.handler(index, s_result) ? s_result : nullptr;
    }
    return nullptr;
}

int filename_addKind(const char *kind, FileNameHandler handler)
{
    for (KindEntry &entry : s_kinds) {
        if (entry.kind == nullptr || std::strcmp(entry.kind, kind) == 0) {
            entry = {kind, handler};
            return 1;
        }
    }
    return 0;
}
