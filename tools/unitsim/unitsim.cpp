// Lays out a fresh simulated unit and plugs it in or out.
//   unitsim create <root> [--index N] [--memory BYTES] [--card BYTES] [--name NAME]
//                         [--version A.B.C] [--bytes-per-poll N] [--device-id N]
//   unitsim plug <root> [N]      unitsim unplug <root> [N]
//   unitsim set <root> <N> <section> <key> <value>
#include "unitlayout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    if (command == "set" && argc == 7)
        return unitSetValue(root, std::atoi(argv[3]), argv[4], argv[5], argv[6]) ? 0 : 1;
    return usage();
}
