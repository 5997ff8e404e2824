// Operations of the platform layer that nothing in the firmware calls yet: the version query,
// the file copy, the device-control and buffer system calls, file requests 5, 6 and 9, the
// stack dumps and the platform's name for the assertion handler.
#include "platform/platform.h"

#include "platform/errors.h"
#include "platform/oscall.h"

#include <cstring>

namespace {

constexpr int32_t kCopyBlock = 1024;
constexpr int kMaxFrameWords = 64;
constexpr uint8_t kStackFill = 0x55; // what start-up leaves in the unused stack region

intptr_t otherFileRequest(int op, intptr_t arg1, intptr_t arg2, intptr_t arg3)
{
    OsRequest request = {op, arg1, arg2, arg3};
    os_syscall(OSCALL_FILE, reinterpret_cast<OsWord>(&request));
    return request.arg3;
}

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

#define OS_CONTROL_DEFINE(n)                                                                                           \
    int32_t os_control##n(const int32_t args[6]) { return os_controlRequest(n, args); }
OS_CONTROL_DEFINE(0)
OS_CONTROL_DEFINE(1)
OS_CONTROL_DEFINE(2)
OS_CONTROL_DEFINE(3)
OS_CONTROL_DEFINE(4)
OS_CONTROL_DEFINE(5)
OS_CONTROL_DEFINE(6)
OS_CONTROL_DEFINE(7)
OS_CONTROL_DEFINE(8)
OS_CONTROL_DEFINE(9)
OS_CONTROL_DEFINE(10)
#undef OS_CONTROL_DEFINE

intptr_t os_fileRequest5(intptr_t arg1, intptr_t arg2, intptr_t arg3) { return otherFileRequest(5, arg1, arg2, arg3); }
intptr_t os_fileRequest6(intptr_t arg1, intptr_t arg2, intptr_t arg3) { return otherFileRequest(6, arg1, arg2, arg3); }
intptr_t os_fileRequest9(intptr_t arg1, intptr_t arg2, intptr_t arg3) { return otherFileRequest(9, arg1, arg2, arg3); }

void os_dumpStackFrame(const void *frame, int words)
{
    if (frame == nullptr || words <= 0) return;
    if (words > kMaxFrameWords) words = kMaxFrameWords;
    os_debugPrintf("Stack frame @ %p, %d words\n", frame, words);
    const uint8_t *p = static_cast<const uint8_t *>(frame);
    for (int i = 0; i < words; ++i) os_debugPrintf("  %p: %08x\n", static_cast<const void *>(p + 4 * i), os_readU32(p + 4 * i));
}

uint32_t os_dumpStackRegion()
{
    uint8_t *cache = nullptr;
    uint32_t size = 0;
    os_getMapCache(&cache, &size);
    uint32_t untouched = 0;
    if (cache != nullptr)
        while (untouched < OS_STACK_REGION && cache[size + untouched] == kStackFill) ++untouched;
    os_debugPrintf("Stack region: %u of %u bytes never used\n", static_cast<unsigned>(untouched),
                   static_cast<unsigned>(OS_STACK_REGION));
    return untouched;
}

void os_assertFailed(const char *sourceFile, int line, const char *expression)
{
    errors_assertFailed(sourceFile, line, expression);
}
