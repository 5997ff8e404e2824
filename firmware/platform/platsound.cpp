// Sound output: one PCM buffer of 16-bit stereo frames filled with clips, numbered speech samples
// of a checked voice file and WAV files, scaled by volume and drained in chunks by the system.
// The PCM sound buffer, volume scaling, speech samples of the voice file and WAV files.
#include "platform/platsound.h"

#include "engine/general/gebytes.h"
#include "platform/oscall.h"
#include "platform/platform.h"
#include "platform/platint.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kSpeechHeaderSize = 48;
constexpr int kSpeechWaveCountAt = 34;
constexpr uint16_t kSpeechVersion = 5;
constexpr int32_t kSpeechReadSize = 10000;
constexpr int32_t kWavHeaderSize = 44;
constexpr int32_t kWavReadSize = 1024;
constexpr int32_t kFrameSize = 4; // two 16-bit samples

struct SoundState {
    bool playing;
    uint16_t waveCount;
    uint16_t speechHeaderSize;
    SpeechLanguage speechLanguage;
    SpeechVersion speechVersion;
    int16_t volumeScale;
    uint8_t *playBase;
    int32_t playLength;
    uint8_t *playPosition;
    uint8_t *writePointer;
    char speechName[SPEECH_NAME_SIZE + 1]; // the file's 32 bytes and a terminator of our own
    char speechPath[MAX_PATH];
    uint32_t waveEnd[SPEECH_MAX_WAVES + 1]; // [0] = 0, [n] = end of wave n - 1
    int16_t notes[SOUND_NOTE_MAX];
    int32_t noteCount;
};

uint8_t s_pcm[PCM_BUFFER_SIZE];
uint8_t s_readBuffer[kSpeechReadSize];
SoundState s_sound;

uint8_t *pcmEnd() { return s_pcm + PCM_BUFFER_SIZE; }

void waitWhilePlaying()
{
    while (s_sound.playing) os_sleep(1);
}

// The end of what was appended; an untouched buffer is empty.
uint8_t *writePointer()
{
    if (s_sound.writePointer == nullptr) s_sound.writePointer = s_pcm;
    return s_sound.writePointer;
}

// The end of the buffer is never reached: one frame always stays free.
bool fits(int32_t samples) { return static_cast<int64_t>(samples) * kFrameSize < pcmEnd() - writePointer(); }

// One frame per unsigned 8-bit sample: the same signed value on both channels.
void appendFrames(const uint8_t *samples, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        uint16_t v = static_cast<uint16_t>((samples[i] - 128) * s_sound.volumeScale);
        uint8_t *f = writePointer();
        gebytes_writeU16(f, v);
        gebytes_writeU16(f + 2, v);
        s_sound.writePointer += kFrameSize;
    }
}

void note(int id)
{
    if (s_sound.noteCount < SOUND_NOTE_MAX) s_sound.notes[s_sound.noteCount++] = static_cast<int16_t>(id);
}

bool readExact(OsFile file, void *buffer, int32_t count) { return os_fread(buffer, count, file) == count; }

// Refuses offsets that go back or lie past the file's end: they would read another wave's
// samples or beyond the file.
bool waveTableIsSound(const char *path)
{
    for (int n = 1; n <= s_sound.waveCount; ++n) {
        if (s_sound.waveEnd[n] < s_sound.waveEnd[n - 1]) {
            os_debugPrintf("Soundfile wave ptrs out of order : %s\n", path);
            return false;
        }
    }
    int32_t size = os_getFileSize(path);
    uint32_t dataEnd = s_sound.speechHeaderSize + s_sound.waveEnd[s_sound.waveCount];
    if (size < 0 || dataEnd > static_cast<uint32_t>(size)) {
        os_debugPrintf("Soundfile wave data past end of file : %s\n", path);
        return false;
    }
    return true;
}

bool tagIs(const uint8_t *header, int at, const char *tag) { return std::memcmp(header + at, tag, 4) == 0; }

} // namespace

void os_setVolume(int level)
{
    s_sound.volumeScale = static_cast<int16_t>(level * level * level / 4000);
    os_syscall(OSCALL_VOLUME, 100);
}

void os_clearPcm()
{
    waitWhilePlaying();
    std::memset(s_pcm, 0, sizeof s_pcm);
    s_sound.writePointer = s_pcm;
    s_sound.noteCount = 0;
}

void os_soundAddBuffer(const uint8_t *samples, int32_t count)
{
    waitWhilePlaying();
    if (count < 0 || !fits(count)) {
        os_debugPrintf("os_speechAddBuffer:No room in speechPCM for system sound\n");
        return;
    }
    appendFrames(samples, count);
}

int os_getSoundFileInfo(const char *path, SpeechVersion *version, SpeechLanguage *language, char *name32)
{
    OsFile file = os_fopen(path, "rb");
    if (file == nullptr) {
        os_debugPrintf("cant open sound file for reading\n");
        return 0;
    }
    uint8_t word[2];
    bool ok = os_fread(word, 2, file) > 0;
    version->value = os_readU16(word);
    ok = ok && os_fread(word, 2, file) > 0;
    language->value = os_readU16(word);
    ok = ok && os_fread(name32, SPEECH_NAME_SIZE, file) > 0;
    os_fclose(file);
    return ok ? 1 : 0;
}

int os_speechInit(const char *path, SpeechLanguage *language, SpeechVersion *version)
{
    if (std::strcmp(path, s_sound.speechPath) == 0 && s_sound.speechPath[0] != '\0') {
        *language = s_sound.speechLanguage;
        *version = s_sound.speechVersion;
        os_debugPrintf("os_soundInit() - file already loaded.\n");
        return 1;
    }
    char name[SPEECH_NAME_SIZE + 1] = {};
    if (os_getFileSize(path) < 0) {
        os_debugPrintf("no voice file %s\n", path);
        return 0;
    }
    if (!os_getSoundFileInfo(path, version, language, name)) {
        os_debugPrintf("error getting sound information\n");
        return 0;
    }
    std::memcpy(s_sound.speechName, name, sizeof name);
    s_sound.speechLanguage = *language;
    s_sound.speechVersion = *version;

    std::memset(s_sound.waveEnd, 0, sizeof s_sound.waveEnd);
    s_sound.speechPath[0] = '\0';
    s_sound.waveCount = 0;
    if (version->value != kSpeechVersion) {
        os_debugPrintf("incorrect speech version!\n");
        return 0;
    }

    waitWhilePlaying();
    OsFile file = os_fopen(path, "rb");
    if (file == nullptr) {
        os_debugPrintf("os_speechInit: Failed to open file %s\n", path);
        return 0;
    }
    uint8_t header[kSpeechHeaderSize];
    bool ok = readExact(file, header, sizeof header);
    if (!ok) os_debugPrintf("Failed to read soundfile header : %s\n", path);
    uint16_t waves = os_readU16(header + kSpeechWaveCountAt);
    if (ok && waves > SPEECH_MAX_WAVES) {
        os_debugPrintf("Soundfile contains too many waves : %s\n", path);
        ok = false;
    }
    if (ok) {
        uint8_t table[4 * SPEECH_MAX_WAVES];
        ok = readExact(file, table, 4 * waves);
        if (!ok) os_debugPrintf("Reading soundfile wave ptrs : %s\n", path);
        for (int n = 0; ok && n < waves; ++n) s_sound.waveEnd[n + 1] = os_readU32(table + 4 * n);
    }
    os_fclose(file);
    if (ok) {
        s_sound.waveCount = waves;
        s_sound.speechHeaderSize = static_cast<uint16_t>(kSpeechHeaderSize + 4 * waves);
        ok = waveTableIsSound(path);
    }
    if (!ok) {
        std::memset(s_sound.waveEnd, 0, sizeof s_sound.waveEnd);
        s_sound.waveCount = 0;
        return 0;
    }
    std::snprintf(s_sound.speechPath, sizeof s_sound.speechPath, "%s", path);
    os_debugPrintf("Soundfile Good: %s\n", path);
    return 1;
}

void os_speechAddBuffer(int n)
{
    waitWhilePlaying();
    note(n);
    if (n < 0 || n >= s_sound.waveCount) {
        os_debugPrintf("os_speechAddBuffer: Can't play sample %d, Max= %d\n", n, s_sound.waveCount);
        return;
    }
    OsFile file = os_fopen(s_sound.speechPath, "rb");
    if (file == nullptr) {
        os_debugPrintf("os_speechAddBuffer: Failed to open file %s\n", s_sound.speechPath);
        return;
    }
    os_fseek(file, static_cast<int32_t>(s_sound.speechHeaderSize + s_sound.waveEnd[n]), 0);
    uint32_t remaining = s_sound.waveEnd[n + 1] - s_sound.waveEnd[n];
    while (remaining != 0) {
        int32_t chunk =
            remaining < static_cast<uint32_t>(kSpeechReadSize) ? static_cast<int32_t>(remaining) : kSpeechReadSize;
        remaining -= chunk;
        int32_t got = os_fread(s_readBuffer, chunk, file);
        if (got <= 0) {
            os_debugPrintf("os_speechAddBuffer: can't read sample %d from %s\n", n, s_sound.speechPath);
            break;
        }
        if (!fits(got)) {
            os_debugPrintf("os_speechAddBuffer:No room in speechPCM for sample %d\n", n);
            break;
        }
        appendFrames(s_readBuffer, got);
    }
    os_fclose(file);
}

void os_playPcm()
{
    if (writePointer() == s_pcm) return;
    waitWhilePlaying();
    s_sound.playing = true;
    s_sound.playBase = s_sound.playPosition = s_pcm;
    s_sound.playLength = static_cast<int32_t>(s_sound.writePointer - s_pcm);
    os_syscall(OSCALL_PLAY_PCM, reinterpret_cast<OsWord>(&os_pcmRefill));
}

void os_pcmRefill(uint8_t **chunk, int32_t *length, int32_t *more)
{
    if (s_sound.playBase == nullptr || s_sound.playLength == 0) {
        *chunk = nullptr;
        *length = 0;
        *more = 0;
        s_sound.playPosition = nullptr;
        s_sound.playing = false;
        return;
    }
    *chunk = s_sound.playPosition;
    int32_t rest = static_cast<int32_t>(s_sound.playBase + s_sound.playLength - s_sound.playPosition);
    if (rest >= PCM_CHUNK_MAX) {
        *length = PCM_CHUNK_MAX;
        s_sound.playPosition += PCM_CHUNK_MAX;
    } else {
        *length = rest;
        s_sound.playBase = nullptr;
        s_sound.playLength = 0;
    }
    *more = 1;
}

int os_playWavFile(const char *path)
{
    os_debugPrintf("clearing speech buffer\n");
    os_clearPcm();
    OsFile file = os_fopen(path, "rb");
    if (file == nullptr) {
        os_debugPrintf("error opening sound file %s\n", path);
        return 0;
    }
    os_debugPrintf("opened sound file %s\n", path);
    os_debugPrintf("sound file is %d bytes big\n", static_cast<int>(os_getFileSize(path)));

    uint8_t header[kWavHeaderSize];
    if (!readExact(file, header, kWavHeaderSize)) {
        os_debugPrintf("error reading data header\n");
        os_fclose(file);
        return 0;
    }
    if (!tagIs(header, 0, "RIFF") || !tagIs(header, 8, "WAVE") || !tagIs(header, 12, "fmt ") ||
        !tagIs(header, 36, "data")) {
        for (int at : {0, 8, 12, 36}) {
            char tag[5] = {};
            std::memcpy(tag, header + at, 4);
            os_debugPrintf("%s \n", tag);
        }
        os_debugPrintf("data header error\n");
        os_fclose(file);
        return 0;
    }
    int channels = os_readU16(header + 22);
    uint32_t rate = os_readU32(header + 24);
    int bits = os_readU16(header + 34);
    if (channels != 1 || bits != 8 || rate < 10000 || rate > 12000) {
        os_debugPrintf("File should be Mono, 8 bit, 11kHz. This file is\n");
        os_debugPrintf("               %d channels,%d bits,%d Hz\n", channels, bits, static_cast<int>(rate));
        os_fclose(file);
        return 0;
    }
    uint32_t dataSize = os_readU32(header + 40);
    int32_t count = dataSize < static_cast<uint32_t>(PCM_BUFFER_SIZE / kFrameSize) ? static_cast<int32_t>(dataSize)
                                                                                   : PCM_BUFFER_SIZE / kFrameSize;
    os_debugPrintf("reading in %d samples from sound file\n", count);
    for (int32_t done = 0; done < count;) {
        int32_t want = count - done < kWavReadSize ? count - done : kWavReadSize;
        int32_t got = os_fread(s_readBuffer, want, file);
        if (got <= 0) {
            os_debugPrintf("error reading data\n");
            os_fclose(file);
            return 0;
        }
        appendFrames(s_readBuffer, got);
        done += got;
    }
    os_fclose(file);
    os_debugPrintf("about to play %d samples.\n", static_cast<int>(dataSize));
    os_playPcm();
    return 1;
}

void os_soundNoteClip(int id) { note(id); }

void os_soundReport(int played)
{
    OsUtterance u{s_sound.notes, s_sound.noteCount, played};
    if (u.count > 0) os_syscall(OSCALL_UTTERANCE, reinterpret_cast<OsWord>(&u));
}

bool os_isPlaying() { return s_sound.playing; }

int32_t os_pcmLength() { return s_sound.writePointer ? static_cast<int32_t>(s_sound.writePointer - s_pcm) : 0; }

const uint8_t *os_pcmBuffer() { return s_pcm; }

int os_speechWaveCount() { return s_sound.waveCount; }

const char *os_speechName() { return s_sound.speechName; }

void platsound_reset()
{
    std::memset(&s_sound, 0, sizeof s_sound);
    s_sound.writePointer = s_pcm;
    std::memset(s_pcm, 0, sizeof s_pcm);
}
