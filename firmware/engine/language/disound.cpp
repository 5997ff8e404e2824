// Voice output of guidance: the voice path and loading with the language layer told the
// voice's language, the utterance bracket, the built-in clips and generated silence.
#include "engine/language/disound.h"

#include "engine/general/enlog.h"
#include "engine/language/la.h"
#include "platform/fwreset.h"
#include "platform/platsound.h"

#include <array>
#include <cstring>

namespace {

constexpr int kSilenceBufferSize = 1000;
constexpr uint8_t kSilence = 128;
constexpr int kNameFieldSize = 30; // in the file the sample count follows without a terminator

// The stored clips in id order (196, 197, 198, 199, 201); 200 is generated silence.
struct ClipShape {
    int id;
    int length;     // samples
    int period;     // samples per cycle of the tone
    int secondFrom; // from this sample on the tone is a fifth higher; length for none
};
constexpr ClipShape kClipShapes[] = {
    {DISOUND_ALERT1, 6875, 20, 3437}, {DISOUND_BEEP, 277, 8, 277},    {DISOUND_CHIME, 8909, 25, 2970},
    {DISOUND_ALERT2, 7390, 16, 1848}, {DISOUND_TONE, 4577, 22, 4577},
};
constexpr int kPauseLength = 12160;
constexpr uint64_t kPcmSamples = PCM_BUFFER_SIZE / 4; // one 4-byte frame per sample

constexpr int clipBytes()
{
    int total = 0;
    for (const ClipShape &c : kClipShapes) total += c.length;
    return total;
}

// A triangle tone with a linear fade-out, so a clip never ends with a click.
constexpr std::array<uint8_t, clipBytes()> makeClips()
{
    std::array<uint8_t, clipBytes()> pcm{};
    int at = 0;
    for (const ClipShape &c : kClipShapes) {
        for (int i = 0; i < c.length; ++i) {
            int period = i < c.secondFrom ? c.period : c.period * 2 / 3;
            int phase = i % period;
            int tri = phase < period / 2 ? phase * 4 * 64 / period - 64 : 192 - phase * 4 * 64 / period;
            pcm[at + i] = static_cast<uint8_t>(kSilence + tri * (c.length - i) / c.length);
        }
        at += c.length;
    }
    return pcm;
}
constexpr std::array<uint8_t, clipBytes()> kClips = makeClips();

struct Disound {
    char path[DISOUND_PATH_MAX + 1];
    char name[kNameFieldSize + 1];
    bool loaded;
    bool enabled;
};
Disound s_sound{};
uint8_t s_silence[kSilenceBufferSize];

const uint8_t *clipData(int id, int *length)
{
    int at = 0;
    for (const ClipShape &c : kClipShapes) {
        if (c.id == id) {
            *length = c.length;
            return kClips.data() + at;
        }
        at += c.length;
    }
    *length = 0;
    return nullptr;
}

int playClip(int id)
{
    if (!s_sound.loaded) return 0;
    int length = 0;
    const uint8_t *data = clipData(id, &length);
    os_clearPcm();
    os_soundNoteClip(id);
    os_soundAddBuffer(data, length);
    return disound_speak();
}

void resetSound() { s_sound = Disound{}; }

} // namespace

FW_RESET(resetSound, FWRESET_GENERAL);

void disound_setVoiceFile(const char *path)
{
    size_t n = strnlen(path, DISOUND_PATH_MAX + 1);
    if (n > static_cast<size_t>(DISOUND_PATH_MAX)) {
        ENLOG_WARN(LOG_CH_LANGUAGE, "disound: voice path longer than %d characters refused\n", DISOUND_PATH_MAX);
        s_sound.path[0] = '\0';
        return;
    }
    std::memcpy(s_sound.path, path, n + 1);
}

const char *disound_getVoiceFile() { return s_sound.path; }

int disound_loadVoiceFile()
{
    SpeechLanguage language{};
    SpeechVersion version{};
    s_sound.loaded = s_sound.path[0] != '\0' && os_speechInit(s_sound.path, &language, &version) != 0;
    if (s_sound.loaded && !la_isValidVoiceVersion(version.value)) s_sound.loaded = false;
    // A language without phrase builders would leave every prompt silent with no word why.
    if (s_sound.loaded && language.value >= LA_LANGUAGE_COUNT) {
        ENLOG_WARN(LOG_CH_LANGUAGE, "disound: voice language %d unknown\n", language.value);
        s_sound.loaded = false;
    }
    if (s_sound.loaded) {
        la_setLanguage(language.value);
        la_setVoiceVersion(version.value);
    }
    char field[SPEECH_NAME_SIZE];
    if (s_sound.loaded && os_getSoundFileInfo(s_sound.path, &version, &language, field) != 0) {
        std::memcpy(s_sound.name, field, kNameFieldSize);
        s_sound.name[kNameFieldSize] = '\0';
    } else {
        s_sound.name[0] = '\0';
    }
    s_sound.enabled = true;
    return s_sound.loaded ? 1 : 0;
}

void disound_beginUtterance() { os_clearPcm(); }

int disound_speak()
{
    bool play = s_sound.loaded && s_sound.enabled;
    os_soundReport(play ? 1 : 0);
    if (!play) return 0;
    os_playPcm();
    return 1;
}

void disound_setEnabled(int flag) { s_sound.enabled = flag != 0; }
int disound_isEnabled() { return s_sound.enabled ? 1 : 0; }
const char *disound_getVoiceName() { return s_sound.name; }

int disound_playBeep() { return playClip(DISOUND_BEEP); }
int disound_playAlert1() { return playClip(DISOUND_ALERT1); }
int disound_playChime() { return playClip(DISOUND_CHIME); }
int disound_playAlert2() { return playClip(DISOUND_ALERT2); }

bool disound_isSoundId(int id) { return id >= DISOUND_ALERT1 && id <= DISOUND_TONE; }

int disound_getClipLength(int id)
{
    if (id == DISOUND_PAUSE) return kPauseLength;
    int length = 0;
    clipData(id, &length);
    return length;
}

void disound_queueSound(int id)
{
    os_soundNoteClip(id);
    if (id == DISOUND_PAUSE) {
        disound_queueSilence(1103);
        return;
    }
    int length = 0;
    const uint8_t *data = clipData(id, &length);
    if (data == nullptr) {
        ENLOG_WARN(LOG_CH_LANGUAGE, "disound: no sound %d\n", id);
        return;
    }
    os_soundAddBuffer(data, length);
}

int disound_queueSilence(uint32_t ms)
{
    // 64-bit so that a long pause cannot wrap into a short one; more than the buffer holds
    // would only be dropped piece by piece.
    uint64_t left = static_cast<uint64_t>(ms) * DISOUND_SAMPLE_RATE / 1000;
    if (left > kPcmSamples) left = kPcmSamples;
    std::memset(s_silence, kSilence, sizeof s_silence);
    while (left > kSilenceBufferSize) {
        os_soundAddBuffer(s_silence, kSilenceBufferSize);
        left -= kSilenceBufferSize;
    }
    os_soundAddBuffer(s_silence, static_cast<int32_t>(left));
    return static_cast<int>(left);
}
