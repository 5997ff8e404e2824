// The firmware's main module: program entry, start-up, the main loop with key repeat and GPS
// input, the simulation tick, the exit request, and the string helpers of the whole firmware.
#pragma once

#include <cstdint>

struct GraphFont;

extern char g_strRoot[128];     // the drive the program runs from, "a:" or "b:"
extern char g_strCardRoot[128]; // always "b:"

// Program entry: start-up, then the main loop; returns the exit code to the system.
int main_run(int argc, char **argv);
// Start-up; 0 means enter the main loop, anything else ends the program with that value.
int main_test(int argc, char **argv);
// One pass of the main loop; returns 1 with *exitValue set when the program must end.
int main_loopPass(uint32_t *lastKeyTime, int *exitValue);

int main_test_handle_key(int eventCode, uint32_t now, uint32_t *lastKeyTime);
void main_tick(uint32_t now);
void main_setSimulation(int mode); // 0 off, 1 moving, 2 placed but held
uint8_t main_isSimulating();
void main_setEngineLoading(int flag);
int main_isEngineLoading();
void main_requestExit(int32_t code);
int32_t main_getExitCode();
void main_flushKeys();
void main_setKeyRepeatDelay(uint32_t ms);
void main_setKeyRepeatInterval(uint32_t ms);
int main_isRepeatKey(int code);

// GPS input: one step per loop pass, the raw-byte log, the replay file.
void main_pollGps(uint32_t now);
void main_flushGpsLog();
void main_setGpsLogFile(const char *name);
void main_openReplayFile(uint32_t now);

// String helpers: always terminated, never overrun.
char *main_safeStrncpy(char *dst, const char *src, uint32_t n);
char *main_safeStrncat(char *dst, const char *src, uint32_t n);
int main_safeSprintf(char *buffer, uint32_t length, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
int main_strcasecmp(const char *a, const char *b);
int main_strncasecmp(const char *a, const char *b, uint32_t n);
uint16_t main_getTextWidth(const char *text, const GraphFont *font);

// Back to the state at program entry (tests).
void main_reset();
