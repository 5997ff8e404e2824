// Device detection on a fake clock: the device timer's ticks against a simulated unit, the
// card and CD events, and what a paused window keeps for its next tick.

#include "mainwin_fixture.h"

#include "mediawatcher.h"
#include "platform.h"
#include "unitlayout.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

namespace {

// The PC card's size as the drive query reports it; the test changes it between ticks.
class TFakeDrives : public IDriveInfo {
public:
    bool query(const QString &, qint64 &total, qint64 &freeBytes) const override
    {
        total = Total;
        freeBytes = Total / 2;
        return true;
    }
    qint64 Total = 3LL << 30;
};

// No watcher: the tests deliver the events themselves.
class TSilentWatcher : public IMediaWatcher {
public:
    void start(std::function<void(const TDeviceChangeNotice &)>) override {}
};

class Detect : public UnitWindow {
protected:
    void SetUp() override
    {
        UnitWindow::SetUp();
        Platform().drives = fakeDrives;
        Platform().makeMediaWatcher = [] { return std::unique_ptr<IMediaWatcher>(std::make_unique<TSilentWatcher>()); };
    }
    TfrmMapDownloader &start(const char *product, const TUnitSettings &unit = {}, bool plugged = true,
                             const char *language = "eng")
    {
        EXPECT_TRUE(unitCreate(units.toStdString(), unit));
        EXPECT_TRUE(unitPlug(units.toStdString(), 0, plugged));
        qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";E=" + dir.filePath("cardE").toLocal8Bit()
                                 + ",removable");
        QDir().mkpath(dir.filePath("cardE"));
        TLanguageTransformManager::TransformManager().SetLanguage(language);
        TfrmMapDownloader &w = open({language, product});
        w.DetectHooks.Sleep = [this](int ms) { sleptMs += ms; };
        w.DetectHooks.Beep = [this] { ++beeps; };
        return w;
    }
    // Ticks of the device timer, only these: the real timer never fires (see the muffler).
    // Each one must count, so a tick swallowed by a refresh in progress fails here.
    void tick(TfrmMapDownloader &w, int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            const int before = w.detectTick();
            w.timConnectedTimer(nullptr);
            if (!paused) {
                ASSERT_EQ(w.detectTick(), before >= 4 ? 0 : before + 1) << "tick " << i + 1 << " of " << count;
            }
        }
    }
    void plug(bool on) { ASSERT_TRUE(unitPlug(units.toStdString(), 0, on)); }
    QString unitRoot() const { return QString::fromStdString(unitFolder(units.toStdString(), 0)); }
    void put(const QString &path, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static bool commandsEnabled(const TfrmMapDownloader &w)
    {
        return w.MenuItem("mEditPOIs")->isEnabled() && w.MenuItem("mUpdateSoftwareonDevice")->isEnabled();
    }
    static bool onDeviceTab(const TfrmMapDownloader &w)
    {
        auto *tabs = part<QTabWidget>(w, "PageControl2");
        return tabs->isTabVisible(tabs->indexOf(part<QWidget>(w, "tsOnDevice")));
    }
    static QString pageShown(const TfrmMapDownloader &w)
    {
        auto *pages = part<QTabWidget>(w, "PageControl1");
        return pages->isHidden() ? QString() : pages->currentWidget()->objectName();
    }

    TPlatformGuard guard;
    TDeviceTimerMuffler muffler;
    std::shared_ptr<TFakeDrives> fakeDrives = std::make_shared<TFakeDrives>();
    int sleptMs = 0, beeps = 0;
    bool paused = false; // a child program runs: ticks do nothing
};

// The connection as the timer sees it, tick by tick on the fake clock.
struct TConnectCase {
    const char *name;
    const char *product;
    bool plugged;           // at the start
    int ticksBeforePull;    // -1: the cable stays in
    bool connectedAtEnd;
    const char *pageAtEnd;  // the message page shown at the end, empty for none
    const char *screenshot;
    uint32_t deviceId = 1;  // what the unit reports as its identifier
};

TEST_F(Detect, ConnectAndPullTheCable)
{
    const TConnectCase cases[] = {
        {"plugged unit found on the first tick", "WYV", true, -1, true, "", "detect-connected.png"},
        {"no unit: connect page", "WYV", false, -1, false, "DND", "detect-no-unit.png"},
        {"no unit on the partner's product: connect page", "RDQ", false, -1, false, "DND", "detect-no-unit-rdq.png"},
        {"cable pulled: lost at the next query", "WYV", true, 1, false, "DND", "detect-pulled.png"},
        {"Pocket PC found", "TRP", true, -1, true, "", "detect-ppc.png"},
        {"Pocket PC answering without an identifier", "SAB", true, -1, false, "PPCND", "detect-ppc-no-id.png", 0},
    };
    for (const TConnectCase &c : cases) {
        SCOPED_TRACE(c.name);
        TUnitSettings unit;
        unit.deviceId = c.deviceId;
        TfrmMapDownloader &w = start(c.product, unit, c.plugged);
        if (c.product == QLatin1String("TRP")) {
            // the Pocket PC's link library and application, with its version
            put(unitRoot() + "/a/windows/navrapi.dll", "dll");
            put(unitRoot() + "/a/program files/korvex/config.ini", "[Configuration]\r\nVersion=4.1.0\r\n");
            ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Registry", "software\\apps\\korvex trailon\\installdir",
                                     "\\Program Files\\Korvex"));
        }
        const int refreshes = w.refreshCount();
        tick(w); // the first tick queries at once
        const bool found = c.plugged && c.deviceId != 0;
        EXPECT_EQ(w.deviceConnected(), found);
        EXPECT_EQ(commandsEnabled(w), found);
        EXPECT_EQ(onDeviceTab(w), found);
        EXPECT_EQ(part<QLabel>(w, "imgConnected")->isHidden(), !found);
        if (found) {
            EXPECT_GT(w.refreshCount(), refreshes) << "a detection refreshes the media";
            EXPECT_EQ(w.deviceModel(), c.product == QLatin1String("WYV") ? "340" : "notWyv");
        }
        if (c.ticksBeforePull >= 0) {
            tick(w, c.ticksBeforePull);
            plug(false);
            tick(w, 3);
            EXPECT_TRUE(w.deviceConnected()) << "only every fifth tick queries";
            tick(w);
            EXPECT_FALSE(commandsEnabled(w));
            EXPECT_FALSE(onDeviceTab(w));
        }
        EXPECT_EQ(w.deviceConnected(), c.connectedAtEnd);
        EXPECT_EQ(pageShown(w), QString::fromLatin1(c.pageAtEnd));
        EXPECT_TRUE(w.grab().save(screenshotFile(c.screenshot)));
        window.reset();
        TNavRAPIManager::FreeInstance();
    }
}

// The partner's unit counts as connected only once it reports storage, within ten tries.
TEST_F(Detect, StorageTriesOfThePartnersUnit)
{
    struct {
        int falseAnswers;
        bool connected;
        int sleptMs;
    } cases[] = {{0, true, 0}, {3, true, 600}, {9, true, 1800}, {10, false, 2000}, {50, false, 2000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.falseAnswers);
        TfrmMapDownloader &w = start("RDQ");
        int asked = 0;
        w.DetectHooks.StorageAvailable = [&](TNavRAPIImpl &) { return ++asked > c.falseAnswers; };
        sleptMs = 0;
        tick(w);
        EXPECT_EQ(w.deviceConnected(), c.connected);
        EXPECT_EQ(sleptMs, c.sleptMs);
        EXPECT_EQ(asked, std::min(c.falseAnswers + 1, 10));
        window.reset();
        TNavRAPIManager::FreeInstance();
    }
}

// While a child program runs, events wait: the latest card event and the latest CD event.
TEST_F(Detect, EventsQueuedWhilePausedAreReplayedByTheNextTick)
{
    TfrmMapDownloader &w = start("WYV");
    tick(w);
    ASSERT_TRUE(w.deviceConnected());
    auto *drives = part<QComboBox>(w, "cmbRMType");
    put(dir.filePath("cardG/korvex/x"), "");
    qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";E=" + dir.filePath("cardE").toLocal8Bit()
                             + ",removable;G=" + dir.filePath("cardG").toLocal8Bit() + ",removable");

    w.SetChildAppRunning(paused = true);
    w.USBEvents1Removeable_Drive_Remove(nullptr, 'E');
    w.USBEvents1Removeable_Drive_Arrive(nullptr, 'G'); // replaces the removal
    w.USBEvents1After_CD_Remove(nullptr, 'D');
    EXPECT_EQ(w.queuedCardEvent(), 1);
    EXPECT_EQ(w.queuedCDEvent(), 1);
    EXPECT_EQ(drives->findText("G:\\"), -1) << "nothing happens while paused";
    tick(w, 7);
    EXPECT_EQ(w.queuedCardEvent(), 1) << "a paused tick keeps the queue";
    EXPECT_EQ(drives->findText("G:\\"), -1);

    w.SetChildAppRunning(paused = false);
    tick(w);
    EXPECT_EQ(w.queuedCardEvent(), 0);
    EXPECT_EQ(w.queuedCDEvent(), 0);
    EXPECT_EQ(drives->currentText(), "G:\\");
    EXPECT_EQ(w.removableDrive(), "G:\\");
    EXPECT_FALSE(w.deviceConnected()) << "a replay makes the next query a fresh detection";
    const int refreshes = w.refreshCount();
    tick(w, 4);
    EXPECT_TRUE(w.deviceConnected()) << "the unit is still there";
    EXPECT_GT(w.refreshCount(), refreshes);
}

// The unit's card swapped: the next query tick sees another free size and lists its maps.
TEST_F(Detect, CardChangedInTheUnit)
{
    TfrmMapDownloader &w = start("WYV");
    tick(w);
    auto *card = part<QListWidget>(w, "lbInternalSD");
    ASSERT_EQ(card->count(), 0);
    put(unitRoot() + "/b/korvex/curmaps.ini", "[FR02]\r\nDescription=Nice\r\nFiles=FR02\r\nZone=mapFR02\r\nSize=30\r\n");
    put(unitRoot() + "/b/filler.bin", QByteArray(3 << 20, 'x'));
    tick(w, 4);
    EXPECT_EQ(card->count(), 0) << "the card is checked on query ticks only";
    tick(w);
    ASSERT_EQ(card->count(), 1);
    EXPECT_EQ(card->item(0)->text(), "(30MB) FR02-Nice");
    const int refreshes = w.refreshCount();
    tick(w, 5);
    EXPECT_EQ(w.refreshCount(), refreshes) << "an unchanged card is left alone";
}

// The PC card is compared by its full size on every tick; a card of 2 GiB or more is not
// taken for a new one each time.
TEST_F(Detect, PCCardSizeComparedInFull)
{
    TfrmMapDownloader &w = start("WYV");
    tick(w);
    auto *pcCard = part<QListWidget>(w, "lbPCRM");
    ASSERT_EQ(part<QComboBox>(w, "cmbRMType")->currentText(), "E:\\");
    EXPECT_EQ(w.pcCardTotalSize(), 3LL << 30);
    put(dir.filePath("cardE/korvex/curmaps.ini"), "[MC01]\r\nDescription=Monaco\r\nFiles=MC01\r\nZone=mapMC01\r\nSize=1.2\r\n");
    tick(w, 3);
    EXPECT_EQ(pcCard->count(), 0) << "a card of the same size is not read again";
    fakeDrives->Total = 5LL << 30; // another card
    tick(w);
    ASSERT_EQ(pcCard->count(), 1);
    EXPECT_EQ(pcCard->item(0)->text(), "(1.2MB) MC01-Monaco");
    EXPECT_EQ(w.pcCardTotalSize(), 5LL << 30);
    EXPECT_EQ(beeps, 0);
}

// A drive that is no longer removable (the letter now a fixed disk) is dropped with a beep.
TEST_F(Detect, PCCardDriveThatIsNoLongerRemovable)
{
    TfrmMapDownloader &w = start("WYV");
    tick(w);
    ASSERT_EQ(part<QComboBox>(w, "cmbRMType")->currentText(), "E:\\");
    qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";E=" + dir.filePath("cardE").toLocal8Bit());
    tick(w);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(part<QComboBox>(w, "cmbRMType")->count(), 0);
}

// The model is read from the device name; the partner's product names its 340 after itself.
TEST_F(Detect, GetWyvModelByDeviceName)
{
    const struct {
        const char *name;
        uint8_t type;
        const char *model;
    } cases[] = {
        {"Wyv 340", 3, "340"}, {"Wyv 340", 6, "RDQ-71"}, {"RDQ-71", 6, "RDQ-71"}, {"Wyv 325", 4, "325"},
        {"Wyv 302 / 340", 3, "302"}, {"Navigator", 3, "none"}, {"", 3, "none"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TUnitSettings unit;
        unit.name = c.name;
        ASSERT_TRUE(unitCreate(units.toStdString(), unit));
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
        ASSERT_TRUE(session->IsConnected());
        EXPECT_EQ(TfrmMapDownloader::GetWyvModel(session, c.type), QString::fromLatin1(c.model));
        TNavRAPIManager::FreeInstance();
    }
    EXPECT_EQ(TfrmMapDownloader::GetWyvModel(nullptr, 3), "none");
}

} // namespace

namespace {

// A map CD put in and taken out: the CD commands follow it, and its areas stop counting as on the CD.
TEST_F(Detect, MapCDArrivesAndGoes)
{
    TfrmMapDownloader &w = start("WYV");
    tick(w);
    put(dir.filePath("cd/MapInfo.ini"), "[Control]\r\nPath=\\\r\n");
    qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";D=" + dir.filePath("cd").toLocal8Bit() + ",cdrom");
    ASSERT_FALSE(w.mapCDPresent());
    w.USBEvents1After_CD_Arrival(nullptr, 'D');
    EXPECT_TRUE(w.mapCDPresent());
    EXPECT_TRUE(w.MenuItem("mFindCity")->isEnabled());
    QDir(dir.filePath("cd")).removeRecursively();
    w.USBEvents1After_CD_Remove(nullptr, 'D');
    EXPECT_FALSE(w.mapCDPresent());
    EXPECT_FALSE(w.MenuItem("mFindCity")->isEnabled());
}

} // namespace

namespace {

// Several units plugged in: the window says which one it works with, the host's media watcher
// bringing the news of one plugged in later.
class SecondUnit : public Detect {
protected:
    void SetUp() override
    {
        Detect::SetUp();
        Platform().makeMediaWatcher = makeHostMediaWatcher;
    }
    void addUnit(int index, const char *name, bool plugged)
    {
        TUnitSettings unit;
        unit.index = index;
        unit.name = name;
        ASSERT_TRUE(unitCreate(units.toStdString(), unit));
        ASSERT_TRUE(unitPlug(units.toStdString(), index, plugged));
    }
    // Device ticks as the timer gives them, until a message is up or the deadline passes.
    static QMessageBox *messageWithin(TfrmMapDownloader &w, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        QMessageBox *box = nullptr;
        while (!(box = w.findChild<QMessageBox *>("DoneMessage")) && waited.elapsed() < ms) {
            QTest::qWait(50);
            w.timConnectedTimer(nullptr);
        }
        return box;
    }
    // The message read and closed with its OK button, as the user does.
    static QString readAndClose(QMessageBox *box)
    {
        const QString text = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        box->setObjectName("read"); // deleted on close, maybe later than the next look
        return text;
    }
};

TEST_F(SecondUnit, TheUserIsToldWhichUnitTheProgramWorksWith)
{
    const struct {
        const char *name, *language;
        bool secondAtStart;   // else plugged while the first is connected
        const char *said;
    } cases[] = {
        {"both plugged at the start", "eng", true,
         "More than one unit is connected. This program works with Wyv 340 only and leaves Wyv 320 alone; to work "
         "with another unit, connect it by itself."},
        {"the second plugged later", "eng", false,
         "More than one unit is connected. This program works with Wyv 340 only and leaves Wyv 320 alone; to work "
         "with another unit, connect it by itself."},
        {"German", "deu", true,
         "Es ist mehr als ein Gerät angeschlossen. Dieses Programm arbeitet nur mit Wyv 340 und lässt Wyv 320 "
         "unberührt; um mit einem anderen Gerät zu arbeiten, schließen Sie es allein an."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        addUnit(1, "Wyv 320", c.secondAtStart);
        TfrmMapDownloader &w = start("WYV", {}, true, c.language);
        tick(w);
        ASSERT_TRUE(w.deviceConnected());
        if (!c.secondAtStart) {
            EXPECT_EQ(w.findChild<QMessageBox *>("DoneMessage"), nullptr) << "one unit: nothing to say";
            addUnit(1, "Wyv 320", true);
        }
        QMessageBox *box = messageWithin(w, 15000);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(readAndClose(box), QString::fromUtf8(c.said));
        EXPECT_EQ(w.deviceModel(), "340") << "the program keeps to the first unit";
        EXPECT_TRUE(commandsEnabled(w));
        // said once: the next queries, with nothing changed, keep quiet
        EXPECT_EQ(messageWithin(w, 600), nullptr);
        window.reset();
        TNavRAPIManager::FreeInstance();
        ASSERT_TRUE(unitPlug(units.toStdString(), 1, false));
    }
}

// The first unit pulled, the second left in: the program goes on with the one that is there.
TEST_F(Detect, AUnitLeftAloneIsTheOneTheProgramWorksWith)
{
    TUnitSettings second;
    second.index = 1;
    second.name = "Wyv 320";
    ASSERT_TRUE(unitCreate(units.toStdString(), second));
    ASSERT_TRUE(unitPlug(units.toStdString(), 1, true));
    TfrmMapDownloader &w = start("WYV");
    tick(w);
    ASSERT_EQ(w.deviceModel(), "340");
    plug(false);
    tick(w, 5); // the query that misses the first
    EXPECT_FALSE(w.deviceConnected());
    EXPECT_EQ(pageShown(w), "DND");
    tick(w, 5); // the next finds the second
    EXPECT_TRUE(w.deviceConnected());
    EXPECT_EQ(w.deviceModel(), "320");
    EXPECT_TRUE(commandsEnabled(w));
    EXPECT_EQ(pageShown(w), QString()) << "no connect page with a unit in";
}

} // namespace
