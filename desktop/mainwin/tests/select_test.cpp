// Choosing areas on the globe: an install selection from the CD or a removal selection from
// a medium, never both; the zones with their outer areas follow; a drag rotates instead.
#include "mainwin_fixture.h"
#include "shapeset.h"

#include "Orb4.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTabWidget>

namespace {

// The window as device detection leaves it.
class TConnectedWindow : public TfrmMapDownloader {
public:
    using TfrmMapDownloader::TfrmMapDownloader;
    void SetConnected(bool on) { DeviceConnected = on; }
};

class Selection : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/world"), {{"ABCD", "Ardenne", 4, 49, 6, 51},
                                                                     {"EFGH", "Eifel", 7, 49, 9, 51},
                                                                     {"OUTR", "Outer", 4, 44, 9, 46},
                                                                     {"N", "Land", 11, 49, 13, 51}}));
        writeFile("cd/MapInfo.ini", "[control]\r\nPath=\\\r\n"
                                    "[area1]\r\nFiles=ABCD\r\nDescription.UK=Ardenne\r\nOuterWorldArea=3\r\n"
                                    "[area2]\r\nFiles=EFGH\r\nDescription.UK=Eifel\r\nOuterWorldArea=7\r\n"
                                    "[area3]\r\nFiles=OUTR\r\nMapType=OUTER\r\nOuterWorldArea=1\r\n");
        writeFile("cd/Data/Maps/ABCD01P.MAP", "map");
        writeFile("Presenters.ini", "[Globe]\r\nScale=4e-06\r\nXRot=40\r\nYRot=-30\r\n");
        qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";D=" + dir.filePath("cd").toLocal8Bit() + ",cdrom,SEL");
        w = std::make_unique<TConnectedWindow>(TStartup{{"eng", "WYV"}, dir.path() + "/"});
        w->resize(1000, 700);
        w->show();
        QApplication::processEvents();
        w->loadedDCAs()->addItem("EFGH *lbMainMemory");
    }
    void TearDown() override
    {
        w.reset();
        MainWindow::TearDown();
    }
    void connect(bool on)
    {
        w->SetConnected(on);
        w->UpdateMapPresenters(w->dcaLayerIndex());
    }
    QPoint at(double lon, double lat)
    {
        QPoint p;
        EXPECT_TRUE(w->globe()->Projection()->GeoToScreen(int32_t(lon * 5400000), int32_t(lat * 5400000), p));
        return p;
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button)
    {
        // a move while the button is held; the release leaves no button down
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent e(type, p, w->globe()->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(w->globe(), &e);
    }
    void click(QPoint p, QPoint moveBy = {})
    {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton);
        if (!moveBy.isNull())
            send(QEvent::MouseMove, p + moveBy, Qt::NoButton);
        send(QEvent::MouseButtonRelease, p + moveBy, Qt::LeftButton);
    }
    TOrbObject *area(int record) { return w->globe()->LayerStore()->GetLayer(w->dcaLayerIndex())->GetObjectSource()->GetObject(record); }
    std::unique_ptr<TConnectedWindow> w;
};

TEST_F(Selection, WithoutAUnitAClickSelectsNothing)
{
    connect(false);
    EXPECT_EQ(w->dcaList()[1].State, 4);
    click(at(5, 50));
    EXPECT_FALSE(area(0)->Selected());
    EXPECT_EQ(w->mapActionType(), -1);
}

TEST_F(Selection, InstallSelectionTakesTheZoneWithItsOuterAreasOnce)
{
    connect(true);
    EXPECT_EQ(w->dcaList()[1].State, 7);
    click(at(5, 50));
    EXPECT_TRUE(area(0)->Selected());
    EXPECT_EQ(w->mapActionType(), 1);
    EXPECT_EQ(w->zoneMap()->SelectedZones, QList<int>({1, 3})); // the outer area, whose outer area leads back
    EXPECT_TRUE(w->MenuItem("mAddWYV")->isEnabled());
    EXPECT_FALSE(w->MenuItem("mAddPCSD")->isEnabled()); // no PC card drive
    EXPECT_FALSE(w->MenuItem("mSelectMaps")->isVisible());
    // an area on the medium cannot join an install selection
    click(at(8, 50));
    EXPECT_FALSE(area(1)->Selected());
    EXPECT_TRUE(part(*w, "PageControl1")->isVisible());
    EXPECT_EQ(part<QLabel>(*w, "lblIDMCaption")->text(), "Cannot select Map");
    w->HidePageControl();
    // a second click gives the area back; with nothing left the selection is over
    click(at(5, 50));
    EXPECT_FALSE(area(0)->Selected());
    EXPECT_EQ(w->mapActionType(), -1);
}

TEST_F(Selection, RemovalSelectionRefusesAreasOfTheCD)
{
    connect(true);
    EXPECT_EQ(w->dcaList()[2].State, 8);
    click(at(8, 50));
    EXPECT_TRUE(area(1)->Selected());
    EXPECT_EQ(w->mapActionType(), 0);
    EXPECT_TRUE(w->MenuItem("mDelete")->isEnabled());
    EXPECT_TRUE(w->zoneMap()->SelectedZones.isEmpty()); // a removal is not a download
    EXPECT_EQ(part<QTabWidget>(*w, "PageControl2")->currentWidget()->objectName(), "tsOnDevice");
    click(at(5, 50));
    EXPECT_FALSE(area(0)->Selected());
    EXPECT_EQ(w->mapActionType(), 0);
}

TEST_F(Selection, ADragOfSixPixelsBothWaysRotatesInstead)
{
    connect(true);
    struct Case {
        QPoint moveBy;
        bool selects;
    } cases[] = {{{6, 6}, false}, {{6, 0}, true}, {{0, 6}, true}, {{5, 5}, true}};
    for (const Case &c : cases) {
        w->DeselectAllDCAs();
        click(at(5, 50), c.moveBy);
        EXPECT_EQ(area(0)->Selected(), c.selects) << c.moveBy.x() << "," << c.moveBy.y();
    }
}

// An area of another CD's set on the unit lies over Eifel: the click takes the topmost of the
// areas under the cursor, and an OK with nothing collected takes none.
TEST_F(Selection, SeveralAreasUnderTheCursorTakeTheTopmost)
{
    ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/older"), {{"WXYZ", "Older", 7.5, 49.5, 8.5, 50.5}}));
    w.reset();
    w = std::make_unique<TConnectedWindow>(TStartup{{"eng", "WYV"}, dir.path() + "/"});
    w->resize(1000, 700);
    w->show();
    QApplication::processEvents();
    w->loadedDCAs()->addItem("EFGH *lbMainMemory");
    w->loadedDCAs()->addItem("WXYZ *lbMainMemory");
    connect(true);
    w->lblSDCAOkClick();
    EXPECT_EQ(w->mapActionType(), -1);
    EXPECT_FALSE(area(1)->Selected());
    const std::vector<std::pair<int, TOrbObject *>> under = w->OrbGetLoadedObjectsAtXY(at(8, 50).x(), at(8, 50).y());
    ASSERT_EQ(under.size(), 2u);
    TOrbObject *older = under.front().second;
    EXPECT_GT(under.front().first, w->dcaLayerIndex());
    EXPECT_EQ(w->GetObjectDCA(older), "WXYZ");
    click(at(8, 50));
    EXPECT_TRUE(older->Selected());
    EXPECT_FALSE(area(1)->Selected()) << "Eifel below it stays as it was";
    EXPECT_EQ(w->mapActionType(), 0);
    click(at(8, 50));
    EXPECT_FALSE(older->Selected());
    EXPECT_EQ(w->mapActionType(), -1);
    // beside the older set Eifel is alone under the cursor
    click(at(8.8, 49.2));
    EXPECT_TRUE(area(1)->Selected());
}

TEST_F(Selection, LandWithoutAMapIsNoArea)
{
    connect(true);
    click(at(12, 50));
    EXPECT_FALSE(area(3)->Selected());
    EXPECT_EQ(w->mapActionType(), -1);
}

} // namespace
