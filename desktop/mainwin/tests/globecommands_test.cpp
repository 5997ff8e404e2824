// The view commands around the main globe: zoom, the Mercator switch, message pages dragged by
// their captions, the debug lists, the user's own layers and the choices kept over a restart.
#include "mainwin_fixture.h"
#include "shapeset.h"

#include "Orb4.h"
#include "ufrmFindCity.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

namespace {

class GlobeCommands : public MainWindow {
  protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        ASSERT_TRUE(WriteShapeSet(dir.filePath("ShapeFiles/world"), {{"ABCD", "Ardenne", 4, 49, 6, 51, "1"}}));
        ASSERT_TRUE(WriteShapeSet(dir.filePath("MyShapeFiles/own"), {{"", "Mine", 0, 0, 1, 1}}));
    }
    TfrmMapDownloader &openShown()
    {
        TfrmMapDownloader &w = open({"uk", "WYV"});
        w.resize(1000, 750);
        w.show();
        return w;
    }
    static Extended scale(TfrmMapDownloader &w) { return w.globe()->Projection()->ScaleFactor(); }
    static void wheel(QWidget *target, int delta)
    {
        QWheelEvent e(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
};

} // namespace

TEST_F(GlobeCommands, ZoomFactors)
{
    TfrmMapDownloader &w = openShown();
    QWidget *viewport = part<QScrollArea>(w, "ScrollBox1")->viewport();
    const struct {
        const char *what;
        std::function<void()> act;
        double factor;
    } cases[] = {
        {"zoom in", [&] { part<QToolButton>(w, "btnZoomIn")->click(); }, 1.5},
        {"zoom out", [&] { part<QToolButton>(w, "btnZoomOut")->click(); }, 1 / 1.5},
        {"zoom in twice", [&] { w.btnZoomIn1Click(); }, 2},
        {"wheel up", [&] { wheel(viewport, 120); }, 1.2},
        {"wheel down", [&] { wheel(viewport, -120); }, 1 / 1.2},
        {"wheel over the globe", [&] { wheel(w.globe(), 120); }, 1.2},
    };
    for (const auto &c : cases) {
        const Extended before = scale(w);
        c.act();
        EXPECT_NEAR(double(scale(w) / before), c.factor, 1e-9) << c.what;
    }
}

// The switch keeps the point in the middle and the scale, both ways, and is kept in Settings.ini.
TEST_F(GlobeCommands, MercatorKeepsCentreAndScale)
{
    TfrmMapDownloader &w = openShown();
    TOrbProjection &p = *w.globe()->Projection();
    p.SetScaleFactor(3e-6L);
    w.TurnGlobeTo(48.5, 9.25);
    for (const char *projection : {"TMercatorPrj", "TSphericalPrj", "TMercatorPrj"}) {
        const Extended lat = p.GetCenterLatitude(), lon = p.GetCenterLongitude(), s = p.ScaleFactor();
        w.MenuItem("mMercatorPrj")->trigger();
        EXPECT_EQ(p.GetProjectionClass(), projection);
        EXPECT_EQ(w.globeSettings().Mercator, QByteArray(projection) == "TMercatorPrj");
        // the origin lies on whole pixels: the centre moves by less than one
        const double pixel = 1 / (double(s) * OrbUnitsPerDegree);
        EXPECT_NEAR(double(p.ScaleFactor() / s), 1, 1e-6) << projection;
        EXPECT_NEAR(double(p.GetCenterLatitude()), double(lat), pixel) << projection;
        EXPECT_NEAR(double(p.GetCenterLongitude()), double(lon), pixel) << projection;
        EXPECT_FALSE(w.refreshOnConnect());
        EXPECT_TRUE(
            readFile("Settings.ini").contains(QByteArray("Mercator=") + (w.globeSettings().Mercator ? "1" : "0")));
    }
    // the find city's turn lands on the centre in the flat view too
    w.TurnGlobeTo(-33.9, 151.2);
    const double pixel = 1 / (double(p.ScaleFactor()) * OrbUnitsPerDegree);
    EXPECT_NEAR(double(p.GetCenterLatitude()), -33.9, pixel);
    EXPECT_NEAR(double(p.GetCenterLongitude()), 151.2, pixel);
}

// Every choice of the View and cursor-information menus is written at once and read back at
// the next start.
TEST_F(GlobeCommands, ChoicesSurviveARestart)
{
    const char *items[] = {
        "mShowAreaName", "mShowLatitudeandLongitude", "mShowDataLocation", "mShowTechnicalInfo", "mShowGMTOffset",
        "mShowDayNight", "mShowTransparent",          "mMercatorPrj"};
    for (const char *item : items) {
        QFile::remove(dir.filePath("Settings.ini"));
        bool before = false;
        {
            TfrmMapDownloader &w = openShown();
            before = w.MenuItem(item)->isChecked();
            if (QByteArray(item) != "mMercatorPrj") { // the switch that ends a pending detection's hold
                w.MenuItem("mMercatorPrj")->trigger();
                w.MenuItem("mMercatorPrj")->trigger();
            }
            w.MenuItem(item)->trigger();
            ASSERT_NE(w.MenuItem(item)->isChecked(), before) << item;
            window.reset(); // no close: what is kept was written by the command itself
        }
        TfrmMapDownloader &again = open({"uk", "WYV"});
        EXPECT_NE(again.MenuItem(item)->isChecked(), before) << item;
    }
}

// A message page follows its caption's drag within the globe's area.
TEST_F(GlobeCommands, MessagePagesAreDraggedWithinTheGlobe)
{
    TfrmMapDownloader &w = openShown();
    w.ShowDNDPage();
    auto *pages = part<QTabWidget>(w, "PageControl1");
    auto *caption = part<QLabel>(w, "lblDND");
    auto *globeBox = part<QScrollArea>(w, "ScrollBox1");
    const int toolBar = part<QToolBar>(w, "ToolBar1")->height();
    ASSERT_TRUE(pages->isVisible());
    const auto drag = [&](QPoint by) {
        const QPoint from = caption->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, from, caption->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(caption, &press);
        QMouseEvent move(QEvent::MouseMove, from + by, caption->mapToGlobal(from) + by, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(caption, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, from + by, caption->mapToGlobal(from) + by, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(caption, &release);
    };
    pages->move(50, toolBar + 40);
    drag({30, 20});
    EXPECT_EQ(pages->pos(), QPoint(80, toolBar + 60));
    drag({5000, 5000}); // stopped at the globe's right and bottom edges
    EXPECT_EQ(pages->x(), globeBox->width() - pages->width());
    EXPECT_EQ(pages->y(), globeBox->height() + toolBar - pages->height());
    drag({-5000, -5000}); // and at the left edge and below the tool bar
    EXPECT_EQ(pages->pos(), QPoint(0, toolBar));
    drag({40, 30});
    // the release kept the place in Settings.ini (written once no detection is pending)
    w.MenuItem("mMercatorPrj")->trigger();
    drag({1, 1});
    const QByteArray ini = readFile("Settings.ini");
    EXPECT_TRUE(ini.contains("PC_top=" + QByteArray::number(pages->y()))) << ini.toStdString();
    EXPECT_TRUE(ini.contains("PC_left=" + QByteArray::number(pages->x()))) << ini.toStdString();

    // a page found outside the bounds when shown comes back to the top-left corner
    w.HidePageControl();
    pages->move(-30, 5000);
    w.ShowDNDPage();
    EXPECT_EQ(pages->pos(), QPoint(0, toolBar));
}

TEST_F(GlobeCommands, DebugListsAndOwnLayers)
{
    TfrmMapDownloader &w = openShown();
    QAction *layers = w.MenuItem("mShowLayerList"), *shapes = w.MenuItem("mShowShapeList");
    ASSERT_TRUE(layers && shapes);
    auto *layerList = part<QListWidget>(w, "LayerList"), *shapeList = part<QListWidget>(w, "ShapeFileList");
    layers->trigger();
    EXPECT_TRUE(layerList->isVisible());
    auto *box = part<QScrollArea>(w, "ScrollBox1");
    EXPECT_EQ(layerList->geometry().bottomRight(), QPoint(box->width() - 11, box->height() - 11));
    shapes->trigger();
    EXPECT_TRUE(shapeList->isVisible());
    EXPECT_FALSE(layerList->isVisible());
    EXPECT_FALSE(layers->isChecked());
    EXPECT_EQ(shapeList->count(), 1);
    shapes->trigger();
    EXPECT_FALSE(shapeList->isVisible());

    // the user's own shape files are shown and hidden again
    TOrbLayer *own = w.globe()->LayerStore()->GetLayer(0);
    ASSERT_FALSE(own->Visible());
    w.MenuItem("mShowMyMapLayers")->trigger();
    EXPECT_TRUE(own->Visible());
    EXPECT_TRUE(w.globe()->LayerStore()->GetLayer(w.timeZoneLayerIndex())->Visible());
    w.MenuItem("mShowMyMapLayers")->trigger();
    EXPECT_FALSE(own->Visible());
}

TEST_F(GlobeCommands, SelectedMapsGridOpensTheGlobesMenu)
{
    TfrmMapDownloader &w = openShown();
    auto *grid = part<QTableWidget>(w, "sgdDesciption");
    auto *menu = part<QMenu>(w, "OrbPopupMenu1");
    ASSERT_FALSE(menu->isVisible());
    grid->setRowCount(std::max(grid->rowCount(), 1));
    grid->setColumnCount(std::max(grid->columnCount(), 1));
    emit grid->cellClicked(0, 0);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

// The side panel's toggle: the strip beside it, the work-area item and the arrow picture agree.
TEST_F(GlobeCommands, SidePanelToggle)
{
    TfrmMapDownloader &w = openShown();
    auto *image = part<QLabel>(w, "Image3");
    QWidget *panel = part(w, "Panel1");
    const auto clickStrip = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), image->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(image, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), image->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(image, &release);
    };
    w.ShowPanel19();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(w.MenuItem("mShowWorkArea")->isChecked());
    const QImage shrink = image->pixmap().toImage();
    EXPECT_FALSE(shrink.isNull()) << "no picture beside the test's program: one drawn in its place";
    clickStrip();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(w.MenuItem("mShowWorkArea")->isChecked());
    EXPECT_NE(image->pixmap().toImage(), shrink) << "the arrow turns";
    EXPECT_TRUE(w.globe()->isVisible());
    clickStrip();
    EXPECT_FALSE(panel->isHidden());
    // the picture beside the program
    ASSERT_TRUE(QFile::copy(KX_DESKTOP_BIN_DIR "/expand.bmp", dir.filePath("expand.bmp")));
    w.HidePanel19();
    EXPECT_EQ(image->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              QImage(dir.filePath("expand.bmp")).convertToFormat(QImage::Format_RGB32));
}

// Framing the areas: without a CD or a unit no area has a colour to frame, which gives the
// default view; the special data set's fixed frame.
TEST_F(GlobeCommands, AutoRotateWithoutAreasAndTheFixedFrame)
{
    TfrmMapDownloader &w = openShown();
    TOrbProjection &p = *w.globe()->Projection();
    p.SetScaleFactor(3e-6L);
    p.SetFloatProperty(pcXRotation, 10);
    part<QToolButton>(w, "btnAutoRotate")->setChecked(true);
    EXPECT_EQ(double(p.ScaleFactor()), 1e-6);
    EXPECT_EQ(double(p.GetFloatProperty(pcXRotation)), 56);
    EXPECT_EQ(double(p.GetFloatProperty(pcYRotation)), 0);

    writeFile("Settings.ini", "[MapView]\r\nGuamDataIso=world\r\n");
    w.AutoRotateOrb();
    EXPECT_NEAR(double(p.GetCenterLongitude()), -179.23 + 85.72 / 2, 0.2);
    EXPECT_NEAR(double(p.GetCenterLatitude()), 18.86 + 52.58 / 2, 0.2);
}
