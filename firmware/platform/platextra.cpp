// Operations of the platform layer that nothing in the firmware calls yet: the version query,
// the file copy, and the device-control and buffer system calls.
#include "platform/platform.h"

#include "platform/oscall.h"

#include <cstring>

namespace {

constexpr int32_t kCopyBlock = 1024;

// Copies every block of source into destination; false when a block fails.
bool copyBlocks(OsFile destination, OsFile source)
{
    char block[kCopyBlock];
    for (;;) {
        int32_t got = os_fread(block, kCopyBlock, source);
        if (got < 0) return false;
        if (got == 0) return true;
        if (os_fwrite(block, got, destination) != got) return false;
    }
}

} // namespace

int os_getVersion(int32_t *major, int32_t *minor, int32_t *revision)
{
    OsVersionBlock block = {0, 1, 0, 0, 0};
    os_syscall(OSCALL_VERSION, reinterpret_cast<OsWord>(&block));
    if (block.status == 0) {
        *major = block.major;
        *minor = block.minor;
        *revision = block.revision;
    }
    return block.status;
}

int os_copyFile(const char *destination, const char *source)
{
    if (os_getFileSize(destination) != -1) return 0;
    OsFile in = os_fopen(source, "rb");
    if (in == nullptr) return 0;
    OsFile out = os_fopen(destination, "wb");
    if (out == nullptr) {
        os_fclose(in);
        return 0;
    }
    bool complete = copyBlocks(out, in);
    os_fclose(in);
    // A destination that cannot be closed cleanly is not a complete copy either.
    if (os_fclose(out) != 0) complete = false;
    if (!complete) os_remove(destination);
    return complete ? 1 : 0;
}

int32_t os_controlRequest(int op, const int32_t args[6])
{
    if (op < 0 || op >= OS_CONTROL_OPS) return -1;
    OsControlBlock block = {op, {}};
    std::memcpy(block.args, args, sizeof block.args);
    return static_cast<int32_t>(os_syscall(OSCALL_CONTROL, reinterpret_cast<OsWord>(&block)));
}

int32_t os_bufferRequest(void *buffer)
{
    return static_cast<int32_t>(os_syscall(OSCALL_BUFFER, reinterpret_cast<OsWord>(buffer)));
}
