#pragma once
// What the globe shows: the light per-object record a source keeps, the full objects
// (chains of points, or a bitmap laid on the globe), and their stream record.

#include "OrbPersist.h"
#include "OrbConsts.h"
#include "OrbPointStore.h"
#include "OrbStreams.h"

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <array>

class TOrbObjectSource;
class TOrbBase;

// State bits of an object.
enum : uint16_t {
    osPlaceholder = 0x0001,
    osClosed = 0x0002,
    osHidden = 0x0004,
    osCached = 0x0008,
    osSelected = 0x0040,
    osBoundsValid = 0x0080,
    osModified = 0x0100,
    osRemoved = 0x0200,
};

// Flags of the object stream record.
enum : uint16_t {
    sfTitle = 0x0001,
    sfID = 0x0002,
    sfHeights = 0x0004,
    sfMinutes = 0x0008,
    sfDelta = 0x0010,
    sfPoint = 0x0020,
    sfIntCount = 0x0040,
    sfZoom = 0x0080,
    sfClosed = 0x0100,
    sfChains = 0x0400,
    sfGUID = 0x0800,
};

// Height of a centroid that has not been computed yet.
constexpr int32_t OrbNoCentroid = -2147483647;

class TOrbObjectData : public TOrbRoot {
    ORB_CLASS(TOrbObjectData, TOrbRoot)
public:
    static TOrbRoot *NewInstance(TOrbRoot *) { return new TOrbObjectData; }
    virtual void Assign(const TOrbObjectData &source);
    virtual void SetPresenterID(int32_t id) { PresenterID = id; }
    virtual TOrbRect GetBoundsRect() { return Bounds; }
    virtual int64_t GetObjectSize() const { return int64_t(sizeof(TOrbObjectData)); }

    int32_t Index = -1;
    int32_t PresenterID = 0;
    TOrbRect Bounds;
    int32_t UserValue = 0;
    double Value = 0;
    uint16_t State = 0;
    uint16_t StreamFlags = 0;
};

class TOrbObject : public TOrbObjectData {
    ORB_CLASS(TOrbObject, TOrbObjectData)
public:
    TOrbObject() = default;
    ~TOrbObject() override;
    TOrbObject(const TOrbObject &) = delete;
    TOrbObject &operator=(const TOrbObject &) = delete;

    // The virtual constructor: a new object that joins the source (unless it is creating it).
    template <class T> static T *CreateIn(TOrbObjectSource *source)
    {
        T *o = new T;
        o->SetSource(source);
        return o;
    }
    static TOrbRoot *NewInstance(TOrbRoot *owner);

    void Assign(const TOrbObjectData &source) override;
    int64_t GetObjectSize() const override;
    TOrbRect GetBoundsRect() override;
    void SetPresenterID(int32_t id) override;

    virtual TOrbPoint GetCentroid() { return Centroid; }
    virtual void SetCentroid(const TOrbPoint &p);
    virtual TOrbObject *Clone();
    virtual void WriteToStream(TOrbStreamWriter &w);
    virtual void ReadFromStream(TOrbStreamReader &r);
    virtual void Changed();
    virtual void SelectionChanged();
    virtual void AfterLoad() {}
    // Draws the object itself where no presenter does (nothing in the base).
    virtual void Render(TOrbBase *, uint16_t) {}
    virtual bool HitTest(const TOrbPoint &, int32_t) { return false; }
    // 0 miss; 1 and 2 the western and eastern part of a box across the seam; 3 a plain box.
    virtual int BoundsHitTest(const TOrbPoint &p, int32_t tolerance);

    void SetSource(TOrbObjectSource *source);
    TOrbObjectSource *Source() const { return FSource; }
    bool Closed() const { return State & osClosed; }
    void SetClosed(bool on);
    bool Hidden() const { return State & osHidden; }
    void SetHidden(bool on);
    bool Selected() const { return State & osSelected; }
    void SetSelected(bool on);

    QString Title;
    int32_t ID = 0;
    int32_t ZoomMin = 0, ZoomMax = 0;
    QString GUID;
    TOrbPoint Centroid{0, 0, OrbNoCentroid};
    int32_t LastUsed = 0;

protected:
    // The kind's own part of the stream record.
    virtual void WritePart(TOrbStreamWriter &) {}
    virtual void ReadPart(TOrbStreamReader &) {}
    // Copies a state bit of the object into the source's record of it.
    void MirrorState(uint16_t bit);
    TOrbBase *Globe() const;

private:
    friend class TOrbObjectSource;
    TOrbObjectSource *FSource = nullptr;
};

class TGeoDataObject : public TOrbObject {
    ORB_CLASS(TGeoDataObject, TOrbObject)
public:
    TGeoDataObject();
    ~TGeoDataObject() override;
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    QString GetClassTitle() const override { return OrbText::TitleGeoDataObject(); }
    void Assign(const TOrbObjectData &source) override;
    int64_t GetObjectSize() const override;
    TOrbPoint GetCentroid() override;
    void SetCentroid(const TOrbPoint &p) override;
    TOrbRect GetBoundsRect() override;
    void Changed() override;
    bool HitTest(const TOrbPoint &p, int32_t tolerance) override;
    void Render(TOrbBase *globe, uint16_t state) override;
    void WriteToStream(TOrbStreamWriter &w) override;

    TChainStore &Chains() { return *FChains; }
    bool IsPointObject() const;

protected:
    void WritePart(TOrbStreamWriter &w) override;
    void ReadPart(TOrbStreamReader &r) override;

private:
    TChainStore *FChains;
    std::vector<uint16_t> FPendingFlags; // chain flags worked out before the record is written
};

// Stream flags of one chain as its writer chooses them; drops repeated points from index 2 on.
uint16_t ChainFlags(TPointStore &chain);

class TTextureData : public TOrbRoot {
    ORB_CLASS(TTextureData, TOrbRoot)
public:
    TTextureData();
    // Raises EOrbException for anything but an uncompressed 8-bit bitmap, leaving no data.
    void LoadFromStream(const QByteArray &bytes);
    void LoadFromFile(const QString &name);
    void Assign(const TTextureData &source) { LoadFromStream(source.FMemory); }
    // A platform picture goes through a saved bitmap: only an 8-bit indexed one is taken.
    void Assign(const QImage &image);
    bool HasData() const { return !FMemory.isEmpty(); }
    int32_t Width() const;
    int32_t Height() const { return FHeight; }
    QString FileName() const { return FFileName; }
    QPoint GeoToPixel(const TOrbPoint &p) const;
    TOrbPoint PixelToGeo(int32_t x, int32_t y) const;
    void SetCorner(int32_t lon, int32_t lat, int a, int b);
    TOrbPoint Corner(int i) const { return FCorners.GetPoint(i); }
    int PaletteIndexOf(uint32_t colour) const;
    uint32_t PaletteColor(int i) const;
    // Palette index of a texel (rows bottom-up as stored); -1 outside the picture.
    int Pixel(int32_t row, int32_t column) const;
    int TransparentIndex = -1;

private:
    QByteArray FMemory;
    int32_t FHeight = 0, FWidth = 0, FImageSize = 0;
    uint32_t FPixelOffset = 0;
    std::array<uint8_t, 1024> FPalette{};
    QString FFileName;
    TPointStore FCorners;
};

class TBitmapObject : public TOrbObject {
    ORB_CLASS(TBitmapObject, TOrbObject)
public:
    TBitmapObject();
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    QString GetClassTitle() const override { return OrbText::TitleBitmapObject(); }
    void Assign(const TOrbObjectData &source) override;
    TOrbRect GetBoundsRect() override;
    bool HitTest(const TOrbPoint &p, int32_t tolerance) override { return BoundsHitTest(p, tolerance) > 0; }
    void Render(TOrbBase *globe, uint16_t state) override;

    void SetBMPFilename(const QString &name);
    QString BMPFilename() const { return FBMPFilename; }
    // 0 sets both sizes, 1 the X size, 2 the Y size (global units per pixel).
    void SetPixelSize(int index, int32_t units);
    int32_t OrbUnitsPerXPixel() const { return FXSize; }
    int32_t OrbUnitsPerYPixel() const { return FYSize; }
    void SetTransparentColor(uint32_t colour);
    uint32_t GetTransparentColor() const { return FTexture.PaletteColor(FTransparent); }
    TTextureData &TextureData() { return FTexture; }

protected:
    void WritePart(TOrbStreamWriter &w) override;
    void ReadPart(TOrbStreamReader &r) override;

private:
    TTextureData FTexture;
    QString FBMPFilename;
    int32_t FXSize = OrbUnitsPerMinute, FYSize = OrbUnitsPerMinute;
    int FTransparent = -1;
};

class TOrbLayer;
class TOrbPresenterStore;
class TOrbStreamReader;

// The object source: holds a record or a full object per index, its own presenters and the
// layers that show it; it frees itself when its last layer lets go.
class TOrbObjectSource : public TOrbENVPersistent {
    ORB_CLASS(TOrbObjectSource, TOrbENVPersistent)
public:
    explicit TOrbObjectSource(TOrbBase *globe);
    ~TOrbObjectSource() override;
    TOrbObjectSource(const TOrbObjectSource &) = delete;
    TOrbObjectSource &operator=(const TOrbObjectSource &) = delete;
    static TOrbRoot *NewInstance(TOrbRoot *owner);

    void LoadEnvironment(const OrbXML_Element *) override {}
    OrbXML_Element *SaveEnvironment() override;

    TOrbBase *Globe() const { return FGlobe; }
    int32_t Count() const { return int32_t(FEntries.size()); }
    virtual void SetCount(int32_t n);
    virtual TOrbObjectData *GetObjectData(int32_t i);
    // Rec takes the slot; the previous entry is freed.
    virtual void SetObjectData(int32_t i, TOrbObjectData *rec);
    // The full object of index i, created from the source's data when needed.
    virtual TOrbObject *GetObject(int32_t i);
    // Creates the object of index i; nullptr in the base.
    virtual TOrbObject *ReadObject(int32_t, bool) { return nullptr; }
    virtual void AddObject(TOrbObject *obj);
    virtual void RemoveObject(TOrbObject *obj);
    virtual void MoveObject(int32_t from, int32_t to);
    virtual void ReleaseCachedObjects();
    // Tells the layers: 2 added, 3 removed, 4 changed, 5 selection changed.
    virtual void NotifyLayers(int code, TOrbObjectData *item);
    virtual TOrbRect GetBounds();
    // Frees the entries at n and beyond; the count follows when it was larger.
    virtual void SetCapacity(int32_t n) { SetCount(std::min(n, Count())); }
    TOrbRect GetObjectBounds(int32_t i) { return GetObjectData(i)->GetBoundsRect(); }
    void SetObjectBounds(int32_t i, const TOrbRect &r) { GetObjectData(i)->Bounds = r; }
    uint16_t GetObjectState(int32_t i) { return GetObjectData(i)->State; }
    void SetObjectState(int32_t i, uint16_t w) { GetObjectData(i)->State = w; }
    int32_t GetObjectPresenterID(int32_t i) { return GetObjectData(i)->PresenterID; }
    void SetObjectPresenterID(int32_t i, int32_t id) { GetObjectData(i)->SetPresenterID(id); }
    double GetObjectValue(int32_t i) { return GetObjectData(i)->Value; }
    void SetObjectValue(int32_t i, double v) { GetObjectData(i)->Value = v; }
    int32_t GetObjectUserValue(int32_t i) { return GetObjectData(i)->UserValue; }
    void SetObjectUserValue(int32_t i, int32_t v) { GetObjectData(i)->UserValue = v; }

    bool Active() const { return FActive; }
    virtual void SetActive(bool on);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    virtual bool InternalOpen();
    virtual bool InternalClose();

    void AttachLayer(TOrbLayer *layer);
    // The source frees itself when no layer is left.
    void DetachLayer(TOrbLayer *layer);
    int LayerCount() const { return int(FLayers.size()); }
    TOrbLayer *GetLayer(int i) const { return i >= 0 && i < LayerCount() ? FLayers[size_t(i)] : nullptr; }
    TOrbPresenterStore &Presenters() { return *FPresenters; }

    QString GetMetaDataFileName(const QString &name) const;
    // Readers write and read their cache file here, around the common part below.
    virtual void SaveMetaData() {}
    virtual void LoadMetaData() {}
    virtual void WriteMetaData(TOrbStreamWriter &w);
    virtual void ReadMetaData(TOrbStreamReader &r);

    bool Creating = false;
    bool NoCache = false;
    QString Name;

private:
    void CheckIndex(int32_t i, const char *what) const;
    TOrbObjectData *Entry(int32_t i) const;

    TOrbBase *FGlobe;
    std::vector<std::unique_ptr<TOrbObjectData>> FEntries; // one per index, empty until asked for
    std::vector<TOrbLayer *> FLayers;
    std::unique_ptr<TOrbPresenterStore> FPresenters;
    bool FActive = false;
    bool FDestroying = false;
};

void RegisterObjectClasses();
