// Sound output of the platform layer: one PCM buffer of 16-bit stereo frames that the firmware
// fills (clips, numbered speech samples of the voice file, WAV files) and the system drains in
// chunks through the refill callback. A phrase is: os_clearPcm, appends, os_playPcm.
#pragma once

#include <cstdint>

constexpr int32_t PCM_BUFFER_SIZE = 330000;
constexpr int32_t PCM_CHUNK_MAX = 8184; // a whole number of 4-byte frames
constexpr int SPEECH_MAX_WAVES = 119;
constexpr int SPEECH_NAME_SIZE = 32;
constexpr int SOUND_NOTE_MAX = 64; // ids an utterance report holds

// The voice file's header words; distinct types so that the two cannot be swapped.
struct SpeechLanguage {
    uint16_t value;
};
struct SpeechVersion {
    uint16_t value;
};

void os_setVolume(int level); // 0..100
void os_clearPcm();
void os_soundAddBuffer(const uint8_t *samples, int32_t count);
int os_getSoundFileInfo(const char *path, SpeechVersion *version, SpeechLanguage *language, char *name32);
int os_speechInit(const char *path, SpeechLanguage *language, SpeechVersion *version);
void os_speechAddBuffer(int n);
void os_playPcm();
// The utterance record: what the buffer holds since the last clear (phrase numbers as asked,
// clip ids as noted), reported once the utterance is played or dropped.
void os_soundNoteClip(int id);
void os_soundReport(int played);
void os_pcmRefill(uint8_t **chunk, int32_t *length, int32_t *more);
int os_playWavFile(const char *path);

bool os_isPlaying();
int32_t os_pcmLength(); // bytes appended since the last clear
const uint8_t *os_pcmBuffer();
int os_speechWaveCount();
const char *os_speechName(); // the loaded voice's name, always terminated
