// MD5 digests (RFC 1321) of whole files, for comparing the CD's zone files with copies.
#pragma once

#include <QCryptographicHash>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QIODevice;

using TMD5Digest = std::array<uint8_t, 16>; // in the byte order of RFC 1321

struct TMD5Context {
    QCryptographicHash hash{QCryptographicHash::Md5};
};

void MD5Init(TMD5Context &context);
void MD5Update(TMD5Context &context, const void *data, qint64 length);
void MD5Final(TMD5Context &context, TMD5Digest &digest);

// Hands an open device's bytes to sink in blocks until its end (any length); false on a
// read error.
bool MD5ReadAll(QIODevice &in, const std::function<void(const char *data, qint64 length)> &sink);

// False (and the digest untouched) unless the file is a regular file read to its end.
bool MD5File(const QString &fileName, TMD5Digest &digest);
QString MD5DigestToHex(const TMD5Digest &digest);
