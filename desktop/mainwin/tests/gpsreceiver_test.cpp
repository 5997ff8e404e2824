// The GPS page: sentence decoding against an independent decoder's records of real
// receiver logs, the search over ports and rates through the fake port, and the sky drawn.
#include "fakeserialport.h"
#include "mainwin_fixture.h"
#include "shapeset.h"
#include "OrbObjects.h"
#include "Orb4.h"
#include "OrbProjections.h"
#include "OrbUtils.h"
#include "QCCom32.h"
#include "platform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <cmath>

namespace {

// A sentence with its checksum appended, as a receiver writes it.
QByteArray withChecksum(const QByteArray &body)
{
    int x = 0;
    for (char c : body)
        if (c != '$')
            x ^= uint8_t(c);
    return body + '*' + QByteArray::number(x, 16).rightJustified(2, '0').toUpper();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The log as the receiver sent it: comment lines dropped, lines ended with CR LF again
// (some logs lost their carriage returns when stored).
QByteArray receiverBytes(const QString &log)
{
    QByteArray out;
    for (QByteArray line : readAll(QStringLiteral(KX_TEST_DATA "/nmea/") + log).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && !line.startsWith('#'))
            out += line + "\r\n";
    }
    return out;
}

struct TSlot {
    int prn;
    double elevation, azimuth, snr;
};

void expectSlot(const TNMEAState &s, size_t k, const TSlot &want)
{
    EXPECT_EQ(s.SatPRN[k], want.prn) << k;
    EXPECT_EQ(s.SatElevation[k], want.elevation) << k;
    EXPECT_EQ(s.SatAzimuth[k], want.azimuth) << k;
    EXPECT_EQ(s.SatSNR[k], want.snr) << k;
}

const char *const kLogs[] = {"bu353s4.log", "bundg_zeus_9.log", "ch-4701.log", "firefly-II.log", "haicom-305N.log",
                             "mt3339.log", "skytraq.log", "telit-he910.log", "tn200.log", "ublox-lea-5h.log"};

} // namespace

TEST(NMEASentence, ChecksumsAndHexDigits)
{
    const QByteArray gsv = withChecksum("$GPGSV,1,1,01,07,45,123,38");
    struct Case {
        QByteArray sentence;
        bool ok;
    } cases[] = {
        {gsv, true},
        {gsv.toLower().replace("$gpgsv", "$GPGSV"), true}, // lower-case hex digits
        {gsv.left(gsv.size() - 3), false},                  // no "*"
        {gsv.left(gsv.size() - 1) + "0", false},
        {"$GP$GSA*" + QByteArray::number(('G' ^ 'P' ^ 'G' ^ 'S' ^ 'A'), 16), true}, // every "$" left out
        {"$A*zz", false},
        {"*", true}, // nothing to sum and no digits: both 0
    };
    for (const Case &c : cases)
        EXPECT_EQ(NMEAChecksumOK(c.sentence), c.ok) << c.sentence.constData();
    EXPECT_EQ(HexToInt("7d"), 0x7D);
    EXPECT_EQ(HexToInt("F"), 0xF0);
    EXPECT_EQ(HexToInt("g1"), 1);
}

TEST(NMEASentence, PositionsByHemisphere)
{
    struct Case {
        QByteArray body;
        double lat, lon;
    } cases[] = {
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 48.1173, 11.516666666666667},
        {"$GPGGA,123519,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,,", -48.1173, -11.516666666666667},
        {"$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A", -37.784788333333, 175.31489666667},
        {"$GPGGA,123519,4807.038,n,01131.000,x,1", -48.1173, -11.516666666666667}, // only "N" and "E" count as such
    };
    for (const Case &c : cases) {
        TNMEAState s;
        ParseGPS(s, withChecksum(c.body));
        EXPECT_NEAR(s.GPSLatitude, c.lat, 1e-9) << c.body.constData();
        EXPECT_NEAR(s.GPSLongitude, c.lon, 1e-9) << c.body.constData();
    }
}

TEST(NMEASentence, ImpossibleOrBrokenPositionsKeepTheLastGoodOne)
{
    for (const QByteArray &body : {QByteArray("$GPGGA,1,9107.038,N,01131.000,E"), QByteArray("$GPGGA,1,4807.038,N,18131.000,E"),
                                  QByteArray("$GPGGA,1,,N,01131.000,E"), QByteArray("$GPGGA,1,4807.038,N,abc,E"),
                                  QByteArray("$GPGGA,1,4807.038,N"), QByteArray("$GPRMC,1,A,1e308,N,01131.000,E")}) {
        TNMEAState s;
        ParseGPS(s, withChecksum("$GPGGA,1,4807.038,N,01131.000,E"));
        ParseGPS(s, withChecksum(body));
        EXPECT_NEAR(s.GPSLatitude, 48.1173, 1e-9) << body.constData();
        EXPECT_NEAR(s.GPSLongitude, 11.516666666666667, 1e-9) << body.constData();
    }
}

TEST(NMEASentence, SatellitesInViewFillTheirSlotsOnly)
{
    TNMEAState s;
    s.SatPRN.fill(99);
    ParseGPS(s, withChecksum("$GPGSV,1,1,01,07,45,123,38"));
    EXPECT_TRUE(s.SkyViewComplete);
    expectSlot(s, 0, {7, 45, 123, 38});
    for (size_t i = 1; i < 12; ++i)
        EXPECT_EQ(s.SatPRN[i], 0) << i;

    // numbered outside 1..3: no slot is written; one above 3 still ends its set
    struct Case {
        QByteArray body;
        bool complete;
    } cases[] = {{"$GPGSV,4,4,13,31,10,10,10", true},
                 {"$GPGSV,99,99,13,31,10,10,10", true},
                 {"$GPGSV,3,0,13,31,10,10,10", false},
                 {"$GPGSV,3,-1,13,31,10,10,10", false},
                 {"$GPGSV,3,x,13,31,10,10,10", true}}; // not a number: the sentence ends before anything changes
    for (const Case &c : cases) {
        TNMEAState t = s;
        ParseGPS(t, withChecksum(c.body));
        EXPECT_EQ(t.SkyViewComplete, c.complete) << c.body.constData();
        EXPECT_EQ(t.SatPRN, s.SatPRN) << c.body.constData();
        EXPECT_EQ(t.SatSNR, s.SatSNR) << c.body.constData();
    }

    // an empty or broken field ends that slot where it is; the next slot still comes in
    ParseGPS(s, withChecksum("$GPGSV,3,2,08,11,12,132,,12,x,5,6,13,20,30,40"));
    EXPECT_FALSE(s.SkyViewComplete);
    expectSlot(s, 4, {11, 12, 132, 0});
    expectSlot(s, 5, {12, 0, 0, 0});
    expectSlot(s, 6, {13, 20, 30, 40});
}

TEST(NMEASentence, GroundDistanceBeneathASatellite)
{
    EXPECT_NEAR(ElevationToDistance(90), 0, 1e-6);
    EXPECT_NEAR(ElevationToDistance(0) / 1000, 7970, 5);
    EXPECT_NEAR(ElevationToDistance(45) / 1000, 3573, 5);
}

// Values no receiver sends still place every satellite somewhere on the globe.
TEST(NMEASentence, SkyPointsOfNonsenseValuesStayOnTheGlobe)
{
    TNMEAState s;
    s.GPSLatitude = 50;
    s.GPSLongitude = 4;
    const double values[] = {1e300, -1e300, 720.5, -45, 90, 0};
    for (size_t i = 0; i < std::size(values); ++i) {
        s.SatElevation[i] = values[i];
        s.SatAzimuth[i] = values[std::size(values) - 1 - i];
    }
    for (const TOrbPoint &p : SkyPoints(s)) {
        EXPECT_LE(std::abs(int64_t(p.Latitude)), int64_t(90) * OrbUnitsPerDegree);
        EXPECT_LE(std::abs(int64_t(p.Longitude)), int64_t(180) * OrbUnitsPerDegree);
    }
    // 720.5 degrees of azimuth is 0.5: the same point
    TNMEAState half = s;
    half.SatAzimuth[3] = 0.5;
    EXPECT_EQ(SkyPoints(s)[3], SkyPoints(half)[3]);
}

TEST(NMEASentence, TextWithoutLineEndsIsBounded)
{
    TNMEAState s;
    int sentences = 0;
    const QByteArray noise(1 << 20, 'x');
    CutNMEA(s, noise, [&](const QByteArray &) { ++sentences; });
    EXPECT_EQ(s.NMEABuffer.size(), TNMEAState::kBufferLimit);
    // a sentence arriving after the noise still comes through whole
    const QByteArray gsv = withChecksum("$GPGSV,1,1,01,07,45,123,38");
    CutNMEA(s, "\r\n" + gsv + "\r\n", [&](const QByteArray &sentence) {
        ++sentences;
        ParseGPS(s, sentence);
    });
    EXPECT_EQ(sentences, 2);
    EXPECT_EQ(s.SatPRN[0], 7);
    EXPECT_TRUE(s.NMEABuffer.isEmpty());
}

// Each log's sentences as the independent decoder saw them, with its records after each.
TEST(NMEASentence, ReceiverLogsDecodeAsTheIndependentDecoderDoes)
{
    for (const char *log : kLogs) {
        SCOPED_TRACE(log);
        TNMEAState s;
        QByteArray last;
        bool lastEndsSet = false, setFromStart = false;
        int positions = 0, skies = 0;
        for (const QByteArray &raw : readAll(QStringLiteral(KX_TEST_DATA "/nmea/") + log + ".chk").split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            if (!line.startsWith('{')) {
                last = line;
                ParseGPS(s, line);
                // tn200.log sends 36000.0000 N: such a position is never taken
                EXPECT_LE(std::fabs(s.GPSLatitude), 90) << line.constData();
                EXPECT_LE(std::fabs(s.GPSLongitude), 180) << line.constData();
                const bool gsv = line.startsWith("$GPGSV") && NMEAChecksumOK(line);
                if (gsv && line.split(',').value(2) == "1")
                    setFromStart = true;
                lastEndsSet = gsv && s.SkyViewComplete;
                continue;
            }
            const QJsonObject record = QJsonDocument::fromJson(line).object();
            const bool fixSentence = last.startsWith("$GPGGA") || last.startsWith("$GPRMC");
            if (record["class"] == "TPV" && record.contains("lat") && fixSentence) {
                EXPECT_NEAR(s.GPSLatitude, record["lat"].toDouble(), 1e-6) << last.constData();
                EXPECT_NEAR(s.GPSLongitude, record["lon"].toDouble(), 1e-6) << last.constData();
                ++positions;
            }
            // Known difference: a log that starts inside a set; the other decoder lists what it
            // got from the start, ours keeps each satellite in the slot of its message number.
            if (record["class"] == "SKY" && record.contains("satellites") && lastEndsSet && setFromStart) {
                size_t slot = 0;
                for (const QJsonValue &v : record["satellites"].toArray()) {
                    const QJsonObject sat = v.toObject();
                    // SBAS satellites (gnssid 1) come in the GPS talker's sentences too
                    if (sat["gnssid"].toInt(0) > 1 || slot >= 12)
                        continue;
                    EXPECT_EQ(s.SatPRN[slot], sat["PRN"].toInt()) << last.constData() << " slot " << slot;
                    EXPECT_EQ(s.SatElevation[slot], sat["el"].toDouble()) << last.constData() << " slot " << slot;
                    EXPECT_EQ(s.SatAzimuth[slot], sat["az"].toDouble()) << last.constData() << " slot " << slot;
                    // Known difference: without elevation or azimuth our slot stops there and
                    // keeps no signal; the other decoder reads the signal on.
                    const bool unplaced = sat["el"].toDouble() == 0 && sat["az"].toDouble() == 0;
                    if (!(unplaced && s.SatSNR[slot] == 0)) {
                        EXPECT_EQ(s.SatSNR[slot], sat["ss"].toDouble()) << last.constData() << " slot " << slot;
                    }
                    ++slot;
                }
                ++skies;
            }
        }
        RecordProperty(log, QStringLiteral("%1 positions, %2 skies").arg(positions).arg(skies).toStdString());
    }
}

// The window with a fake receiver on COM8 of ports 7 and 8.
class GPSPage : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        // the sky objects live on the world layer
        ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/world"), {{"ABCD", "Ardenne", 4, 49, 6, 51, "1"}}));
        writeFile("gps2", "");
        qputenv("KX_COMPORTS", "7=" + dir.filePath("gps").toLocal8Bit() + ";8=" + dir.filePath("gps2").toLocal8Bit());
        saved = Platform().makeSerialPort;
        Platform().makeSerialPort = [this] {
            auto p = std::make_unique<TFakeSerialPort>();
            p->Device = device;
            p->Script = script;
            fake = p.get();
            return p;
        };
    }
    void TearDown() override
    {
        MainWindow::TearDown();
        Platform().makeSerialPort = saved;
    }
    TfrmMapDownloader &start()
    {
        TfrmMapDownloader &w = open({"eng", "WYV"});
        list = w.findChild<QListWidget *>("cbComPortList");
        return w;
    }
    void tick(TfrmMapDownloader &w, const QList<int> &ticked)
    {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(ticked.contains(i) ? Qt::Checked : Qt::Unchecked);
        (void)w;
    }
    int row(const QString &text)
    {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? -1 : list->row(found.first());
    }
    // Search ticks until the search timer stops; the number of ticks it took.
    int search(TfrmMapDownloader &w)
    {
        w.btnLookForNMEAClick();
        int ticks = 0;
        while (w.findChild<QTimer *>("BaudRateFindTimer")->isActive() && ticks < 100) {
            w.BaudRateFindTimerTimer();
            ++ticks;
        }
        return ticks;
    }
    QString device;
    QByteArray script;
    TFakeSerialPort *fake = nullptr;
    QListWidget *list = nullptr;
    std::function<std::unique_ptr<ISerialPort>()> saved;
};

TEST_F(GPSPage, SearchFindsTheSecondTickedPortAtTheSixthRate)
{
    device = dir.filePath("gps2"); // COM8
    script = withChecksum("$GPGSA,A,1") + "\r\n"; // what the search reads, and drops
    TfrmMapDownloader &w = start();
    // the host may have real ports of its own besides the two mapped ones
    const int com7 = row("COM7"), com8 = row("COM8");
    ASSERT_LT(com7, com8);
    EXPECT_EQ(list->item(0)->text(), "(none)");
    tick(w, {com7, com8});
    // COM7 is read at all 13 rates (the 13th read ends it), COM8 answers at 4800, its sixth
    EXPECT_EQ(search(w), 13 + 6);
    EXPECT_EQ(w.NMEAPort->Port(), 8);
    EXPECT_EQ(w.NMEAPort->Baud(), 4800);
    EXPECT_EQ(w.NMEAGlyph, "found.bmp");
    EXPECT_TRUE(w.findChild<QTimer *>("NMEAReadTimer")->isActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // the log read through the port ends where the sentences read one by one end
    const QByteArray log = receiverBytes("bu353s4.log");
    fake->Script += log.left(1000);
    w.NMEAReadTimerTimer();
    fake->Script += log.mid(1000);
    w.NMEAReadTimerTimer();
    TNMEAState direct;
    for (const QByteArray &line : log.split('\n'))
        ParseGPS(direct, line.chopped(line.endsWith('\r') ? 1 : 0));
    EXPECT_LT(w.NMEA.GPSLatitude, -37);
    EXPECT_EQ(w.NMEA.GPSLatitude, direct.GPSLatitude);
    EXPECT_EQ(w.NMEA.GPSLongitude, direct.GPSLongitude);
    EXPECT_EQ(w.NMEA.SatPRN, direct.SatPRN);
    const auto &sky = w.skyObjects();
    ASSERT_NE(sky[12], nullptr);
    EXPECT_FALSE(sky[12]->Hidden());
    EXPECT_EQ(sky[12]->PresenterID, 99);

    // an unplugged receiver: nothing raised, the markers keep their state
    fake->Present = false;
    fake->close();
    const double lat = w.NMEA.GPSLatitude;
    w.NMEAReadTimerTimer();
    EXPECT_EQ(w.NMEA.GPSLatitude, lat);
    EXPECT_FALSE(sky[12]->Hidden());
}

TEST_F(GPSPage, SearchEndsAtOnceWithNothingTicked)
{
    TfrmMapDownloader &w = start();
    tick(w, {});
    EXPECT_EQ(search(w), 0);
    EXPECT_EQ(w.NMEAGlyph, "NotFound.bmp");
    EXPECT_EQ(fake->Opens, 0);
    EXPECT_FALSE(w.findChild<QPushButton *>("btnLookForNMEA")->icon().isNull()) << "the glyphs ship beside the program";
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(GPSPage, SelectAndDeselectAllTickEveryItem)
{
    TfrmMapDownloader &w = start();
    w.lblSelectAllComPortsClick();
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->item(i)->checkState(), Qt::Checked) << i;
    w.lblDeselectAllCOMPortsClick();
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked) << i;
}

TEST_F(GPSPage, SatellitesStandBeneathTheirPositionColouredBySignal)
{
    TfrmMapDownloader &w = start();
    const auto &sky = w.skyObjects();
    ASSERT_NE(sky[1], nullptr);
    w.ProcessNMEA(withChecksum("$GPGGA,1,4807.038,N,01131.000,E"));
    EXPECT_TRUE(sky[12]->Hidden()) << "drawn only once a set of satellites is complete";
    w.ProcessNMEA(withChecksum("$GPGSV,1,1,04,07,90,0,10,08,0,90,10.5,09,45,180,,00,45,0,40"));
    struct Case {
        int presenter;
        bool hidden;
    } cases[] = {{28, false}, {29, false}, {30, false}, {29, true}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sky[i]->PresenterID, cases[i].presenter) << i;
        EXPECT_EQ(sky[i]->Hidden(), cases[i].hidden) << i;
    }
    for (size_t i = 4; i < 12; ++i)
        EXPECT_TRUE(sky[i]->Hidden()) << i;
    EXPECT_FALSE(sky[12]->Hidden());
    EXPECT_EQ(sky[12]->PresenterID, 99);

    // the ring of a satellite overhead is centred 50 nautical miles north of the receiver
    const TOrbPoint receiver = DegreesToPoint(11.516666666666667, 48.1173);
    TOrbPoint north;
    PointAtBearingDistance(receiver, 0, ValueToOrbUnits(TOrbUnitTypes::NauticalMile, 50), north);
    EXPECT_EQ(sky[0]->GetCentroid().Latitude, north.Latitude);
    EXPECT_EQ(sky[0]->GetCentroid().Longitude, north.Longitude);
}

// The sky as the user sees it: a receiver in Belgium with its satellites around it.
TEST_F(GPSPage, SkyViewShowsThePositionMarker)
{
    TfrmMapDownloader &w = start();
    w.resize(1000, 700);
    w.show();
    for (const QByteArray &line : receiverBytes("telit-he910.log").split('\n'))
        w.ProcessNMEA(line.chopped(line.endsWith('\r') ? 1 : 0));
    ASSERT_GT(w.NMEA.GPSLatitude, 50);
    w.globe()->Projection()->SetCenterLatitude(w.NMEA.GPSLatitude);
    w.globe()->Projection()->SetCenterLongitude(w.NMEA.GPSLongitude);
    w.globe()->RenderPicture();
    QApplication::processEvents();
    const QImage shot = w.globe()->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            red += shot.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_GT(red, 20) << "the 12-pixel marker";
    EXPECT_TRUE(shot.save(screenshotFile("gps-sky.png")));
}
