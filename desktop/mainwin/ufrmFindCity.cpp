// The find-city window: the map CD's cities read and sorted once, filtered by the typed
// beginning of a name; its place on the screen is kept in Presenters.ini between runs.
#include "ufrmFindCity.h"

#include "SHPWrapper.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// The window built last; its destructor clears this only if no later window has taken the place.
TfrmFindCity *frmFindCity = nullptr;

namespace {

// Whether the table's code page file (any letter case) names UTF-8.
bool tableIsUtf8(const QString &hostPath)
{
    // The folder is searched by name because a file system may tell letter cases apart: for
    // cities.dbf both cities.cpg and CITIES.CPG are found.
    const QFileInfo table(hostPath);
    const QString wanted = table.completeBaseName() + QStringLiteral(".cpg");
    for (const QString &name : table.dir().entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
            QFile f(table.dir().filePath(name));
            // Dropping the hyphen lets "UTF-8" and "utf8" both match. Only the first 64 bytes are
            // read, and a folder without a readable match counts as not UTF-8.
            if (f.open(QIODevice::ReadOnly))
                return QString::fromLatin1(f.read(64))
                           .trimmed()
                           .remove(QLatin1Char('-'))
                           .compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
        }
    return false;
}

// One field of the cities table, found once by name; a missing field reads 0 or empty.
class TCityField {
  public:
    // Keeps a reference to the table, so the field must not outlive it. A column that is not there
    // leaves a negative index, which the readers below check.
    TCityField(const TDbfTable &table, const char *name, bool utf8)
        : table(table), index(FindDbfField(table.Fields(), QString::fromLatin1(name))), utf8(utf8)
    {
    }
    QString Text(int record) const
    {
        // The returned text lies in a buffer of the library that a later read may reuse, so it is
        // copied into a QString at once.
        const char *raw = index < 0 ? nullptr : DBFReadStringAttribute(table.Handle(), record, index);
        return raw ? (utf8 ? QString::fromUtf8(raw) : QString::fromLatin1(raw)).trimmed() : QString();
    }
    // A text where a number belongs (a CD's table should not hold one) counts 0, not the whole search.
    double Number(int record) const
    {
        if (index < 0) return 0;
        double value = 0;
        switch (table.Fields()[size_t(index)].Type) {
        case FTInteger:
        case FTDouble: value = DBFReadDoubleAttribute(table.Handle(), record, index); break;
        case FTString:
            // The whole trimmed text must be a number: " 12.5 " gives 12.5, while "12a" gives 0.
            value = QByteArray(DBFReadStringAttribute(table.Handle(), record, index)).trimmed().toDouble();
            break;
        default: break;
        }
        // Infinity and NaN are turned into 0, so callers can compute with the result without
        // checking it.
        return std::isfinite(value) ? value : 0;
    }
    int Integer(int record) const
    {
        // The fraction is cut off toward zero, 12.9 to 12 and -12.9 to -12. The range is checked
        // before the cast, because converting a double that does not fit an int is undefined; such
        // a value counts 0.
        const double value = std::trunc(Number(record));
        return value >= -2147483648.0 && value <= 2147483647.0 ? int(value) : 0;
    }

  private:
    const TDbfTable &table;
    int index;
    bool utf8;
};

} // namespace

// Reads each row into a location, taking the columns by name. A table that cannot be opened gives
// an empty list, not an error.
std::vector<TLocation> ReadCities(const QString &hostPath)
{
    std::vector<TLocation> cities;
    std::unique_ptr<TDbfTable> table;
    try {
        table = std::make_unique<TDbfTable>(hostPath);
    } catch (const Exception &) {
        return cities;
    }
    const bool utf8 = tableIsUtf8(hostPath);
    const TDbfTable &t = *table;
    // Tables may name a column differently or lack it. The columns are looked up once here rather
    // than for every row.
    const TCityField city(t, "City", utf8), name(t, "Name", utf8), stateId(t, "StateId", utf8),
        stateFips(t, "State_FIPS", utf8), population(t, "Pop_98", utf8), lat(t, "Lat", utf8), lon(t, "Lon", utf8),
        scrnLat(t, "ScrnLat", utf8), scrnLon(t, "ScrnLon", utf8);
    for (int r = 0; r < t.RecordCount(); ++r) {
        TLocation c;
        // A missing column reads as empty text, so joining the two gives whichever of City and
        // Name the table has. The state below is added up in the same way, with a missing number
        // as 0.
        c.Name = city.Text(r) + name.Text(r);
        // The sum is formed in 64 bits, so adding two large values cannot overflow an int.
        c.State = int(int64_t(stateId.Integer(r)) + stateFips.Integer(r));
        c.Population = population.Integer(r);
        c.Lat = lat.Number(r);
        c.Lon = lon.Number(r);
        c.ScrnLat = scrnLat.Number(r);
        c.ScrnLon = scrnLon.Number(r);
        // A population of 0, which a missing column also gives, keeps the city. Otherwise 999 is
        // dropped and 1000 stays.
        if (c.Population != 0 && c.Population < 1000) continue;
        cities.push_back(std::move(c));
    }
    return cities;
}

// Sorts small pairs of key and index, then moves each city to its place, so whole locations are
// not shifted about during the sort.
void SortCities(std::vector<TLocation> &cities)
{
    // the keys once, not at every comparison; QString's operator< compares UTF-16 code units
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(cities.size());
    for (size_t i = 0; i < cities.size(); ++i)
        keys.emplace_back(cities[i].Name + QLatin1Char(' ') + cities[i].Second, i);
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<TLocation> sorted;
    sorted.reserve(cities.size());
    // Each index occurs exactly once among the keys, so no city is moved from twice.
    for (const auto &key : keys) sorted.push_back(std::move(cities[key.second]));
    cities = std::move(sorted);
}

bool CityMatches(const TLocation &city, const QString &text)
{
    // Both sides are put in upper case, so "san" finds "San Jose" but not "West San Jose". Empty
    // text lets every city through.
    return text.isEmpty() || city.Name.toUpper().startsWith(text.toUpper());
}

TfrmFindCity::TfrmFindCity(QWidget *owner, const QString &presentersFile) : QDialog(owner), presenters(presentersFile)
{
    setObjectName(QStringLiteral("frmFindCity"));
    setWindowTitle(QStringLiteral("Find City"));
    auto *layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *top = new QVBoxLayout(Panel1);
    Label1 = new QLabel(QStringLiteral("City Name (partial match ok)"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtFindCity = new QLineEdit(Panel1);
    edtFindCity->setObjectName(QStringLiteral("edtFindCity"));
    top->addWidget(Label1);
    top->addWidget(edtFindCity);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *bottom = new QVBoxLayout(Panel2);
    lbFind = new QListWidget(Panel2);
    lbFind->setObjectName(QStringLiteral("lbFind"));
    bottom->addWidget(lbFind);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);
    connect(edtFindCity, &QLineEdit::textChanged, this, [this] { edtFindCityChange(); });
    connect(lbFind, &QListWidget::itemDoubleClicked, this, [this] { lbFindDblClick(); });
    // Key presses reach the list itself but mouse events its viewport, so eventFilter has to be
    // installed on both.
    lbFind->installEventFilter(this);
    lbFind->viewport()->installEventFilter(this);
    LanguageTransform1 = new TLanguageTransform(this);
    LanguageTransform1->Loaded();
    frmFindCity = this;
}

TfrmFindCity::~TfrmFindCity()
{
    if (frmFindCity == this) frmFindCity = nullptr;
}

// Reads the table only once; later calls return at once, even with another path or after an empty
// result. The list is filled through edtFindCityChange, so text typed before loading already
// filters it.
void TfrmFindCity::LoadCities(const QString &hostPath)
{
    if (Loaded) return;
    Cities = ReadCities(hostPath);
    ++TableReads;
    SortCities(Cities);
    edtFindCityChange();
    Loaded = true;
}

// Rebuilds the list and Listed together. Listed holds for each row the index of its city: if only
// cities 4 and 9 match, row 1 leads to Listed[1] = 9. Changing one without the other would make a
// row stand for the wrong city.
void TfrmFindCity::edtFindCityChange()
{
    const QString text = edtFindCity->text();
    Listed.clear();
    QStringList names;
    for (size_t i = 0; i < Cities.size(); ++i)
        if (CityMatches(Cities[i], text)) {
            Listed.push_back(i);
            names << Cities[i].Name;
        }
    // in one insertion: an item at a time costs the list a notice each
    lbFind->clear();
    lbFind->addItems(names);
}

// Returns a pointer into Cities, or null when no row is chosen. The current row alone is not
// enough, since a list can have a current item that is not selected.
const TLocation *TfrmFindCity::SelectedCity() const
{
    const QListWidgetItem *item = lbFind->currentItem();
    const int row = lbFind->currentRow();
    if (!item || !item->isSelected() || row < 0 || size_t(row) >= Listed.size()) return nullptr;
    return &Cities[Listed[size_t(row)]];
}

void TfrmFindCity::lbFindDblClick()
{
    if (const TLocation *city = SelectedCity(); city && OnChoose) OnChoose(*city);
}

void TfrmFindCity::lbFindKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) lbFindDblClick();
}

void TfrmFindCity::lbFindMouseUp(Qt::KeyboardModifiers modifiers)
{
    // A release without Ctrl does nothing here; choosing a city is left to the double click and
    // the Enter key.
    if (!(modifiers & Qt::ControlModifier)) return;
    if (!(modifiers & Qt::ShiftModifier)) {
        if (const TLocation *city = SelectedCity(); city && OnToggleZone) OnToggleZone(*city);
        return;
    }
    // Ctrl with Shift: a tour of the listed cities, until the last or until the window goes
    for (int line = 0; line < lbFind->count() && isVisible(); ++line) {
        // Making the row current also selects it, which SelectedCity requires before it returns
        // the city.
        lbFind->setCurrentRow(line);
        if (const TLocation *city = SelectedCity()) {
            if (OnTurn) OnTurn(*city);
            if (OnTourMark) OnTourMark(*city);
        }
        // Lets the window repaint and take input between two cities. The user can thus hide it or
        // change the filter, which is why the loop checks visibility and the row count anew each
        // time.
        QApplication::processEvents();
    }
}

// Restores the saved place on every show; a missing entry counts as 0.
void TfrmFindCity::FormShow()
{
    const TIniFile ini(presenters);
    QPoint at(ini.ReadInteger(QStringLiteral("FindCity"), QStringLiteral("Left"), 0),
              ini.ReadInteger(QStringLiteral("FindCity"), QStringLiteral("Top"), 0));
    // a place on a screen that has since gone would leave the window out of reach
    if (!QGuiApplication::screenAt(at) && QGuiApplication::primaryScreen())
        at = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
    move(at);
    Shown = true;
}

void TfrmFindCity::FormHide()
{
    if (OnHide) OnHide(); // the main window hides its arrow marker
    Shown = false;
}

// Runs on every hide, not only at the end of the program, so the next FormShow finds the latest
// place.
void TfrmFindCity::FormClose()
{
    TIniFile ini(presenters);
    ini.WriteInteger(QStringLiteral("FindCity"), QStringLiteral("Top"), y());
    ini.WriteInteger(QStringLiteral("FindCity"), QStringLiteral("Left"), x());
    ini.UpdateFile(); // a position that cannot be kept is not worth a report
}

void TfrmFindCity::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmFindCity::hideEvent(QHideEvent *event)
{
    // The position is stored before the OnHide listener runs, so nothing done there can affect
    // what is saved.
    FormClose();
    FormHide();
    QDialog::hideEvent(event);
}

bool TfrmFindCity::eventFilter(QObject *watched, QEvent *event)
{
    // Keys are acted on when pressed and the mouse when released. Both events then go on to the
    // base class rather than being swallowed here, so the list can still handle them itself.
    if (watched == lbFind && event->type() == QEvent::KeyPress) lbFindKeyDown(static_cast<QKeyEvent *>(event)->key());
    else if (watched == lbFind->viewport() && event->type() == QEvent::MouseButtonRelease)
        lbFindMouseUp(QApplication::keyboardModifiers());
    return QDialog::eventFilter(watched, event);
}
