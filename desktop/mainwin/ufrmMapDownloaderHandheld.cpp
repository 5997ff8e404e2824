// The handheld editions' checks before maps and software: the link answers, the application
// is installed, not running, and where it lives; the "Next >" of the connection pages.
#include "ufrmMapDownloader.h"

#include "Commons.h"
#include "uIniFile.h"
#include "uNavRAPIImpl.h"

#include <QApplication>
#include <QTimer>

namespace {

// The registry root under which GetPathToTrailon opens its keys on the handheld.
constexpr uint32_t kLocalMachine = 0x80000002u;

// The destructor brings the cursor back on each way out, exceptions included. Override cursors
// stack, so a method holding one may call another that does the same.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Removes one backslash at most, so "\Program Files\Korvex\Sabrel" becomes "Program
// Files\Korvex\Sabrel", the form in which the file checks here pass their paths.
QString withoutLeadingBackslash(QString path)
{
    if (path.startsWith(QLatin1Char('\\'))) path.remove(0, 1);
    return path;
}

} // namespace

// There is a single mark for the whole window, so a wait started inside another would restart the
// outer one's time.
void TfrmMapDownloader::StartTimeoutCounter() { TimeoutMark = childNow(); }

// A steady clock: the wait is the same length whenever the minute changes.
bool TfrmMapDownloader::IsTimeoutReached(int seconds)
{
    // Keeps the window painting during a wait. It also delivers clicks and timers, so other
    // handlers can run in the middle of the loops that call this.
    QApplication::processEvents();
    return childNow() - TimeoutMark > qint64(seconds) * 2000;
}

// At least one attempt is made before the time is looked at, and an exception from Connect counts
// as just another failed attempt.
bool TfrmMapDownloader::ActiveSyncOpen()
{
    TTraceScope trace(QStringLiteral("ActiveSyncOpen"));
    TWaitCursor cursor;
    StartTimeoutCounter();
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    for (;;) {
        try {
            if (session->Connect()) return true;
        } catch (const std::exception &) {
        }
        if (IsTimeoutReached(2)) return false;
        childSleep(100);
    }
}

bool TfrmMapDownloader::DoesNAVRAPIExists()
{
    return TNavRAPIManager::GetInstance()->FileExists(QStringLiteral("Windows\\navrapi.dll"), 0);
}

bool TfrmMapDownloader::DoesDeviceID_DAT_Exist()
{
    return TNavRAPIManager::GetInstance()->FileExists(
        withoutLeadingBackslash(QStringLiteral("PALM\\Programs\\KORVEX\\Trailon_Pro\\")) + QStringLiteral("deviceid.dat"), 0);
}

bool TfrmMapDownloader::DoesTrailonExist()
{
    const QString path = withoutLeadingBackslash(GetPathToTrailon());
    // An empty folder is answered without asking the handheld; otherwise the check would look for
    // the program in the root.
    return !path.isEmpty() && TNavRAPIManager::GetInstance()->FileExists(path + QStringLiteral("\\RavlekCE.exe"), 0);
}

// Each product type has its own sign of an installation: a library for 1, a data file for 2, the
// program itself for 3 to 6. A failed query counts as not installed.
bool TfrmMapDownloader::TrailonInstalled()
{
    TWaitCursor cursor;
    try {
        switch (GetProductType()) {
        case 1: return DoesNAVRAPIExists();
        case 2: return DoesDeviceID_DAT_Exist();
        case 3: case 4: case 5: case 6: return DoesTrailonExist();
        default: return false;
        }
    } catch (const std::exception &) {
        return false;
    }
}

// The first key that opens decides, even when its InstallDir gives nothing usable. Callers must
// expect an empty result, and that InstallPathProblem is set anew by each call.
QString TfrmMapDownloader::GetPathToTrailon()
{
    TTraceScope trace(QStringLiteral("GetPathToTrailon"));
    QString path;
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    try {
        session->IsConnected();
    } catch (const std::exception &) {
    }
    static const char *const keys[] = {"SOFTWARE\\Apps\\KORVEX Trailon", "SOFTWARE\\Apps\\KORVEX Trailon V2",
                                       "SOFTWARE\\Apps\\KORVEX Trailon Professional", "SOFTWARE\\Apps\\KORVEX Trailon",
                                       "SOFTWARE\\Apps\\KORVEX Trailon V3"};
    try {
        for (const char *key : keys) {
            uint32_t handle = 0;
            if (session->DeviceRegOpenKey(kLocalMachine, QLatin1String(key), 0, 0, handle) != 1) continue;
            detectSleep(100);
            uint8_t data[260] = {};
            uint32_t type = 1, size = sizeof data;
            // The size is in bytes and a character takes two, so more than 3 means at least one
            // character and its closing zero.
            if (session->DeviceRegQueryValue(handle, QStringLiteral("InstallDir"), nullptr, type, data, size) == 1 &&
                size > 3) {
                // The reported size is capped at the buffer's 260 bytes, so at most 130 characters
                // are read.
                const uint32_t chars = std::min<uint32_t>(size, sizeof data) / 2;
                for (uint32_t i = 0; i < chars; ++i) {
                    // The low byte comes first: 0x5C followed by 0x00 gives a backslash.
                    const char16_t c = char16_t(data[2 * i] | data[2 * i + 1] << 8);
                    if (c == 0) break;
                    path += QChar(c);
                }
            }
            session->DeviceRegCloseKey(handle);
            break;
        }
    } catch (const std::exception &) {
    }
    InstallPathProblem = false;
    // Product type 5 falls back to the folder in the settings. The problem flag is raised only if
    // the handheld is connected, since without a link an unread registry says nothing about the
    // folder.
    if (path.isEmpty() && GetProductType() == 5) {
        InstallPathProblem = TestDeviceConnection();
        path = TIniFile(settingsFile())
                   .ReadString(QStringLiteral("TrailonPath"), QStringLiteral("PathToTrailonSabrel"),
                               QStringLiteral("\\Program Files\\Korvex\\Sabrel"));
    }
    return path;
}

bool TfrmMapDownloader::TestDeviceConnection()
{
    // Besides answering, this points the window's own session member at the current session.
    NavRAPIImpl = TNavRAPIManager::GetInstance();
    try {
        return NavRAPIImpl->IsConnected();
    } catch (const std::exception &) {
        return false;
    }
}

bool TfrmMapDownloader::PathToTrailonFound()
{
    TWaitCursor cursor;
    StartTimeoutCounter();
    for (;;) {
        if (!GetPathToTrailon().isEmpty()) return true;
        if (IsTimeoutReached(2)) return false;
        childSleep(100);
    }
}

bool TfrmMapDownloader::IsTrailonRunning()
{
    TWaitCursor cursor;
    const uint8_t type = GetProductType();
    // Other product types are reported as not running without asking the handheld.
    if (type != 1 && type != 2) return false;
    int32_t count = 0;
    const TOstrabelProcessRecord *records = nullptr;
    if (!TNavRAPIManager::GetInstance()->GetRawProcessList(count, records)) return false;
    // an empty list counts as running: the handheld did not say it is not
    if (count == 0) return true;
    if (!records) return false;
    for (int32_t i = 0; i < count; ++i) {
        QString name;
        for (const char16_t c : records[i].name) {
            if (c == 0) break;
            name += QChar(c);
        }
        if (name.toUpper() == QLatin1String("TRAILON.EXE")) return true;
    }
    return false;
}

void TfrmMapDownloader::lblPPCNDNextClick()
{
    ConnectingInProgress = true;
    struct TEnd {
        bool &flag;
        // Clears the flag on every return below, including the early one when the link does not
        // answer.
        ~TEnd() { flag = false; }
    } end{ConnectingInProgress};
    if (!ActiveSyncOpen()) {
        ShowNoConnPage();
        return;
    }
    if (!DeviceConnected) {
        try {
            // Unloading ends the old session, so the member must be fetched again before it is
            // used. If a step here throws, the rest of the block is skipped and the checks below
            // still run.
            TNavRAPIManager::UnloadSession();
            NavRAPIImpl = TNavRAPIManager::GetInstance();
            NavRAPIImpl->Connect();
            RefreshAll();
            timConnected->stop();
        } catch (const std::exception &) {
        }
    }
    // The library is looked for first, so the process list is only asked for where it is present.
    // A running program is reported before the question of installation comes up.
    if (DoesNAVRAPIExists() && IsTrailonRunning()) {
        ShowTRPRunsPage();
    } else if (!TrailonInstalled()) {
        ShowTRPNIPage();
    } else if (PathToTrailonFound()) {
        HideMessageAndRefresh();
        timConnected->start();
    } else {
        ShowTRPNIPage();
    }
}

// Returns true when the user gave up with the folder still not found, and false once there is no
// problem. Each OK searches again.
bool TfrmMapDownloader::CheckInstallPath()
{
    InDeviceTimer = true;
    bool result = false;
    struct TEnd {
        TfrmMapDownloader &w;
        bool &result;
        ~TEnd()
        {
            // This runs after the return value is taken and leaves both flags equal to it, so
            // after Cancel they stay set.
            w.InDeviceTimer = result;
            w.InstallPathProblem = result;
        }
    } end{*this, result};
    for (;;) {
        GetPathToTrailon();
        // GetPathToTrailon raises this flag only for product type 5, so for the others the loop
        // ends on its first pass without a question.
        if (!InstallPathProblem) {
            result = false;
            break;
        }
        result = true;
        QString text;
        GetTranslatedString(QStringLiteral("Messages"), QStringLiteral("SabrelKernelProblem"), QStringLiteral("Caption"),
                            tr("The navigation software's folder was not found on the handheld. Check the handheld, "
                               "then press OK, or Cancel to end."),
                            text);
        if (!ShowMessageBox(text, QMessageBox::Ok | QMessageBox::Cancel)) break;
        repaint();
    }
    return result;
}
