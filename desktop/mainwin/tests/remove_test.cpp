// Removing installed zones: by the line chosen in a medium list or by the area chosen on the
// globe, every file of the zone and its list entries go; a list that cannot be read leaves the
// medium as it was.
#include "mapcd_fixture.h"

#include "Orb4.h"
#include "uColourSwatch.h"
#include "uMapRemove.h"
#include "uNavRAPIImpl.h"

#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSet>

namespace {

class Remove : public MapCDWindow {
protected:
    // Installs the zones on the unit's memory and returns the window.
    TfrmMapDownloader &installed(QList<int> ids)
    {
        TfrmMapDownloader &w = start();
        w.zoneMap()->SelectedZones = ids;
        w.AddToWYV();
        EXPECT_EQ(listed(unitRoot() + "/a").size(), ids.size());
        QMessageBox *done = w.findChild<QMessageBox *>("DoneMessage");
        EXPECT_NE(done, nullptr) << "the installation is confirmed";
        if (done) done->close(); // a later failure must be the one the user is shown
        QApplication::processEvents();
        return w;
    }
    QStringList filesOfZone(const QString &code) { return filesOn(unitRoot() + "/a").filter("/" + code.toLower(), Qt::CaseInsensitive); }
    void chooseLine(TfrmMapDownloader &w, const QString &startsWith)
    {
        auto *memory = part<QListWidget>(w, "lbMainMemory");
        for (int i = 0; i < memory->count(); ++i)
            if (memory->item(i)->text().contains(startsWith)) {
                memory->setCurrentRow(i);
                memory->item(i)->setSelected(true);
            }
    }
};

// A zone chosen on the globe and deleted through the menu: the question says what happens,
// and the zone stays on the globe, ready to be chosen to install again.
TEST_F(Remove, AZoneDeletedOnTheGlobeCanBeChosenAgain)
{
    writeFile("Presenters.ini", "[Globe]\r\nScale=2e-05\r\nXRot=40\r\nYRot=-30\r\n");
    TfrmMapDownloader &w = installed({1});
    clickZone(w, "NORD");
    ASSERT_TRUE(w.MenuItem("mDelete")->isEnabled()) << "the installed zone is chosen for removal";
    EXPECT_EQ(part<QLabel>(w, "lblSelected2")->text(), "Selected for Removal");
    // the legend names each colour once, and shows the colour chosen areas are drawn in
    QStringList captions;
    for (const char *name : {"Label21", "Label34", "Label23", "Label25", "Label28", "Label30"})
        captions << part<QLabel>(w, name)->text();
    EXPECT_EQ(QStringList(captions).size(), QSet<QString>(captions.begin(), captions.end()).size())
        << captions.join('|').toStdString();
    EXPECT_EQ(part<TColourSwatch>(w, "MDOD3")->FillColour, w.globe()->SelectedBrushColour);
    EXPECT_EQ(part<TColourSwatch>(w, "MDOD3")->FillStyle, 0);
    w.MenuItem("mDelete")->trigger();
    auto *caption = part<QLabel>(w, "DELQCaption"), *comment = part<QLabel>(w, "DELQComment");
    ASSERT_TRUE(comment->isVisible());
    EXPECT_FALSE(caption->text().isEmpty());
    EXPECT_FALSE(comment->text().isEmpty());
    EXPECT_GT(comment->width(), 100) << "the question is readable";
    EXPECT_TRUE(comment->text().contains("Nordmark")) << "it names the map: " << comment->text().toStdString();
    for (const char *button : {"DELQYes", "DELQNo"})
        EXPECT_EQ(part<QWidget>(w, button)->grab().toImage().pixel(4, 4), qRgb(0xBD, 0xFF, 0xFF))
            << button << " looks ready, not switched off";
    w.grab().save(screenshotFile("remove-question.png"));
    ClickWithMouse(part<QLabel>(w, "DELQYes"));
    EXPECT_TRUE(listed(unitRoot() + "/a").isEmpty());
    EXPECT_EQ(part<QLabel>(w, "lblSelected2")->text(), "Selected: 0.0KB") << "nothing is chosen any more";

    // the area is still drawn, in the colour of a zone of the CD, and a click chooses it again
    TOrbLayerStore &layers = *w.globe()->LayerStore();
    TOrbObjectSource *areas = layers.GetLayer(w.dcaLayerIndex())->GetObjectSource();
    int record = -1;
    for (int32_t i = 0; i < areas->Count(); ++i)
        if (TOrbObject *o = areas->GetObject(i); o && w.GetObjectDCA(o) == "NORD") record = i;
    ASSERT_GE(record, 0);
    EXPECT_FALSE(areas->GetObjectState(record) & osHidden);
    EXPECT_FALSE(areas->GetObjectState(record) & osSelected);
    EXPECT_EQ(areas->GetObjectPresenterID(record), 22) << "ready to install";
    w.grab().save(screenshotFile("remove-after.png"));
    clickZone(w, "NORD");
    EXPECT_TRUE(w.zoneMap()->SelectedZones.contains(1)) << "chosen to install again";
}

// The line chosen in the memory list: that zone's files and entries go, the other zone stays.
TEST_F(Remove, ChosenLineOfAMediumList)
{
    TfrmMapDownloader &w = installed({1, 2});
    const QStringList sued = filesOfZone("SUED");
    ASSERT_FALSE(filesOfZone("NORD").isEmpty());
    chooseLine(w, "-Nordmark");
    w.MenuItem("mDelete")->setEnabled(true);
    w.MenuItem("mDelete")->trigger();
    const QString question = part<QLabel>(w, "DELQComment")->text();
    EXPECT_TRUE(question.contains(": 1-Nordmark.")) << question.toStdString();
    EXPECT_FALSE(question.contains("Suedland")) << question.toStdString();
    w.DELQYesClick();
    EXPECT_EQ(filesOfZone("NORD"), QStringList());
    EXPECT_EQ(filesOfZone("SUED"), sued);
    EXPECT_EQ(listed(unitRoot() + "/a"), QStringList{"SUED"});
    EXPECT_EQ(TIniFile(unitRoot() + "/a/korvex/DCA.ini").ReadSections(), QStringList{"SUED"});
    EXPECT_FALSE(QFileInfo::exists(unitRoot() + "/a/korvex/download.ini"));
    EXPECT_FALSE(QFileInfo::exists(unitRoot() + "/a/korvex/curmaps.tmp"));
    // the map lines, below the voices' line
    const QStringList maps = mapLines(w, "lbMainMemory");
    ASSERT_EQ(maps.size(), 1);
    EXPECT_TRUE(maps[0].endsWith("-Suedland"));
}

// A file that another installed zone lists too (a shared road map, in any letter case)
// stays with that zone; the rest of the removed zone goes.
TEST_F(Remove, FileSharedWithAnotherZoneStays)
{
    TfrmMapDownloader &w = installed({1, 2});
    const QString list = unitRoot() + "/a/korvex/curmaps.ini";
    QString shared;
    {
        TIniFile maps(list);
        const QStringList nord = maps.ReadString("NORD", "Maps", "").split(',');
        ASSERT_FALSE(nord.isEmpty());
        shared = nord.front();
        maps.WriteString("SUED", "Maps", maps.ReadString("SUED", "Maps", "") + "," + shared.toLower());
        ASSERT_TRUE(maps.UpdateFile());
    }
    const QStringList nordFiles = filesOfZone("NORD");
    ASSERT_GT(nordFiles.size(), 1);
    chooseLine(w, "-Nordmark");
    w.DELQYesClick();
    EXPECT_EQ(filesOfZone("NORD"), nordFiles.filter("/" + shared)) << "only the shared file is left";
    EXPECT_EQ(listed(unitRoot() + "/a"), QStringList{"SUED"});
    EXPECT_FALSE(QFileInfo::exists(unitRoot() + "/a/korvex/download.ini"));
}

// The removal without the question: only while a delete command is on; afterwards both
// delete commands are off and the medium's list is read again.
TEST_F(Remove, DeleteSelWithoutTheQuestion)
{
    TfrmMapDownloader &w = installed({1, 2});
    chooseLine(w, "-Nordmark");
    w.MenuItem("mDelete")->setEnabled(false);
    w.DeleteSel();
    EXPECT_FALSE(filesOfZone("NORD").isEmpty()) << "no delete command on: nothing happens";
    w.lbMainMemoryClick(part<QListWidget>(w, "lbMainMemory")->count() - 1); // a map line chooses a removal
    chooseLine(w, "-Nordmark");
    ASSERT_TRUE(w.MenuItem("mDelete")->isEnabled());
    w.DeleteSel();
    EXPECT_EQ(filesOfZone("NORD"), QStringList());
    EXPECT_EQ(listed(unitRoot() + "/a"), QStringList{"SUED"});
    EXPECT_FALSE(w.MenuItem("mDelete")->isEnabled());
    EXPECT_EQ(entries(w, "lbMainMemory").filter("-Nordmark"), QStringList());
}

// The last zone of a medium takes both lists with it.
TEST_F(Remove, LastZoneTakesTheListsWithIt)
{
    TfrmMapDownloader &w = installed({3});
    chooseLine(w, "-Ostria");
    w.DELQYesClick();
    EXPECT_EQ(filesOfZone("OSTR"), QStringList());
    for (const char *f : {"curmaps.ini", "DCA.ini", "download.ini"})
        EXPECT_FALSE(QFileInfo::exists(unitRoot() + "/a/korvex/" + f)) << f;
    EXPECT_EQ(mapLines(w, "lbMainMemory"), QStringList());
}

// A list the unit saved itself (a map switched off, keys in its own case, no PrefixLength) is
// read, and the zone on it removed with all its files by its code.
TEST_F(Remove, ZoneOnAListTheUnitSavedGoesByItsCode)
{
    TfrmMapDownloader &w = installed({1, 2});
    const QString list = unitRoot() + "/a/korvex/curmaps.ini";
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    text.replace("Enabled=1", "ENABLED=0").replace("PrefixLength=3\r\n", "").replace("Maps=", "MAPS=");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    TDownloadTarget target;
    target.RootFolder = "korvex\\";
    const char *folders[dcCount] = {"arcs", "polys", "pois", "maps", "sound", "topo"};
    for (int c = 0; c < dcCount; ++c)
        target.Folders[size_t(c)] = QString("korvex\\%1\\").arg(folders[c]);
    TMapRemoveProgressAction action(session, {"SUED"}, true, target, dir.filePath("work"));
    EXPECT_TRUE(action.Run()) << action.Failure.toStdString();
    EXPECT_EQ(filesOfZone("SUED"), QStringList());
    EXPECT_FALSE(filesOfZone("NORD").isEmpty());
    EXPECT_EQ(listed(unitRoot() + "/a"), QStringList{"NORD"});
    EXPECT_EQ(TIniFile(list).ReadString("NORD", "Enabled", ""), "0") << "the unit's own setting is kept";
    (void)w;
}

// Faults on the way: a list that cannot be read, a tracker or a new list that cannot be written
// stop the removal with the medium as it was, and the user is told.
TEST_F(Remove, FailuresLeaveTheMediumReadable)
{
    const struct {
        const char *name;
        const char *path; // the device path whose transfer fails
        bool filesGone;
        bool trackerLeft;
    } cases[] = {
        {"the list cannot be read", "a:\\korvex\\curmaps.ini", false, false},
        {"the tracker cannot be written", "a:\\korvex\\download.ini", false, false},
        {"the new list cannot be sent", "a:\\korvex\\curmaps.tmp", false, false},
        {"the new zone outlines cannot be sent", "a:\\korvex\\dca.tmp", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TfrmMapDownloader &w = installed({1, 2});
        const QByteArray before = [&] {
            QFile f(unitRoot() + "/a/korvex/curmaps.ini");
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Inject", c.path, "6"));
        chooseLine(w, "-Nordmark");
        QStringList shown; // the failure reaches the user
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown << modal->metaObject()->className();
                modal->close();
            }
        });
        closer.start(5);
        w.DELQYesClick();
        EXPECT_FALSE(shown.isEmpty());
        QFile f(unitRoot() + "/a/korvex/curmaps.ini");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the list is as it was";
        EXPECT_EQ(filesOfZone("NORD").isEmpty(), c.filesGone);
        EXPECT_EQ(QFileInfo::exists(unitRoot() + "/a/korvex/download.ini"), c.trackerLeft);
        EXPECT_FALSE(filesOfZone("SUED").isEmpty());
        window.reset();
        TNavRAPIManager::FreeInstance();
        QDir(units).removeRecursively();
    }
}

} // namespace

namespace {

// The second start, as a user meets it: the CD's own set of areas is kept beside the program
// since the first start and is loaded again as an outline; the unit holds a zone of the CD and
// one the CD does not carry. The zone deleted through the globe's Delete stays on the globe and
// is chosen to install again; the other zone is still shown as on the unit.
TEST_F(Remove, ZoneDeletedAtTheSecondStartCanBeChosenAgain)
{
    QFile shipped(QStringLiteral(KX_DESKTOP_BIN_DIR "/Colours.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    writeFile("Presenters.ini", shipped.readAll() + "[Globe]\r\nScale=2e-05\r\nXRot=40\r\nYRot=-30\r\n");
    installed({1});
    // a zone of the catalogue that is not on this CD, on the unit's list from elsewhere
    const QString list = unitRoot() + "/a/korvex/curmaps.ini";
    TIniFile ini(list);
    ini.WriteString("WEST", "Description", "Westeria");
    ini.WriteString("WEST", "Files", "WEST");
    ini.WriteString("WEST", "Zone", "map5");
    ini.WriteString("WEST", "Size", "1.0");
    ini.UpdateFile();
    QFile west(unitRoot() + "/a/korvex/maps/WESTR01P.MAP");
    ASSERT_TRUE(west.open(QIODevice::WriteOnly));
    west.write(QByteArray(100, 'w'));
    west.close();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.resize(1000, 700);
    w.show();
    w.timConnectedTimer(nullptr);
    ASSERT_TRUE(w.deviceConnected());
    ASSERT_TRUE(w.globe()->LayerStore()->Count() > w.dcaLayerIndex() + 1) << "the kept set is an outline layer";
    clickZone(w, "NORD");
    ASSERT_TRUE(w.MenuItem("mDelete")->isEnabled()) << "the installed zone is chosen for removal";
    w.MenuItem("mDelete")->trigger();
    ClickWithMouse(part<QLabel>(w, "DELQYes"));
    EXPECT_EQ(listed(unitRoot() + "/a"), QStringList{"WEST"});

    const auto presenterOf = [&](const char *code) {
        TOrbObjectSource *areas = w.globe()->LayerStore()->GetLayer(w.dcaLayerIndex())->GetObjectSource();
        for (int32_t i = 0; i < areas->Count(); ++i)
            if (TOrbObject *o = areas->GetObject(i); o && w.GetObjectDCA(o) == code) {
                EXPECT_FALSE(areas->GetObjectState(i) & osHidden) << code;
                return areas->GetObjectPresenterID(i);
            }
        return -1;
    };
    EXPECT_EQ(presenterOf("NORD"), 22) << "ready to install";
    EXPECT_EQ(presenterOf("WEST"), 23) << "still on the unit";
    // what the window shows now: the area in the colour of its legend key
    QApplication::processEvents();
    for (const mapcd::Zone &z : zones)
        if (z.code == "NORD") {
            QPoint p;
            ASSERT_TRUE(w.globe()->Projection()->GeoToScreen(int32_t((z.west + z.east) / 2 * 5400000),
                                                             int32_t((z.south + z.north) / 2 * 5400000), p));
            const QImage shot = w.grab().toImage();
            EXPECT_EQ(shot.pixelColor(w.globe()->mapTo(&w, p) * shot.devicePixelRatio()),
                      BgrToColour(part<TColourSwatch>(w, "MRR3")->FillColour));
            shot.save(screenshotFile("remove-second-start.png"));
        }
    // nothing stays chosen, on any layer
    TOrbLayerStore &layers = *w.globe()->LayerStore();
    for (int l = 0; l < layers.Count(); ++l) {
        TOrbObjectSource *source = layers.GetLayer(l)->GetObjectSource();
        for (int32_t i = 0; i < source->Count(); ++i)
            EXPECT_FALSE(source->GetObjectState(i) & osSelected) << "layer " << l << " object " << i;
    }
    EXPECT_FALSE(w.MenuItem("mDelete")->isEnabled());
    clickZone(w, "NORD");
    EXPECT_TRUE(w.zoneMap()->SelectedZones.contains(1)) << "chosen to install again";
    EXPECT_TRUE(w.MenuItem("mAddWYV")->isEnabled()) << "to be installed";
    EXPECT_FALSE(w.MenuItem("mDelete")->isEnabled());
    EXPECT_FALSE(part<QWidget>(w, "lblNoCD")->isVisible());
}

} // namespace
