// The zone map: the map CD's picture of its areas, each a polygon that a click selects (with
// the areas enclosing it), drawn with the area's own overlay pictures. It holds the chosen
// zones that the map download reads.
#pragma once

#include "uGeo2XY.h"

#include <QImage>
#include <QList>
#include <QPolygon>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

struct TZoneProj {
    QString Algorithm;
    QString Values[16]; // Lat0, Lat1, Lat2, Long, XScale, YScale, XOffset, YOffset, SDeltaX ... GMidY
};

struct TZoneInfo {
    QPolygon Region; // picture pixels, filled by the winding rule
    QString Name;
    QString LongDescription;
    int ID = 0;
    int64_t Size = 0; // bytes of the zone's files on the CD
    TZoneProj Proj;
    QString Points;
    QString Code; // the four characters that start the zone's file names
    int OverlayX = 0, OverlayY = 0;
    QString SelectedImage, UnSelectedImage;
    bool Outer = false;
    int OuterArea = -1;
};

// The drag-and-drop format of zones taken from the zone map.
inline const char *const kZoneMime = "application/x-kx-zones";

class TZoneImage : public QWidget {
    Q_OBJECT
public:
    explicit TZoneImage(QWidget *parent = nullptr);

    // Setting it reads the catalogue, the CD's file sizes, the zones and the conversion.
    void SetControlFile(const QString &path);
    const QString &ControlFile() const { return controlFile; }
    void SetRegion(int region) { Region = region; }
    const QString &DBFFile() const { return dbfFile; }
    // the categories whose files count in a zone's size (roads, POIs, water and parks, contours)
    bool POIs = true, Roads = true, WaterAndParks = true, Contours = true;

    void EnableMouseClick() { mouseHandling = true; }
    void DisableMouseClick() { mouseHandling = false; }
    bool MouseClickEnabled() const { return mouseHandling; }

    TZoneInfo *FindZoneByID(int id);
    TZoneInfo *FindZoneByCode(const QString &code);
    TZoneInfo *ZoneAtPoint(int x, int y); // widget coordinates
    TZoneInfo *ZoneAtPicturePoint(const QPoint &p);
    TZoneInfo *SelectedZoneAt(int n);
    const std::vector<std::unique_ptr<TZoneInfo>> &Zones() const { return zones; }

    // A click on a zone, without the drag.
    void ClickZone(TZoneInfo *zone);
    void SelectZone(TZoneInfo *zone);
    void DeselectZone(TZoneInfo *zone);
    // The globe's mirror: the zone of a coverage-area table's record (1-based), or of its code.
    TZoneInfo *FindZoneByRecord(const QString &table, int record);
    void SelectZoneByRecord(const QString &table, int record);
    void DeselectZoneByRecord(const QString &table, int record);
    void SelectZoneByCode(const QString &code);
    void DeselectZoneByCode(const QString &code);
    void ClearSelection();
    // The text of a named field of a table's record (1-based); empty when the table cannot be opened.
    static QString ReadDbfString(const QString &table, const QString &field, int record);
    int64_t ZonesSize(const QString &prefix) const;
    // The zone at a place chosen, or taken back when it was chosen; then the place marked.
    void ToggleZoneAt(const QString &name, double longitude, double latitude);
    // Animates a mark closing in on a place; quick: two steps and no pause.
    void MarkPoint(const QString &name, double longitude, double latitude);
    bool QuickMark = false;
    QPoint LastMark{-1, -1}; // where the last mark stands, in picture pixels

    // IDs of the chosen zones in the order they were chosen.
    QList<int> SelectedZones;
    TZoneInfo *SelectedZone = nullptr;
    TGeo2XY AGeo2XY;
    int Region = -1;

    const QImage &Picture() const { return picture; }
    // What the user is shown for a zone under the cursor: name and size in MB.
    static QString HintText(const TZoneInfo &zone);

    std::function<void(TZoneInfo *)> OnZoneSelect;
    std::function<void()> OnSelectedZonesChange;
    std::function<void(const QString &)> OnMessage; // a message box; tests listen
    int MarkPauseMs = 60;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void ClearZones();
    void ReadControl();
    void LoadFileSizes();
    void ReadZones();
    void SetUpGeo2XY();
    void DoZoneSelect(TZoneInfo *zone);
    void DoSelectedZonesChange();
    void DrawZoneState();
    void drawOverlay(const QString &file, int x, int y);
    QPoint toPicture(const QPoint &widgetPoint) const;
    QString cdPath(const QString &relative) const;

    QString controlFile, drive, path, imagePath, about, prefix, dbfFile, regionShapeFile;
    std::vector<std::unique_ptr<TZoneInfo>> zones;
    std::vector<std::pair<QString, int64_t>> fileSizes;
    bool mouseHandling = false;
    bool alreadySelected = false;
    QImage picture, plain;
    bool plainSaved = false;
    QPoint pressAt;
    bool pressed = false;
};
