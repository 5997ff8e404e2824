// The layer-file readers: the scan of presenter and object blocks, objects made by their
// class from their records, and the cache tail whose every class index and position is
// checked against the class list and the file before it is believed.

#include "OrbLYRMapper.h"
#include "OrbConsts.h"
#include "OrbMMStream.h"
#include "OrbMetaData.h"
#include "OrbPresenters.h"
#include "OrbStreams.h"

#include <QFileInfo>

TOrbLYRStreamReader::TOrbLYRStreamReader(TOrbBase *globe) : TOrbFileReader(globe) {}

// Closes here because a virtual call from the base destructor would no longer reach this class's
// overrides.
TOrbLYRStreamReader::~TOrbLYRStreamReader() { SetActive(false); }

// The stream is borrowed, not owned, and must live until the reader is closed. The old FReader
// goes first because it points to the previous stream.
void TOrbLYRStreamReader::SetStream(TOrbMemoryStream *stream)
{
    FReader.reset();
    FStream = stream;
}

int32_t TOrbLYRStreamReader::ClassIndex(const QString &name)
{
    for (int32_t i = 0; i < FClasses.size(); ++i)
        if (FClasses[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    const TOrbClassInfo &info = FindOrbClass(name);
    if (!info.InheritsFrom(QStringLiteral("TOrbObject")))
        throw EOrbException(OrbText::ClassNotFound().arg(name));
    // The registered spelling is stored, not the file's. Names are appended, so indexes already
    // held in FIndex keep their meaning.
    FClasses << info.Name;
    return int32_t(FClasses.size() - 1);
}

// Reads the version, the bounds and the presenter blocks, and leaves the stream where
// IndexNextObject expects an object block's count. Both sorts of block begin with a count and a
// class name, so only the class tells where the presenters end; a count of 0 ends them too.
bool TOrbLYRStreamReader::ReadHeader(TOrbMemoryStream &stream)
{
    TOrbStreamReader r(&stream);
    const uint16_t version = r.ReadWord();
    OrbStreamVersion = version;
    // The word is compared as a whole: 0x0300 passes, 0x02FF is refused.
    if (version < 0x0300)
        throw EOrbException(OrbText::InvalidLYRVersion().arg(QString::number(version, 16).toUpper(), FileName()));
    FIndex.clear();
    (void)r.ReadOrbRect();
    qint64 blockStart = stream.Position;
    FPending = r.ReadInteger();
    while (FPending > 0 && stream.Position < stream.Size()) {
        const QString name = r.ReadShortString();
        if (FindOrbClass(name).InheritsFrom(QStringLiteral("TOrbObject"))) {
            // The first object block: the scan reads it again from its count.
            FPending = 0;
            stream.Position = blockStart;
            break;
        }
        for (int32_t k = 0; k < FPending; ++k) {
            std::unique_ptr<TOrbPresenter> p(OrbCreatePresenter(name, Globe()));
            p->ReadFromStream(r);
            // The store may decline a presenter. Ownership is given up only if it now holds this
            // one; otherwise the unique_ptr deletes it.
            Presenters().Add(p.get());
            if (Presenters().Contains(p.get()))
                (void)p.release();
        }
        blockStart = stream.Position;
        FPending = r.ReadInteger();
    }
    // A presenter count at the very end: the file was cut short.
    if (FPending > 0)
        throw EOrbException(OrbText::StreamReadError());
    return true;
}

// Notes where one record starts, without reading it or moving past it; the stream must stand at
// the next record before the following call. FPending counts the records left in the current
// block, and at zero the next block's count and class are read.
bool TOrbLYRStreamReader::IndexNextObject(TOrbMemoryStream &stream, int32_t index)
{
    TOrbStreamReader r(&stream);
    if (FPending <= 0) {
        // A file that ends here, before its 0 count, is cut short: the read raises.
        FPending = r.ReadInteger();
        if (FPending <= 0)
            return false;
        FCurrentClass = ClassIndex(r.ReadShortString());
        // Every record takes at least a byte: a count beyond the data is not believed.
        if (FPending > stream.Size() - stream.Position)
            throw EOrbException(OrbText::StreamReadError());
        // Room is made for the whole block at once: with 10 objects counted and a block of 5, the
        // index grows to 15 entries.
        FIndex.resize(size_t(Count()) + size_t(FPending));
    }
    FIndex[size_t(index)] = {FCurrentClass, int32_t(stream.Position)};
    --FPending;
    return true;
}

// Builds the object anew from its indexed class and position, moving the shared stream. The caller
// receives the pointer, or null when the reader is closed, the index is out of range or the class
// does not yield a TOrbObject.
TOrbObject *TOrbLYRStreamReader::ReadObject(int32_t i, bool)
{
    if (!FStream || !FReader || i < 0 || size_t(i) >= FIndex.size())
        return nullptr;
    const TIndexEntry &e = FIndex[size_t(i)];
    FStream->Position = e.Position;
    // Held by the unique_ptr until its record is read, so an exception on the way deletes the
    // half-read object.
    std::unique_ptr<TOrbRoot> made(FindOrbClass(FClasses.value(e.ClassIndex)).Create(this));
    auto *o = dynamic_cast<TOrbObject *>(made.get());
    if (!o)
        return nullptr;
    o->ReadFromStream(*FReader);
    (void)made.release();
    return o;
}

bool TOrbLYRStreamReader::InternalOpen()
{
    if (!FStream)
        return false;
    try {
        const bool cached = LoadCache();
        // Needed before the scan, since ReadObject returns null without a reader.
        FReader = std::make_unique<TOrbStreamReader>(FStream);
        if (!cached) {
            // The scan runs only when the cache was refused, and its result is saved for the next
            // opening.
            MapStream(*FStream);
            SaveMetaData();
        }
    } catch (...) {
        // Cut short or naming an unknown class: nothing stays indexed.
        SetCount(0);
        FIndex.clear();
        Presenters().Clear();
        FReader.reset();
        throw;
    }
    return TOrbFileReader::InternalOpen();
}

bool TOrbLYRStreamReader::InternalClose()
{
    SetCount(0);
    FIndex.clear();
    Presenters().Clear();
    FReader.reset();
    // Forgotten, not deleted. SetStream must be called again before the next opening, or
    // InternalOpen returns false.
    FStream = nullptr;
    return TOrbFileReader::InternalClose();
}

void TOrbLYRStreamReader::SaveMetaData()
{
    if (NoCache)
        return;
    // LoadCache reads this same layout back, so the two must change together: class count, names,
    // entry count, then 5 bytes per entry, one for the class and four for the position.
    OrbSaveMetaData(*this, FileName(), [this](TOrbStreamWriter &w) {
        w.WriteInteger(int32_t(FClasses.size()));
        for (const QString &c : FClasses)
            w.WriteShortString(c);
        w.WriteInteger(int32_t(FIndex.size()));
        for (const TIndexEntry &e : FIndex) {
            w.WriteByte(uint8_t(e.ClassIndex));
            w.WriteInteger(e.Position);
        }
    });
}

bool TOrbLYRStreamReader::LoadCache()
{
    if (NoCache || FileName().isEmpty())
        return false;
    // Everything is read into locals first, so a refused cache leaves FClasses and FIndex as they
    // were.
    QStringList classes;
    std::vector<TIndexEntry> index;
    const bool ok = OrbLoadMetaData(*this, FileName(), [&](TOrbStreamReader &r) {
        const int32_t n = r.ReadInteger();
        // Class indexes are stored in one byte, and each name takes at least one byte, which
        // bounds the count twice.
        if (n < 0 || n > 255 || n > r.Stream()->Size() - r.Stream()->Position)
            return false;
        for (int32_t i = 0; i < n; ++i) {
            const QString name = r.ReadShortString();
            if (!FindOrbClass(name).InheritsFrom(QStringLiteral("TOrbObject")))
                return false;
            classes << name;
        }
        const int32_t count = r.ReadInteger();
        // The entries must fill the rest exactly: 3 entries need 15 bytes. The product is taken in
        // 64 bits so that a huge count cannot overflow, and a negative one fails the comparison.
        if (count != Count() || int64_t(count) * 5 != r.Stream()->Size() - r.Stream()->Position)
            return false;
        index.resize(size_t(count));
        // The lowest position allowed, 18, is the 2-byte version word plus 16 bytes of bounds.
        for (TIndexEntry &e : index) {
            e.ClassIndex = r.ReadByte();
            e.Position = r.ReadInteger();
            // Records start after the version word and the bounds, inside the file.
            if (e.ClassIndex >= n || e.Position < 18 || e.Position >= FStream->Size())
                return false;
        }
        return true;
    });
    if (ok) {
        FClasses = classes;
        FIndex = std::move(index);
    }
    return ok;
}

TOrbLYRReader::~TOrbLYRReader()
{
    // Closing comes before the mapping is dropped, because the open reader still works on the
    // mapped stream.
    SetActive(false);
    FMapped.reset();
}

bool TOrbLYRReader::InternalOpen()
{
    // A missing file is reported as false, while a damaged one raises from the scan below.
    if (!QFileInfo(FileName()).isFile())
        return false;
    Name = QFileInfo(FileName()).fileName();
    FMapped = std::make_unique<TMemoryMapStream>(FileName());
    SetStream(FMapped.get());
    try {
        return TOrbLYRStreamReader::InternalOpen();
    } catch (...) {
        // The base must let go of the stream before the mapping that owns it is destroyed.
        SetStream(nullptr);
        FMapped.reset();
        throw;
    }
}

bool TOrbLYRReader::InternalClose()
{
    // The result is kept so that the mapping can be released after the base has dropped its reader
    // and stream pointer.
    const bool closed = TOrbLYRStreamReader::InternalClose();
    FMapped.reset();
    return closed;
}

void RegisterLYRClasses() { RegisterOrbClasses<TOrbLYRStreamReader, TOrbLYRReader>(); }
