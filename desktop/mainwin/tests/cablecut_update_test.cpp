// Update Software on Device from the map CD with the cable pulled, or slipping for one call, at
// every call of every stage (saving the user's files, boot loader, receiver, reset, format,
// putting the files back, the application):
// a failure names the stage that really failed, the user's files are whole on the unit or
// whole on the PC waiting to go back, nothing is left under a temporary name, and the same
// command finishes the update; a read slipped for one call is asked again. Without room, or
// with a user file the unit writes while it resets and will not give, a message and the unit's
// files as they were.
#include "cablecut_update_fixture.h"
#include "uIniFile.h"

namespace {

// each longer than one transfer step: a pull in the middle leaves a part of it written
const QByteArray kFavourites = QByteArray("\x04\x00\xff\x01 home", 10) + QByteArray(20000, 'f');
const QByteArray kRecent(18000, 'r');

// The seven files the firmware keeps for its user, each of its own size.
const QStringList kUserFiles = {"FavVer4.dat", "Recent.dat",   "tripPlan.dat", "route.dat",
                                "config.ini",  "poitypes.dat", "geoban.dat"};
QByteArray userBytes(const QString &name)
{
    const int i = int(kUserFiles.indexOf(name));
    return name.toLatin1() + " old " + QByteArray(17000 + 700 * i, char('a' + i));
}

// The unit a run starts from: its name, its user files, and whether a receiver image newer than
// the unit's lies beside the program.
struct TUpdateLayout {
    const char *what;
    QByteArray name;
    std::vector<std::pair<QString, QByteArray>> files;
    bool receiver;
};

const TUpdateLayout kTwoFiles = {
    "two of the user files, a receiver image beside the program",
    "RDQ-71",
    {{"FavVer4.dat", kFavourites}, {"Recent.dat", kRecent}},
    true};

TUpdateLayout AllSeven()
{
    TUpdateLayout l{"the seven user files", "Wyv 340", {}, false};
    for (const QString &name : kUserFiles) l.files.emplace_back(name, userBytes(name));
    return l;
}

class CableCutUpdate : public CableCutUpdateWindow {
  protected:
    void SetUp() override
    {
        CableCutUpdateWindow::SetUp();
        lay(kTwoFiles);
    }
    void lay(const TUpdateLayout &l) { layFiles(l.name, l.files); }
    // A receiver image newer than the unit's receiver, beside the program.
    void receiverBesideProgram()
    {
        putFile(dir.filePath("RCV1500Firmware/gpsfirmware.ini"),
                "[Firmware]\r\nImageFile=rcv.bin\r\nDescription=Receiver 2.4\r\n"
                "MajorVersion=2\r\nMinorVersion=4\r\nRevision=0\r\n");
        putFile(dir.filePath("RCV1500Firmware/rcv.bin"), "VERSION 2.4.0\n" + QByteArray(40000, 'g'));
    }
    // The application longer than three status polls: a pull lands in the middle of its write,
    // where a copy straight over the old file would leave it neither old nor new.
    void applicationOfFourPolls()
    {
        if (std::exchange(applicationGrown, true)) return;
        QByteArray notes = "[Notes]\r\n";
        for (int line = 0; notes.size() < 3 * unit.bytesPerPoll + 4000; ++line)
            notes += "Line" + QByteArray::number(line) + "=" + QByteArray(60, char('a' + line % 26)) + "\r\n";
        for (const char *folder : {"WYVBin", "RDQ-71Bin"}) {
            QFile f(dir.filePath(QStringLiteral("cd/%1/version.ini").arg(QLatin1String(folder))));
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(notes);
        }
    }
    bool applicationGrown = false;
    qint64 usedOnMemory() const
    {
        qint64 used = 0;
        for (QDirIterator it(unitRoot() + "/a", QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            used += QFileInfo(it.next()).size();
        return used;
    }
    // the stages a pull fell in
    std::set<std::string> stagesCut;
    int applicationPolls = 0; // the status polls of the application's copy in the dry run
    void proveEveryStage(const TUpdateLayout &l, TPull pull);
};

// The stage a call of the dry run belongs to, by the calls that open each stage.
struct TStages {
    explicit TStages(const std::vector<std::string> &calls)
    {
        const auto from = [&](size_t start, const char *name) {
            for (size_t i = start; i < calls.size(); ++i)
                if (calls[i] == name) return int(i) + 1;
            return int(calls.size()) + 1;
        };
        saving = from(0, "PelladorFileExists");
        bootLoader = from(0, "PelladorLoadBootloader");
        if (bootLoader > 1 && calls[size_t(bootLoader - 2)] == "PelladorGetDeviceID")
            --bootLoader; // the note of a format due, kept by the unit's key, opens the stage
        receiver = from(0, "PelladorLoadGPSFirmware");
        reset = from(0, "PelladorGenericCommand");
        // the unit answers again after its reset: the looks for its user files and maps before a format
        format = std::min(from(size_t(reset), "PelladorFileExists"), from(size_t(reset), "PelladorGetInstalledFiles"));
        changed = std::min(receiver, reset); // once the boot loader went, the unit is no longer as it was
        restore = from(0, "PelladorFormatMedia") + 1;
        // the look at the application file's old size, just before the room for it is asked
        application =
            from(size_t(from(size_t(restore), "PelladorGetAvailableStorage")), "PelladorGetAvailableStorage");
        while (application > 1 && (calls[size_t(application - 2)] == "PelladorFileExists" ||
                                   calls[size_t(application - 2)] == "PelladorGetInstalledFiles"))
            --application;
        done = from(size_t(application), "PelladorMoveFile") + 1; // the window reads the unit again
    }
    // The stage and what the failure says of it (a pattern).
    std::pair<const char *, const char *> of(int call) const
    {
        if (call >= done) return {"done", "Updated on the unit"};
        if (call >= application) return {"application", "version\\.ini"};
        if (call >= restore) return {"restore", "put back|put the user's files back"};
        if (call >= format) return {"format", "memory could not be formatted"};
        if (call >= reset) return {"reset", "did not come back after its reset"};
        if (call >= receiver) return {"receiver", "receiver's firmware did not load"};
        if (call >= bootLoader) return {"boot loader", "boot loader did not load"};
        // a pull in the middle of a file names the file
        if (call >= saving) return {"saving", "as its user's files were being saved|cannot save "};
        return {"before", "The unit was not updated"};
    }
    int saving, bootLoader, receiver, reset, format, restore, application, done, changed;
};

void CableCutUpdate::proveEveryStage(const TUpdateLayout &l, TPull pull)
{
    SCOPED_TRACE(l.what);
    lay(l);
    formatDue();
    if (l.receiver) receiverBesideProgram();
    applicationOfFourPolls();
    stagesCut.clear();
    TCutOperation op = update();
    op.whole = false; // the format empties the memory before the files go back
    op.asksAgain = true;
    op.afterCut = [this, l] {
        // each user file whole on the unit, or whole on the PC until the update puts it back
        for (const auto &[name, bytes] : l.files) {
            const QString onUnit = unitRoot() + "/a/" + name;
            if (QFileInfo::exists(onUnit)) {
                EXPECT_EQ(getFile(onUnit), bytes) << name.toStdString();
            } else {
                EXPECT_EQ(getFile(savedCopies() + "/" + name), bytes)
                    << name.toStdString() << " is neither on the unit nor on the PC";
            }
        }
    };
    op.whileAway = [this] {
        // the unit starts on its own before the window sees it: a lone "<name>.tmp" of a user
        // file is what its firmware takes for the file itself
        for (const QString &name : kUserFiles)
            if (!QFileInfo::exists(unitRoot() + "/a/" + name)) {
                EXPECT_FALSE(QFileInfo::exists(unitRoot() + "/a/" + QFileInfo(name).completeBaseName() + ".tmp"))
                    << name.toStdString();
            }
    };
    op.told = [&, pull](const QString &messages, int cut, const std::vector<std::string> &calls) {
        const TStages stages(calls);
        const auto [stage, says] = stages.of(cut);
        stagesCut.insert(stage);
        const auto upTo = [&](int call) { return calls.begin() + std::min<long>(call - 1, long(calls.size())); };
        applicationPolls = int(std::count(upTo(stages.application), upTo(stages.done), std::string("PelladorLoadFileStatus")));
        // a slip the update got over: it is done, and the harness saw that it is
        if (pull == TPull::Slip && messages.contains(updated())) return;
        EXPECT_TRUE(messages.contains(QRegularExpression(QLatin1String(says))))
            << "cut in the stage " << stage << ": " << messages.toStdString();
        // once an image went (a slip may leave the update going on past a boot loader that did
        // not load), the unit is no longer as it was, and the message says what it has
        const TIniFile unitIni(unitRoot() + "/unit.ini");
        const bool bootLoader = unitIni.ReadString("Unit", "Version", "") != "3.50.1000";
        const bool changed = bootLoader || unitIni.ReadString("Unit", "GpsVersion", "") == "2.4.0";
        if (pull == TPull::Cut) { EXPECT_EQ(changed, cut >= stages.changed) << "cut at " << cut; }
        if (std::string(stage) != "done") {
            EXPECT_EQ(messages.contains("The unit was not updated"), !changed) << messages.toStdString();
            EXPECT_EQ(messages.contains("Already on the unit:"), changed) << messages.toStdString();
            EXPECT_EQ(messages.contains("- the boot loader: Boot loader 3.60.1026"), bootLoader)
                << messages.toStdString();
        }
    };
    prove(op, pull);
    EXPECT_GE(applicationPolls, 3) << "no pull lands in the middle of the application's write";
    for (const char *stage : {"saving", "boot loader", "receiver", "reset", "format", "restore", "application"})
        if (l.receiver || std::string(stage) != "receiver") {
            EXPECT_TRUE(stagesCut.count(stage)) << "no pull while " << stage;
        }
}

using CableSlipUpdate = CableCutUpdate;

TEST_F(CableCutUpdate, EveryStage)
{
    for (const TUpdateLayout &l : {kTwoFiles, AllSeven()})
        if (!HasFailure()) proveEveryStage(l, TPull::Cut);
}

TEST_F(CableSlipUpdate, EveryStage)
{
    for (const TUpdateLayout &l : {kTwoFiles, AllSeven()})
        if (!HasFailure()) proveEveryStage(l, TPull::Slip);
}

// The cable pulled while the user's files are saved: the failure says so, not that the boot
// loader, never tried, did not load.
TEST_F(CableCutUpdate, APullWhileSavingTheUsersFilesIsNamed)
{
    TfrmMapDownloader &w = fresh();
    ASSERT_TRUE(unitCountCalls(units.toStdString(), 0));
    {
        TMessageCollector messages;
        update().run(w);
    }
    const std::vector<std::string> calls = unitCalls(units.toStdString(), 0);
    const auto saving = std::find(calls.begin(), calls.end(), "PelladorSaveFile");
    ASSERT_NE(saving, calls.end());
    TfrmMapDownloader &again = fresh();
    // the look for the file before its pull: a unit gone says "no such file" there
    ASSERT_EQ(*(saving - 1), "PelladorFileExists");
    ASSERT_TRUE(unitCountCalls(units.toStdString(), 0, saving - calls.begin()));
    TMessageCollector messages;
    update().run(again);
    messages.collectOpen(again);
    EXPECT_TRUE(messages.all().contains("the unit did not answer for a while as its user's files were being saved) "
                                        "Your Wyv does not answer now."))
        << messages.all().toStdString();
    EXPECT_FALSE(messages.all().contains("boot loader did not load")) << messages.all().toStdString();
}

// The cable out as the user's files are saved, and as the application goes, for a few lengths
// around the retries, the unit back after.
TEST_F(CableCutUpdate, ASlipLongerThanTheRetriesThenTheUnitBack)
{
    for (const char *from : {"PelladorSaveFile", "PelladorLoadFile"}) {
        SCOPED_TRACE(from);
        slipsLongerThanTheRetries(update(), from, kSlipsAroundTheRetries);
    }
}

// A unit without room for its user's files beside their old copies, or for the application's:
// the update stops before anything is loaded or written, says how much to free, and leaves the
// unit's files and boot loader as they were; with room again it goes through.
TEST_F(CableCutUpdate, NoRoom)
{
    const struct {
        const char *what;
        qint64 free;
        const char *message;
    } cases[] = {
        {"for the user's files", 4000, "(the unit's memory lacks room for the new software and the files the update "
                                       "puts back: free at least 997 KB on it, then run the update again; nothing on "
                                       "it was changed)"},
        {"for the application", 42000, "(the unit's memory lacks room for the new software and the files the update "
                                       "puts back: free at least 960 KB on it, then run the update again; nothing on "
                                       "it was changed)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TfrmMapDownloader &w = fresh();
        const TFileSnapshot before = snapshot();
        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Memory", "Total", std::to_string(usedOnMemory() + c.free)));
        const QByteArray unitIni = getFile(unitRoot() + "/unit.ini");
        {
            TMessageCollector messages;
            update().run(w);
            messages.collectOpen(w);
            EXPECT_TRUE(messages.all().startsWith("fail: ")) << messages.all().toStdString();
            EXPECT_TRUE(messages.all().endsWith(QLatin1String(c.message))) << messages.all().toStdString();
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(getFile(unitRoot() + "/unit.ini"), unitIni) << "the boot loader went";
        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Memory", "Total", "67108864"));
        TMessageCollector messages;
        update().run(w);
        messages.collectOpen(w);
        EXPECT_TRUE(messages.all().contains(updated()))
            << messages.all().toStdString();
        EXPECT_EQ(getFile(unitRoot() + "/a/FavVer4.dat"), kFavourites);
        EXPECT_EQ(getFile(unitRoot() + "/a/Recent.dat"), kRecent);
    }
}

// A user file the unit writes while it resets (the firmware's own at its start) has no copy on the
// PC yet: it is fetched at the last look before the format and put back after it with the others.
// Only one the unit will not give stops the format, with a message and every file still on the unit.
TEST_F(CableCutUpdate, AUserFileWrittenAtTheResetIsSavedBeforeTheFormat)
{
    const struct {
        const char *what;
        bool refused; // the unit fails every pull of the file
    } cases[] = {{"the unit gives the file", false}, {"the unit will not give it", true}};
    formatDue();
    const TUpdateLayout seven = AllSeven();
    lay(seven);
    extra = [](const QString &unit) { QFile::remove(unit + "/a/route.dat"); };
    unit.name = "Wyv 320"; // a model that asks the user to reset it: the window waits meanwhile
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TfrmMapDownloader &w = fresh();
        const QString folder = unitRoot();
        if (c.refused) { ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Inject", "a:\\route.dat", "40")); }
        QTimer atReset;
        QObject::connect(&atReset, &QTimer::timeout, [&] {
            if (!QFileInfo::exists(folder + "/resetting")) return;
            atReset.stop();
            putFile(folder + "/a/route.dat", "written by the unit at its start");
        });
        atReset.start(1);
        TMessageCollector messages;
        update().run(w);
        messages.collectOpen(w);
        if (c.refused) {
            EXPECT_TRUE(messages.all().contains("the unit's memory could not be formatted: route.dat is not saved "
                                                "whole on the PC; nothing was erased"))
                << messages.all().toStdString();
        } else {
            EXPECT_TRUE(messages.all().contains(updated())) << messages.all().toStdString();
            EXPECT_FALSE(QFileInfo::exists(savedCopies() + "/route.dat")) << "the copies go once all are back";
        }
        EXPECT_EQ(getFile(folder + "/a/route.dat"), "written by the unit at its start");
        for (const auto &[name, bytes] : seven.files)
            if (name != "route.dat") { EXPECT_EQ(getFile(folder + "/a/" + name), bytes) << name.toStdString(); }
    }
}

} // namespace
