// The object source beyond its records: objects created on demand and counted in the globe's
// cache, layers attached, bounds, the common part of the metadata cache, and file readers.

#include "OrbConsts.h"
#include "OrbLayers.h"
#include "OrbStreams.h"
#include "OrbXML.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace {

// Makes the folder when it is missing and ends the path with a slash, so that GetMetaDataFileName
// can append a bare file name.
QString userCacheFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}

} // namespace

// ---- TOrbObjectSource

TOrbObjectSource::TOrbObjectSource(TOrbBase *globe) : FGlobe(globe)
{
    if (!globe)
        throw EOrbException(OrbText::SourceNilParent());
    FPresenters = std::make_unique<TOrbPresenterStore>(globe);
    FGlobe->LayerNotify(2, this);
}

TOrbObjectSource::~TOrbObjectSource()
{
    // Set before the rest: it keeps SetActive from sending notice 3 and DetachLayer from deleting
    // this source again when the last layer lets go.
    FDestroying = true;
    FGlobe->LayerNotify(4, this);
    // Inside this destructor a virtual call reaches the version of this class, not that of a
    // derived reader, so a reader with files of its own must close them in its own destructor.
    SetActive(false);
    SetCount(0);
    // The layers forget this source without freeing it again.
    for (TOrbLayer *layer : std::vector<TOrbLayer *>(FLayers))
        if (layer->ObjectSource() == this)
            layer->SetObjectSource(nullptr);
}

TOrbRoot *TOrbObjectSource::NewInstance(TOrbRoot *owner) { return new TOrbObjectSource(static_cast<TOrbBase *>(owner)); }

OrbXML_Element *TOrbObjectSource::SaveEnvironment()
{
    auto *e = new OrbXML_Element;
    e->AddAttribute(QStringLiteral("Class"), ClassName());
    return e;
}

TOrbObjectData *TOrbObjectSource::Entry(int32_t i) const { return FEntries[size_t(i)].get(); }

void TOrbObjectSource::CheckIndex(int32_t i, const char *what) const
{
    if (i < 0 || i >= Count())
        throw EOrbException(OrbText::InvalidIndex().arg(QLatin1String(what)).arg(i));
}

// Shrinking empties the slots from the end through SetObjectData, which clears an object's link to
// this source before freeing it. Growing adds empty slots that GetObjectData fills on demand.
void TOrbObjectSource::SetCount(int32_t n)
{
    for (int32_t i = Count() - 1; i >= n; --i)
        SetObjectData(i, nullptr);
    FEntries.resize(size_t(std::max(n, 0)));
}

// Gives a record for a valid index even when the slot is empty: it then stores a plain one marked
// osPlaceholder, the mark that tells GetObject nothing is known about the object yet. The source
// keeps ownership.
TOrbObjectData *TOrbObjectSource::GetObjectData(int32_t i)
{
    CheckIndex(i, "GetObjectData");
    TOrbObjectData *rec = Entry(i);
    if (!rec) {
        rec = new TOrbObjectData;
        rec->State = osPlaceholder;
        rec->Index = i;
        FEntries[size_t(i)].reset(rec);
    }
    return rec;
}

void TOrbObjectSource::SetObjectData(int32_t i, TOrbObjectData *rec)
{
    CheckIndex(i, "SetObjectData");
    // Storing the same pointer again must stop here, or the old holder below would free the record
    // that the slot still uses.
    if (FEntries[size_t(i)].get() == rec)
        return;
    std::unique_ptr<TOrbObjectData> old(FEntries[size_t(i)].release());
    FEntries[size_t(i)].reset(rec);
    if (auto *o = dynamic_cast<TOrbObject *>(old.get()))
        o->FSource = nullptr; // freed here, not leaving the source again
}

void TOrbObjectSource::AddObject(TOrbObject *obj)
{
    // While GetObject runs ReadObject, an object that is added is ignored: GetObject puts the
    // result in its slot itself, and a second entry would give it two owners.
    if (Creating || !obj)
        return;
    const int32_t i = Count();
    FEntries.emplace_back(obj);
    obj->FSource = this;
    obj->LastUsed = FGlobe->NextCacheTick();
    obj->Index = i;
    obj->AfterLoad();
    obj->State &= uint16_t(~osBoundsValid);
    NotifyLayers(2, obj);
}

void TOrbObjectSource::RemoveObject(TOrbObject *obj)
{
    // An object with a stale index, or one held by another source, fails the identity test and is
    // left untouched.
    if (!obj || obj->Index < 0 || obj->Index >= Count() || Entry(obj->Index) != obj)
        return;
    // Sent while the object still has its slot and index, so that the layers can still look it up.
    NotifyLayers(3, obj);
    // the globe's cache total drops with the object, not at the next recount
    if ((obj->State & osCached) && FGlobe)
        FGlobe->AddCacheMemory(-obj->GetObjectSize());
    obj->State = osRemoved;
    // The caller owns the removed object again.
    (void)FEntries[size_t(obj->Index)].release();
    FEntries.erase(FEntries.begin() + obj->Index);
    // The entries behind the gap move down by one: with five entries and number 2 removed, the old
    // 3 and 4 become 2 and 3.
    for (int32_t i = obj->Index; i < Count(); ++i)
        if (TOrbObjectData *rec = Entry(i))
            rec->Index = i;
    obj->Index = -1;
    obj->FSource = nullptr;
}

void TOrbObjectSource::NotifyLayers(int code, TOrbObjectData *item)
{
    // Walks a copy of the list, since a layer may attach or detach itself during the call.
    for (TOrbLayer *layer : std::vector<TOrbLayer *>(FLayers))
        layer->SourceNotify(code, item);
}

// Returns the object in the slot, or has ReadObject make one and swaps it in for the plain record.
// Either way the object gets a new cache tick, which marks it as recently used.
TOrbObject *TOrbObjectSource::GetObject(int32_t i)
{
    TOrbObjectData *rec = GetObjectData(i);
    auto *obj = dynamic_cast<TOrbObject *>(rec);
    if (!obj) {
        const bool placeholder = rec->State & osPlaceholder;
        Creating = true;
        try {
            obj = ReadObject(i, placeholder);
        } catch (...) {
            // Without this reset a failed read would leave AddObject ignoring whatever is added
            // later.
            Creating = false;
            throw;
        }
        Creating = false;
        if (!obj)
            throw EOrbException(OrbText::ReaderReturnedNil());
        // A record that is no placeholder comes from the metadata cache or from a released object,
        // so its state and bounds replace those the reader has just set.
        if (!placeholder) {
            obj->State = rec->State;
            obj->StreamFlags = rec->StreamFlags;
            obj->Bounds = rec->Bounds;
            obj->UserValue = rec->UserValue;
            obj->Value = rec->Value;
        }
        if (rec->PresenterID != 0)
            obj->SetPresenterID(rec->PresenterID);
        obj->FSource = this;
        // This frees rec, so everything needed from it has to be copied above.
        SetObjectData(i, obj);
        obj->Index = i;
        obj->AfterLoad();
        FGlobe->ObjectCreated(obj);
        // The tick first, so that a reduction the growth triggers takes older objects.
        obj->LastUsed = FGlobe->NextCacheTick();
        if (!NoCache) {
            // The flag records that the size was counted in the globe's total; RemoveObject
            // subtracts the size only when it is set.
            obj->State |= osCached;
            FGlobe->AddCacheMemory(obj->GetObjectSize(), obj);
        } else {
            obj->State &= uint16_t(~osCached);
        }
        return obj;
    }
    obj->LastUsed = FGlobe->NextCacheTick();
    return obj;
}

// The target is the final position, counted after the entry was taken out: moving 1 to 3 in A B C
// D gives A C D B.
void TOrbObjectSource::MoveObject(int32_t from, int32_t to)
{
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    std::unique_ptr<TOrbObjectData> held = std::move(FEntries[size_t(from)]);
    FEntries.erase(FEntries.begin() + from);
    FEntries.insert(FEntries.begin() + to, std::move(held));
    for (int32_t i = 0; i < Count(); ++i)
        if (TOrbObjectData *rec = Entry(i))
            rec->Index = i;
    NotifyLayers(4, nullptr);
}

void TOrbObjectSource::ReleaseCachedObjects()
{
    for (int32_t i = 0; i < Count(); ++i) {
        auto *obj = dynamic_cast<TOrbObject *>(Entry(i));
        // Objects without osCached stay, such as those read under NoCache, and so do slots that
        // already hold a plain record.
        if (!obj || !(obj->State & osCached))
            continue;
        if (obj->Selected())
            obj->SetSelected(false);
        auto *rec = new TOrbObjectData;
        // The plain record takes the object's place without the placeholder mark, so the next
        // GetObject reads the object anew and puts the kept state back on it.
        rec->TOrbObjectData::Assign(*obj);
        rec->State &= uint16_t(~osCached);
        SetObjectData(i, rec);
    }
}

TOrbRect TOrbObjectSource::GetBounds()
{
    if (Count() == 0)
        return {0, 0, 1, 1};
    // 64-bit sums: bounds from a cache may lie near the ends of the 32-bit range.
    int64_t left = INT32_MAX, top = INT32_MAX, right = -int64_t(INT32_MAX), bottom = -int64_t(INT32_MAX);
    for (int32_t i = 0; i < Count(); ++i) {
        const TOrbRect b = GetObjectBounds(i);
        // The left and top edges go one unit beyond the object: a single one with Left 10 and
        // Width 20 gives left 9, right 30 and a width of 21.
        if (b.Left < left)
            left = int64_t(b.Left) - 1;
        if (b.Top < top)
            top = int64_t(b.Top) - 1;
        if (int64_t(b.Left) + b.Width > right)
            right = int64_t(b.Left) + b.Width;
        if (int64_t(b.Top) + b.Height > bottom)
            bottom = int64_t(b.Top) + b.Height;
    }
    // Only the horizontal edges are held within half a circle either side of zero; top and bottom
    // are limited just by the 32-bit range.
    left = std::max<int64_t>(left, -OrbHalfCircle);
    right = std::min<int64_t>(right, OrbHalfCircle);
    return {OrbSaturate32(left), OrbSaturate32(top), OrbSaturate32(right - left), OrbSaturate32(bottom - top)};
}

void TOrbObjectSource::SetActive(bool on)
{
    if (on == FActive)
        return;
    // The result decides the state: an opening that returns false leaves the source inactive, a
    // closing that returns false leaves it active, and an exception leaves the flag as it was.
    FActive = on ? InternalOpen() : !InternalClose();
    if (!FDestroying)
        FGlobe->LayerNotify(3, this);
}

bool TOrbObjectSource::InternalOpen()
{
    NotifyLayers(4, nullptr);
    return true;
}

bool TOrbObjectSource::InternalClose()
{
    NotifyLayers(4, nullptr);
    return true;
}

void TOrbObjectSource::AttachLayer(TOrbLayer *layer)
{
    if (layer && std::find(FLayers.begin(), FLayers.end(), layer) == FLayers.end())
        FLayers.push_back(layer);
}

void TOrbObjectSource::DetachLayer(TOrbLayer *layer)
{
    const auto it = std::find(FLayers.begin(), FLayers.end(), layer);
    if (it == FLayers.end())
        return;
    FLayers.erase(it);
    // The last layer to leave deletes the source, so a caller must not touch it after this call. A
    // source that had no layer attached is not deleted, because the search above returns first.
    if (FLayers.empty() && !FDestroying)
        delete this;
}

// An empty result means that no cache file is to be used. The data file's extension stays in the
// name, so roads.shp gives roads.shp.md.
QString TOrbObjectSource::GetMetaDataFileName(const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QString file = trimmed + QStringLiteral(".md");
    const QString part = QFileInfo(file).fileName();
    // The program's folder may be read-only and is never written: where a cache would go there,
    // it goes to the user's cache folder, never to the current folder either.
    switch (FGlobe->SaveMetaDataLocation()) {
    case TSaveMetaDataLocation::smdInDataDirectory:
        // The folder and the name are joined as they are, so a configured directory has to end
        // with its separator.
        if (!FGlobe->MetaDataDirectory().trimmed().isEmpty()) return FGlobe->MetaDataDirectory() + part;
        if (FGlobe->DataDirectory().trimmed().isEmpty()) return userCacheFolder() + part;
        return FGlobe->DataDirectory() + part;
    case TSaveMetaDataLocation::smdWithDataFile: return file;
    case TSaveMetaDataLocation::smdWithExeFile: return userCacheFolder() + part;
    case TSaveMetaDataLocation::smdDiscard: break;
    }
    return QString();
}

// ReadMetaData reads the same fields in the same order, so the two must change together. Of an
// entry's state only the closed flag is stored.
void TOrbObjectSource::WriteMetaData(TOrbStreamWriter &w)
{
    OrbStreamVersion = OrbCurrentStreamVersion;
    w.WriteInteger(FPresenters->Count());
    for (int i = 0; i < FPresenters->Count(); ++i) {
        w.WriteShortString(FPresenters->GetPresenter(i)->ClassName());
        FPresenters->GetPresenter(i)->WriteToStream(w);
    }
    w.WriteInteger(Count());
    for (int32_t i = 0; i < Count(); ++i) {
        TOrbObjectData *rec = GetObjectData(i);
        w.WriteOrbRect(rec->GetBoundsRect());
        w.WriteInteger(rec->PresenterID);
        w.WriteBoolean(rec->State & osClosed);
    }
}

void TOrbObjectSource::ReadMetaData(TOrbStreamReader &r)
{
    OrbStreamVersion = OrbCurrentStreamVersion;
    const int32_t presenters = r.ReadInteger();
    for (int32_t i = 0; i < presenters; ++i) {
        std::unique_ptr<TOrbPresenter> p(OrbCreatePresenter(r.ReadShortString(), FGlobe));
        p->ReadFromStream(r);
        FPresenters->Add(p.get());
        // The store owns the presenter only if it accepted it; otherwise the smart pointer frees
        // it at the end of the turn.
        if (FPresenters->Contains(p.get()))
            (void)p.release();
    }
    const int32_t n = r.ReadInteger();
    // Every record takes at least 21 bytes: a count beyond the data is not believed.
    if (n < 0 || int64_t(n) * 21 > r.Stream()->Size() - r.Stream()->Position)
        throw EOrbException(OrbText::StreamReadError());
    SetCount(n);
    for (int32_t i = 0; i < n; ++i) {
        TOrbObjectData *rec = GetObjectData(i);
        rec->Bounds = r.ReadOrbRect();
        rec->PresenterID = r.ReadInteger();
        // Overwrites the placeholder mark, so GetObject will carry these bounds and the closed
        // flag over to the object it makes.
        rec->State = uint16_t(osBoundsValid | (r.ReadBoolean() ? osClosed : 0));
    }
}

// ---- TOrbFileReader

void TOrbFileReader::SetFileName(const QString &name) { FFileName = Globe()->ResolveFileName(name); }

void TOrbFileReader::LoadEnvironment(const OrbXML_Element *e)
{
    if (!e)
        return;
    // The present name is the default, so an element without the attribute leaves it unchanged.
    SetFileName(OrbXML_Element::GetAttribute(e, QStringLiteral("Filename"), FFileName));
    TOrbObjectSource::LoadEnvironment(e);
}

OrbXML_Element *TOrbFileReader::SaveEnvironment()
{
    OrbXML_Element *e = TOrbObjectSource::SaveEnvironment();
    QString name = FFileName;
    const QString dir = Globe()->DataDirectory();
    if (!name.isEmpty() && !dir.isEmpty()) {
        const QString rel = QDir(QFileInfo(dir).absoluteFilePath()).relativeFilePath(QFileInfo(name).absoluteFilePath());
        // With the data directory /data, /data/maps/a.shp is saved as maps/a.shp. Where no
        // relative path exists, as between two Windows drives, the absolute one is kept.
        name = QDir::isAbsolutePath(rel) ? QFileInfo(name).absoluteFilePath() : rel;
    }
    e->AddAttribute(QStringLiteral("Filename"), name);
    return e;
}

bool TOrbFileReader::MapStream(TOrbMemoryStream &stream)
{
    Globe()->DoProgress(1, OrbText::Mapping());
    stream.Position = 0;
    SetCount(0);
    const bool ok = ReadHeader(stream);
    if (ok) {
        // The next index is offered before its slot exists. Once it is accepted, the slot is added
        // and the object read at once, which relies on the index entry just stored.
        while (IndexNextObject(stream, Count())) {
            SetCount(Count() + 1);
            GetObject(Count() - 1);
            // Reports a percentage after every 256 objects: position 512 of 2048 gives 25. Both
            // values are capped to 32 bits, and a size of at least 1 avoids a division by zero.
            if (Count() % 256 == 0)
                Globe()->DoProgress(3, QString::number(OrbMulDiv(int32_t(std::min<qint64>(stream.Position, INT32_MAX)), 100,
                                                                 int32_t(std::max<qint64>(1, std::min<qint64>(stream.Size(), INT32_MAX))))));
        }
    }
    Globe()->DoProgress(2, OrbText::Finished());
    return ok;
}
