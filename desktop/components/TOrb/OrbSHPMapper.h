#pragma once
// The shape-file reader: indexes a shape file once (or takes the index from its metadata
// cache) and makes a geographic object of a record when it is asked for, titled from the
// attribute table beside it.

#include "OrbLayers.h"

#include <memory>
#include <shapefil.h>
#include <vector>

class TMemoryMapStream;
class TOrbDBFReader;

class TOrbSHPReader : public TOrbFileReader {
    ORB_CLASS(TOrbSHPReader, TOrbFileReader)
public:
    explicit TOrbSHPReader(TOrbBase *globe);
    ~TOrbSHPReader() override;
    static TOrbRoot *NewInstance(TOrbRoot *owner) { return new TOrbSHPReader(static_cast<TOrbBase *>(owner)); }

    void LoadEnvironment(const OrbXML_Element *e) override;
    OrbXML_Element *SaveEnvironment() override;
    TOrbObject *GetObject(int32_t i) override;
    TOrbObject *ReadObject(int32_t i, bool placeholder) override;
    bool InternalOpen() override;
    bool InternalClose() override;
    bool ReadHeader(TOrbMemoryStream &stream) override;
    bool IndexNextObject(TOrbMemoryStream &stream, int32_t index) override;
    void SaveMetaData() override;
    void LoadMetaData() override { (void)LoadCache(); }
    // Takes the objects, presenters and index from the cache; false when there is none that fits.
    bool LoadCache();

    double LongXDivisor = 1.0;
    double LatYDivisor = 1.0;
    double LongXShift = 0.0;
    double LatYShift = 0.0;
    int32_t TitleColumn() const { return FTitleColumn; }
    // A change makes the objects again, with the new titles.
    void SetTitleColumn(int32_t column);

    // One per object: the record's offset in the shape file as the index file gives it, and
    // the attribute record (1-based; 0 when there was no table at indexing).
    struct TIndexEntry {
        int32_t Position = 0;
        int32_t Record = 0;
    };
    const std::vector<TIndexEntry> &Index() const { return FIndex; }

private:
    void CloseFiles();
    // Builds the object of a shapelib record; false when the record cannot be shown.
    bool Fill(TGeoDataObject &o, const SHPObject *s, int32_t i) const;

    int32_t FTitleColumn = -1;
    std::unique_ptr<TMemoryMapStream> FStream;
    std::unique_ptr<TOrbDBFReader> FDBF;
    SHPHandle FSHP = nullptr;
    std::vector<TIndexEntry> FIndex;
    bool FMadeEmpty = false;
};

void RegisterFileReaderClasses();
