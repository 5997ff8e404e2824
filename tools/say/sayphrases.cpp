// Prints the phrase numbers of one spoken prompt, one line:
//   kx_sayphrases LANG now GRADE DIR STYLE EXIT FOLLOWON NEXTGRADE NEXTDIR NEXTSTYLE FLAGS
//   kx_sayphrases LANG prepare DISTANCE EXIT DIR STYLE TYPE GRADE FLAGS
//   kx_sayphrases LANG far DISTANCE STYLE TYPE
//   kx_sayphrases LANG uturn
//   kx_sayphrases -      (prompts from stdin, one a line as LANG NAME ARGS..., a line of numbers each)
// The prompt is built on a voice whose sample k is the byte k, so the PCM buffer tells them.
#include "engine/language/la.h"
#include "phraseunit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
    std::fprintf(stderr, "usage: kx_sayphrases LANG now|prepare|far|uturn ARGS (see the source), or - for lines of them\n");
    return 2;
}

// One prompt on a unit of its own, as a run of its own would build it: 0, 1 (the unit failed) or
// 2 (not a prompt).
int say(const std::vector<const char *> &words)
{
    if (words.size() < 2) return usage();
    const Prompt *prompt = nullptr;
    for (const Prompt &p : kPrompts)
        if (std::strcmp(p.name, words[1]) == 0) prompt = &p;
    if (prompt == nullptr || words.size() != 2u + static_cast<size_t>(prompt->args)) return usage();
    long args[9] = {};
    for (int i = 0; i < prompt->args; ++i) args[i] = std::strtol(words[2 + static_cast<size_t>(i)], nullptr, 0);

    PhraseUnit unit("kxsay");
    os_clearPcm();
    la_setLanguage(std::atoi(words[0]));
    prompt->speak(args);
    if (unit.ok) PhraseUnit::print();
    std::printf("\n");
    return unit.ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || std::strcmp(argv[1], "-") != 0) return say(std::vector<const char *>(argv + 1, argv + argc));
    // Many prompts in one run: a run each was most of a voice check's time under the sanitizers.
    int status = 0;
    char line[512];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        std::vector<const char *> words;
        for (char *word = std::strtok(line, " \t\r\n"); word != nullptr; word = std::strtok(nullptr, " \t\r\n"))
            words.push_back(word);
        const int said = say(words);
        if (said == 2) return 2;
        if (said != 0) status = 1;
    }
    return status;
}
