// The cursor information over the main globe: the hint's parts per checked item, the
// satellite hint, the areas' media and sizes, and the help page of the area's state.
#include "mainwin_fixture.h"
#include "shapeset.h"

#include "Orb4.h"
#include "uCursorInfo.h"
#include "ufrmFindCity.h"

#include <QAction>
#include <QListWidget>
#include <QTextBlock>
#include <QTextEdit>

TEST(CursorInformation, PositionTexts)
{
    struct Case {
        double lon, lat;
        const char *text;
    } cases[] = {
        {0, 0, "  0\u00B0  0' 0.00 W\r\n  0\u00B0  0' 0.00 S"},
        {12.5, 0.0001, " 12\u00B0 30' 0.00 E\r\n  0\u00B0  0' 0.00 N"},
        {-122.4194, 37.7749, "122\u00B0 25' 9.00 W\r\n 37\u00B0 46' 29.00 N"},
        {179.99999, -89.5, "179\u00B0 59' 59.00 E\r\n 89\u00B0 30' 0.00 S"},
    };
    for (const Case &c : cases) EXPECT_EQ(LatLonText(c.lon, c.lat), QString::fromUtf8(c.text)) << c.lon << " " << c.lat;
}

namespace {

class CursorInfo : public MainWindow {
  protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/world"), {{"ABCD", "Ardenne", 4, 49, 6, 51, "1"},
                                                                     {"EFGH", "Eifel", 7, 49, 9, 51, "-3.5"},
                                                                     {"IJKL", "Jura", 10, 49, 12, 51, "15"}}));
    }
    void TearDown() override
    {
        finder.reset();
        MainWindow::TearDown();
    }
    TfrmMapDownloader &openShown(const char *language = "uk")
    {
        TfrmMapDownloader &w = open({language, "WYV"});
        finder = std::make_unique<TfrmFindCity>(&w, dir.filePath("Presenters.ini"));
        w.resize(1000, 750);
        w.show();
        w.TurnGlobeTo(50, 8);
        for (const char *item : {"mShowAreaName", "mShowLatitudeandLongitude", "mShowGMTOffset", "mShowDataLocation",
                                 "mShowTechnicalInfo"})
            w.MenuItem(item)->setChecked(false);
        return w;
    }
    QPoint at(TfrmMapDownloader &w, double lon, double lat)
    {
        QPoint p;
        EXPECT_TRUE(w.globe()->Projection()->GeoToScreen(int32_t(lon * OrbUnitsPerDegree),
                                                         int32_t(lat * OrbUnitsPerDegree), p));
        return p;
    }
    TOrbObject *area(TfrmMapDownloader &w, int record)
    {
        return w.globe()->LayerStore()->GetLayer(w.dcaLayerIndex())->GetObjectSource()->GetObject(record);
    }
    QString hintAt(TfrmMapDownloader &w, double lon, double lat)
    {
        w.setToolTip("stale");
        w.OrbMouseMove(at(w, lon, lat), false);
        return w.toolTip();
    }
    void copyHelpPages()
    {
        for (const char *language : {"UK", "DEU"}) {
            const QString from = QStringLiteral(KX_DESKTOP_BIN_DIR) + "/docs/Map Help_" + language;
            const QString to = dir.filePath(QStringLiteral("docs/Map Help_") + language);
            QDir().mkpath(to);
            for (const QString &name : QDir(from).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(from + "/" + name, to + "/" + name)) << name.toStdString();
        }
    }
    std::unique_ptr<TfrmFindCity> finder;
};

} // namespace

// A window started as "eng" reads as UK English: the area's English name, never a field of
// no language.
TEST_F(CursorInfo, AnEnglishWindowNamesItsAreas)
{
    TfrmMapDownloader &w = openShown("eng");
    area(w, 0)->SetPresenterID(24);
    w.MenuItem("mShowAreaName")->setChecked(true);
    EXPECT_EQ(hintAt(w, 5, 50), "Ardenne     ");
}

// Each item adds its part; with none checked over an area the hint is empty.
TEST_F(CursorInfo, HintPartsPerCheckedItem)
{
    TfrmMapDownloader &w = openShown();
    area(w, 0)->SetPresenterID(24);
    const QPoint p = at(w, 5, 50);
    w.MenuItem("mShowLatitudeandLongitude")->setChecked(true);
    const QString position = w.ShowLatLon(p.x(), p.y());
    ASSERT_EQ(position.count("\r\n"), 1);
    EXPECT_TRUE(position.endsWith(" N") && position.contains(" E\r\n"));
    w.MenuItem("mShowLatitudeandLongitude")->setChecked(false);

    struct Case {
        std::vector<const char *> items;
        QString hint;
    } cases[] = {
        {{}, ""},
        {{"mShowLatitudeandLongitude"}, position},
        {{"mShowAreaName"}, "Ardenne     "},
        {{"mShowAreaName", "mShowLatitudeandLongitude"}, "Ardenne     \r\n" + position},
        {{"mShowLatitudeandLongitude", "mShowGMTOffset"}, position + "\r\nLocal Time Offset GMT +1:00"},
        {{"mShowDataLocation"}, "\r\n\r\nMap on current CD"},
        {{"mShowTechnicalInfo"}, "\r\nABCD  " + w.dcaList()[1].Detail},
    };
    for (const Case &c : cases) {
        for (const char *item : c.items) w.MenuItem(item)->setChecked(true);
        EXPECT_EQ(hintAt(w, 5, 50), c.hint) << c.items.size() << " " << (c.items.empty() ? "" : c.items[0]);
        for (const char *item : c.items) w.MenuItem(item)->setChecked(false);
    }
    // beside the globe only the position remains, and the default cursor comes back
    w.MenuItem("mShowLatitudeandLongitude")->setChecked(true);
    const QPoint sea = at(w, 30, 40);
    EXPECT_EQ(hintAt(w, 30, 40), w.ShowLatLon(sea.x(), sea.y()));
    EXPECT_EQ(w.globe()->cursor().shape(), Qt::ArrowCursor);
    // a pressed button shows no new hint; the find-city window switches the information off
    w.OrbMouseMove(at(w, 5, 50), true);
    EXPECT_EQ(w.toolTip(), w.ShowLatLon(sea.x(), sea.y()));
    finder->show();
    EXPECT_EQ(hintAt(w, 5, 50), "stale");
}

// The media that hold an area and its size on the CD, with "Show Technical Info".
TEST_F(CursorInfo, TechnicalInfoNamesTheMediaAndTheSize)
{
    TfrmMapDownloader &w = openShown();
    w.MenuItem("mShowTechnicalInfo")->setChecked(true);
    TOrbObject *ardenne = area(w, 0);
    const QString tail = "\r\nABCD  " + w.dcaList()[1].Detail;
    EXPECT_EQ(w.DescribeRegion(ardenne), tail);
    w.loadedDCAs()->addItems({"ABCD *lbPCRM", "ABCD *lbMainMemory", "ABCD *lbInternalSDX", "EFGH *lbInternalSD"});
    EXPECT_EQ(w.DescribeRegion(ardenne), "\r\nWyv Main Memory\r\nPC SD Card" + tail);
    EXPECT_EQ(w.DescribeFileSize(ardenne), ""); // nothing on a CD
    // the time-zone layer's copy of the area is no coverage area
    TOrbObject *zone = w.globe()->LayerStore()->GetLayer(w.timeZoneLayerIndex())->GetObjectSource()->GetObject(0);
    EXPECT_EQ(w.DescribeRegion(zone), "");
    w.MenuItem("mShowTechnicalInfo")->setChecked(false);
    EXPECT_EQ(w.DescribeRegion(ardenne), "");
    EXPECT_EQ(w.SpeechSizeCaption(), "(%dMB) Speech Size");
}

// Over a satellite marker of the GPS view the hint tells that satellite's values.
TEST_F(CursorInfo, SatelliteHint)
{
    TfrmMapDownloader &w = openShown();
    w.NMEA.SatPRN[3] = 17;
    w.NMEA.SatElevation[3] = 45;
    w.NMEA.SatAzimuth[3] = 120;
    w.NMEA.SatSNR[3] = 38.5;
    w.TurnGlobeTo(0, 20);
    w.DrawSatCircle(3, DegreesToPoint(20, 0));
    TOrbObject *marker = w.skyObjects()[3];
    ASSERT_FALSE(marker->Hidden());
    EXPECT_EQ(marker->PresenterID, 29);
    QPoint p;
    ASSERT_TRUE(w.globe()->Projection()->PointToScreen(marker->GetCentroid(), p));
    w.OrbMouseMove(p, false);
    EXPECT_EQ(w.toolTip(), "Sat #17\r\n\r\nAzimuth: 120\r\nElev: 45\r\nSNR: 38.5");
    EXPECT_EQ(w.globe()->cursor().shape(), Qt::PointingHandCursor);
}

// The help page follows the state of the area under the cursor, loaded once per state.
TEST_F(CursorInfo, HelpPageOfTheAreasState)
{
    copyHelpPages();
    TfrmMapDownloader &w = openShown();
    area(w, 0)->SetPresenterID(24);
    area(w, 1)->SetPresenterID(24);
    area(w, 2)->SetPresenterID(23);
    auto *memo = part<QTextEdit>(w, "ActiveHelpMemo");
    hintAt(w, 5, 50);
    EXPECT_EQ(w.HelpLoads, 1);
    const QTextBlock first = memo->document()->firstBlock();
    EXPECT_EQ(first.text(), "Map on current CD");
    EXPECT_EQ(first.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(first.next().text(), "The map CD in the drive holds this area's maps.");
    EXPECT_NE(first.next().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    hintAt(w, 5.5, 49.5);
    hintAt(w, 8, 50); // another area of the same state
    EXPECT_EQ(w.HelpLoads, 1);
    hintAt(w, 11, 50);
    EXPECT_EQ(w.HelpLoads, 2);
    EXPECT_EQ(memo->document()->firstBlock().text(), "Map on device");
    // a hidden message page forgets the state: the same area loads again
    w.HidePageControl();
    hintAt(w, 11, 50);
    EXPECT_EQ(w.HelpLoads, 3);
    // presenters without a topic load nothing
    area(w, 0)->SetPresenterID(33);
    hintAt(w, 5, 50);
    EXPECT_EQ(w.HelpLoads, 3);
}

TEST_F(CursorInfo, WithoutHelpPagesNothingIsLoaded)
{
    TfrmMapDownloader &w = openShown();
    area(w, 0)->SetPresenterID(24);
    hintAt(w, 5, 50);
    EXPECT_EQ(w.HelpLoads, 0);
    EXPECT_TRUE(part<QTextEdit>(w, "ActiveHelpMemo")->toPlainText().isEmpty());
}

// Each state's topic, in English and in German.
TEST_F(CursorInfo, TopicsPerPresenterAndLanguage)
{
    copyHelpPages();
    struct Case {
        const char *language;
        int presenter;
        const char *title;
    } cases[] = {
        {"uk", 20, "Map not available"},       {"uk", 21, "Map available from Korvex"},
        {"uk", 22, "Ready to install"},        {"uk", 23, "Map on device"},
        {"uk", 24, "Map on current CD"},       {"deu", 24, "Karte auf der aktuellen CD"},
        {"deu", 20, "Keine Karte erhältlich"},
    };
    for (const Case &c : cases) {
        TfrmMapDownloader &w = openShown(c.language);
        TOrbObject *a = area(w, 0);
        a->SetPresenterID(c.presenter);
        w.ShowHotTip(a);
        EXPECT_EQ(w.HelpLoads, 1) << c.language << c.presenter;
        EXPECT_EQ(part<QTextEdit>(w, "ActiveHelpMemo")->document()->firstBlock().text(), QString::fromUtf8(c.title))
            << c.language << c.presenter;
        finder.reset();
    }
}
