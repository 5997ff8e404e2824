// Prints the phrase numbers of a language's number words of 1..19999 (British English, or the
// language index given), one number a line ("n: p p p"), for the comparison of voicegen's word
// table with python3-num2words.
#include "engine/language/la.h"
#include "engine/language/laspeu.h"
#include "engine/language/laspuk.h"
#include "phraseunit.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    int language = argc > 1 ? std::atoi(argv[1]) : LA_UK_ENGLISH;
    PhraseUnit unit("kxnumbers");
    if (!unit.ok) return 1;
    for (uint32_t n = 1; n <= 19999; ++n) {
        os_clearPcm();
        if (language == LA_UK_ENGLISH || language == LA_US_ENGLISH) laSpUK_speakNumber(n);
        else laSpEu_speakNumber(language, n);
        std::printf("%u: ", n);
        PhraseUnit::print();
        std::printf("\n");
    }
    return 0;
}
