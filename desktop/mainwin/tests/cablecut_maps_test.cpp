// Maps installed on the unit's memory and card and deleted from it, the cable pulled at every
// step: a zone is on the medium whole with its list entries, or not at all.
#include "cablecut_fixture.h"

namespace {

class CableCutMaps : public CableCutWindow {
  protected:
    // The Basemap listed on one of the unit's drives: it serves every zone, so a click on the
    // globe chooses one zone alone and the work is that zone's.
    void basemapOn(const char *drive)
    {
        layOut = [drive](const QString &unit) {
            putFile(unit + "/" + drive + "/korvex/curmaps.ini",
                    "[BASE]\r\nDescription=Basemap\r\nSize=0.1\r\nZone=map4\r\nPrefixLength=3\r\nEnabled=1\r\nFiles="
                    "BASE\r\n");
        };
    }
    // The zone clicked on the globe and the add command of the medium.
    TCutOperation install(const char *name, const char *code, const char *command)
    {
        return {name,
                [this, code, command](TfrmMapDownloader &w) {
                    clickZone(w, code);
                    w.MenuItem(QString::fromLatin1(command))->trigger();
                },
                QRegularExpression(QStringLiteral("These maps are now on ")),
                true,
                // nothing reads the area of a zone the map list lacks: a pull between the two
                // lists' moves leaves it there
                {QStringLiteral("A:/korvex/DCA.ini"), QStringLiteral("B:/korvex/DCA.ini")}};
    }
};

TEST_F(CableCutMaps, InstallOnTheUnitsMemory)
{
    basemapOn("b");
    prove(install("install on memory", "NORD", "mAddWYV"));
}

TEST_F(CableCutMaps, InstallOnTheUnitsCard)
{
    basemapOn("a");
    prove(install("install on the card", "SUED", "mAddSD"));
}

// A zone installed beside another one, deleted as the user does: chosen on the globe, Delete,
// Yes. The other zone and its files stay whatever happens.
TEST_F(CableCutMaps, DeleteFromTheUnitsMemory)
{
    basemapOn("b");
    TfrmMapDownloader &w = fresh();
    for (const char *code : {"NORD", "SUED"}) {
        TMessageCollector messages;
        clickZone(w, code);
        w.MenuItem("mAddWYV")->trigger();
        messages.collectOpen(w);
        ASSERT_TRUE(messages.all().contains("These maps are now on ")) << messages.all().toStdString();
    }
    keepUnitAsLayOut();
    prove({"delete from memory",
           [this](TfrmMapDownloader &w) {
               clickZone(w, "NORD");
               if (!w.MenuItem("mDelete")->isEnabled()) return; // gone already: nothing to choose
               w.MenuItem("mDelete")->trigger();
               ClickWithMouse(part<QLabel>(w, "DELQYes"));
           },
           QRegularExpression("These maps are no longer on "),
           true,
           {QStringLiteral("A:/korvex/DCA.ini")}});
}

} // namespace
