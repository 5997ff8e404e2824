// The window on the generated map CD with a simulated unit and a PC card folder in E:, for
// the tests that install and remove zones.
#pragma once

#include "mainwin_fixture.h"

#include "Orb4.h"
#include "mapcd.h"
#include "uIniFile.h"
#include "uMapDownload.h"
#include "ufrmCustomDialog.h"
#include "unitlayout.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>

// Answers every copy-error dialog, noting its text.
class TCopyErrorCloser {
public:
    TCopyErrorCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *d = qobject_cast<TfrmCustomDialog *>(QApplication::activeModalWidget())) {
                seen << d->DialogText;
                d->btnCustom2Click();
            }
        });
        timer.start(5);
    }
    QStringList seen;

private:
    QTimer timer;
};

class MapCDWindow : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        TransferPollMs = 1;
        mapcd::Options o;
        o.cd = dir.filePath("cd").toStdString();
        o.townSide = 8;
        std::string error;
        ASSERT_TRUE(mapcd::writeCD(o, zones, error)) << error;
        units = dir.filePath("units");
        qputenv("KX_UNIT_ROOT", units.toUtf8());
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/wyvconfig.ini"), dir.filePath("wyvconfig.ini")));
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QDir().mkpath(dir.filePath("cardE"));
    }
    void TearDown() override
    {
        QDir::setCurrent(previous);
        window.reset();
        MainWindow::TearDown();
        qunsetenv("KX_UNIT_ROOT");
        TransferPollMs = 100;
    }
    // The window with the unit (plugged or not), the CD in D: and a PC card in E:, after one
    // device tick; an empty size keeps the size the program opens with.
    TfrmMapDownloader &start(const TUnitSettings &unit = {}, bool plugged = true, const char *language = "eng",
                             QSize size = {1000, 700})
    {
        EXPECT_TRUE(unitCreate(units.toStdString(), unit));
        if (laidOut)
            laidOut();
        EXPECT_TRUE(unitPlug(units.toStdString(), 0, plugged));
        qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit() + ";D=" + dir.filePath("cd").toLocal8Bit()
                                 + ",cdrom,KXEU1_01;E=" + dir.filePath("cardE").toLocal8Bit() + ",removable");
        TLanguageTransformManager::TransformManager().SetLanguage(language);
        TfrmMapDownloader &w = open({QString::fromLatin1(language), QString::fromLatin1(product)});
        if (!size.isEmpty())
            w.resize(size);
        w.show();
        w.timConnectedTimer(nullptr);
        EXPECT_EQ(w.deviceConnected(), plugged);
        return w;
    }
    QString unitRoot() const { return QString::fromStdString(unitFolder(units.toStdString(), 0)); }
    // The zone sections of a medium's curmaps.ini ("a", "b" of the unit or the PC card).
    QStringList listed(const QString &root)
    {
        const TIniFile ini(root + "/korvex/curmaps.ini");
        return ini.ReadSections();
    }
    // Every file below a medium's product folder, relative to it.
    QStringList filesOn(const QString &root)
    {
        QStringList files;
        QDirIterator it(root + "/korvex", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(root.size() + 8);
        files.sort();
        return files;
    }
    // The zones' lines of a medium list, without the voices' line.
    QStringList mapLines(TfrmMapDownloader &w, const char *list)
    {
        return entries(w, list).filter(QRegularExpression(QStringLiteral("^\\([^)]*MB\\) \\d+-")));
    }
    QStringList entries(TfrmMapDownloader &w, const char *list)
    {
        QStringList out;
        auto *l = part<QListWidget>(w, list);
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }

    // The middle of the zone's area on the screen, the view turned there first.
    QPoint zoneCentre(TfrmMapDownloader &w, const char *code)
    {
        for (const mapcd::Zone &z : zones)
            if (z.code == code) {
                const double lon = (z.west + z.east) / 2, lat = (z.south + z.north) / 2;
                w.globe()->CenterOnPoint(int32_t(lon * 5400000), int32_t(lat * 5400000));
                w.globe()->Redraw();
                QApplication::processEvents();
                QPoint p;
                EXPECT_TRUE(w.globe()->Projection()->GeoToScreen(int32_t(lon * 5400000), int32_t(lat * 5400000), p));
                return p;
            }
        ADD_FAILURE() << "no zone " << code;
        return {};
    }
    // A click in the middle of the zone's area on the globe.
    void clickZone(TfrmMapDownloader &w, const char *code)
    {
        const QPoint p = zoneCentre(w, code);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, w.globe()->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w.globe(), &e);
        }
    }

    std::vector<mapcd::Zone> zones;
    std::function<void()> laidOut; // the unit's own files, before the window first sees it
    const char *product = "WYV";   // the product code the window starts with
    QString units, previous;
    TDeviceTimerMuffler muffler;
};

