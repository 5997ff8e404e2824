// Prints the phrase numbers of one spoken prompt, one line:
//   kx_sayphrases LANG now GRADE DIR STYLE EXIT FOLLOWON NEXTGRADE NEXTDIR NEXTSTYLE FLAGS
//   kx_sayphrases LANG prepare DISTANCE EXIT DIR STYLE TYPE GRADE FLAGS
//   kx_sayphrases LANG far DISTANCE STYLE TYPE
//   kx_sayphrases LANG uturn
// The prompt is built on a voice whose sample k is the byte k, so the PCM buffer tells them.
#include "engine/language/la.h"
#include "phraseunit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Prompt {
    const char *name;
    int args;
    void (*speak)(const long *a);
};

const Prompt kPrompts[] = {
    {"now", 9,
     [](const long *a) {
         la_speakTurnNow(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                         static_cast<int>(a[3]), static_cast<int>(a[4]), static_cast<int>(a[5]),
                         static_cast<int>(a[6]), static_cast<int>(a[7]), static_cast<uint32_t>(a[8]));
     }},
    {"prepare", 7,
     [](const long *a) {
         la_speakPrepareTurn(static_cast<uint32_t>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                             static_cast<int>(a[3]), static_cast<int>(a[4]), static_cast<int>(a[5]),
                             static_cast<uint32_t>(a[6]));
     }},
    {"far", 3,
     [](const long *a) {
         la_speakDistanceAhead(static_cast<uint32_t>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]));
     }},
    {"uturn", 0, [](const long *) { la_speakUTurn(); }},
};

int usage()
{
    std::fprintf(stderr, "usage: kx_sayphrases LANG now|prepare|far|uturn ARGS (see the source)\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) return usage();
    const Prompt *prompt = nullptr;
    for (const Prompt &p : kPrompts)
        if (std::strcmp(p.name, argv[2]) == 0) prompt = &p;
    if (prompt == nullptr || argc != 3 + prompt->args) return usage();
    long args[9] = {};
    for (int i = 0; i < prompt->args; ++i) args[i] = std::strtol(argv[3 + i], nullptr, 0);

    PhraseUnit unit("kxsay");
    os_clearPcm();
    la_setLanguage(std::atoi(argv[1]));
    prompt->speak(args);
    if (unit.ok) PhraseUnit::print();
    std::printf("\n");
    return unit.ok ? 0 : 1;
}
