// A simulated unit plugged and connected for the maintenance tests, the firmware's own
// readers over its folders, and a closer for the transfer-error form a failure raises.
#pragma once

#include "Commons.h"
#include "kx_test_support.h"
#include "uLanguageTransform.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "unitlayout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

inline void putFile(const QString &file, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
inline QByteArray getFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

class SimulatedUnit : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        userFolders = std::make_unique<TPrivateUserFolders>(dir.filePath("user"));
        TransferPollMs = 1;
        InitProductIdentity(QString()); // as a run of its own finds it, whatever window came before
        // The program's texts, as the program always has them: a progress dialog that runs for a
        // second or more (on a loaded machine) translates its time estimate.
        TLanguageTransformManager::CreateManager("eng");
        TLanguageTransformManager::TransformManager().SetLibraryFolder(QStringLiteral(KX_DESKTOP_BIN_DIR));
        TLanguageTransformManager::TransformManager().SetLibraryPrefix("mi");
        qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit()); // the session's journal stays here
        ASSERT_TRUE(QDir().mkpath(dir.filePath("c/Windows"))); // there from the start, as a system drive is
        qputenv("KX_UNIT_ROOT", dir.filePath("units").toUtf8());
        ASSERT_TRUE(unitCreate(root(), {}));
        ASSERT_TRUE(unitPlug(root(), 0, true));
        session = TNavRAPIManager::GetInstance();
        ASSERT_TRUE(session->Connect());
        memory = QString::fromStdString(unitFolder(root(), 0)) + "/a";
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                closed++;
                modal->close();
            }
        });
        closer.start(5);
    }
    void TearDown() override
    {
        TransferPollMs = 100;
        TNavRAPIManager::FreeInstance();
        TLanguageTransformManager::FreeManager();
        qunsetenv("KX_UNIT_ROOT");
        qunsetenv("KX_DRIVES");
        userFolders.reset();
    }
    std::string root() const { return dir.filePath("units").toStdString(); }
    void inject(const char *devicePath, int code)
    {
        ASSERT_TRUE(unitSetValue(root(), 0, "Inject", devicePath, std::to_string(code)));
    }
    // The firmware's reading of the unit's memory: "prefs" or "strings" lines.
    QStringList firmwareReads(const char *what) const
    {
        QProcess p;
        p.start(QStringLiteral(KX_UNITFWREAD), {memory, QLatin1String(what)});
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0);
        return QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    QTemporaryDir dir;
    std::unique_ptr<TPrivateUserFolders> userFolders;
    TNavRAPIImpl *session = nullptr;
    QString memory;
    QTimer closer;
    int closed = 0;
};
