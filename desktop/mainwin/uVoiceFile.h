// What a language file on the unit says of itself: a voice file judged whole by its own header
// and size, and the language a string file opens with. Used to tell a whole language from a
// cut one without comparing it with this program's copy, which another release may not share.
#pragma once

#include <QByteArray>
#include <cstdint>

// The firmware's voice file: a 48-byte header {u16 version, u16 language, 30-byte name, u16
// wave count, 12 bytes}, one u32 sample end offset per wave, then the 8-bit samples; all
// little-endian.
constexpr int kVoiceHeaderSize = 48;
constexpr int kVoiceLanguageAt = 2;
constexpr int kVoiceNameAt = 4;
constexpr int kVoiceWaveCountAt = 34;
constexpr uint16_t kVoiceFileVersion = 5;
constexpr int kVoiceMaxWaves = 119;
// The bytes that decide whether a voice is whole: its header and the largest offset table.
constexpr int kVoiceHeadBytes = kVoiceHeaderSize + 4 * kVoiceMaxWaves;

// head: the file's first bytes (up to kVoiceHeadBytes, fewer when the file is shorter);
// size: the file's size on the unit. True when the firmware would load every wave of it.
bool VoiceFileIsWhole(const QByteArray &head, qint64 size);

// A string file's language in the firmware's numbering, from its LANGUAGE_CODE line as the
// firmware reads it (first identifier of the file); -1 when the file opens otherwise.
int StringFileLanguage(const QByteArray &head);
// Enough of a string file to read its first line.
constexpr int kStringHeadBytes = 64;
