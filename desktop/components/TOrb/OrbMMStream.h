#pragma once
// A read-only stream over a whole file mapped into memory: the binary layer readers read
// their records straight out of the mapped view.

#include "OrbStreams.h"

#include <QFile>

class TMemoryMapStream : public TOrbMemoryStream {
public:
    // Raises EOrbException "Unable to open file <name>", "Unable to create file mapping"
    // (an empty file, or one of 2 GiB or more) or "Unable to map view of file".
    explicit TMemoryMapStream(const QString &fileName);
    ~TMemoryMapStream();
    TMemoryMapStream(const TMemoryMapStream &) = delete;
    TMemoryMapStream &operator=(const TMemoryMapStream &) = delete;

    // Copies up to count bytes from the position; returns how many.
    qint64 Read(void *buf, qint64 count);
    qint64 Seek(qint64 pos);
    const uchar *Memory() const { return FView; }
    // Lets the system drop the pages of a range read and copied already; they are read from
    // the file again if touched. Keeps a sequential reader's resident memory to its buffer.
    void ReleasePages(qint64 from, qint64 count);
    [[noreturn]] void Write(const void *, qint64);
    [[noreturn]] void SetSize(qint64);

private:
    QFile FFile;
    uchar *FView = nullptr;
};
