// A user's tour over the generated map CD and the program's own world set: the sky view of a
// recorded receiver, the time-zone picker, day and night, the hint over an area with its help
// page, and the Mercator view. With KX_SCREENSHOT_DIR set each step leaves a picture there.
#include "globewindow.h"

#include "Orb4.h"
#include "ufrmFindCity.h"
#include "uTimeZones.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

class FixedNoon : public ISystemClock {
  public:
    QDateTime LocalNow() const override { return QDateTime(QDate(2026, 6, 21), QTime(10, 30)); }
    QTimeZone Zone() const override { return QTimeZone::utc(); }
};

class UserTour : public MainWindow {
  protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        WriteGeneratedCD(dir);
        const QString help = QStringLiteral(KX_DESKTOP_BIN_DIR) + "/docs/Map Help_UK";
        QDir().mkpath(dir.filePath("docs/Map Help_UK"));
        for (const QString &name : QDir(help).entryList(QDir::Files))
            QFile::copy(help + "/" + name, dir.filePath("docs/Map Help_UK/" + name));
        SetSystemClock(&clock);
    }
    void TearDown() override
    {
        SetSystemClock(nullptr);
        finder.reset();
        MainWindow::TearDown();
    }
    // The window's picture with the hint drawn where it stands on the screen.
    void shot(TfrmMapDownloader &w, const char *name, QWidget *what = nullptr)
    {
        if (qEnvironmentVariableIsEmpty("KX_SCREENSHOT_DIR")) return;
        w.globe()->RenderPicture();
        QWidget *target = what ? what : &w;
        QPixmap picture = target->grab();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible()) {
                QPainter p(&picture);
                p.drawPixmap(top->pos() - target->mapToGlobal(QPoint(0, 0)), top->grab());
            }
        picture.save(screenshotFile(QString::fromLatin1(name)));
    }
    QPoint at(TfrmMapDownloader &w, double lon, double lat)
    {
        QPoint p;
        EXPECT_TRUE(w.globe()->Projection()->GeoToScreen(int32_t(lon * OrbUnitsPerDegree),
                                                         int32_t(lat * OrbUnitsPerDegree), p));
        return p;
    }
    FixedNoon clock;
    std::unique_ptr<TfrmFindCity> finder;
};

} // namespace

TEST_F(UserTour, SkyPickerDayNightHintAndMercator)
{
    TfrmMapDownloader &w = open({"uk", "WYV"});
    finder = std::make_unique<TfrmFindCity>(&w, dir.filePath("Presenters.ini"));
    w.resize(1100, 800);
    w.show();
    ASSERT_TRUE(w.mapCDPresent());

    // the sky view of a recorded receiver (in New Zealand)
    QFile log(QStringLiteral(KX_TEST_DATA "/nmea/bu353s4.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    for (const QByteArray &line : log.readAll().split('\n'))
        if (!line.startsWith('#'))
            CutNMEA(w.NMEA, line.trimmed() + "\r\n", [&](const QByteArray &sentence) { w.ProcessNMEA(sentence); });
    ASSERT_TRUE(w.NMEA.SkyViewComplete);
    w.TurnGlobeTo(w.NMEA.GPSLatitude, w.NMEA.GPSLongitude);
    int satellites = 0;
    for (size_t i = 0; i < 12; ++i) satellites += !w.skyObjects()[i]->Hidden();
    EXPECT_GT(satellites, 3);
    EXPECT_FALSE(w.skyObjects()[12]->Hidden());
    shot(w, "tour-1-sky.png");

    // the time-zone picker: a click on Germany picks the world set's GMT +1:00
    TOrb4 &picker = ShowTimeZonePicker(w);
    w.InitTimeZoneList();
    ASSERT_GT(w.TimeZoneList->count(), 20);
    picker.Projection()->SetCenterLongitude(10);
    QPoint germany;
    ASSERT_TRUE(picker.Projection()->GeoToScreen(10 * OrbUnitsPerDegree, 51 * OrbUnitsPerDegree, germany));
    w.Orb41MouseUp(germany.x(), germany.y());
    EXPECT_EQ(w.Panel99->text(), "GMT +1:00");
    picker.RenderPicture();
    shot(w, "tour-2-timezones.png", part(w, "tsGPS"));
    part<QTabWidget>(w, "PageControl2")->setCurrentIndex(0);

    // day and night at 10:30 GMT on midsummer's day: Europe lit, the Pacific in night
    for (TOrbObject *o : w.skyObjects()) o->SetHidden(true);
    w.globe()->Projection()->SetScaleFactor(1e-6L);
    w.TurnGlobeTo(30, 60);
    w.MenuItem("mShowDayNight")->trigger();
    w.globe()->RenderPicture();
    const QImage shaded = w.globe()->grab().toImage();
    w.MenuItem("mShowDayNight")->trigger();
    w.globe()->RenderPicture();
    const QImage plain = w.globe()->grab().toImage();
    const QPoint europe = at(w, 10, 48), east = at(w, 140, 40);
    EXPECT_EQ(shaded.pixel(europe), plain.pixel(europe));
    EXPECT_NE(shaded.pixel(east), plain.pixel(east));
    w.MenuItem("mShowDayNight")->trigger();
    shot(w, "tour-3-daynight.png");
    w.MenuItem("mShowDayNight")->trigger();

    // a hint over Germany, which no map CD covers, with its help page beside the globe
    w.TurnGlobeTo(48, 15);
    w.globe()->Projection()->SetScaleFactor(6e-6L);
    w.MenuItem("mShowGMTOffset")->setChecked(true);
    w.OrbMouseMove(at(w, 10, 51), false);
    const QString hint = w.toolTip();
    // the hint's position is the cursor's
    EXPECT_TRUE(hint.startsWith("Germany     \r\n")) << hint.toStdString();
    const QPoint cursor = at(w, 10, 51);
    EXPECT_TRUE(hint.contains(w.ShowLatLon(cursor.x(), cursor.y()))) << hint.toStdString();
    EXPECT_TRUE(hint.contains("\r\nLocal Time Offset GMT +1:00\r\n\r\nMap not available")) << hint.toStdString();
    EXPECT_TRUE(part<QTextEdit>(w, "ActiveHelpMemo")->toPlainText().startsWith("Map not available\nThere are no maps"));
    shot(w, "tour-4-hint.png");

    // Mercator keeps the view where it was
    const Extended lon = w.globe()->Projection()->GetCenterLongitude();
    w.globe()->Projection()->SetScaleFactor(1.5e-6L);
    w.MenuItem("mMercatorPrj")->trigger();
    EXPECT_EQ(w.globe()->Projection()->GetProjectionClass(), "TMercatorPrj");
    EXPECT_NEAR(double(w.globe()->Projection()->GetCenterLongitude()), double(lon), 0.2);
    shot(w, "tour-5-mercator.png");
}
