#pragma once
// The component's own layer files: a version word, blocks of presenters and blocks of object
// records, indexed once (or from the metadata cache) and read object by object.

#include "OrbLayers.h"

#include <memory>
#include <vector>

class TOrbStreamReader;
#include "OrbMMStream.h"

// Reads a layer image from a memory stream handed to it.
class TOrbLYRStreamReader : public TOrbFileReader {
    ORB_CLASS(TOrbLYRStreamReader, TOrbFileReader)
public:
    explicit TOrbLYRStreamReader(TOrbBase *globe);
    ~TOrbLYRStreamReader() override;
    static TOrbRoot *NewInstance(TOrbRoot *owner) { return new TOrbLYRStreamReader(static_cast<TOrbBase *>(owner)); }

    bool ReadHeader(TOrbMemoryStream &stream) override;
    bool IndexNextObject(TOrbMemoryStream &stream, int32_t index) override;
    TOrbObject *ReadObject(int32_t i, bool placeholder) override;
    bool InternalOpen() override;
    bool InternalClose() override;
    void SaveMetaData() override;
    void LoadMetaData() override { (void)LoadCache(); }
    // Takes the objects, presenters and index from the cache; false when there is none that fits.
    bool LoadCache();
    // The stream stays the caller's; none closes the reader's view of it.
    void SetStream(TOrbMemoryStream *stream);

    struct TIndexEntry {
        int32_t ClassIndex = 0;
        int32_t Position = 0;
    };
    const std::vector<TIndexEntry> &Index() const { return FIndex; }
    const QStringList &Classes() const { return FClasses; }

private:
    // The index of an object class in the class list, appended when new.
    int32_t ClassIndex(const QString &name);

    TOrbMemoryStream *FStream = nullptr;
    std::unique_ptr<TOrbStreamReader> FReader;
    QStringList FClasses;
    std::vector<TIndexEntry> FIndex;
    int32_t FPending = 0;
    int32_t FCurrentClass = 0;
};

// Opens a layer file by name through a mapping of the file.
class TOrbLYRReader : public TOrbLYRStreamReader {
    ORB_CLASS(TOrbLYRReader, TOrbLYRStreamReader)
public:
    using TOrbLYRStreamReader::TOrbLYRStreamReader;
    ~TOrbLYRReader() override;
    static TOrbRoot *NewInstance(TOrbRoot *owner) { return new TOrbLYRReader(static_cast<TOrbBase *>(owner)); }
    bool InternalOpen() override;
    bool InternalClose() override;

private:
    std::unique_ptr<TMemoryMapStream> FMapped;
};

void RegisterLYRClasses();
