// Whole-file replacement through a temp file, its recovery after a power cut, and the .bad
// copies of damaged files.
#include "apps/filereplace.h"

#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {

// Only a dot after the last separator starts an extension: "a:\x.d\fav" becomes "a:\x.d\fav.tmp".
// Names that differ only in extension give the same result, so files kept this way need different
// stems.
int withExtension(const char *name, const char *ext, char *out, int size)
{
    if (!name || !out || size <= 0) return 0;
    const char *slash = std::strrchr(name, '\\');
    const char *slash2 = std::strrchr(name, '/');
    if (slash2 > slash) slash = slash2;
    const char *dot = std::strrchr(name, '.');
    size_t stem = (dot && (!slash || dot > slash)) ? size_t(dot - name) : std::strlen(name);
    if (stem + std::strlen(ext) + 1 > size_t(size)) return 0;
    std::memcpy(out, name, stem);
    std::strcpy(out + stem, ext);
    return 1;
}

bool exists(const char *path) { return os_getFileSize(path) >= 0; }

// The user's files that may be damaged at once: every data file has its own name.
constexpr int kDamagedNames = 16;
// A slot whose first byte is NUL is free.
char s_damaged[kDamagedNames][FILEREPLACE_NAME_SIZE];

// Forgets only the notes; the files stay as they are, and the next load that finds damage notes it
// again.
void filereplace_reset() { std::memset(s_damaged, 0, sizeof s_damaged); }

// The match is exact, case included, so a reader and a writer must spell the name the same way for
// the .bad copy to be made.
char *damagedSlot(const char *name)
{
    for (auto &slot : s_damaged)
        if (slot[0] != '\0' && std::strcmp(slot, name) == 0) return slot;
    return nullptr;
}

} // namespace
FW_RESET(filereplace_reset, FWRESET_APPS);

int filereplace_tempName(const char *name, char *out, int size) { return withExtension(name, ".tmp", out, size); }

int filereplace_badName(const char *name, char *out, int size) { return withExtension(name, ".bad", out, size); }

int filereplace_commit(const char *tempName, const char *name)
{
    // os_rename takes the new name first. The old file is removed only after a direct rename
    // fails; until the second rename succeeds, the temp file is the only copy.
    if (os_rename(name, tempName)) return 1;
    os_remove(name);
    if (os_rename(name, tempName)) return 1;
    os_debugPrintf("filereplace: failed to rename '%s' to '%s'\n", tempName, name);
    return 0;
}

int filereplace_writeWhole(const char *name, const void *data, int32_t size)
{
    char temp[FILEREPLACE_NAME_SIZE];
    if (size < 0 || (size > 0 && !data) || !filereplace_tempName(name, temp, sizeof temp)) return 0;
    OsFile f = os_fopen(temp, "wb");
    if (!f) {
        os_debugPrintf("filereplace: cannot create '%s', '%s' kept\n", temp, name);
        return 0;
    }
    bool ok = size == 0 || os_fwrite(data, size, f) == size;
    // Buffered data may fail to reach the file only at the close, so its result counts as part of
    // the write.
    if (os_fclose(f) != 0) ok = false; // fclose semantics: 0 when flushed
    if (!ok) {
        os_remove(temp);
        os_debugPrintf("filereplace: failed to write '%s', '%s' kept\n", temp, name);
        return 0;
    }
    // The good records are safe in the temp file: only now may the damaged original move.
    if (char *slot = damagedSlot(name)) {
        filereplace_keepBad(name);
        // The slot is freed whatever filereplace_keepBad returned, so one noted damage gets one
        // attempt at a .bad copy.
        slot[0] = '\0';
    }
    return filereplace_commit(temp, name);
}

int filereplace_recover(const char *name)
{
    char temp[FILEREPLACE_NAME_SIZE];
    if (!filereplace_tempName(name, temp, sizeof temp)) return exists(name) ? 1 : 0;
    if (exists(temp)) {
        // filereplace_writeWhole moves or removes the original only after the temp file is closed,
        // so a temp file that has lost its original holds the full new contents. Beside an
        // original it may be half written.
        if (exists(name)) {
            os_remove(temp);
        } else if (os_rename(name, temp)) {
            os_debugPrintf("filereplace: '%s' recovered from '%s'\n", name, temp);
        }
    }
    return exists(name) ? 1 : 0;
}

int filereplace_keepBad(const char *name)
{
    char bad[FILEREPLACE_NAME_SIZE];
    if (!filereplace_badName(name, bad, sizeof bad)) return 0;
    // Removed first because a rename may refuse an existing target; the result is ignored, as
    // there need not be an older .bad.
    os_remove(bad);
    if (!os_rename(bad, name)) {
        os_debugPrintf("filereplace: cannot keep damaged '%s' as '%s'\n", name, bad);
        return 0;
    }
    os_debugPrintf("filereplace: damaged '%s' kept as '%s'\n", name, bad);
    return 1;
}

void filereplace_noteDamaged(const char *name, const char *what)
{
    // A file loaded many times before it is written back is logged and noted once.
    if (!name || damagedSlot(name)) return;
    os_debugPrintf("filereplace: '%s' is damaged: %s left out, kept until the good records are written\n", name,
                   what ? what : "");
    // A name of 160 bytes or more has no room for its NUL in a slot: it is logged but gets no .bad
    // copy.
    if (std::strlen(name) >= FILEREPLACE_NAME_SIZE) return;
    for (auto &slot : s_damaged)
        if (slot[0] == '\0') {
            std::strcpy(slot, name);
            return;
        }
    os_debugPrintf("filereplace: too many damaged files, '%s' will be replaced without a .bad copy\n", name);
}

int filereplace_isDamaged(const char *name) { return name && damagedSlot(name) ? 1 : 0; }
