// Lays out a fresh simulated unit and plugs it in or out.
//   unitsim create <root> [--index N] [--memory BYTES] [--card BYTES] [--name NAME]
//                         [--version A.B.C] [--bytes-per-poll N] [--device-id N]
//   unitsim plug <root> [N]      unitsim unplug <root> [N]
//   unitsim set <root> <N> <section> <key> <value>
//   unitsim count <root> [N] [--cut-at K [--for M]]      unitsim count <root> [N] --off
//   unitsim calls <root> [N]
#include "unitlayout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: unitsim create <root> [--index N] [--memory BYTES] [--card BYTES] [--name NAME]\n"
                 "                             [--version A.B.C] [--bytes-per-poll N] [--device-id N]\n"
                 "       unitsim plug <root> [N]\n"
                 "       unitsim unplug <root> [N]\n"
                 "       unitsim set <root> <N> <section> <key> <value>\n"
                 "       unitsim count <root> [N] [--cut-at K [--for M]]\n"
                 "       unitsim count <root> [N] --off\n"
                 "       unitsim calls <root> [N]\n"
                 "The desktop's device-link library finds the units under $KX_UNIT_ROOT\n"
                 "(else the folder \"unitsim\" beside the library).\n");
    return 2;
}

// Units made apart must not look alike to a restore's check of the unit a backup came from.
uint32_t newDeviceId()
{
    std::random_device source;
    return std::uniform_int_distribution<uint32_t>(2, 0x7FFFFFFF)(source);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const std::string command = argv[1], root = argv[2];
    if (command == "create") {
        TUnitSettings settings;
        settings.deviceId = newDeviceId();
        for (int i = 3; i + 1 < argc; i += 2) {
            const std::string option = argv[i];
            const char *value = argv[i + 1];
            if (option == "--index") settings.index = std::atoi(value);
            else if (option == "--memory") settings.memoryBytes = std::atoll(value);
            else if (option == "--card") settings.cardBytes = std::atoll(value);
            else if (option == "--name") settings.name = value;
            else if (option == "--version") settings.version = value;
            else if (option == "--bytes-per-poll") settings.bytesPerPoll = std::atoll(value);
            else if (option == "--device-id") settings.deviceId = uint32_t(std::strtoul(value, nullptr, 10));
            else return usage();
        }
        if (!unitCreate(root, settings)) {
            std::fprintf(stderr, "unitsim: cannot create %s\n", unitFolder(root, settings.index).c_str());
            return 1;
        }
        std::printf("%s\n", unitFolder(root, settings.index).c_str());
        return 0;
    }
    if (command == "plug" || command == "unplug") {
        const int index = argc > 3 ? std::atoi(argv[3]) : 0;
        if (!unitPlug(root, index, command == "plug")) {
            std::fprintf(stderr, "unitsim: no unit %d under %s\n", index, root.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "count") {
        int index = 0, i = 3;
        if (i < argc && argv[i][0] != '-') index = std::atoi(argv[i++]);
        long long cutAt = 0, forCalls = 0;
        for (; i < argc; ++i) {
            const std::string option = argv[i];
            if (option == "--off") {
                std::error_code ec;
                std::filesystem::remove(std::filesystem::path(unitFolder(root, index)) / kUnitCallCounter, ec);
                return ec ? 1 : 0;
            }
            if (i + 1 >= argc) return usage();
            if (option == "--cut-at") cutAt = std::atoll(argv[++i]);
            else if (option == "--for") forCalls = std::atoll(argv[++i]);
            else return usage();
        }
        if (!unitCountCalls(root, index, cutAt, forCalls)) {
            std::fprintf(stderr, "unitsim: no unit %d under %s\n", index, root.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "calls") {
        int n = 0;
        for (const std::string &call : unitCalls(root, argc > 3 ? std::atoi(argv[3]) : 0))
            std::printf("%d %s\n", ++n, call.c_str());
        return 0;
    }
    if (command == "set" && argc == 7)
        return unitSetValue(root, std::atoi(argv[3]), argv[4], argv[5], argv[6]) ? 0 : 1;
    return usage();
}
