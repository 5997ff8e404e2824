// The speech tests' language files: voices in the firmware's format (its header, one wave of
// samples) and the program's device folder holding languages as the build ships them.
#pragma once

#include "uSpeechLanguages.h"
#include "uVoiceFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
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

// WyvBin below the program's folder with these languages: SoundFiles.ini naming each one's voice
// (voiceBytes) and string file (its language line and textBytes more).
inline void ShipSpeechLanguages(const QString &programFolder, const QList<int> &languages, int voiceBytes,
                                int textBytes)
{
    const QString bin = programFolder + "/WyvBin/";
    QDir().mkpath(bin);
    const auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile f(bin + name);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QByteArray soundFiles;
    for (int language : languages) {
        const TSpeechLanguage &l = kSpeechLanguages[size_t(language)];
        const QByteArray voice = QByteArray(l.Tag) + "FEM.DAT", text = l.ResourceFile;
        soundFiles += QByteArray("[") + l.Section + "]\r\nVoice=" + voice + ",korvex\\sound\\" + voice +
                      "\r\nStrings=" + text + ",korvex\\strings\\" + text + "\r\n";
        put(voice, VoiceBytes(l.FirmwareCode, voiceBytes, l.Tag[0]));
        put(text,
            "LANGUAGE_CODE:" + QByteArray::number(l.FirmwareCode) + "\r\n" + QByteArray(textBytes, l.Tag[1]) + "\r\n");
    }
    put("SoundFiles.ini", soundFiles);
}
