// Tests of file digests: the RFC 1321 test suite, block boundaries and large files, a file over
// 4 GiB digested whole, and no digest for missing, FIFO or unreadable files.
#include "md5.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Computes digests through the incremental calls and through whole files, and compares them with
// published values or with the md5sum program. In memory the input is split into two halves, so
// the context must carry a partly filled block from one update to the next. The stream tests drive
// the reading loop alone with an artificial device, which makes sizes past 32 bits and a failure
// midway possible without a large file.
QString hexOf(const QByteArray &bytes)
{
    TMD5Context context;
    TMD5Digest digest{};
    MD5Init(context);
    // fed in two pieces, as a stream would be
    MD5Update(context, bytes.constData(), bytes.size() / 2);
    MD5Update(context, bytes.constData() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
    MD5Final(context, digest);
    return MD5DigestToHex(digest);
}

// Serves as an independent reference. The tool prints the digest, blanks and then the path, so the
// part before the first blank is the digest; the wait has no time limit.
QString md5sum(const QString &path)
{
    QProcess p;
    p.start("md5sum", {path});
    p.waitForFinished(-1);
    return QString::fromLatin1(p.readAllStandardOutput()).section(' ', 0, 0);
}

TEST(FileDigests, RfcTestSuite)
{
    const struct {
        const char *input;
        const char *digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        EXPECT_EQ(hexOf(c.input), c.digest) << c.input;
        QFile f(dir.filePath("vector"));
        // The same file serves all the vectors, so the previous one has to be cut away first.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.input);
        // Closing flushes the buffered bytes; MD5File opens the path on its own and would
        // otherwise miss them.
        f.close();
        TMD5Digest digest{};
        ASSERT_TRUE(MD5File(f.fileName(), digest));
        EXPECT_EQ(MD5DigestToHex(digest), c.digest) << c.input;
    }
}

TEST(FileDigests, BlockBoundariesAndLargeFilesMatchMd5sum)
{
    QTemporaryDir dir;
    // MD5 pads with at least one byte and an eight-byte length. 55 + 1 + 8 is exactly one block of
    // 64, while 56 needs a second; 119 and 120 are the same edge one block later.
    for (qint64 size : {0LL, 55LL, 56LL, 63LL, 64LL, 65LL, 119LL, 120LL, 1LL << 20, (1LL << 20) + 1}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + 7) & 0xFF);
        const QString path = dir.filePath(QString::number(size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        TMD5Digest digest{};
        ASSERT_TRUE(MD5File(path, digest));
        EXPECT_EQ(MD5DigestToHex(digest), md5sum(path)) << size;
    }
}

// A stream of 4 GiB + 10 bytes that writes only its last ten (the rest of each block is
// left as it is, so nothing is spent on filling it), or fails after failAt bytes.
class TLongStream : public QIODevice {
public:
    // Comes to 4294967306; a count kept in 32 bits would wrap round to 10.
    static constexpr qint64 kTotal = (4LL << 30) + 10;
    qint64 failAt = -1;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        // Checked only at the start of a call, so the exact 3 MiB expected below relies on the
        // reads ending on that boundary.
        if (failAt >= 0 && at >= failAt)
            return -1;
        const qint64 n = std::min(max, kTotal - at);
        // Starts at the tail or at this block, whichever is later, so the loop body does not run
        // for blocks that end before the tail. The last ten bytes become '0' to '9'.
        for (qint64 i = std::max(at, kTotal - 10); i < at + n; ++i)
            data[i - at] = char('0' + (i - (kTotal - 10)));
        at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 at = 0;
};

TEST(FileDigests, StreamsPastFourGibibytesAreReadWhole)
{
    TLongStream stream;
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    qint64 count = 0;
    QByteArray tail;
    ASSERT_TRUE(MD5ReadAll(stream, [&](const char *data, qint64 n) {
        count += n;
        const qint64 keep = std::min<qint64>(n, 10);
        // Joins the end of this block to what was kept before, so the tail is right even if the
        // last block is shorter than ten bytes.
        tail = (tail + QByteArray(data + n - keep, keep)).right(10);
    }));
    EXPECT_EQ(count, TLongStream::kTotal);
    EXPECT_EQ(tail, "0123456789");

    TLongStream failing;
    failing.failAt = 3LL << 20;
    ASSERT_TRUE(failing.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    count = 0;
    // The blocks read before the failure have already been handed over; only the result tells the
    // caller that they are incomplete.
    EXPECT_FALSE(MD5ReadAll(failing, [&](const char *, qint64 n) { count += n; }));
    EXPECT_EQ(count, 3LL << 20);
}

TEST(FileDigests, MissingFolderFifoAndUnreadableFilesHaveNoDigest)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a digest
    // that simply opened it would hang.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString locked = dir.filePath("locked");
    QFile f(locked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("secret");
    f.close();
    f.setPermissions({});
    QStringList refused = {dir.filePath("missing"), dir.path(), fifo,
                           "/proc/self/mem"}; // a regular file whose read fails
    if (geteuid() != 0)
        refused << locked; // root reads it anyway
    for (const QString &path : refused) {
        TMD5Digest digest{};
        // A known filling shows whether a failed call has written to the caller's digest.
        digest.fill(0xAA);
        EXPECT_FALSE(MD5File(path, digest)) << path.toStdString();
        EXPECT_EQ(digest[0], 0xAA) << "untouched";
    }
}

} // namespace
