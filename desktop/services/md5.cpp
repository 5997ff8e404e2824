// MD5 of a file read in blocks (any size), and the digest as lower-case hexadecimal;
// the RFC 1321 steps wrap Qt's implementation.
#include "md5.h"

#include <QFile>
#include <filesystem>
#include <vector>

namespace {

constexpr qint64 kBlockBytes = 1 << 20;

} // namespace

void MD5Init(TMD5Context &context) { context.hash.reset(); }

void MD5Update(TMD5Context &context, const void *data, qint64 length)
{
    context.hash.addData(QByteArrayView(static_cast<const char *>(data), length));
}

void MD5Final(TMD5Context &context, TMD5Digest &digest)
{
    const QByteArray result = context.hash.result();
    std::copy(result.begin(), result.end(), digest.begin());
    context.hash.reset();
}

bool MD5ReadAll(QIODevice &in, const std::function<void(const char *, qint64)> &sink)
{
    std::vector<char> block(static_cast<size_t>(kBlockBytes));
    for (;;) {
        const qint64 n = in.read(block.data(), kBlockBytes);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        sink(block.data(), n);
    }
}

bool MD5File(const QString &fileName, TMD5Digest &digest)
{
    // a folder, FIFO or device is refused: a FIFO would block and a device never end
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(fileName.toStdString()), ec))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    TMD5Context context;
    MD5Init(context);
    if (!MD5ReadAll(file, [&context](const char *data, qint64 n) { MD5Update(context, data, n); }))
        return false; // an unreadable file has no digest, not the empty input's
    MD5Final(context, digest);
    return true;
}

QString MD5DigestToHex(const TMD5Digest &digest)
{
    static const char hex[] = "0123456789abcdef";
    QString text;
    text.reserve(32);
    for (uint8_t b : digest)
        text += QLatin1Char(hex[b >> 4]), text += QLatin1Char(hex[b & 15]);
    return text;
}
