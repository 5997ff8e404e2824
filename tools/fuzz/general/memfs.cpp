// The platform layer's file functions over files held in memory, so the INI fuzz harness runs
// without a disk; debug output, the POI file writer and the settings screen's uncommitted
// values (none: the harness has no settings screen) are stood in for.
// The file functions of the platform layer over files in memory, for the INI harness.
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

struct OsFileHandle {
    std::vector<uint8_t> *data;
    int32_t pos;
};

namespace {
std::map<std::string, std::vector<uint8_t>> g_files;
}

void memfs_set(const char *name, const uint8_t *data, size_t size)
{
    g_files[name].assign(data, data + size);
}

void memfs_clear() { g_files.clear(); }

OsFile os_fopen(const char *path, const char *mode)
{
    if (mode[0] == 'r') {
        auto it = g_files.find(path);
        return it == g_files.end() ? nullptr : new OsFileHandle{&it->second, 0};
    }
    auto &file = g_files[path];
    file.clear();
    return new OsFileHandle{&file, 0};
}

int os_fclose(OsFile file)
{
    delete file;
    return 0;
}

int32_t os_fread(void *buffer, int32_t count, OsFile file)
{
    const int32_t size = static_cast<int32_t>(file->data->size());
    const int32_t n = file->pos >= size ? 0 : (count < size - file->pos ? count : size - file->pos);
    if (n > 0) std::memcpy(buffer, file->data->data() + file->pos, static_cast<size_t>(n));
    file->pos += n;
    return n;
}

int32_t os_fwrite(const void *buffer, int32_t count, OsFile file)
{
    if (file->data->size() < static_cast<size_t>(file->pos + count))
        file->data->resize(static_cast<size_t>(file->pos + count));
    std::memcpy(file->data->data() + file->pos, buffer, static_cast<size_t>(count));
    file->pos += count;
    return count;
}

int32_t os_fseek(OsFile file, int32_t offset, int whence)
{
    const int32_t base = whence == 0 ? 0 : whence == 1 ? file->pos : static_cast<int32_t>(file->data->size());
    if (base + offset < 0) return -1;
    file->pos = base + offset;
    return 0;
}

int32_t os_getFileSize(const char *path)
{
    auto it = g_files.find(path);
    return it == g_files.end() ? -1 : static_cast<int32_t>(it->second.size());
}

int os_remove(const char *path) { return g_files.erase(path) ? 0 : -1; }

int os_rename(const char *newName, const char *oldName)
{
    auto it = g_files.find(oldName);
    if (it == g_files.end()) return 0;
    std::vector<uint8_t> data = std::move(it->second);
    g_files.erase(it);
    g_files[newName] = std::move(data);
    return 1;
}

void os_debugPrintf(const char *fmt, ...)
{
    char line[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
}

[[noreturn]] void errors_assertFailed(const char *, int, const char *) { __builtin_trap(); }
void settings_writeMyPoiFiles(int) {}
void settings_swapRemembered() {}
int fwreset_register(FwResetFn, FwResetLayer) { return 1; }
