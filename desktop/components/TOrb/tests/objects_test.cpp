// Tests of globe objects: stream records of every kind round-trip byte for byte, minute deltas,
// repeats, long chains, heights, truncation, seam bounds and hits, and bitmap textures.
#include "OrbObjects.h"
#include "testorb.h"

#include <QFile>
#include <cstdint>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int32_t U(Extended degrees) { return DegreesToOrbUnits(degrees); }
// Exact whole minutes: a point built from these can be stored in minutes, while other values need
// fine units.
int32_t Min(int minutes) { return minutes * OrbUnitsPerMinute; }

// A source that logs notifications instead of passing them to layers, so tests can count them by
// code.
class TRecordingSource : public TOrbObjectSource {
public:
    using TOrbObjectSource::TOrbObjectSource;
    void NotifyLayers(int code, TOrbObjectData *item) override { Notes.push_back({code, item}); }
    // Holds raw pointers that may outlive their objects, as after the delete in
    // SourceHoldsNumbersAndTellsTheLayers. Compare codes freely, but do not follow an old pointer.
    std::vector<std::pair<int, TOrbObjectData *>> Notes;
    int Notified(int code) const
    {
        int n = 0;
        for (const auto &note : Notes)
            n += note.first == code;
        return n;
    }
};

// Takes the object by non-const reference because writing also sets its StreamFlags, which several
// tests read straight after this call.
QByteArray Write(TOrbObject &o)
{
    TOrbStreamWriter w;
    o.WriteToStream(w);
    return w.Bytes();
}

// Builds an object with no source and fills it from the bytes. When left is given, it receives the
// count of unread bytes, so 0 proves the reader took exactly one record. Exceptions from the
// reader pass through to the caller.
template <class T> std::unique_ptr<T> Read(const QByteArray &bytes, qint64 *left = nullptr)
{
    auto o = std::make_unique<T>();
    TOrbMemoryStream s(bytes);
    TOrbStreamReader r(&s);
    o->ReadFromStream(r);
    if (left)
        *left = s.Size() - s.Position;
    return o;
}

// An uncompressed 8-bit bitmap built in the test: width 3 (rows padded to 4), height 2.
QByteArray Bitmap(uint16_t bits = 8, int32_t compression = 0, int32_t imageSize = 0)
{
    TOrbStreamWriter w;
    // Three one-byte pixels round up to a 4-byte row, which is why the textures below report width
    // 4, not 3.
    const int32_t width = 3, height = 2, rowBytes = 4;
    // 19778 is 0x4D42; written low byte first it gives the letters BM that open a bitmap file.
    w.WriteWord(19778);
    w.WriteInteger(14 + 40 + 1024 + rowBytes * height);
    w.WriteInteger(0);
    // Offset of the pixels: 14 bytes of file header, 40 of info header and 256 palette entries of
    // 4 bytes, 1078 in all.
    w.WriteInteger(14 + 40 + 1024);
    w.WriteInteger(40);
    w.WriteInteger(width);
    w.WriteInteger(height);
    w.WriteWord(1);
    // Only the header fields follow the arguments; palette and pixels stay those of the 8-bit
    // picture. Bitmap(24) therefore differs from the good file in this word alone.
    w.WriteWord(bits);
    w.WriteInteger(compression);
    w.WriteInteger(imageSize);
    // Four more integers complete the 40-byte info header.
    for (int i = 0; i < 4; ++i)
        w.WriteInteger(0);
    for (int i = 0; i < 256; ++i) { // blue, green, red, reserved
        w.WriteByte(uint8_t(i));
        w.WriteByte(uint8_t(255 - i));
        w.WriteByte(uint8_t(i / 2));
        w.WriteByte(0);
    }
    // The first row written is the bottom row of the picture, so value 6 is found at row 1, column
    // 2. The final 0 in each row is padding.
    const uint8_t rows[2][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    w.WriteBuffer(rows, sizeof rows);
    return w.Bytes();
}

// A failed write marks the test as failed but still returns the path. The file is closed when f
// goes out of scope, so the caller can open it at once.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

} // namespace

TEST(ObjectRecord, EveryKindRoundTripsToTheSameBytes)
{
    TTestOrb g;
    TRecordingSource source(&g);
    struct TCase {
        const char *name;
        std::function<void(TGeoDataObject &)> build;
        uint16_t flags; // the chain flags the writer must choose
    };
    const TCase cases[] = {
        {"point object", [](TGeoDataObject &o) { o.Centroid = {U(12.3456L), U(-45.6789L), 0}; }, sfPoint},
        {"whole minutes with byte deltas",
         [](TGeoDataObject &o) {
             // Steps of 3 and 1 minutes fit signed bytes, so both the minute and the delta flag
             // are expected.
             for (int i = 0; i < 20; ++i)
                 o.Chains().GetChain(0)->Add({Min(100 + i * 3), Min(-50 + i), 0});
         },
         sfMinutes | sfDelta},
        {"minute steps of 127 escape",
         [](TGeoDataObject &o) {
             // At i = 10 the longitude goes from 18 to 147 minutes, a step of 129 that no signed
             // byte holds, so that point needs the escape. The way back to 22 is -125 and fits.
             for (int i = 0; i < 20; ++i)
                 o.Chains().GetChain(0)->Add({Min(i * 2 + (i == 10 ? 127 : 0)), Min(i), 0});
         },
         sfMinutes | sfDelta},
        {"fine units with word deltas and heights",
         [](TGeoDataObject &o) {
             // Latitude steps of -3000 are too wide for a byte but fit a 16-bit word, and the
             // heights run from -40 through 0 to 55, so signs are covered too.
             o.Chains().SetStoreHeight(true);
             for (int i = 0; i < 20; ++i)
                 o.Chains().GetChain(0)->Add({-971999000 + i * 17, 12345 - i * 3000, i * 5 - 40});
             o.Chains().GetChain(0)->Add({971999000, 0, 7}); // across the seam: escape
         },
         sfHeights | sfDelta},
        {"scattered points written whole",
         [](TGeoDataObject &o) {
             // Steps of 400000001 and 100000001 units exceed a 16-bit delta, and the points are
             // not whole minutes, so no chain flag is expected.
             for (int i = 0; i < 5; ++i)
                 o.Chains().GetChain(0)->Add({i * 400000001 - 900000000, i * 100000001 - 300000000, 0});
         },
         0},
        {"several chains",
         [](TGeoDataObject &o) {
             o.Chains().GetChain(0)->Add({Min(1), Min(1), 0});
             o.Chains().GetChain(0)->Add({Min(2), Min(1), 0});
             // These fine units are not whole minutes, though the flags expected below include
             // sfMinutes, which suits chain 0. The point comparison later shows that this chain
             // still comes back unrounded.
             o.Chains().GetChain(1)->Add({5, 7, 0});
             o.Chains().GetChain(1)->Add({9, 11, 0});
             o.Chains().GetChain(2); // an empty chain in the middle
             o.Chains().GetChain(3)->Add({U(-170), U(60), 0});
         },
         sfMinutes | sfDelta},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto *o = TOrbObject::CreateIn<TGeoDataObject>(&source);
        c.build(*o);
        o->Title = QStringLiteral("Suva");
        o->ID = 42;
        o->GUID = QStringLiteral("{1234}");
        o->ZoomMin = 10;
        o->ZoomMax = 900;
        o->SetClosed(true);
        // A negative number checks that the presenter keeps its sign in the record.
        o->SetPresenterID(-3);
        // Must come before the flag check, since the writer is what chooses the flags.
        const QByteArray bytes = Write(*o);
        EXPECT_EQ(o->StreamFlags & (sfPoint | sfMinutes | sfDelta | sfHeights | sfIntCount), c.flags);
        // Starts at -1 so that a reader which never reports its position cannot pass as 0.
        qint64 left = -1;
        auto back = Read<TGeoDataObject>(bytes, &left);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(back->Title, o->Title);
        EXPECT_EQ(back->ID, 42);
        EXPECT_EQ(back->GUID, o->GUID);
        EXPECT_EQ(back->ZoomMax, 900);
        EXPECT_TRUE(back->Closed());
        EXPECT_EQ(back->PresenterID, -3);
        EXPECT_EQ(back->GetCentroid(), o->GetCentroid());
        // A point object carries only its centroid, so no chains may come back. The assertion also
        // stops the test before the loops compare chains that do not match.
        ASSERT_EQ(back->Chains().GetCount(), o->IsPointObject() ? 0 : o->Chains().GetCount());
        for (int32_t k = 0; k < back->Chains().GetCount(); ++k) {
            ASSERT_EQ(back->Chains().GetChain(k)->GetCount(), o->Chains().GetChain(k)->GetCount());
            for (int32_t i = 0; i < back->Chains().GetChain(k)->GetCount(); ++i)
                EXPECT_EQ(back->Chains().GetChain(k)->GetPoint(i), o->Chains().GetChain(k)->GetPoint(i)) << k << ":" << i;
        }
        // Writing the copy again catches fields that the comparisons above leave out, such as
        // ZoomMin.
        EXPECT_EQ(Write(*back), bytes);
    }
}

TEST(ObjectRecord, MinuteDeltasAreSignedBytesAndTheEscapeIs127)
{
    TGeoDataObject o;
    TPointStore *c = o.Chains().GetChain(0);
    // The step from 3 to 130 is exactly 127, the byte value that serves as the escape, so it
    // cannot be written as a delta. The full point follows as 8200 fdff, that is 130 and -3 in
    // low-byte-first words.
    const int pts[][2] = {{0, 0}, {1, -1}, {2, -2}, {3, -3}, {130, -3}, {131, -4}};
    for (const auto &p : pts)
        c->Add({Min(p[0]), Min(p[1]), 0});
    const QByteArray bytes = Write(o);
    // flags: minutes + delta; presenter 0; count word 6; first point in minutes as SmallInt;
    // byte deltas; at 130 the escape 127 and the full point; a last delta.
    const QByteArray want = QByteArray::fromHex("1800" "0000" "0600" "00000000" "01ff" "01ff" "01ff" "7f" "8200fdff" "01ff");
    EXPECT_EQ(bytes.toHex(), want.toHex());
}

TEST(ObjectRecord, RepeatedPointsGoFromIndexTwoOn)
{
    TPointStore chain;
    // Five points shrink to three: 0, 0, 1. The repeat at index 1 stays, while the second and
    // third 1 are dropped.
    for (const int m : {0, 0, 1, 1, 1})
        chain.Add({Min(m), Min(m), 0});
    // Called for its side effect: besides working out flags it removes repeated points from the
    // chain it is given.
    ChainFlags(chain);
    ASSERT_EQ(chain.GetCount(), 3);
    EXPECT_EQ(chain.GetPoint(1), (TOrbPoint{0, 0, 0}));
    EXPECT_EQ(chain.GetPoint(2), (TOrbPoint{Min(1), Min(1), 0}));
}

TEST(ObjectRecord, LongChainsCountInInt32FromWhereAWordEnds)
{
    // 65535 is the largest count a 16-bit word holds; 65536 is the first that needs sfIntCount.
    for (const int32_t n : {65535, 65536, 70000}) {
        TGeoDataObject o;
        TPointStore *c = o.Chains().GetChain(0);
        c->SetCount(n);
        // Longitude grows by 3 each time, so no two neighbours are equal and none can be dropped
        // as a repeat, which would change the count.
        for (int32_t i = 0; i < n; ++i)
            c->SetPoint(i, {i * 3, (i % 7) * 5, 0});
        const QByteArray bytes = Write(o);
        EXPECT_EQ(bool(o.StreamFlags & sfIntCount), n > 65535) << n;
        auto back = Read<TGeoDataObject>(bytes);
        ASSERT_EQ(back->Chains().GetChain(0)->GetCount(), n);
        // With points stored as steps, an error anywhere along the chain would also shift the last
        // point.
        EXPECT_EQ(back->Chains().GetChain(0)->GetPoint(n - 1), c->GetPoint(n - 1));
    }
}

TEST(ObjectRecord, HeightsThatAreNotWholeMinutesKeepFineUnits)
{
    TGeoDataObject o;
    o.Chains().SetStoreHeight(true);
    // Both coordinates are whole minutes, so only the heights can keep the writer from choosing
    // sfMinutes.
    o.Chains().GetChain(0)->Add({Min(1), Min(2), 1500});
    o.Chains().GetChain(0)->Add({Min(2), Min(3), 3000});
    // The bytes are not needed here; the call sets the StreamFlags tested on the next line.
    Write(o);
    EXPECT_FALSE(o.StreamFlags & sfMinutes);
    auto back = Read<TGeoDataObject>(Write(o));
    EXPECT_EQ(back->Chains().GetChain(0)->GetPoint(1).Height, 3000);
}

TEST(ObjectRecord, TruncatedRecordsRaise)
{
    TGeoDataObject o;
    for (int i = 0; i < 10; ++i)
        o.Chains().GetChain(0)->Add({i * 1000, i * 77, 0});
    o.Title = QStringLiteral("Lau");
    const QByteArray bytes = Write(o);
    // The cuts fall inside the two flag bytes, just after them, halfway, and one byte before the
    // end.
    for (qsizetype cut : {qsizetype(1), qsizetype(3), bytes.size() / 2, bytes.size() - 1})
        EXPECT_THROW(Read<TGeoDataObject>(bytes.left(cut)), EOrbException) << cut;
    // a damaged count far beyond the record
    QByteArray damaged = bytes;
    // The count follows 2 bytes of flags, 4 for the title (a length byte and three letters) and 2
    // for the presenter. Setting both its bytes to FF claims 65535 points where ten are stored.
    damaged[2 + 4 + 2] = char(0xFF);
    damaged[2 + 4 + 3] = char(0xFF);
    EXPECT_THROW(Read<TGeoDataObject>(damaged), EOrbException);
}

TEST(Objects, SourceHoldsNumbersAndTellsTheLayers)
{
    TTestOrb g;
    TRecordingSource source(&g);
    // Makes slots 0 and 1 without objects, so the first object created below gets index 2.
    source.SetCount(2);
    TOrbObjectData *placeholder = source.GetObjectData(1);
    EXPECT_EQ(placeholder->State, osPlaceholder);
    EXPECT_THROW(source.GetObjectData(2), EOrbException);

    auto *a = TOrbObject::CreateIn<TGeoDataObject>(&source);
    auto *b = TOrbObject::CreateIn<TGeoDataObject>(&source);
    EXPECT_EQ(a->Index, 2);
    EXPECT_EQ(b->Index, 3);
    EXPECT_EQ(source.Count(), 4);
    EXPECT_EQ(source.GetObjectData(3), b);
    // Code 2 arrives once for each object added; code 5 below follows a selection and code 3 a
    // removal.
    EXPECT_EQ(source.Notified(2), 2);
    EXPECT_GT(b->LastUsed, a->LastUsed);

    b->SetSelected(true);
    EXPECT_EQ(source.Notified(5), 1);
    // The change is made through the object but read through the source, which must show the same
    // state.
    EXPECT_TRUE(source.GetObjectData(3)->State & osSelected);
    b->SetPresenterID(7);
    EXPECT_EQ(source.GetObjectData(3)->PresenterID, 7);
    EXPECT_TRUE(b->State & osModified);

    delete a; // leaves the source; the one after it moves down
    EXPECT_EQ(source.Count(), 3);
    EXPECT_EQ(b->Index, 2);
    EXPECT_EQ(source.GetObjectData(2), b);
    EXPECT_EQ(source.Notified(3), 1);

    // While Creating is set, a new object is not entered in the list and keeps index -1.
    source.Creating = true;
    auto *outside = TOrbObject::CreateIn<TGeoDataObject>(&source);
    EXPECT_EQ(outside->Index, -1);
    outside->SetSource(nullptr);
    delete outside;
    // Must be off again before the clone, which is expected to take a place in the list.
    source.Creating = false;

    std::unique_ptr<TOrbObject> clone(b->Clone());
    // The source held three objects after the deletion, so the clone is appended at index 3, with
    // presenter and selection copied.
    EXPECT_EQ(clone->Index, 3);
    EXPECT_EQ(clone->PresenterID, 7);
    EXPECT_TRUE(clone->Selected());
    // Detaches the clone before its unique_ptr deletes it at the end of the test.
    clone->SetSource(nullptr);
}

TEST(Objects, BoundsAndHitsAcrossTheSeam)
{
    TTestOrb g;
    TRecordingSource source(&g);
    auto *fiji = TOrbObject::CreateIn<TGeoDataObject>(&source);
    // The outline runs from 177 east to 179 west, so its longitudes change sign although it is
    // only 4 degrees wide.
    for (const auto &[lon, lat] : std::vector<std::pair<Extended, Extended>>{{177, -16}, {-179, -16}, {-179, -19}, {177, -19}})
        fiji->Chains().GetChain(0)->Add(DegreesToPoint(lon, lat));
    fiji->SetClosed(true);
    // The rectangle is west edge, south edge, width, height. Width is measured eastward over the
    // seam: 3 degrees up to 180 and 1 beyond it.
    EXPECT_EQ(fiji->GetBoundsRect(), (TOrbRect{U(177), U(-19), U(4), U(3)}));
    // part names the side of the seam that was hit: 2 for the western piece, 1 for the piece past
    // 180, and 0 for a miss.
    const struct { Extended lon, lat; int part; bool hit; } cases[] = {
        {178, -17, 2, true},   {-179.5L, -17, 1, true}, {177, -17, 2, true}, // the west edge is inside
        {-179, -17, 0, false},                                              // the east edge is not
        {0, -17, 0, false},    {178, -20, 0, false},
    };
    for (const auto &c : cases) {
        const TOrbPoint p = DegreesToPoint(c.lon, c.lat);
        EXPECT_EQ(fiji->BoundsHitTest(p, 0), c.part) << double(c.lon);
        EXPECT_EQ(fiji->HitTest(p, 0), c.hit) << double(c.lon);
    }
    fiji->SetHidden(true);
    EXPECT_EQ(fiji->BoundsHitTest(DegreesToPoint(178, -17), 0), 0);

    auto *line = TOrbObject::CreateIn<TGeoDataObject>(&source);
    line->Chains().GetChain(0)->Add(DegreesToPoint(0, 0));
    line->Chains().GetChain(0)->Add(DegreesToPoint(10, 0));
    EXPECT_EQ(line->BoundsHitTest(DegreesToPoint(5, 0), 0), 0); // a box of no height holds nothing
    // The tolerance gives the flat box some height. This box does not cross the seam, and the
    // answer is 3 rather than 1 or 2.
    EXPECT_EQ(line->BoundsHitTest(DegreesToPoint(5, 0), 1000), 3);
    EXPECT_TRUE(line->HitTest(DegreesToPoint(5, 0), 1000));
    // Half a degree is 30 minutes of arc, far outside a tolerance of 1000 units.
    EXPECT_FALSE(line->HitTest(DegreesToPoint(5, 0.5L), 1000));
    EXPECT_TRUE(line->HitTest(DegreesToPoint(5, 0.0001L), 1000)); // within tolerance above the line

    // moving the centroid moves every point and the bounds
    const TOrbPoint c = line->GetCentroid();
    EXPECT_EQ(c, DegreesToPoint(5, 0));
    // The centroid goes from (5, 0) to (6, 1), so each point shifts by one degree both ways while
    // the box keeps its width of 10 and height of 0.
    line->SetCentroid(DegreesToPoint(6, 1));
    EXPECT_EQ(line->Chains().GetChain(0)->GetPoint(0), DegreesToPoint(1, 1));
    EXPECT_EQ(line->GetBoundsRect(), (TOrbRect{U(1), U(1), U(10), 0}));
}

TEST(Texture, LoadsOnlyUncompressedEightBitBitmaps)
{
    QTemporaryDir dir;
    const QString good = WriteFile(dir, QStringLiteral("good.bmp"), Bitmap());
    TTextureData t;
    t.LoadFromFile(good);
    ASSERT_TRUE(t.HasData());
    EXPECT_EQ(t.Width(), 4); // bytes of a padded row
    EXPECT_EQ(t.Height(), 2);
    EXPECT_EQ(t.FileName(), good);
    // Pixel takes the row first and then the column, whereas GeoToPixel returns column and row as
    // x and y.
    EXPECT_EQ(t.Pixel(1, 2), 6);
    // Row 2 is past the last row, and -1 cannot be mistaken for a palette index.
    EXPECT_EQ(t.Pixel(2, 0), -1);
    // Entry 10 was written as blue 10, green 245, red 5. The colour comes back with red in the
    // lowest byte, the reverse of the file's order.
    EXPECT_EQ(t.PaletteColor(10), uint32_t(5 | 245 << 8 | 10 << 16));
    EXPECT_EQ(t.PaletteIndexOf(5 | 245 << 8 | 10 << 16), 10);
    // An index past the palette gives 0, which is also the value of black.
    EXPECT_EQ(t.PaletteColor(256), 0u);
    // the corners of the whole world map pixels onto the picture
    EXPECT_EQ(t.GeoToPixel({-OrbHalfCircle, OrbQuarterCircle, 0}), QPoint(0, 1)); // rows are stored bottom-up
    // The south-east corner lands in the last column, 3, but on row -1, one below the bottom row.
    EXPECT_EQ(t.GeoToPixel({OrbHalfCircle, -OrbQuarterCircle, 0}), QPoint(3, -1));
    // Row 0 is the north edge here, while GeoToPixel gave row 1 for the same corner, so the two
    // count rows from opposite ends.
    EXPECT_EQ(t.PixelToGeo(0, 0), MakePoint(-OrbHalfCircle, OrbQuarterCircle));

    const struct { QByteArray bytes; const char *why; } bad[] = {
        {Bitmap(24), "24 bits"}, {Bitmap(8, 1), "compressed"}, {QByteArray("XX") + Bitmap().mid(2), "not BM"},
    };
    for (const auto &b : bad) {
        // A plain try block is used because the message is checked too, not just the exception
        // type.
        try {
            t.LoadFromStream(b.bytes);
            ADD_FAILURE() << b.why;
        } catch (const EOrbException &e) {
            EXPECT_EQ(e.Message, QStringLiteral("Globe texture must be a 256 color RGB encoded bitmap")) << b.why;
        }
        // On the first pass t still held the good picture, so a refused load must also drop what
        // was there before.
        EXPECT_FALSE(t.HasData()) << b.why;
    }
    // 600 bytes hold the 54 header bytes and only 546 of the 1024 palette bytes.
    EXPECT_THROW(t.LoadFromStream(Bitmap().left(600)), EOrbException); // palette cut short
    EXPECT_FALSE(t.HasData());
    // Unlike a bad bitmap, a missing file raises nothing and simply leaves the texture empty.
    t.LoadFromFile(dir.filePath(QStringLiteral("missing.bmp")));
    EXPECT_FALSE(t.HasData());
}

TEST(Texture, TakesAnIndexedPictureOfThePlatform)
{
    QImage picture(5, 3, QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(qRgb(i, 0, 255 - i));
    picture.setColorTable(palette);
    picture.fill(7);
    // setPixel takes x, then y counted from the top, so this is column 4 of the row that Pixel
    // knows as 2.
    picture.setPixel(4, 0, 200); // top right
    TTextureData t;
    t.Assign(picture);
    ASSERT_TRUE(t.HasData());
    EXPECT_EQ(t.Width(), 8); // five bytes padded to eight
    EXPECT_EQ(t.Height(), 3);
    EXPECT_EQ(t.Pixel(2, 4), 200); // rows bottom-up: the top row is the last
    EXPECT_EQ(t.Pixel(0, 0), 7);
    // Palette entry 200 is red 200, green 0, blue 55; blue moves to the third byte and red to the
    // lowest.
    EXPECT_EQ(t.PaletteColor(200), uint32_t(200 | 55 << 16));
    TTextureData copy;
    copy.Assign(t);
    EXPECT_EQ(copy.Pixel(2, 4), 200);

    QImage colour(4, 4, QImage::Format_RGB32);
    colour.fill(Qt::red);
    // A picture without a palette is refused, and the indexed one assigned earlier is gone
    // afterwards.
    EXPECT_THROW(t.Assign(colour), EOrbException);
    EXPECT_FALSE(t.HasData());
}

TEST(Texture, BitmapObjectsSpanTheirPixels)
{
    QTemporaryDir dir;
    const QString file = WriteFile(dir, QStringLiteral("tile.bmp"), Bitmap());
    TTestOrb g;
    TRecordingSource source(&g);
    auto *b = TOrbObject::CreateIn<TBitmapObject>(&source);
    b->Centroid = {U(10), U(50), 0};
    b->SetBMPFilename(file);
    EXPECT_EQ(b->Title, file);
    // Axis 1 sets the longitude size of a pixel to 1000 units; the latitude size stays at one
    // minute, as the record read back confirms.
    b->SetPixelSize(1, 1000);
    // Centroid acts as the north-west corner: the box hangs two rows of one minute below latitude
    // 50 and spans 4 padded columns of 1000 units.
    EXPECT_EQ(b->GetBoundsRect(), (TOrbRect{U(10), U(50) - 2 * OrbUnitsPerMinute, 4000, 2 * OrbUnitsPerMinute}));
    EXPECT_EQ(b->TextureData().Corner(1), (TOrbPoint{U(10) + 4000, U(50) - 2 * OrbUnitsPerMinute, 0}));
    EXPECT_TRUE(b->HitTest({U(10) + 10, U(50) - 10, 0}, 0));
    // The colour is matched against the palette, where it is entry 10, and reading it back goes
    // through that index.
    b->SetTransparentColor(5 | 245 << 8 | 10 << 16);
    EXPECT_EQ(b->TextureData().TransparentIndex, 10);
    EXPECT_EQ(b->GetTransparentColor(), uint32_t(5 | 245 << 8 | 10 << 16));

    const QByteArray bytes = Write(*b);
    auto back = Read<TBitmapObject>(bytes);
    EXPECT_EQ(back->BMPFilename(), file);
    EXPECT_EQ(back->OrbUnitsPerXPixel(), 1000);
    EXPECT_EQ(back->OrbUnitsPerYPixel(), OrbUnitsPerMinute);
    // Nothing sets a file name on the copy by hand, so reading the record must itself fill the
    // texture.
    EXPECT_TRUE(back->TextureData().HasData());
    EXPECT_EQ(back->GetBoundsRect(), b->GetBoundsRect());
    EXPECT_EQ(Write(*back), bytes);
}

// A chain of minute steps that walks past the 32-bit coordinate: the record is refused, where
// the sum used to overflow. The writer lays out a two-point chain (flags, presenter, count,
// first point, one step); the count is raised and the same step repeated.
TEST(ObjectRecord, DeltaStepsPastTheCoordinateRangeAreRefused)
{
    // 126 is the largest step below the escape. 150 steps make 18900 minutes, beyond the 10800 of
    // a half circle yet accepted, since the limit tested is the 32-bit range; 199 steps make 25074
    // minutes and leave it.
    const struct {
        int Steps;
        int8_t Step;
        bool Refused;
    } cases[] = {{150, 126, false}, {199, 126, true}, {199, -126, true}, {150, -126, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Steps * c.Step);
        TGeoDataObject o;
        o.Chains().GetChain(0)->Add({0, 0, 0});
        o.Chains().GetChain(0)->Add({OrbUnitsPerMinute, 0, 0});
        QByteArray bytes = Write(o);
        // Two bytes each for flags, presenter and count, four for the first point and two for the
        // step. The edits below rely on these offsets.
        ASSERT_EQ(bytes.size(), 12) << "not a two-point chain of minute steps";
        // The count is of points, so it is one more than the number of steps.
        const uint16_t count = uint16_t(c.Steps + 1);
        bytes[4] = char(count & 0xFF);
        bytes[5] = char(count >> 8);
        // Drops the original step and keeps the ten bytes up to the end of the first point.
        bytes.truncate(10);
        // Each step is a longitude byte and then a latitude byte of 0, so only longitude moves
        // toward the limit.
        for (int i = 0; i < c.Steps; ++i)
            bytes.append(char(c.Step)).append(char(0));
        if (c.Refused)
            EXPECT_THROW(Read<TGeoDataObject>(bytes), EOrbException);
        else
            EXPECT_EQ(Read<TGeoDataObject>(bytes)->Chains().GetChain(0)->GetCount(), c.Steps + 1);
    }
}
