// Feeds arbitrary bytes to the language string file reader as the unit's one string file,
// over the real catalogue. No input may end the program or write beyond a text buffer, and
// every text stays terminated within its buffer.
#include "platform/fileprov.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/host/headless/hostunit.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path g_root;

int oneFile(int index, char *buffer)
{
    if (index != 0) return 0;
    std::strcpy(buffer, "a:\\s.txt");
    return 1;
}

void setUp()
{
    g_root = std::filesystem::temp_directory_path() / ("kx-fuzz-strings-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_root / "a");
    std::filesystem::create_directories(g_root / "b");
    host_reset();
    host_setDrive('a', (g_root / "a").string());
    host_setDrive('b', (g_root / "b").string());
    host_setTimeLimitMs(1000000);
    resource_setTable(guidef_resourceTable());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (g_root.empty()) setUp();
    std::ofstream(g_root / "a" / "s.txt", std::ios::binary).write(reinterpret_cast<const char *>(data),
                                                                  static_cast<std::streamsize>(size));
    filename_addKind("string:", oneFile);
    try {
        resource_loadStrings();
    } catch (const HostStop &) {
        std::abort(); // a bad string file must never end the program
    }
    ResourceEntry *t = guidef_resourceTable();
    for (int i = 1; i < guidef_resourceCount; i++)
        if (t[i].size > 0 && t[i].data != nullptr &&
            std::memchr(t[i].data, '\0', static_cast<size_t>(t[i].size)) == nullptr)
            std::abort();
    return 0;
}
