// The globe at a start with the map CD in: a view kept from a session without the CD turns to
// the CD's areas once, as a first start does; a view kept with the CD in stays as the user left it.
#include "mapcd_fixture.h"

#include "Orb4.h"

namespace {

class CDFraming : public MapCDWindow {
  protected:
    // One session of the program, the CD in its drive or not; Settings.ini and Presenters.ini are
    // kept in the test's folder from one to the next.
    TfrmMapDownloader &session(bool withCD)
    {
        qputenv("KX_DRIVES",
                "C=" + dir.filePath("c").toLocal8Bit() +
                    (withCD ? ";D=" + dir.filePath("cd").toLocal8Bit() + ",cdrom,KXEU1_01" : QByteArray()));
        TfrmMapDownloader &w = open({"eng", "WYV"});
        w.resize(1000, 700);
        w.show();
        QApplication::processEvents();
        return w;
    }
    // The user turns the globe to the South Pacific, far from every area of the CD, and ends.
    void turnAwayAndEnd(TfrmMapDownloader &w)
    {
        w.globe()->CenterOnPoint(int32_t(-150 * 5400000), int32_t(-40 * 5400000));
        w.globe()->Redraw();
        QApplication::processEvents();
        w.close();
    }
    // The CD's areas whose middles lie in the inner part of the globe's picture.
    int areasInSight(TfrmMapDownloader &w)
    {
        const QRect all = part<QWidget>(w, "ScrollBox1")->visibleRegion().boundingRect();
        const QRect middle = all.adjusted(all.width() / 8, all.height() / 8, -all.width() / 8, -all.height() / 8);
        int seen = 0;
        for (const mapcd::Zone &z : zones) {
            QPoint p;
            if (z.onCD &&
                w.globe()->Projection()->GeoToScreen(int32_t((z.west + z.east) / 2 * 5400000),
                                                     int32_t((z.south + z.north) / 2 * 5400000), p) &&
                middle.contains(p))
                ++seen;
        }
        return seen;
    }
    int areasOnCD() const
    {
        return int(std::count_if(zones.begin(), zones.end(), [](const mapcd::Zone &z) { return z.onCD; }));
    }
};

TEST_F(CDFraming, AViewKeptWithoutTheCDTurnsToItsAreasOnce)
{
    turnAwayAndEnd(session(false)); // a session for a backup, say: no CD in
    TfrmMapDownloader &withCD = session(true);
    EXPECT_EQ(areasInSight(withCD), areasOnCD()) << "the view kept without the CD showed none of its areas";
    EXPECT_TRUE(withCD.grab().save(screenshotFile("cd-after-session-without.png")));

    turnAwayAndEnd(withCD); // the user's own view, made with the CD in
    EXPECT_EQ(areasInSight(session(true)), 0) << "a view kept with the CD in stays where the user left it";
}

} // namespace
