// Feeds arbitrary TurnDetails and prompt arguments to the language layer in every language.
// Besides the sanitizers: a text is terminated within 109 characters, and a prompt queues a
// bounded number of phrases, all of them numbers a voice can hold.
#include "engine/guidance/gdturndetails.h"
#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"
#include "platform/host/headless/voicefile.h"
#include "platform/platsound.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// With one-byte voice samples the queued PCM length follows the number of phrases rather than how
// long they sound; the limit checked after a prompt is 4 * 24 = 96.
constexpr int kMaxPhrases = 24;

void check(bool ok)
{
    if (!ok) std::abort();
}

// A voice of 119 one-byte samples on drive a: of a unit in shared memory.
void startUnit()
{
    // The process id keeps fuzzers running side by side from overwriting each other's voice file.
    std::filesystem::path root = "/dev/shm/kxfuzz-language-" + std::to_string(getpid());
    std::filesystem::create_directories(root / "a");
    host_reset();
    host_setDrive('a', root / "a");
    fwreset_all();
    std::ofstream(root / "a" / "voice.dat", std::ios::binary)
        << voiceFile(5, std::vector<std::string>(SPEECH_MAX_WAVES, "\x80"));
    disound_setVoiceFile("a:\\voice.dat");
    check(disound_loadVoiceFile() == 1);
}

struct Reader {
    const uint8_t *data;
    size_t size;
    // Builds the value from the highest byte down and feeds zeros once the input is used up,
    // without moving the pointer: with only 01 02 left, take(4) gives 0x01020000. Short inputs
    // therefore still fill every field.
    uint32_t take(int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v = v << 8 | (size > 0 ? *data : 0);
            if (size > 0) ++data, --size;
        }
        return v;
    }
    int s8() { return static_cast<int8_t>(take(1)); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = false;
    if (!started) {
        startUnit();
        started = true;
    }
    Reader in{data, size};
    // Gives 0 to 9. The length check on the turn text below applies to 0 to 8 only.
    la_setLanguage(static_cast<int>(in.take(1) % 10));
    setLanguageEncoding(static_cast<int>(in.take(1) & 1));

    TurnDetails turn{};
    for (char &c : turn.roadName) c = static_cast<char>(in.take(1));
    turn.turnStyle = static_cast<int8_t>(in.s8());
    turn.grade = static_cast<int8_t>(in.s8());
    turn.direction = static_cast<int8_t>(in.s8());
    turn.exitCounter = static_cast<uint8_t>(in.take(1));
    turn.attrChange = in.take(4);
    // The buffer is filled with 'Z' and has one extra byte holding a terminator, so strlen stays
    // inside it even if no terminator is written. In that case the length comes out as
    // LA_TURNTEXT_SIZE, one more than the check allows.
    char text[LA_TURNTEXT_SIZE + 1];
    std::memset(text, 'Z', sizeof text);
    text[LA_TURNTEXT_SIZE] = '\0';
    la_buildTurnText(text, &turn);
    check(la_getLanguage() > 8 || std::strlen(text) <= LA_TURNTEXT_SIZE - 1);

    uint32_t distance = in.take(4);
    int distanceType = static_cast<int>(in.take(1));
    uint32_t flags = in.take(4);
    int args[6];
    // All six are read whichever prompt follows, so the byte that selects the prompt sits at the
    // same place in each input.
    for (int &a : args) a = in.s8();
    disound_beginUtterance();
    // Emptied just before the prompt, so that the search for "Can't play" below sees only what
    // this prompt printed.
    host_clearDebugOutput();
    switch (in.take(1) % 4) {
    case 0: la_speakTurnNow(args[0], args[1], args[2], args[3], args[4] & 1, args[5], in.s8(), in.s8(), flags); break;
    case 1: la_speakPrepareTurn(distance, args[3], args[1], args[2], distanceType, args[0], flags); break;
    case 2: la_speakDistanceAhead(distance, args[2], distanceType); break;
    default: la_speakUTurn(); break;
    }
    check(os_pcmLength() <= 4 * kMaxPhrases);
    check(host_debugOutput().find("Can't play") == std::string::npos);
    return 0;
}
