// Prints the phrase numbers of the British English number words of 1..19999, one number a
// line ("n: p p p"), for the comparison of voicegen's word table with python3-num2words.
#include "engine/language/laspuk.h"
#include "phraseunit.h"

#include <cstdio>

int main()
{
    PhraseUnit unit("kxnumbers");
    if (!unit.ok) return 1;
    for (uint32_t n = 1; n <= 19999; ++n) {
        os_clearPcm();
        laSpUK_speakNumber(n);
        std::printf("%u: ", n);
        PhraseUnit::print();
        std::printf("\n");
    }
    return 0;
}
