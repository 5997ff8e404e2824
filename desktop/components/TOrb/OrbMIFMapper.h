#pragma once
// The MIF/MID reader: indexes an interchange file once (or takes the index from its metadata
// cache), makes points, regions, polylines, lines and texts on demand with presenters from
// their style clauses, and titles them from the attribute rows beside it.

#include "OrbLayers.h"

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <vector>

class TOrbTextReader;
class TOrbPen;
class TOrbBrush;
class TOrbFont;

class TOrbMIFReader : public TOrbFileReader {
    ORB_CLASS(TOrbMIFReader, TOrbFileReader)
public:
    explicit TOrbMIFReader(TOrbBase *globe);
    ~TOrbMIFReader() override;
    static TOrbRoot *NewInstance(TOrbRoot *owner) { return new TOrbMIFReader(static_cast<TOrbBase *>(owner)); }

    void LoadEnvironment(const OrbXML_Element *e) override;
    OrbXML_Element *SaveEnvironment() override;
    TOrbObject *ReadObject(int32_t i, bool placeholder) override;
    bool InternalOpen() override;
    bool InternalClose() override;
    bool ReadHeader(TOrbMemoryStream &stream) override;
    bool IndexNextObject(TOrbMemoryStream &stream, int32_t index) override;
    void SaveMetaData() override;
    void LoadMetaData() override { (void)LoadCache(); }
    // Takes the objects, presenters and index from the cache; false when there is none that fits.
    bool LoadCache();

    QString MIFCoordSys;
    QString MIDDelimiter;
    QStringList MIDColumnNames; // name=type per column
    int32_t TitleColumn() const { return FTitleColumn; }
    // A change makes the objects again, with the new titles.
    void SetTitleColumn(int32_t column);
    int32_t Version() const { return FVersion; }

    // One per object: where its first line starts in the MIF file and its row in the MID file.
    struct TIndexEntry {
        int32_t MIFPosition = 0;
        int32_t MIDPosition = 0;
    };
    const std::vector<TIndexEntry> &Index() const { return FIndex; }

    // The line and word operations the readers are built of, open for tests.
    bool NextMIFLine();
    bool NextMIDLine();
    QString Token(int i) const;
    TOrbPoint ReadCoordinates(int i, int j) const;

private:
    void CloseFiles();
    QString Decode(const QByteArray &bytes) const;
    QByteArray Word(int i) const;
    // Word 0 in lower case, cut before an opening parenthesis ("Pen(1,2,0)").
    QByteArray Keyword() const;
    // The title of the current MID row: column TitleColumn, unquoted.
    QString RowTitle() const;
    TOrbPoint ReadNextPoint();
    void ReadChain(TPointStore &chain, int32_t points);
    void ReadRegion(TGeoDataObject &o, bool styled);
    void ReadPline(TGeoDataObject &o, bool styled);
    void ReadLine(TGeoDataObject &o, bool styled);
    void ReadPoint(TGeoDataObject &o, bool styled);
    void ReadText(TGeoDataObject &o, bool styled);
    // Passes over the parts of a collection, which shows as one object of no kind of ours.
    void SkipCollection();
    bool ApplyPen();
    bool ApplyBrush();
    void ApplyFont();
    int32_t PolyPresenter(bool polygon);
    int32_t PointPresenter(bool withTitleFont);

    int32_t FTitleColumn = 0;
    int32_t FVersion = 0;
    bool FUtf8 = false;
    std::unique_ptr<TOrbTextReader> FMIF;
    std::unique_ptr<TOrbTextReader> FMID;
    QString FMIDName;
    std::vector<TIndexEntry> FIndex;
    QByteArray FLine;                       // the current MIF line
    std::vector<std::pair<int, int>> FWords; // its words as offset and length
    QByteArray FMIDLine;
    std::unique_ptr<TOrbPen> FPen;
    std::unique_ptr<TOrbBrush> FBrush;
    std::unique_ptr<TOrbFont> FPointFont;
    std::unique_ptr<TOrbFont> FTitleFont;
};

void RegisterMIFClasses();
