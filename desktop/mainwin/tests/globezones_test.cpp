// The zones of the map CD on the globe once their outer area is on the unit's card, at the next
// start and in either language: they are drawn, the mouse finds them and a click chooses them;
// without the CD a click on one asks for the CD, whose "Next >" reads the media again.
#include "mapcd_fixture.h"

#include "uColourSwatch.h"

#include <QLabel>
#include <QMessageBox>

namespace {

class GlobeZones : public MapCDWindow {
protected:
    // The code of the area the mouse finds in the middle of the zone.
    QString areaUnderMouse(TfrmMapDownloader &w, const char *code)
    {
        const QPoint p = zoneCentre(w, code);
        TOrbObject *o = w.globe()->LayerStore()->ObjectAtXY(p.x(), p.y());
        return o ? w.GetObjectDCA(o) : QString();
    }
    QStringList gridNames(TfrmMapDownloader &w)
    {
        QStringList names;
        auto *grid = part<QTableWidget>(w, "sgdDesciption");
        for (int r = 0; r < grid->rowCount(); ++r)
            if (QTableWidgetItem *item = grid->item(r, 1); item && !item->text().isEmpty()) names << item->text();
        return names;
    }
    // Suedland chosen on the globe and added to the unit's card: its Basemap goes with it.
    void installSuedlandOnTheCard()
    {
        // the program's own world: the countries under the areas, and the coverage-area layer
        // while no CD is in
        QDir().mkpath(dir.filePath("ShapeFiles"));
        // the shipped colours, the view near enough to see the zones
        QFile shipped(QStringLiteral(KX_DESKTOP_BIN_DIR "/Colours.ini"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        writeFile("Presenters.ini", shipped.readAll() + "[Globe]\r\nScale=2e-05\r\nXRot=40\r\nYRot=-30\r\n");
        for (const char *extension : {".shp", ".shx", ".dbf"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/ShapeFiles/world") + extension,
                                    dir.filePath("ShapeFiles/world") + extension));
        TfrmMapDownloader &w = start();
        clickZone(w, "SUED");
        ASSERT_EQ(w.zoneMap()->SelectedZones, QList<int>({2, 4}));
        TCopyErrorCloser closer;
        w.MenuItem("mAddSD")->trigger();
        EXPECT_EQ(closer.seen, QStringList());
        ASSERT_EQ(listed(unitRoot() + "/b"), QStringList({"SUED", "BASE"}));
        if (auto *done = w.findChild<QMessageBox *>("DoneMessage")) done->close();
        window.reset(); // the program ends
    }
};

TEST_F(GlobeZones, ZonesInsideAnInstalledOuterAreaStayChoosable)
{
    installSuedlandOnTheCard();
    for (const char *language : {"eng", "deu"}) {
        SCOPED_TRACE(language);
        TLanguageTransformManager::TransformManager().SetLanguage(language); // as the program's start does
        TfrmMapDownloader &w = open({language, "WYV"});
        w.resize(1000, 700);
        w.show();
        w.timConnectedTimer(nullptr);
        ASSERT_TRUE(w.deviceConnected());
        ASSERT_GT(w.globe()->LayerStore()->Count(), w.dcaLayerIndex() + 1) << "the kept set is an outline layer";
        EXPECT_EQ(areaUnderMouse(w, "NORD"), "NORD") << "the zone, not the Basemap around it";
        // drawn in the colour of its legend key "Ready to install", not hidden under the Basemap
        const QPoint centre = zoneCentre(w, "NORD");
        QApplication::processEvents();
        const QImage shot = w.grab().toImage();
        EXPECT_EQ(shot.pixelColor(w.globe()->mapTo(&w, centre) * shot.devicePixelRatio()),
                  BgrToColour(part<TColourSwatch>(w, "MRR3")->FillColour));
        shot.save(screenshotFile(QString("basemap-second-start-%1.png").arg(language)));
        clickZone(w, "NORD");
        EXPECT_TRUE(w.zoneMap()->SelectedZones.contains(1)) << "chosen to install";
        EXPECT_TRUE(w.MenuItem("mAddWYV")->isEnabled());
        // the Basemap is on the card already: the grid offers Nordmark alone
        QStringList loaded;
        for (int i = 0; i < part<QListWidget>(w, "LoadedDCAs")->count(); ++i)
            loaded << part<QListWidget>(w, "LoadedDCAs")->item(i)->text();
        EXPECT_EQ(gridNames(w), QStringList{QString(language) == "eng" ? "Nordmark" : "Nordmark (Norden)"})
            << "on the unit: " << loaded.join('|').toStdString();
        w.DeselectAllDCAs();
        EXPECT_EQ(areaUnderMouse(w, "BASE"), "BASE") << "the Basemap itself is still found";
    }
}

// Without the CD the zone inside the installed Basemap asks for the CD; "Next >" reads the
// media again and closes the page.
TEST_F(GlobeZones, WithoutTheCDAZoneAsksForIt)
{
    installSuedlandOnTheCard();
    qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit());
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.resize(1000, 700);
    w.show();
    w.timConnectedTimer(nullptr);
    ASSERT_TRUE(w.deviceConnected());
    TOrbLayerStore &layers = *w.globe()->LayerStore();
    std::string shown;
    for (int l = w.dcaLayerIndex() + 1; l < layers.Count(); ++l) {
        TOrbObjectSource *source = layers.GetLayer(l)->GetObjectSource();
        shown += layers.GetLayer(l)->GetName().toStdString() + (layers.GetLayer(l)->Visible() ? " visible:" : " hidden:");
        for (int32_t i = 0; i < source->Count(); ++i)
            if (TOrbObject *o = source->GetObject(i); o && !(source->GetObjectState(i) & osHidden))
                shown += " " + w.GetObjectDCA(o).toStdString() + "/" + std::to_string(source->GetObjectPresenterID(i));
    }
    EXPECT_EQ(areaUnderMouse(w, "NORD"), "NORD") << "shown above the coverage areas: " << shown;
    clickZone(w, "NORD");
    auto *pages = part<QTabWidget>(w, "PageControl1");
    ASSERT_TRUE(pages->isVisible());
    EXPECT_EQ(pages->currentWidget()->objectName(), "MCDR");
    EXPECT_EQ(part<QLabel>(w, "lblMCDR")->text(), "Insert map CD");
    EXPECT_EQ(part<QLabel>(w, "lblMCDRComment")->text(), "Put the map CD into this PC's CD drive, then press Next.");
    EXPECT_TRUE(w.zoneMap()->SelectedZones.isEmpty());
    EXPECT_FALSE(w.MenuItem("mDelete")->isEnabled()) << "the Basemap is not chosen for removal";
    w.grab().save(screenshotFile("insert-map-cd.png"));
    // the unit's card gets a zone meanwhile: "Next >" reads the media again
    ASSERT_TRUE(QFile::remove(unitRoot() + "/b/korvex/curmaps.ini"));
    ClickWithMouse(part(w, "lblMCDRNext"));
    EXPECT_FALSE(pages->isVisible());
    EXPECT_TRUE(entries(w, "lbInternalSD").filter("Suedland").isEmpty());
}

} // namespace
