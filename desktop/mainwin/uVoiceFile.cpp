#include "uVoiceFile.h"

#include <algorithm>

namespace {

uint32_t voiceLe(const QByteArray &bytes, int at, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | uint8_t(bytes[at + i]);
    return v;
}

} // namespace

bool VoiceFileIsWhole(const QByteArray &head, qint64 size)
{
    if (head.size() < kVoiceHeaderSize || voiceLe(head, 0, 2) != kVoiceFileVersion) return false;
    const int waves = int(voiceLe(head, kVoiceWaveCountAt, 2));
    if (waves > kVoiceMaxWaves || head.size() < kVoiceHeaderSize + 4 * waves) return false;
    uint32_t end = 0;
    for (int n = 0; n < waves; ++n) {
        const uint32_t next = voiceLe(head, kVoiceHeaderSize + 4 * n, 4);
        if (next < end) return false; // the firmware refuses offsets that go back
        end = next;
    }
    // a cut copy ends before its last wave does
    return qint64(kVoiceHeaderSize) + 4 * waves + end <= size;
}

int StringFileLanguage(const QByteArray &head)
{
    // the firmware skips line ends before an identifier
    qsizetype at = 0;
    while (at < head.size() && (head[at] == '\r' || head[at] == '\n')) ++at;
    static const QByteArray kCode("LANGUAGE_CODE");
    if (head.mid(at, kCode.size()) != kCode) return -1;
    const qsizetype colon = head.indexOf(':', at);
    if (colon < 0) return -1;
    const qsizetype lineEnd = head.indexOf('\n', at), returnEnd = head.indexOf('\r', at);
    const qsizetype end = lineEnd < 0 ? returnEnd : returnEnd < 0 ? lineEnd : std::min(lineEnd, returnEnd);
    if (end < 0) return -1; // no line end: the firmware does not apply the line
    if (colon > end) return -1;
    // as the firmware's atoi: blanks, a sign, digits, and whatever follows ignored
    const QByteArray value = head.mid(colon + 1, end - colon - 1).trimmed();
    qsizetype digits = value.startsWith('-') || value.startsWith('+') ? 1 : 0;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
    return value.left(digits).toInt() & 0xFF;
}
