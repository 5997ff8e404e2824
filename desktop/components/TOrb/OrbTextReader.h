#pragma once
// Reads a text file line by line through a block buffer over its mapped view, with random
// positioning so that a reader can jump back to a line it indexed.

#include "OrbPersist.h"

#include <QByteArray>
#include <memory>

class TMemoryMapStream;

class TOrbTextReader : public TOrbRoot {
    ORB_CLASS(TOrbTextReader, TOrbRoot)
public:
    // The mapped stream's open errors pass through.
    explicit TOrbTextReader(const QString &fileName);
    ~TOrbTextReader() override;

    void SetBlockSize(int32_t n);
    int32_t BlockSize() const { return FBlockSize; }
    void Seek(int32_t pos);
    // The next line without its terminator (LF, CR LF or a lone CR); "" with Eof at the end.
    // The bytes are returned as they are: the caller knows their encoding.
    QByteArray ReadLine();
    // EOF is the C library's macro, hence the spelling.
    bool Eof() const { return FEOF; }
    int32_t Position() const { return FPosition; }
    int32_t LineStart() const { return FLineStart; }
    TMemoryMapStream &Stream() const { return *FStream; }

private:
    void LoadBlock(qint64 start);
    void ReadNextBlock();

    bool FEOF = false;
    int32_t FBlockSize = 0;
    std::unique_ptr<TMemoryMapStream> FStream;
    qint64 FBlockStart = -1; // file position of the buffer's first byte
    int32_t FValid = 0;
    int32_t FOffset = 0;
    int32_t FPosition = 0;
    int32_t FLineStart = 0;
    qint64 FReleased = 0; // the view's pages before this were given back
    QByteArray FBuffer; // block size + 1 bytes; the byte after the valid ones is 0
};
