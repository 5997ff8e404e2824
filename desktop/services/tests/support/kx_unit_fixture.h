// A simulated unit folder and the shared device session pointed at it, per test.
#pragma once

#include "Commons.h"
#include "kx_test_support.h"
#include "unitlayout.h"
#include "uNavRAPIImpl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Gives each test a temporary folder with its own user folders, unit root and journal, and points
// the shared session manager at them. SetUp exports the root before it sets the session
// parameters; a test then adds units and connects. A derived fixture that overrides SetUp has to
// call this one first.
class TUnitFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        userFolders = std::make_unique<TPrivateUserFolders>(dir.filePath("user"));
        root = dir.filePath("units").toStdString();
        qputenv("KX_UNIT_ROOT", QByteArray::fromStdString(root));
        journal = dir.filePath("journal.log");
        InitProductIdentity("WYV");
        useLibrary("libostrabel.so");
    }
    void TearDown() override
    {
        // The shared session goes first, while the unit root variable and the private user folders
        // are still in place.
        TNavRAPIManager::FreeInstance();
        qunsetenv("KX_UNIT_ROOT");
        userFolders.reset();
    }

    void useLibrary(const QString &file, uint8_t kind = 0)
    {
        TNavRAPIManager::SetSessionParameters("Test", QStringLiteral(KX_DESKTOP_BIN_DIR "/") + file, 2000, 0, kind,
                                              journal, false);
    }
    void addUnit(TUnitSettings settings, bool plugged = true)
    {
        ASSERT_TRUE(unitCreate(root, settings));
        ASSERT_TRUE(unitPlug(root, settings.index, plugged));
    }
    QString unitPath(int index, const QString &rest) const
    {
        return QString::fromStdString(unitFolder(root, index)) + "/" + rest;
    }
    TNavRAPIImpl *connect()
    {
        TNavRAPIImpl *session = nullptr;
        // A function that returns a value cannot use ASSERT, so a failed connection is recorded
        // here and the caller checks the pointer.
        EXPECT_TRUE(TNavRAPIManager::ConnectWithRetry(session));
        return session;
    }
    QStringList journalLines() const
    {
        QFile f(journal);
        // A journal that cannot be opened, such as one not yet written, counts as having no lines.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString writePcFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // Opening for writing truncates, so a second call with the same name replaces the
        // contents.
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Polls a started transfer to its end, as the progress actions do.
    template <typename Poll> void waitForTransfer(Poll poll)
    {
        bool active = true;
        int32_t fileBytes = 0, doneBytes = 0;
        // The limit on polls makes a transfer that never ends fail the test instead of hanging it.
        for (int i = 0; active && i < 10000; ++i)
            poll(active, fileBytes, doneBytes);
        ASSERT_FALSE(active);
    }

    QTemporaryDir dir;
    std::unique_ptr<TPrivateUserFolders> userFolders;
    std::string root;
    QString journal;
};
