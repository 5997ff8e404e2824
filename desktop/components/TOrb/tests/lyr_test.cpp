// The layer-file readers: files assembled here from presenter and object records read back
// equal, versions, files cut short, and the metadata cache tail.

#include "OrbLYRMapper.h"
#include "OrbMetaData.h"
#include "OrbPresenters.h"
#include "OrbStreams.h"
#include "fileorb.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Object n: a closed triangle near n degrees east, titled "o<n>", with presenter 4 or 5.
void WriteObject(TOrbStreamWriter &w, int n)
{
    TGeoDataObject o;
    TPointStore &c = *o.Chains().GetChain(0);
    for (const auto &[x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}})
        c.Add(DegreesToPoint(n + x, y));
    o.SetClosed(true);
    o.Title = QStringLiteral("o%1").arg(n);
    o.ID = 100 + n;
    o.PresenterID = 4 + n % 2;
    o.WriteToStream(w);
}

// A layer file: the version, the bounds, a presenter block when asked, the object blocks
// (their sizes) and the closing 0.
QByteArray LayerFile(uint16_t version, bool presenters, std::initializer_list<int> blocks)
{
    TOrbStreamWriter w;
    OrbStreamVersion = OrbCurrentStreamVersion;
    w.WriteWord(version);
    w.WriteOrbRect({0, 0, 10, 10});
    if (presenters) {
        w.WriteInteger(2);
        w.WriteShortString(QStringLiteral("TPolygonPresenter"));
        TFileOrb g;
        TPolygonPresenter(&g, 4).WriteToStream(w);
        TPolygonPresenter(&g, 5).WriteToStream(w);
    }
    int n = 0;
    for (int size : blocks) {
        w.WriteInteger(size);
        w.WriteShortString(QStringLiteral("TGeoDataObject"));
        for (int k = 0; k < size; ++k)
            WriteObject(w, n++);
    }
    w.WriteInteger(0);
    return w.Bytes();
}

QString Save(const QTemporaryDir &dir, const QByteArray &bytes, const QString &name = QStringLiteral("layer.lyr"))
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

std::unique_ptr<TOrbLYRReader> Open(TOrbBase &g, const QString &file)
{
    auto r = std::make_unique<TOrbLYRReader>(&g);
    r->SetFileName(file);
    r->Open();
    return r;
}

} // namespace

TEST(LYRReader, ReadsBackWhatWasWritten)
{
    QTemporaryDir dir;
    TFileOrb g;
    auto r = Open(g, Save(dir, LayerFile(OrbCurrentStreamVersion, true, {2, 3})));
    ASSERT_TRUE(r->Active());
    ASSERT_EQ(r->Count(), 5);
    // Two blocks of one class share one entry of the class list.
    EXPECT_EQ(r->Classes(), QStringList{QStringLiteral("TGeoDataObject")});
    EXPECT_NE(r->Presenters().FindByID(4, false), nullptr);
    EXPECT_NE(r->Presenters().FindByID(5, false), nullptr);
    for (int n = 0; n < 5; ++n) {
        auto *o = dynamic_cast<TGeoDataObject *>(r->GetObject(n));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->Title, QStringLiteral("o%1").arg(n));
        EXPECT_EQ(o->ID, 100 + n);
        EXPECT_EQ(o->PresenterID, 4 + n % 2);
        EXPECT_TRUE(o->Closed());
        ASSERT_EQ(o->Chains().GetCount(), 1);
        EXPECT_EQ(o->Chains().GetChain(0)->GetPoint(1), DegreesToPoint(n + 1, 0));
    }
}

TEST(LYRReader, Versions)
{
    const struct {
        uint16_t Version;
        bool Opens;
    } cases[] = {{0x0300, true}, {0x03FF, true}, {0x0405, true}, {0x02FF, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Version);
        QTemporaryDir dir;
        TFileOrb g;
        // Without presenters the file starts with its object block.
        const QString file = Save(dir, LayerFile(c.Version, false, {3}));
        try {
            auto r = Open(g, file);
            EXPECT_TRUE(c.Opens);
            EXPECT_EQ(r->Count(), 3);
            EXPECT_EQ(r->GetObject(2)->Title, QStringLiteral("o2"));
        } catch (const EOrbException &e) {
            EXPECT_FALSE(c.Opens);
            EXPECT_EQ(e.Message, QStringLiteral("Invalid File Version 2FF in ") + file);
        }
        EXPECT_EQ(OrbStreamVersion, c.Version);
        OrbStreamVersion = OrbCurrentStreamVersion;
    }
}

TEST(LYRReader, AFileCutShortFailsTheOpen)
{
    const QByteArray whole = LayerFile(OrbCurrentStreamVersion, true, {2});
    // Cut inside the bounds, inside the presenter block, after it, inside the object block,
    // and before the closing 0.
    for (qsizetype cut : {qsizetype(10), qsizetype(40), whole.size() / 2, whole.size() - 20, whole.size() - 4, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        QTemporaryDir dir;
        TFileOrb g;
        TOrbLYRReader r(&g);
        r.SetFileName(Save(dir, whole.left(cut)));
        EXPECT_THROW(r.Open(), EOrbException);
        EXPECT_FALSE(r.Active());
        EXPECT_EQ(r.Count(), 0);
        EXPECT_EQ(r.Presenters().Count(), 0);
    }
    OrbStreamVersion = OrbCurrentStreamVersion;
}

TEST(LYRCache, ReopensFromTheCacheAndRefusesOneThatDoesNotFit)
{
    QTemporaryDir dir;
    TFileOrb g;
    g.Location = TSaveMetaDataLocation::smdWithDataFile;
    const QString file = Save(dir, LayerFile(OrbCurrentStreamVersion, true, {2, 1}));
    const QString cache = file + QStringLiteral(".md");
    const auto opensScanning = [&] {
        g.Progress.clear();
        auto r = Open(g, file);
        EXPECT_EQ(r->Count(), 3);
        if (r->Count() == 3) {
            EXPECT_EQ(r->GetObject(2)->Title, QStringLiteral("o2"));
        }
        EXPECT_NE(r->Presenters().FindByID(5, false), nullptr);
        return g.Progress.contains(QStringLiteral("Mapping"));
    };
    EXPECT_TRUE(opensScanning());
    ASSERT_TRUE(QFile::exists(cache));
    EXPECT_FALSE(opensScanning());
    // The last entry's class index (one byte before its position) made 7: beyond the list.
    QFile c(cache);
    ASSERT_TRUE(c.open(QIODevice::ReadWrite));
    ASSERT_TRUE(c.seek(c.size() - 5));
    c.write("\x07", 1);
    c.close();
    EXPECT_TRUE(opensScanning());
    EXPECT_FALSE(opensScanning());
    // NoCache neither reads nor writes it.
    QFile::remove(cache);
    TOrbLYRReader r(&g);
    r.NoCache = true;
    r.SetFileName(file);
    r.Open();
    EXPECT_EQ(r.Count(), 3);
    EXPECT_FALSE(QFile::exists(cache));
}
