// The mapped file stream (open errors, refused writes) and the block-buffered line reader
// (line ends, lines across blocks, seeks back to a line, the end of the file).

#include "OrbMMStream.h"
#include "OrbTextReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The QFile closes when it leaves scope, so the bytes are on disk before a reader maps the
// returned path. The caller's directory object must outlive that reader, as it removes the file
// with itself.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

std::vector<QByteArray> ReadAll(TOrbTextReader &r)
{
    std::vector<QByteArray> lines;
    // The cap of 1000 turns a reader that never reaches its end into a failed comparison instead
    // of a hang.
    while (!r.Eof() && lines.size() < 1000)
        lines.push_back(r.ReadLine());
    return lines;
}

} // namespace

TEST(MappedStream, MapsTheWholeFileAndRefusesChanges)
{
    QTemporaryDir dir;
    TMemoryMapStream s(WriteFile(dir, QStringLiteral("a.bin"), QByteArray("0123456789")));
    EXPECT_EQ(s.Size(), 10);
    char buf[8] = {};
    s.Seek(6);
    // From offset 6 of 10 only four bytes remain, so a request for eight returns 4 and leaves the
    // position at the end.
    EXPECT_EQ(s.Read(buf, 8), 4);
    EXPECT_EQ(QByteArray(buf, 4), QByteArray("6789"));
    EXPECT_EQ(s.Position, 10);
    try {
        s.Write("x", 1);
        // Reached only if the call did not raise; FAIL then ends the test.
        FAIL();
    } catch (const EOrbException &e) {
        EXPECT_EQ(e.Message, QStringLiteral("TMemoryMapStream.Write: Not supported"));
    }
    try {
        s.SetSize(3);
        FAIL();
    } catch (const EOrbException &e) {
        EXPECT_EQ(e.Message, QStringLiteral("TMemoryMapStream.SetSize: Not supported"));
    }
    EXPECT_EQ(s.Size(), 10);
}

// The two failures come from different steps: a missing file cannot be opened, while an empty one
// opens but has no bytes to map, hence the separate messages.
TEST(MappedStream, MissingAndEmptyFilesRaise)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.txt"));
    try {
        TOrbTextReader r(missing);
        FAIL();
    } catch (const EOrbException &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Unable to open file ") + missing);
    }
    try {
        TOrbTextReader r(WriteFile(dir, QStringLiteral("empty.txt"), QByteArray()));
        FAIL();
    } catch (const EOrbException &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Unable to create file mapping"));
    }
}

TEST(TextReader, LineEndsAndBlockEdges)
{
    const QByteArray longLine(10000, 'x');
    const QByteArray exact = QByteArray(4095, 'e') + '\n';
    // A terminator at the very end yields one more, empty line, so "a\n" reads as "a" and "". With
    // a block of 4, "abc\r" fills the first block and its "\n" starts the second; the pair must
    // still count as one line end.
    const struct {
        const char *Name;
        QByteArray Bytes;
        int32_t Block;
        std::vector<QByteArray> Lines; // every ReadLine until EOF
    } cases[] = {
        {"lf", "a\nbb\nccc\n", 4096, {"a", "bb", "ccc", ""}},
        {"crlf", "a\r\nbb\r\nccc\r\n", 4096, {"a", "bb", "ccc", ""}},
        {"lone cr", "a\rbb\rccc\r", 4096, {"a", "bb", "ccc", ""}},
        {"mixed", "a\r\n\rb\n\nc", 4096, {"a", "", "b", "", "c"}},
        {"no last terminator", "one\ntwo", 4096, {"one", "two"}},
        {"longer than the block", longLine + "\nend\n", 4096, {longLine, "end", ""}},
        {"cr lf across blocks", "abc\r\ndef\r\n", 4, {"abc", "def", ""}},
        {"exactly one block", exact, 4096, {exact.left(4095), ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        TOrbTextReader r(WriteFile(dir, QStringLiteral("t.txt"), c.Bytes));
        r.SetBlockSize(c.Block);
        const auto lines = ReadAll(r);
        EXPECT_EQ(lines, c.Lines);
        EXPECT_TRUE(r.Eof());
        // Past the end it stays at the end.
        EXPECT_EQ(r.ReadLine(), QByteArray());
        EXPECT_TRUE(r.Eof());
    }
}

TEST(TextReader, SeekBackToALineStart)
{
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 0; i < 500; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    TOrbTextReader r(WriteFile(dir, QStringLiteral("t.txt"), text));
    // Lines take 8 to 10 bytes with their ends, so blocks of 64 cut many of them in the middle.
    r.SetBlockSize(64);
    std::vector<int32_t> starts;
    std::vector<QByteArray> lines;
    while (!r.Eof()) {
        lines.push_back(r.ReadLine());
        // Taken after the read: LineStart tells where the line just returned began, not where the
        // next one does.
        starts.push_back(r.LineStart());
    }
    ASSERT_GE(lines.size(), 500u);
    for (int i : {499, 0, 250, 17, 18, 251}) {
        r.Seek(starts[size_t(i)]);
        EXPECT_FALSE(r.Eof());
        EXPECT_EQ(r.ReadLine(), "line " + QByteArray::number(i));
        EXPECT_EQ(r.LineStart(), starts[size_t(i)]);
        EXPECT_EQ(r.ReadLine(), i == 499 ? QByteArray() : "line " + QByteArray::number(i + 1));
    }
}
