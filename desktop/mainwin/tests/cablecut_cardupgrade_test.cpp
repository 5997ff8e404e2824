// A memory card in the folders of an earlier release put into the Pocket PC while it is
// connected: the window asks, and Yes moves the maps into the current folders (merging the two
// map lists where both layouts have one). The cable pulled, or slipping for one call, at every
// call: the card's files are each where they were or where they go, never lost or cut; a slip
// at a look of the upgrade itself is asked again and the upgrade ends as without it; taken out
// and put in again, the card finishes.
#include "cablecut_fixture.h"

#include "platform.h"

namespace {

const QString kOld = QStringLiteral("/b/Korvex/Trailon Pro/"), kNew = QStringLiteral("/b/Korvex/");
const QString kQuestion =
    QStringLiteral("This card holds maps in the folders of an earlier version. Move them to the current folders now?");
const QString kDone = QStringLiteral("The card now has the current folders.");

// A map list of the zones with their versions, longer than one transfer step.
QByteArray mapList(const std::vector<std::pair<const char *, const char *>> &zones)
{
    QByteArray list;
    for (const auto &[code, version] : zones)
        list += QByteArray("[") + code + "]\r\nDescription=" + code + " (V" + version + ")\r\nLongDescription=" +
                QByteArray(2500, code[0]) + "\r\nMaps=" + code + ".MAP\r\n";
    return list;
}
QByteArray areaList(const std::vector<const char *> &codes)
{
    QByteArray list;
    for (const char *code : codes) list += QByteArray("[") + code + "]\r\nName=" + code + "\r\n";
    return list;
}

// The card's files below the unit's folder.
struct TCardLayout {
    const char *what;
    std::vector<std::pair<QString, QByteArray>> files;
};

const TCardLayout kCards[] = {
    {"the old folders alone: moved",
     {{kOld + "curmaps.ini", mapList({{"AAA", "1.0.0"}})},
      {kOld + "DCA.ini", areaList({"AAA"})},
      {kOld + "Maps/AAA.MAP", QByteArray(6000, 'a')},
      {kOld + "Sound/UKFEM.DAT", QByteArray(5000, 'v')}}},
    {"both folders with a map list: merged",
     {{kOld + "curmaps.ini", mapList({{"AAA", "1.0.0"}, {"BBB", "2.0.0"}})},
      {kOld + "DCA.ini", areaList({"AAA", "BBB"})},
      {kOld + "Maps/AAA.MAP", QByteArray(6000, 'a')},
      {kOld + "Maps/BBB.MAP", QByteArray(6000, '2')},
      {kOld + "POIs/P.POI", QByteArray(5000, 'p')},
      {kNew + "curmaps.ini", mapList({{"BBB", "1.0.0"}, {"CCC", "1.0.0"}})},
      {kNew + "DCA.ini", areaList({"BBB", "CCC"})},
      {kNew + "Maps/BBB.MAP", QByteArray(6000, '1')},
      {kNew + "Maps/CCC.MAP", QByteArray(6000, 'c')}}},
};

class CableCutCardUpgrade : public CableCutWindow {
  protected:
    void SetUp() override
    {
        CableCutWindow::SetUp();
        // the window's queries alone find the card and the unit: a notice of the plug, a second
        // later, would move a query in one run and not in another
        Platform().makeMediaWatcher = nullptr;
        product = "TRP";
        unit.cardBytes = 0; // the card is not in the handheld when the window finds it
    }
    // The Pocket PC with its installed application, and the card's files.
    void lay(const TCardLayout &card)
    {
        layOut = [this, card](const QString &unit) {
            putFile(unit + "/a/windows/navrapi.dll", "dll");
            putFile(unit + "/a/program files/korvex/config.ini", "[Configuration]\r\nVersion=4.1.0\r\n");
            EXPECT_TRUE(unitSetValue(units.toStdString(), 0, "Registry", "software\\apps\\korvex trailon\\installdir",
                                     "\\Program Files\\Korvex"));
            for (const auto &[path, bytes] : card.files) putFile(unit + path, bytes);
        };
    }
    // The card taken out and put in again: the window's next query finds it (the first run starts
    // without it), asks, and the collector's Yes moves it.
    TCutOperation cardIn()
    {
        TCutOperation op{"card put in",
                         [this](TfrmMapDownloader &w) {
                             askedAt = -1;
                             TAskedAt watch(*this);
                             for (const char *total : {"0", "268435456"}) {
                                 ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Card", "Total", total));
                                 // the ticks between the queries ask the unit nothing; then the query
                                 while (w.detectTick() <= 3) w.timConnectedTimer(nullptr);
                                 w.timConnectedTimer(nullptr);
                                 QApplication::processEvents();
                             }
                         },
                         QRegularExpression(QRegularExpression::escape(kDone))};
        op.unasked = true;
        return op;
    }
    // Notes how many calls the unit had seen when the window asked about the card.
    class TAskedAt : public QObject {
      public:
        explicit TAskedAt(CableCutCardUpgrade &test) : test(test) { qApp->installEventFilter(this); }
        ~TAskedAt() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (auto *box = qobject_cast<QMessageBox *>(o);
                box && e->type() == QEvent::Show && box->text() == kQuestion && test.askedAt < 0)
                test.askedAt = int(unitCalls(test.units.toStdString(), 0).size());
            return false;
        }

      private:
        CableCutCardUpgrade &test;
    };
    void proveCard(const TCardLayout &card, TPull pull);
    int askedAt = -1;
    TPlatformGuard platform; // taken before SetUp changes the platform, given back after the window goes
};

using CableSlipCardUpgrade = CableCutCardUpgrade;
using CableCutCardMerge = CableCutCardUpgrade;
using CableSlipCardMerge = CableCutCardUpgrade;

void CableCutCardUpgrade::proveCard(const TCardLayout &card, TPull pull)
{
    SCOPED_TRACE(card.what);
    lay(card);
    TCutOperation op = cardIn();
    int readsAskedAgain = 0;
    // a look of the upgrade itself, unanswered once, is asked again: the card is moved
    if (pull == TPull::Slip)
        op.told = [&](const QString &messages, int cut, const std::vector<std::string> &calls) {
            if (askedAt < 0 || cut <= askedAt || !kUnitReads.count(calls[size_t(cut - 1)])) return;
            ++readsAskedAgain;
            EXPECT_EQ(messages.toStdString(), (kQuestion + " | " + kDone).toStdString());
        };
    prove(op, pull);
    if (pull == TPull::Slip) { EXPECT_GT(readsAskedAgain, 0) << "no slip at a look of the upgrade"; }
}

TEST_F(CableCutCardUpgrade, TheOldFoldersAlone) { proveCard(kCards[0], TPull::Cut); }
TEST_F(CableSlipCardUpgrade, TheOldFoldersAlone) { proveCard(kCards[0], TPull::Slip); }
TEST_F(CableCutCardMerge, BothFoldersWithAMapList) { proveCard(kCards[1], TPull::Cut); }
TEST_F(CableSlipCardMerge, BothFoldersWithAMapList) { proveCard(kCards[1], TPull::Slip); }

} // namespace
