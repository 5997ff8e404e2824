// The map lists of a medium and the CD's catalogue as texts, apart from any transfer.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class TIniFile;

// The six kinds of map file, in the order a zone is copied and its lists are written.
enum TDownloadCategory { dcArcs, dcPolys, dcPOIs, dcMaps, dcSounds, dcTopo, dcCount };
// "Arcs", "Polys", "POIs", "Maps", "Sounds", "Topo"
QString DownloadCategoryName(int category);
// The category a CD file belongs to by its fifth character ("A", "P", "I", "R", "S", "T"); -1 for none.
int DownloadCategoryOf(const QString &fileName);

// One zone as the catalogue of the CD describes it.
struct TDownloadZone {
    int ID = 0;
    QString Code, Name, LongDescription, Points;
    QString Prefix = QStringLiteral("map");
    // [ZoneProj] in the order the medium's DCA.ini keeps them: Alg, L0, L1, L2, Lon, XScl,
    // YScl, XOff, YOff, SDeltaX, SDeltaY, SMidX, SMidY, GDeltaX, GDeltaY, GMidX, GMidY
    std::array<QString, 17> Projection;
    int64_t Size = 0;                          // bytes of the files that will be copied
    std::array<QStringList, dcCount> Files;    // filled by the copy
};

// The zone of area id from the catalogue (the CD's MapInfo.ini, a host path); false when
// the catalogue has no such area.
bool ReadDownloadZone(const QString &catalogue, int id, TDownloadZone &zone);

// Bytes of the zone's non-empty files on the CD in the copied categories: what a copy moves.
int64_t ZoneSizeOnCD(const QString &cdDataFolder, const QString &code, const std::array<bool, dcCount> &copied);

// The list form of download.ini and curmaps.ini: items joined with ",", an item holding a
// character at or below the blank, a comma or a double quote quoted with its quotes doubled.
QString CommaText(const QStringList &items);
// The items of such a list: quoted ones unquoted, blanks outside quotes ending an item as commas
// do. An empty item written unquoted is not read back: the lists name files, never nothing.
QStringList FromCommaText(const QString &text);
// Megabytes with one decimal and four significant digits ("1.5"; exponent form from 10000).
QString ZoneSizeText(int64_t bytes);
// A size with one decimal in the program's language ("1.5", in German "1,5"), the same in every
// caption, hint and list of the window.
QString SizeText(double value);
// A medium list's line of a zone: "(" + its size (ZoneSizeText, shown as SizeText shows it) +
// "MB) " + zone + "-" + name.
QString MediumListEntry(const QString &zoneSize, const QString &zone, const QString &name);
// The zone's sections as the medium's lists keep them.
void WriteCurmapsSection(TIniFile &curmaps, const TDownloadZone &zone);
void WriteDCASection(TIniFile &dca, const TDownloadZone &zone);
void WriteDownloadTracker(TIniFile &tracker, const std::array<QStringList, dcCount> &lists);
// The unit keeps 127 characters of a list and loads the names ending in "P": the first
// category whose road names do not fit, or -1.
int CategoryTooLongForUnit(const TDownloadZone &zone, const std::array<QStringList, dcCount> &names);

