// The block-buffered line reader of the MIF and MID files: LF, CR LF and lone CR line ends,
// lines of any length, and seeks that reload a block only when they leave it.

#include "OrbTextReader.h"
#include "OrbMMStream.h"

TOrbTextReader::TOrbTextReader(const QString &fileName) : FStream(std::make_unique<TMemoryMapStream>(fileName))
{
    SetBlockSize(4096);
}

TOrbTextReader::~TOrbTextReader() = default;

void TOrbTextReader::SetBlockSize(int32_t n)
{
    if (n == FBlockSize || n <= 0)
        return;
    FBlockSize = n;
    FBuffer = QByteArray(n + 1, '\0');
    FValid = 0;
    FBlockStart = -1;
    Seek(0);
}

// The next block follows the one in the buffer, not the stream's position: an owner may
// move that (a scan rewinds the stream it is given).
void TOrbTextReader::ReadNextBlock() { LoadBlock(FBlockStart < 0 ? 0 : FBlockStart + FValid); }

void TOrbTextReader::LoadBlock(qint64 start)
{
    FStream->Seek(start);
    FBlockStart = start;
    FValid = int32_t(FStream->Read(FBuffer.data(), FBlockSize));
    FBuffer[FValid] = '\0';
    FOffset = 0;
    // What lies before the buffer was copied already: a scan of a large file keeps only a
    // few megabytes of it resident (released in large steps, each costs the system a flush).
    constexpr qint64 step = 4 << 20;
    if (start >= FReleased + step) {
        FStream->ReleasePages(FReleased, start - FReleased);
        FReleased = start;
    }
}

void TOrbTextReader::Seek(int32_t pos)
{
    if (pos < 0)
        pos = 0;
    // Compared with the block in the buffer rather than the position's: at the end of the
    // file the buffer holds no block, and a seek back must reload.
    const qint64 start = qint64(pos / FBlockSize) * FBlockSize;
    if (start != FBlockStart)
        LoadBlock(start);
    FOffset = pos % FBlockSize;
    FEOF = FValid < FOffset;
    FPosition = pos;
}

QByteArray TOrbTextReader::ReadLine()
{
    QByteArray result;
    FLineStart = FPosition;
    const char *buf = FBuffer.constData();
    for (;;) {
        const int32_t start = FOffset;
        while (buf[FOffset] != 0 && buf[FOffset] != '\n' && buf[FOffset] != '\r')
            ++FOffset;
        result.append(buf + start, FOffset - start);
        FPosition += FOffset - start;
        const char stop = buf[FOffset];
        if (stop == 0 && FOffset >= FValid) {
            ReadNextBlock();
            FEOF = FValid == 0;
            if (FEOF)
                return result;
            continue;
        }
        if (stop == 0) {
            // A zero byte inside the text is passed over.
            ++FOffset;
            ++FPosition;
            continue;
        }
        if (stop == '\r') {
            // The LF of a CR LF may open the next block.
            Seek(FPosition + 1);
            if (FBuffer.constData()[FOffset] == '\n')
                Seek(FPosition + 1);
        } else {
            Seek(FPosition + 1);
        }
        return result;
    }
}
