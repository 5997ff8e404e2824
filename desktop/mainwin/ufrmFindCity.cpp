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

TfrmFindCity *frmFindCity = nullptr;

namespace {

// Whether the table's code page file (any letter case) names UTF-8.
bool tableIsUtf8(const QString &hostPath)
{
    const QFileInfo table(hostPath);
    const QString wanted = table.completeBaseName() + QStringLiteral(".cpg");
    for (const QString &name : table.dir().entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
            QFile f(table.dir().filePath(name));
            if (f.open(QIODevice::ReadOnly))
                return QString::fromLatin1(f.read(64))
                           .trimmed()
                           .remove(QLatin1Char('-'))
                           .compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
        }
    return false;
}

QString readText(const TDbfTable &t, int record, const char *field, bool utf8)
{
    const int index = FindDbfField(t.Fields(), QString::fromLatin1(field));
    if (index < 0) return {};
    const char *raw = DBFReadStringAttribute(t.Handle(), record, index);
    if (!raw) return {};
    return (utf8 ? QString::fromUtf8(raw) : QString::fromLatin1(raw)).trimmed();
}

// A CD's table with a text where a number belongs loses that number, not the whole search.
template <typename F> auto readNumber(F &&read) -> decltype(read())
{
    try {
        const auto value = read();
        if constexpr (std::is_floating_point_v<decltype(value)>) return std::isfinite(value) ? value : 0;
        return value;
    } catch (const Exception &) {
        return 0;
    }
}

} // namespace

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
    const auto integer = [&](int r, const char *f) {
        return readNumber([&] { return DbfReadIntegerNamed(t.Handle(), t.Fields(), r, true, QString::fromLatin1(f)); });
    };
    const auto floating = [&](int r, const char *f) {
        return readNumber([&] { return DbfReadFloatNamed(t.Handle(), t.Fields(), r, true, QString::fromLatin1(f)); });
    };
    for (int r = 0; r < t.RecordCount(); ++r) {
        TLocation c;
        c.Name = readText(t, r, "City", utf8) + readText(t, r, "Name", utf8);
        c.State = int(int64_t(integer(r, "StateId")) + integer(r, "State_FIPS"));
        c.Population = integer(r, "Pop_98");
        c.Lat = floating(r, "Lat");
        c.Lon = floating(r, "Lon");
        c.ScrnLat = floating(r, "ScrnLat");
        c.ScrnLon = floating(r, "ScrnLon");
        if (c.Population != 0 && c.Population < 1000) continue;
        cities.push_back(std::move(c));
    }
    return cities;
}

void SortCities(std::vector<TLocation> &cities)
{
    std::sort(cities.begin(), cities.end(), [](const TLocation &a, const TLocation &b) {
        // QString's operator< compares UTF-16 code units
        return a.Name + QLatin1Char(' ') + a.Second < b.Name + QLatin1Char(' ') + b.Second;
    });
}

bool CityMatches(const TLocation &city, const QString &text)
{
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

void TfrmFindCity::LoadCities(const QString &hostPath)
{
    if (Loaded) return;
    Cities = ReadCities(hostPath);
    ++TableReads;
    SortCities(Cities);
    edtFindCityChange();
    Loaded = true;
}

void TfrmFindCity::edtFindCityChange()
{
    const QString text = edtFindCity->text();
    lbFind->setUpdatesEnabled(false);
    lbFind->clear();
    for (size_t i = 0; i < Cities.size(); ++i)
        if (CityMatches(Cities[i], text)) {
            auto *item = new QListWidgetItem(Cities[i].Name, lbFind);
            item->setData(Qt::UserRole, qulonglong(i));
        }
    lbFind->setUpdatesEnabled(true);
}

const TLocation *TfrmFindCity::SelectedCity() const
{
    const QListWidgetItem *item = lbFind->currentItem();
    if (!item || !item->isSelected()) return nullptr;
    const size_t i = item->data(Qt::UserRole).toULongLong();
    return i < Cities.size() ? &Cities[i] : nullptr;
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
    // Ctrl alone toggles the city's zone on the zone map, which the globe view does not show
    if (!(modifiers & Qt::ControlModifier) || !(modifiers & Qt::ShiftModifier)) return;
    // Ctrl with Shift: a tour of the listed cities, until the last or until the window goes
    for (int line = 0; line < lbFind->count() && isVisible(); ++line) {
        lbFind->setCurrentRow(line);
        if (const TLocation *city = SelectedCity(); city && OnTurn) OnTurn(*city);
        QApplication::processEvents();
    }
}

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
    FormClose();
    FormHide();
    QDialog::hideEvent(event);
}

bool TfrmFindCity::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbFind && event->type() == QEvent::KeyPress) lbFindKeyDown(static_cast<QKeyEvent *>(event)->key());
    else if (watched == lbFind->viewport() && event->type() == QEvent::MouseButtonRelease)
        lbFindMouseUp(QApplication::keyboardModifiers());
    return QDialog::eventFilter(watched, event);
}
