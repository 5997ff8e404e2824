// The find-city window: a partial city name and the list of matching cities of the map CD.
// The main window turns the globe to the chosen city.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMouseEvent;
class QWidget;
class TLanguageTransform;

// One city of the map CD's cities table.
struct TLocation {
    QString Name;                    // City followed by Name
    QString Second;                  // nothing fills it; part of the sort key
    int State = 0;                   // StateId + State_FIPS
    double Lat = 0, Lon = 0;         // degrees
    double ScrnLat = 0, ScrnLon = 0; // the place on the zone map's picture
    int Population = 0;
};

// The cities of a table (host path) in record order, without those of 1 to 999 inhabitants.
// Texts decode as the table's .cpg says (UTF-8), else Latin-1; a missing field or one that
// does not convert counts 0 or empty. A table that cannot be opened gives none.
std::vector<TLocation> ReadCities(const QString &hostPath);
// Ascending by name + " " + second text, by UTF-16 code units.
void SortCities(std::vector<TLocation> &cities);
// Whether the city's upper-cased name begins with the upper-cased text (every city for none).
bool CityMatches(const TLocation &city, const QString &text);

class TfrmFindCity : public QDialog {
    Q_OBJECT
  public:
    // presentersFile: where the window keeps its position ([FindCity] Top and Left)
    TfrmFindCity(QWidget *owner, const QString &presentersFile);
    ~TfrmFindCity() override;
    QWidget *Panel1, *Panel2;
    QLabel *Label1;
    QLineEdit *edtFindCity;
    QListWidget *lbFind;
    TLanguageTransform *LanguageTransform1;
    bool Shown = false;
    bool Loaded = false;
    std::vector<TLocation> Cities; // sorted
    std::vector<size_t> Listed;    // the city of each line of lbFind
    int TableReads = 0;            // tables read so far

    // The main window's part: turn to a chosen city, or only turn the globe (the walk).
    std::function<void(const TLocation &)> OnChoose, OnTurn;
    // Ctrl on release: the city's zone on the zone map chosen or taken back; Ctrl with Shift
    // marks each toured city there quickly
    std::function<void(const TLocation &)> OnToggleZone, OnTourMark;
    std::function<void()> OnHide;

    void LoadCities(const QString &hostPath);
    void edtFindCityChange();
    void lbFindDblClick();
    void lbFindKeyDown(int key);
    void lbFindMouseUp(Qt::KeyboardModifiers modifiers);
    const TLocation *SelectedCity() const;

  public slots:
    void FormShow();
    void FormHide();
    void FormClose();

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QString presenters;
};

extern TfrmFindCity *frmFindCity;
