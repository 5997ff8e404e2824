// The read-only memory-mapped file stream: QFile's mapping of the whole file, exposed as a
// memory stream whose bytes are never copied.

#include "OrbMMStream.h"
#include "OrbConsts.h"

#include <algorithm>
#include <cstring>
#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

TMemoryMapStream::TMemoryMapStream(const QString &fileName) : FFile(fileName)
{
    if (!FFile.exists() || !FFile.open(QIODevice::ReadOnly))
        throw EOrbException(OrbText::UnableToOpenFile().arg(fileName));
    const qint64 size = FFile.size();
    // Positions and cache offsets are 32-bit.
    if (size <= 0 || size > INT32_MAX)
        throw EOrbException(OrbText::UnableToCreateMapping());
    FView = FFile.map(0, size);
    if (!FView)
        throw EOrbException(OrbText::UnableToMapView());
    Data = QByteArray::fromRawData(reinterpret_cast<const char *>(FView), size);
}

TMemoryMapStream::~TMemoryMapStream()
{
    Data = QByteArray();
    if (FView)
        FFile.unmap(FView);
}

qint64 TMemoryMapStream::Read(void *buf, qint64 count)
{
    const qint64 n = std::clamp<qint64>(Size() - Position, 0, std::max<qint64>(count, 0));
    if (n > 0)
        std::memcpy(buf, FView + Position, size_t(n));
    Position += n;
    return n;
}

qint64 TMemoryMapStream::Seek(qint64 pos)
{
    Position = std::max<qint64>(pos, 0);
    return Position;
}

void TMemoryMapStream::ReleasePages(qint64 from, qint64 count)
{
#if defined(__unix__)
    // Whole pages inside the range only: the view starts on a page.
    const qint64 page = sysconf(_SC_PAGESIZE);
    const qint64 begin = (std::max<qint64>(from, 0) + page - 1) / page * page, end = std::min(from + count, Size()) / page * page;
    if (FView && page > 0 && end > begin)
        (void)madvise(FView + begin, size_t(end - begin), MADV_DONTNEED);
#else
    (void)from;
    (void)count;
#endif
}

void TMemoryMapStream::Write(const void *, qint64) { throw EOrbException(QStringLiteral("TMemoryMapStream.Write: Not supported")); }

void TMemoryMapStream::SetSize(qint64) { throw EOrbException(QStringLiteral("TMemoryMapStream.SetSize: Not supported")); }
