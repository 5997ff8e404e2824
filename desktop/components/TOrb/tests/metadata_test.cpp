// The metadata cache file: where it goes, freshness by file date, the magic, caches that do
// not fit, and writes into folders that refuse them.

#include "OrbMetaData.h"
#include "OrbObjects.h"
#include "OrbPresenters.h"
#include "OrbStreams.h"
#include "fileorb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A source of n objects with distinct bounds, the second closed, and one presenter.
std::unique_ptr<TOrbObjectSource> MadeSource(TOrbBase *g, int n)
{
    auto s = std::make_unique<TOrbObjectSource>(g);
    s->Presenters().Add(new TPolygonPresenter(g, 7));
    s->SetCount(n);
    for (int i = 0; i < n; ++i) {
        TOrbObjectData *d = s->GetObjectData(i);
        // The four values differ for each index, so a record restored in the wrong order or with
        // swapped fields would show. Object 2 gets {200, -100, 12, 22}, which the round-trip test
        // compares.
        d->Bounds = TOrbRect{i * 100, -i * 50, 10 + i, 20 + i};
        // Object 1 alone refers to the presenter added above. The 0 of the others has no presenter
        // behind it.
        d->PresenterID = i == 1 ? 7 : 0;
        // No object is made here, so the record itself must say that its bounds hold. Closed is
        // set on one record only, to show that state is kept per object.
        d->State = uint16_t(osBoundsValid | (i == 1 ? osClosed : 0));
    }
    return s;
}

// The tail of the tests: the object count again and one word per object.
void WriteTail(TOrbStreamWriter &w, int n)
{
    // The count leads the tail so that the reading side can compare it with the count restored
    // from the common part.
    w.WriteInteger(n);
    for (int i = 0; i < n; ++i)
        w.WriteInteger(1000 + i);
}

// Returning false makes the load refuse the whole cache. The common part must be in s before this
// runs, since its count is the measure. Words are appended, so the caller passes an empty vector.
bool ReadTail(TOrbStreamReader &r, const TOrbObjectSource &s, std::vector<int32_t> *words)
{
    const int32_t n = r.ReadInteger();
    if (n != s.Count())
        return false;
    for (int i = 0; i < n; ++i)
        words->push_back(r.ReadInteger());
    return true;
}

// A data file in a temporary folder and a globe that puts caches beside it. Data is initialised
// from Dir, so Dir must stay declared before it.
struct TFixture {
    QTemporaryDir Dir;
    QString Data = Dir.filePath(QStringLiteral("layer.shp"));
    TFileOrb Globe;
    TFixture()
    {
        Globe.Location = TSaveMetaDataLocation::smdWithDataFile;
        QFile f(Data);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is arbitrary: these tests use the file for its name, place and date.
        f.write("data");
    }
    bool Save(int n = 3)
    {
        auto s = MadeSource(&Globe, n);
        return OrbSaveMetaData(*s, Data, [n](TOrbStreamWriter &w) { WriteTail(w, n); });
    }
    bool Load(TOrbObjectSource &into, std::vector<int32_t> *words)
    {
        // The tail callback looks at the same source that is being filled, hence the capture by
        // reference.
        return OrbLoadMetaData(into, Data, [&](TOrbStreamReader &r) { return ReadTail(r, into, words); });
    }
    // Moves a file's modification time relative to now, so freshness can be tested without
    // waiting. A failed assertion in here returns from this helper only; the calling test runs on.
    void SetDate(const QString &file, int secondsFromNow)
    {
        QFile f(file);
        // ReadWrite keeps the content, where WriteOnly alone would truncate the file. Qt sets file
        // times only on an open file.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(secondsFromNow), QFileDevice::FileModificationTime));
    }
};

} // namespace

TEST(MetaDataCache, RoundTripsTheCommonPartAndTheTail)
{
    TFixture f;
    ASSERT_TRUE(f.Save());
    const QString cache = f.Data + QStringLiteral(".md");
    ASSERT_TRUE(QFile::exists(cache));
    TOrbObjectSource back(&f.Globe);
    std::vector<int32_t> words;
    ASSERT_TRUE(f.Load(back, &words));
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(words, (std::vector<int32_t>{1000, 1001, 1002}));
    EXPECT_EQ(back.GetObjectBounds(2), (TOrbRect{200, -100, 12, 22}));
    EXPECT_EQ(back.GetObjectState(1), osBoundsValid | osClosed);
    EXPECT_EQ(back.GetObjectPresenterID(1), 7);
    EXPECT_NE(back.Presenters().FindByID(7, false), nullptr);
    // The file starts with the magic, little-endian.
    QFile c(cache);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.read(2), QByteArray("\x03\x01", 2));
}

TEST(MetaDataCache, StaleOrDamagedCachesAreNotUsed)
{
    // Each case spoils a good cache in one way. Deleted tells whether the refusing load also
    // removes the file, which is expected for a foreign magic only.
    const struct {
        const char *Name;
        std::function<void(TFixture &, const QString &)> Damage;
        bool Deleted;
    } cases[] = {
        {"data file newer", [](TFixture &f, const QString &) { f.SetDate(f.Data, 60); }, false},
        {"another magic", [](TFixture &, const QString &c) {
             QFile q(c);
             ASSERT_TRUE(q.open(QIODevice::ReadWrite));
             q.write("\x04\x01", 2);
         }, true},
        {"cut short", [](TFixture &, const QString &c) { QFile::resize(c, QFileInfo(c).size() - 3); }, false},
        {"one byte", [](TFixture &, const QString &c) { QFile::resize(c, 1); }, false},
        {"bytes after the tail", [](TFixture &, const QString &c) {
             // Everything before the extra byte still reads correctly, so this case fails only if
             // the load insists on ending exactly at the end of the file.
             QFile q(c);
             ASSERT_TRUE(q.open(QIODevice::Append));
             q.write("x");
         }, false},
        {"unknown presenter class", [](TFixture &, const QString &c) {
             QFile q(c);
             ASSERT_TRUE(q.open(QIODevice::ReadWrite));
             QByteArray b = q.readAll();
             // The replacement has the same 17 characters, so string lengths and later positions
             // stay right and only the class lookup can fail.
             b.replace("TPolygonPresenter", "TPolygonPresentex");
             // readAll left the position at the end; without the seek the changed bytes would be
             // appended instead of written over the old ones.
             q.seek(0);
             q.write(b);
         }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TFixture f;
        ASSERT_TRUE(f.Save());
        const QString cache = f.Data + QStringLiteral(".md");
        c.Damage(f, cache);
        TOrbObjectSource back(&f.Globe);
        std::vector<int32_t> words;
        EXPECT_FALSE(f.Load(back, &words));
        // A refused load leaves nothing behind, even when the common part had already been read
        // before the fault showed, as with the extra byte after the tail.
        EXPECT_EQ(back.Count(), 0);
        EXPECT_EQ(back.Presenters().Count(), 0);
        EXPECT_EQ(QFile::exists(cache), !c.Deleted);
    }
    // A tail that does not fit its data file is refused the same way.
    TFixture f;
    ASSERT_TRUE(f.Save(2));
    TOrbObjectSource back(&f.Globe);
    EXPECT_FALSE(OrbLoadMetaData(back, f.Data, [](TOrbStreamReader &) { return false; }));
    EXPECT_EQ(back.Count(), 0);
}

// Caches go where the globe says, but never into the program's folder, which may be read-only:
// what would go there goes to the user's cache folder.
TEST(MetaDataCache, Locations)
{
    QTemporaryDir other, cacheHome;
    // A null result means the variable was not set, which the restore at the end tells apart from
    // an empty value.
    const QByteArray savedCacheHome = qgetenv("XDG_CACHE_HOME");
    // Must come before the cache path is asked for below, because QStandardPaths takes the folder
    // from this variable.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/');
    const QString exeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Files already there are noted first, so the final comparison reports only what this test
    // added.
    const QStringList exeCaches = QDir(exeDir).entryList({QStringLiteral("*.md")});
    const QString otherDir = other.path() + QLatin1Char('/');
    const struct {
        TSaveMetaDataLocation Location;
        QString Directory, CacheDirectory;
        QString Expected; // the folder, or "" for no cache; "data" for the data file's folder
    } cases[] = {
        {TSaveMetaDataLocation::smdWithDataFile, {}, otherDir, QStringLiteral("data")},
        {TSaveMetaDataLocation::smdInDataDirectory, otherDir, {}, otherDir},
        {TSaveMetaDataLocation::smdInDataDirectory, exeDir, otherDir, otherDir},
        {TSaveMetaDataLocation::smdInDataDirectory, {}, {}, cache},
        {TSaveMetaDataLocation::smdWithExeFile, otherDir, {}, cache},
        {TSaveMetaDataLocation::smdDiscard, {}, otherDir, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Location));
        TFixture f;
        f.Globe.Location = c.Location;
        f.Globe.Directory = c.Directory;
        f.Globe.CacheDirectory = c.CacheDirectory;
        TOrbObjectSource s(&f.Globe);
        const QString name = s.GetMetaDataFileName(f.Data);
        // Each case has a fixture with a folder of its own, so "data" can be turned into a path
        // only here.
        const QString expected = c.Expected == QLatin1String("data") ? f.Dir.path() + QLatin1Char('/') : c.Expected;
        EXPECT_EQ(name, expected.isEmpty() ? QString() : expected + QStringLiteral("layer.shp.md"));
        if (expected.isEmpty()) {
            EXPECT_FALSE(f.Save());
            EXPECT_TRUE(QDir(f.Dir.path()).entryList({QStringLiteral("*.md")}).isEmpty());
        } else {
            EXPECT_TRUE(f.Save());
            EXPECT_TRUE(QFile::exists(name));
            // Several cases share a folder and the file name is the same in all, so a file left
            // here would satisfy the existence check of the next case.
            QFile::remove(name);
        }
    }
    EXPECT_EQ(QDir(exeDir).entryList({QStringLiteral("*.md")}), exeCaches) << "nothing written beside the program";
    if (savedCacheHome.isNull()) qunsetenv("XDG_CACHE_HOME");
    else qputenv("XDG_CACHE_HOME", savedCacheHome);
}

TEST(MetaDataCache, AFolderThatRefusesWritesOnlyLosesTheCache)
{
    TFixture f;
    // A "folder" below a plain file cannot be written by anyone, root included.
    f.Globe.Location = TSaveMetaDataLocation::smdInDataDirectory;
    // Data is a plain file, so this path runs through layer.shp as if it were a folder and
    // creating anything under it fails.
    f.Globe.Directory = f.Data + QStringLiteral("/sub/");
    EXPECT_FALSE(f.Save());
    // Hidden files are listed too, so a temporary file left by the failed save would be noticed.
    EXPECT_EQ(QDir(f.Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("layer.shp")});
}
