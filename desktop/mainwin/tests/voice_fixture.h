// Voice files in the firmware's format for the speech tests: its header, one wave of samples.
#pragma once

#include "uVoiceFile.h"

#include <QByteArray>
#include <QtEndian>

// A whole voice of `size` bytes (at least the header and one offset).
inline QByteArray VoiceBytes(int firmwareLanguage, qint64 size, char sample = 'v')
{
    QByteArray v(kVoiceHeaderSize, '\0');
    qToLittleEndian<uint16_t>(kVoiceFileVersion, v.data());
    qToLittleEndian<uint16_t>(uint16_t(firmwareLanguage), v.data() + kVoiceLanguageAt);
    v.replace(kVoiceNameAt, 5, "Voice");
    qToLittleEndian<uint16_t>(1, v.data() + kVoiceWaveCountAt);
    const qint64 samples = size - kVoiceHeaderSize - 4;
    QByteArray end(4, '\0');
    qToLittleEndian<uint32_t>(uint32_t(samples), end.data());
    return v + end + QByteArray(samples, sample);
}
