// Voice output of guidance: the voice file (its path, loading, name), the bracket around a
// spoken prompt, and the built-in clips for clicks and alerts.
#pragma once

#include <cstdint>

constexpr int DISOUND_PATH_MAX = 127; // the platform's MAX_PATH less the terminator
constexpr int DISOUND_SAMPLE_RATE = 11025;

enum DisoundClip : int {
    DISOUND_ALERT1 = 196,
    DISOUND_BEEP = 197,
    DISOUND_CHIME = 198,
    DISOUND_ALERT2 = 199,
    DISOUND_PAUSE = 200, // 1103 ms of silence, generated
    DISOUND_TONE = 201,
};

// A longer path is refused (logged) and leaves no voice path, so nothing half-named loads.
void disound_setVoiceFile(const char *path);
const char *disound_getVoiceFile();
int disound_loadVoiceFile(); // the loaded flag

void disound_beginUtterance();
int disound_speak(); // 1 when playing was started

void disound_setEnabled(int flag);
int disound_isEnabled();
const char *disound_getVoiceName();

int disound_playBeep();
int disound_playAlert1();
int disound_playChime();
int disound_playAlert2();

bool disound_isSoundId(int id);
void disound_queueSound(int id);  // appends without playing
int disound_queueSilence(uint32_t ms); // the last piece's sample count
int disound_getClipLength(int id);     // samples; 0 for no clip
