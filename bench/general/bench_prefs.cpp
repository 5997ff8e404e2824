// prefs_load of a config.ini in which every entry differs from its default, on the headless
// unit (drive a: a temporary host folder).
#include "apps/preferences.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

int main()
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("bench_prefs_" + std::to_string(getpid()));
    fs::create_directories(root / "a");
    host_reset();
    host_setDrive('a', (root / "a").string());
    os_reset();

    // A full file: load the defaults, change every entry, save.
    prefs_load();
    for (int n = 0; n < PREFS_COUNT; n++) {
        if (!prefs_setInt(n, prefs_getInt(n) == 7 ? 8 : 7)) continue;
        prefs_setString(n, "Changed value of the entry");
    }
    prefs_save();
    const auto size = fs::file_size(root / "a" / "config.ini");

    const int rounds = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++) prefs_load();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / rounds;
    std::printf("prefs_load of a full config.ini (%ju bytes): %.1f us per load\n", static_cast<uintmax_t>(size), us);
    host_reset();
    fs::remove_all(root);
    return 0;
}
