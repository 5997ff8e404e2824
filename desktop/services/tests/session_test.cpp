// Tests of the device session: connecting, storage cards and memory reserve, file operations on
// each area, PC card listings and moves, refused paths, exit-code mapping and library binding.
#include "Commons.h"
#include "kx_test_support.h"
#include "kx_unit_fixture.h"
#include "platform.h"
#include "uShowMessage.h"
#include "winpath.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Adds nothing to the unit fixture but a suite name; FileOperations and SmallCommands build on it.
class DeviceSession : public TUnitFixture {};

TEST_F(DeviceSession, ConnectWithRetryFindsTheUnitAtItsIndex)
{
    // The unit at index 0 is set up but not plugged in, so the search has to pass over it and
    // record index 2 as the one in use.
    addUnit({.index = 0}, false);
    addUnit({.index = 2, .name = "Wyv 4100", .version = "3.61.1100"});
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(TNavRAPIManager::Parameters().DeviceIndex, 2);
    const TDeviceInformation info = session->GetDeviceInformation();
    EXPECT_EQ(info.DeviceName, "Wyv 4100");
    EXPECT_EQ(info.VersionMajor, 3);
    EXPECT_EQ(info.VersionMinor, 61);
    EXPECT_EQ(info.VersionBuild, 1100);
    EXPECT_TRUE(info.QueryTime.isValid());
}

// The units beside the session's own: those that answer, at the indexes a reconnection tries,
// and the session keeps talking to its own unit after the look.
TEST_F(DeviceSession, OtherDevicesAreTheOtherUnitsThatAnswer)
{
    addUnit({.index = 0, .name = "Wyv 340"});
    addUnit({.index = 1, .name = "Wyv 320"}, false);
    addUnit({.index = 3, .name = "Wyv 301"});
    addUnit({.index = 5, .name = "Wyv 325"}); // beyond the indexes tried
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(TNavRAPIManager::Parameters().DeviceIndex, 0);
    // Takes session by reference and asks again on each call, so the last call below goes to the
    // session assigned after the unload.
    const auto names = [&] {
        QStringList list;
        for (const TOtherDevice &d : session->OtherDevices())
            list << QString::number(d.DeviceIndex) + " " + d.DeviceName;
        return list;
    };
    EXPECT_EQ(names(), QStringList{"3 Wyv 301"});
    // Plugging in a unit while the session runs must show at the next call, so the list cannot be
    // one kept from the connection.
    ASSERT_TRUE(unitPlug(root, 1, true));
    EXPECT_EQ(names(), (QStringList{"1 Wyv 320", "3 Wyv 301"}));
    EXPECT_EQ(session->GetDeviceInformation().DeviceName, "Wyv 340");
    EXPECT_TRUE(session->IsConnected());
    // The index is changed before the unload, and the session that GetInstance then gives belongs
    // to unit 3: that unit leaves the list and unit 0 enters it.
    TNavRAPIManager::Parameters().DeviceIndex = 3;
    TNavRAPIManager::UnloadSession();
    session = TNavRAPIManager::GetInstance();
    EXPECT_EQ(names(), (QStringList{"0 Wyv 340", "1 Wyv 320"}));
}

TEST_F(DeviceSession, NoUnitPluggedMeansNoConnection)
{
    addUnit({.index = 1}, false);
    TNavRAPIImpl *session = nullptr;
    EXPECT_FALSE(TNavRAPIManager::ConnectWithRetry(session));
    EXPECT_EQ(session, nullptr);
    // A failed search must not leave the last index it tried in the shared parameters, where the
    // next connection would start from it.
    EXPECT_EQ(TNavRAPIManager::Parameters().DeviceIndex, 0);
    EXPECT_FALSE(TNavRAPIManager::CreateInstance()->SessionLoaded());
}

TEST_F(DeviceSession, UnpluggedUnitGivesNoDeviceInformation)
{
    addUnit({});
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    // The unit goes away after a good connection; the query then answers with an empty record and
    // does not throw.
    ASSERT_TRUE(unitPlug(root, 0, false));
    const TDeviceInformation info = session->GetDeviceInformation();
    EXPECT_TRUE(info.DeviceName.isEmpty());
    EXPECT_EQ(info.VersionMajor, 0);
}

TEST_F(DeviceSession, StorageCardsSkipTheUnitsOwnMemory)
{
    // The index is the place in the unit's own list, not among the cards: in "Device,NAND,SD Card"
    // the card has index 2. The skipped names are matched by case, so "nand" counts as a card. In
    // the last list places 0 to 4 are looked at, which leaves out Y and Z.
    struct Case {
        const char *storages;
        QStringList cards;
        QList<int> indexes;
    } cases[] = {
        {"", {"SD Card"}, {1}},
        {"Device,NAND,SD Card", {"SD Card"}, {2}},
        {"Device,A:,Card 2,nand,X,Y,Z", {"A:", "Card 2", "nand", "X"}, {1, 2, 3, 4}}, // only five are examined
    };
    addUnit({});
    for (const Case &c : cases) {
        // A case without a list keeps the storages that addUnit gave the unit, so it has to run
        // before the cases that overwrite them.
        if (*c.storages) {
            ASSERT_TRUE(unitSetValue(root, 0, "Unit", "Storages", c.storages));
        }
        TNavRAPIImpl *session = connect();
        ASSERT_NE(session, nullptr);
        session->RefreshStorageCards();
        QStringList names;
        QList<int> indexes;
        for (const TStorageCard &card : session->StorageCards)
            names << card.Name, indexes << card.StorageIndex;
        EXPECT_EQ(names, c.cards) << c.storages;
        EXPECT_EQ(indexes, c.indexes) << c.storages;
        // The count is the first index past the end. The name starts as "x" to show that a refused
        // lookup clears it and does not leave the old text.
        QString name = "x";
        EXPECT_FALSE(session->GetStorageCardName(session->StorageCardCount(), name));
        EXPECT_TRUE(name.isEmpty());
        EXPECT_FALSE(session->SelectStorageCard(-1));
        EXPECT_EQ(session->SelectedStorageIndex, -1);
    }
}

TEST_F(DeviceSession, MemoryStatusAndTheReserveBoundary)
{
    addUnit({.cardBytes = 0});
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    const TMemoryStatus before = session->GetMemoryStatus(0);
    ASSERT_EQ(before.Total, 64LL * 1024 * 1024);
    const int64_t used = before.Total - before.Free;
    // 1,024,000 bytes are held back. With 1,029,000 free, 5000 are available, so a request for
    // 5000 fits and one for 5001 does not. One byte below the reserve gives -1, and then even a
    // request for 0 bytes is refused.
    struct Case {
        int64_t freeBytes;
        int64_t required;
        bool fits;
        int64_t available;
    } cases[] = {
        {1024000, 0, true, 0},
        {1023999, 0, false, -1},
        {1024000 + 5000, 5000, true, 5000},
        {1024000 + 5000, 5001, false, 5000},
    };
    for (const Case &c : cases) {
        // The used bytes stay the same, so a total of used plus freeBytes leaves exactly freeBytes
        // free.
        ASSERT_TRUE(unitSetValue(root, 0, "Memory", "Total", std::to_string(used + c.freeBytes)));
        int64_t available = 99;
        EXPECT_EQ(session->HasFreeSpace(0, available, c.required), c.fits) << c.freeBytes;
        EXPECT_EQ(available, c.available) << c.freeBytes;
    }
    // a unit without a card reports one area: the card's status is refused
    try {
        session->GetMemoryStatus(1);
        FAIL() << "no exception";
    } catch (const ENavRAPIStorageException &e) {
        EXPECT_EQ(e.Message, "No storage available on device");
        EXPECT_EQ(session->LastErrorCode, "NoStorage");
    }
    // GetMemoryStatus throws for the absent card, while HasFreeSpace answers false and sets the
    // available bytes to 0; the 99 shows that the value is written.
    int64_t available = 99;
    EXPECT_FALSE(session->HasFreeSpace(1, available, 0));
    EXPECT_EQ(available, 0);
}

// Reports 8 GiB in total and 5 GiB free, both too large for 32 bits: cut to 32 bits, the free
// space would read as 1 GiB and the total as 0.
class TLargeCard : public IDriveInfo {
public:
    bool query(const QString &, qint64 &total, qint64 &freeBytes) const override
    {
        total = 8LL << 30;
        freeBytes = 5LL << 30;
        return true;
    }
};

TEST_F(DeviceSession, PcCardSpaceIsSixtyFourBit)
{
    // No unit is set up here: the PC card belongs to the host, so its space can be asked for
    // without a device connection.
    TNavRAPIImpl *session = TNavRAPIManager::CreateInstance();
    // Lets a Windows drive letter stand for a host folder, so that the session can work with
    // Windows paths on this system.
    winpath::setDriveRoot('E', dir.path().toStdString());
    session->SetPCCardDrive("E:");
    EXPECT_EQ(session->PCCardRoot, "E:\\");
    // Drives are numbered from A as 1, which makes E number 5.
    EXPECT_EQ(session->PCCardDrive, 5);
    const TMemoryStatus real = session->GetMemoryStatus(2);
    EXPECT_GT(real.Total, 0);

    {
        // The fake drive has to be gone when this block ends, or the missing card below would
        // report 8 GiB instead of -1.
        TPlatformGuard guard;
        Platform().drives = std::make_shared<TLargeCard>();
        int64_t available = 0;
        // 4 GiB fits into 5 GiB less the reserve. The later request for 5 GiB equals the raw free
        // space and fails because of the reserve.
        EXPECT_TRUE(session->HasFreeSpace(2, available, 4LL << 30));
        EXPECT_EQ(available, (5LL << 30) - kDeviceMemoryReserve);
        EXPECT_FALSE(session->HasFreeSpace(2, available, 5LL << 30)); // larger than the free space
    }

    // A root folder that does not exist plays the part of an empty slot; both figures become -1
    // and nothing is thrown, unlike for the unit's own card.
    winpath::setDriveRoot('E', dir.filePath("no-card").toStdString());
    const TMemoryStatus none = session->GetMemoryStatus(2);
    EXPECT_EQ(none.Free, -1);
    EXPECT_EQ(none.Total, -1);
    // The drive roots are kept outside the session, so a root left here would still hold in the
    // tests that follow.
    winpath::clearDriveRoots();
}

// Every device call in the journal stands between LockDevice and UnlockDevice.
void expectBracketed(const QStringList &lines)
{
    // Captures the call's name, its arguments, its result and the lock depth in force when the
    // line was written; the depth is the fourth group checked below.
    static const QRegularExpression call("^(Pellador\\w+|GetDeviceInformation)\\((.*)\\) = (-?\\d+) \\[lock (\\d+)\\]$");
    int calls = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const auto m = call.match(lines[i]);
        if (!m.hasMatch() || m.captured(1) == "PelladorDisconnect")
            continue; // the unload disconnects without a lock
        ++calls;
        EXPECT_EQ(m.captured(4), "1") << lines[i].toStdString();
        // The neighbouring lines must be the lock and the unlock themselves, so two device calls
        // under one lock fail too. The index tests guard the first and last line.
        EXPECT_TRUE(i > 0 && lines[i - 1].startsWith("LockDevice(")) << lines[i].toStdString();
        EXPECT_TRUE(i + 1 < lines.size() && lines[i + 1].startsWith("UnlockDevice(")) << lines[i].toStdString();
    }
    // Without this, a journal with no device call in it would pass unchecked.
    EXPECT_GT(calls, 0);
}

// The parameter is the area number: 0 for the unit's memory, 1 for its card, 2 for the PC card.
// One test body covers them all and branches on IsDeviceArea where they differ.
class FileOperations : public DeviceSession, public ::testing::WithParamInterface<int> {};

TEST_P(FileOperations, PushListMovePullDeleteOnEachArea)
{
    const TStorageArea area = TStorageArea(GetParam());
    addUnit({.bytesPerPoll = 1000});
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    winpath::setDriveRoot('F', dir.filePath("pccard").toStdString());
    QDir().mkpath(dir.filePath("pccard"));
    session->SetPCCardDrive("F:");
    QString root;
    session->AreaRoot(area, root);
    // device listings name the folder with its root; PC card listings relative to the card
    const QString folder = TNavRAPIImpl::IsDeviceArea(area) ? root + "korvex\\Test" : QString("korvex\\Test");

    // The letters repeat every 26 bytes, which does not divide the 1000 bytes of a poll, so
    // swapped pieces would change the content.
    QByteArray content;
    for (int i = 0; i < 4500; ++i)
        content += char('a' + i % 26);
    const QString pcFile = writePcFile("upload.dat", content);
    EXPECT_TRUE(session->CreateDirectory("korvex\\Test", area));
    // The spelling differs in case from the folder just made, because paths have to match as on
    // Windows even where the host's file system tells cases apart.
    EXPECT_TRUE(session->DirectoryExists("KORVEX\\test", area));
    // PushFile just starts the transfer; the status calls follow it to its end, and the exit
    // status is read after that. Pulls below keep the same order.
    ASSERT_TRUE(session->PushFile(pcFile, "korvex\\Test\\UK.dat", area));
    int polls = 0;
    waitForTransfer([&](bool &a, int32_t &f, int32_t &d) {
        session->GetPushStatus(a, f, d);
        ++polls;
        // The file size is checked while the transfer is active; nothing is asked of it in the
        // status call that reports the end.
        if (TNavRAPIImpl::IsDeviceArea(area) && a) {
            EXPECT_EQ(f, 4500);
        }
    });
    if (TNavRAPIImpl::IsDeviceArea(area)) {
        // 4500 bytes make four full steps and one of 500, so the fifth status call has to be the
        // one that ends the transfer.
        EXPECT_EQ(polls, 5); // 1000 bytes per poll
    }
    EXPECT_EQ(session->GetPushExitStatus(area), 1);
    EXPECT_TRUE(session->FileExists("korvex\\test\\uk.DAT", area));

    const TFileList list = session->GetFileList(folder, "*.dat", area);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, "UK.dat");
    EXPECT_EQ(list[0].Size, 4500);

    // The source is relative and the target carries the area's root, so both forms have to work
    // within one call.
    EXPECT_TRUE(session->MoveFile("korvex\\Test\\UK.dat", root + "korvex\\Test\\GB.dat", area));
    EXPECT_FALSE(session->FileExists("korvex\\Test\\UK.dat", area));
    const QString back = dir.filePath("back.dat");
    ASSERT_TRUE(session->PullFile("korvex\\Test\\GB.dat", back, area));
    waitForTransfer([&](bool &a, int32_t &f, int32_t &d) { session->GetPullStatus(a, f, d); });
    EXPECT_EQ(session->GetPullExitStatus(area), 1);
    QFile pulled(back);
    ASSERT_TRUE(pulled.open(QIODevice::ReadOnly));
    EXPECT_EQ(pulled.readAll(), content);

    EXPECT_TRUE(session->DeleteFile("korvex\\Test\\GB.dat", area));
    EXPECT_TRUE(session->RemoveDirectory("korvex\\Test", area));
    EXPECT_FALSE(session->DirectoryExists("korvex\\Test", area));
    if (TNavRAPIImpl::IsDeviceArea(area))
        expectBracketed(journalLines());
    winpath::clearDriveRoots();
}

INSTANTIATE_TEST_SUITE_P(Areas, FileOperations, ::testing::Values(0, 1, 2),
                         [](const auto &info) { return std::string(info.param == 0 ? "DeviceMemory" : info.param == 1 ? "DeviceCard" : "PcCard"); });

// A PC card is listed with Windows' masks: "*.*" keeps names without an extension.
TEST_F(DeviceSession, PcCardListingsFollowWindowsMasks)
{
    addUnit({});
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    winpath::setDriveRoot('F', dir.filePath("pccard").toStdString());
    QDir().mkpath(dir.filePath("pccard/korvex/sub"));
    for (const char *name : {"curmaps.ini", "README", "Map.DAT", "x.dat.bak"}) {
        QFile f(dir.filePath("pccard/korvex/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    session->SetPCCardDrive("F:");
    auto names = [&](const char *mask) {
        QStringList n;
        for (const TFileListItem &r : session->GetFileList("korvex", mask, 2))
            n << r.Name;
        // The host lists a folder in no fixed order, so the names are sorted before they are
        // compared as one string.
        n.sort(Qt::CaseInsensitive);
        return n.join(',');
    };
    // "*.dat" has to match the whole name whatever its case, so it finds Map.DAT but not
    // x.dat.bak. "readme.*" finds README although it has no dot, and "*." finds names without an
    // extension, the folder sub among them.
    struct Case {
        const char *mask, *names;
    } cases[] = {
        {"*.*", "curmaps.ini,Map.DAT,README,sub,x.dat.bak"},
        {"*", "curmaps.ini,Map.DAT,README,sub,x.dat.bak"},
        {"*.dat", "Map.DAT"},
        {"readme.*", "README"},
        {"*.", "README,sub"},
        {"?ap.d?t", "Map.DAT"},
        {"*.ini", "curmaps.ini"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(c.mask), c.names) << c.mask;
    winpath::clearDriveRoots();
}

TEST_F(DeviceSession, RemovingTheRootOrClimbingOutIsRefused)
{
    addUnit({});
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    const QString card = dir.filePath("pccard");
    QDir().mkpath(card + "/korvex/maps");
    winpath::setDriveRoot('G', card.toStdString());
    session->SetPCCardDrive("G:");
    // These all lead to the area's root or above it: "korvex\\.." climbs back to the root, and one
    // more ".." leaves the area.
    for (const char *path : {"", "\\", "..", "korvex\\..", "korvex\\..\\.."}) {
        for (TStorageArea area : {0, 1, 2})
            EXPECT_FALSE(session->RemoveDirectory(path, area)) << path << " area " << int(area);
    }
    // The refusal alone would not show that nothing was deleted, so the folders of all three areas
    // are looked up on the host.
    EXPECT_TRUE(QFileInfo(card + "/korvex/maps").isDir());
    EXPECT_TRUE(QFileInfo(unitPath(0, "a/korvex/maps")).isDir());
    EXPECT_TRUE(QFileInfo(unitPath(0, "b/korvex/maps")).isDir());
    winpath::clearDriveRoots();
}

TEST_F(DeviceSession, PcCardFailuresRaiseAndTheSourceKeepsItsAttributes)
{
    TNavRAPIImpl *session = TNavRAPIManager::CreateInstance();
    const QString card = dir.filePath("pccard");
    QDir().mkpath(card + "/korvex");
    winpath::setDriveRoot('H', card.toStdString());
    session->SetPCCardDrive("H:");
    QFile source(card + "/korvex/ro.dat");
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("x");
    source.close();
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(source.fileName(), readOnly));
    ASSERT_TRUE(session->PullFile("korvex\\ro.dat", dir.filePath("copy.dat"), 2));
    // The mask leaves out Qt's bits for the current user, which depend on who runs the test, and
    // compares the owner, group and other bits.
    EXPECT_EQ(QFile::permissions(source.fileName()) & 0x7077, readOnly);
    // The exit status is read straight after PullFile, with no status calls between, unlike a
    // transfer to or from the unit.
    EXPECT_EQ(session->GetPullExitStatus(2), 1);

    // The calls are wrapped as functions so that one loop can catch them all. ADD_FAILURE does not
    // return, so a call that fails to throw still lets the next case run.
    struct Case {
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {[&] { session->DeleteFile("korvex\\missing.dat", 2); }, "Error reported during file delete from PC-based memory card"},
        {[&] { session->PullFile("korvex\\missing.dat", dir.filePath("x"), 2); }, "Error reported during file copy to PC-based memory card"},
        {[&] { session->MoveFile("korvex\\missing.dat", "korvex\\y.dat", 2); }, "Error reported during file move to PC-based memory card"},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message;
        } catch (const ENavRAPIFileOperationAbortedException &e) {
            EXPECT_EQ(e.Message, c.message);
        }
    }
    winpath::clearDriveRoots();
}

TEST_F(DeviceSession, PcCardFolderMovesWholeTrees)
{
    TNavRAPIImpl *session = TNavRAPIManager::CreateInstance();
    const QString card = dir.filePath("pccard");
    QDir().mkpath(card + "/old/maps/sub");
    // Files lie at three depths, so a move that takes along just the top folder's own files is
    // caught.
    for (const char *f : {"/old/a.ini", "/old/maps/m.dat", "/old/maps/sub/s.dat"}) {
        QFile file(card + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f);
    }
    winpath::setDriveRoot('J', card.toStdString());
    session->SetPCCardDrive("J:");
    EXPECT_TRUE(session->MoveDirectory("old", "new", 2));
    EXPECT_FALSE(QFileInfo::exists(card + "/old"));
    for (const char *f : {"/new/a.ini", "/new/maps/m.dat", "/new/maps/sub/s.dat"})
        EXPECT_TRUE(QFileInfo::exists(card + f)) << f;
    winpath::clearDriveRoots();
}

TEST_F(DeviceSession, MovePathsGetTheRootOnlyOnce)
{
    addUnit({});
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    QFile f(unitPath(0, "b/korvex/one.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(session->MoveFile("B:\\korvex\\one.dat", "korvex\\two.dat", 1));
    EXPECT_TRUE(QFileInfo::exists(unitPath(0, "b/korvex/two.dat")));
    EXPECT_TRUE(journalLines().filter("PelladorMoveFile(").last().contains("\"B:\\korvex\\one.dat\", \"B:\\korvex\\two.dat\""));
}

// The handheld editions' memory root is "\\", which every device path contains.
TEST_F(DeviceSession, MovePathsOfTheHandheldKeepTheirRoot)
{
    addUnit({});
    InitProductIdentity("TRP");
    // The destructor puts the product identity back even when an assertion ends the test early.
    struct TReset {
        ~TReset() { InitProductIdentity(QString()); }
    } reset;
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    try {
        // The source lacks the leading backslash and the target has it. Looking for the root
        // anywhere in the path would find the inner backslash of the source and leave it without a
        // root, so the start of the path has to decide.
        session->MoveFile("korvex\\sub\\one.dat", "\\korvex\\sub\\two.dat", 0);
    } catch (const std::exception &) {
        // only the paths the library was given matter here
    }
    const QStringList moves = journalLines().filter("PelladorMoveFile(");
    ASSERT_FALSE(moves.isEmpty());
    EXPECT_TRUE(moves.first().contains("\"\\korvex\\sub\\one.dat\", \"\\korvex\\sub\\two.dat\""))
        << moves.first().toStdString();
}

TEST_F(DeviceSession, FailedTransfersCarryTheLibrarysText)
{
    addUnit({});
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    try {
        // The source is missing on the PC, so the transfer cannot start and the exception comes
        // from PushFile itself, before any status call.
        session->PushFile(dir.filePath("missing.dat"), "korvex\\maps\\x.dat", 0);
        FAIL() << "no exception";
    } catch (const ENavRAPITransferFileException &e) {
        // The session's own sentence comes first, then a colon and the text the library gave for
        // the failure.
        EXPECT_EQ(e.Message, "Error pushing a file to the device: Cannot open source file (" + dir.filePath("missing.dat") + ")");
        EXPECT_EQ(session->LastErrorCode, "FilePush");
    }
    EXPECT_EQ(journalLines().filter("PelladorLoadFile(").size(), 3); // three attempts
    try {
        session->PullFile("korvex\\maps\\none.dat", dir.filePath("x"), 1);
        FAIL() << "no exception";
    } catch (const ENavRAPITransferFileException &e) {
        EXPECT_TRUE(e.Message.startsWith("Error pulling a file from the device: ")) << e.Message.toStdString();
    }
}

TEST_F(DeviceSession, InjectedExitCodesStallsAndCancel)
{
    addUnit({.bytesPerPoll = 10});
    // The unit will end this push with code 30, which the session reports as 6: the push table
    // further down takes 24 off, as for 26 to 2.
    ASSERT_TRUE(unitSetValue(root, 0, "Inject", "A:\\korvex\\maps\\bad.dat", "30"));
    ASSERT_TRUE(unitSetValue(root, 0, "Stall", "A:\\korvex\\maps\\slow.dat", "1"));
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    const QString pc = writePcFile("f.dat", QByteArray(100, 'x'));
    ASSERT_TRUE(session->PushFile(pc, "korvex\\maps\\bad.dat", 0));
    waitForTransfer([&](bool &a, int32_t &f, int32_t &d) { session->GetPushStatus(a, f, d); });
    EXPECT_EQ(session->GetPushExitStatus(0), 6);
    EXPECT_FALSE(session->FileExists("korvex\\maps\\bad.dat", 0)); // no partial file stays

    ASSERT_TRUE(session->PushFile(pc, "korvex\\maps\\slow.dat", 0));
    bool active = false;
    int32_t fileBytes = 0, doneBytes = 0;
    // Several status calls in a row show that a stalled transfer stays active at 0 bytes and is
    // not ended by the session until CancelPush.
    for (int i = 0; i < 3; ++i)
        session->GetPushStatus(active, fileBytes, doneBytes);
    EXPECT_TRUE(active);
    EXPECT_EQ(doneBytes, 0);
    EXPECT_TRUE(session->CancelPush());
    session->GetPushStatus(active, fileBytes, doneBytes);
    EXPECT_FALSE(active);
    EXPECT_EQ(session->GetPushExitStatus(0), 5);
    EXPECT_FALSE(session->FileExists("korvex\\maps\\slow.dat", 0));
    // The lock has to be released on the failed and the cancelled transfer too, so the whole
    // journal is checked at the end.
    expectBracketed(journalLines());
}

TEST_F(DeviceSession, WriteFailureOnTheUnitIsAFailedTransfer)
{
    // At 64 bytes a poll the 1000 bytes take 16 steps, so the failure comes up during the transfer
    // and not in PushFile, which still succeeds.
    addUnit({.bytesPerPoll = 64});
    const QString maps = unitPath(0, "a/korvex/maps");
    ASSERT_TRUE(QDir().mkpath(maps));
    // every write to the target fails with "no space left", as on a full card
    ASSERT_TRUE(QFile::link("/dev/full", maps + "/full.dat"));
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    const QString pc = writePcFile("f.dat", QByteArray(1000, 'x'));
    ASSERT_TRUE(session->PushFile(pc, "korvex\\maps\\full.dat", 0));
    waitForTransfer([&](bool &a, int32_t &f, int32_t &d) { session->GetPushStatus(a, f, d); });
    EXPECT_EQ(session->GetPushExitStatus(0), 3);
    // The target, here the link made above, has to be gone after the failure, so no broken map is
    // left on the unit.
    EXPECT_FALSE(session->FileExists("korvex\\maps\\full.dat", 0));

    // A second push in the same session shows that the failure leaves nothing behind that spoils
    // the next transfer.
    ASSERT_TRUE(session->PushFile(pc, "korvex\\maps\\fine.dat", 0));
    waitForTransfer([&](bool &a, int32_t &f, int32_t &d) { session->GetPushStatus(a, f, d); });
    EXPECT_EQ(session->GetPushExitStatus(0), 1);
    EXPECT_EQ(QFileInfo(maps + "/fine.dat").size(), 1000);
}

// One row of a mapping table: the library's exit code and the value the session reports for it.
struct TExitCase {
    int32_t code;
    int32_t mapped;
};

// GoogleTest finds this by argument type and prints a row as "36_to_0" instead of its raw bytes.
void PrintTo(const TExitCase &c, std::ostream *os) { *os << c.code << "_to_" << c.mapped; }

// 0 becomes 1, the value for success, and 36 becomes 0. The codes tested from 37 to 45 lose 35, so
// 37 gives 2 and 45 gives 10. Codes outside the range, such as 46, 25 and -1, give 3.
class PullExitStatus : public ::testing::TestWithParam<TExitCase> {};
TEST_P(PullExitStatus, Maps) { EXPECT_EQ(MapPullExitCode(GetParam().code), GetParam().mapped) << GetParam().code; }
INSTANTIATE_TEST_SUITE_P(Codes, PullExitStatus,
                         ::testing::Values(TExitCase{0, 1}, TExitCase{36, 0}, TExitCase{37, 2}, TExitCase{38, 3},
                                           TExitCase{39, 4}, TExitCase{45, 10}, TExitCase{46, 3}, TExitCase{25, 3},
                                           TExitCase{-1, 3}));

// The same scheme with another base: 25 becomes 0, and the codes tested from 26 to 35 lose 24, so
// 35 gives 11. 36 and 47 belong to other transfers and give 3.
class PushExitStatus : public ::testing::TestWithParam<TExitCase> {};
TEST_P(PushExitStatus, Maps) { EXPECT_EQ(MapPushExitCode(GetParam().code), GetParam().mapped) << GetParam().code; }
INSTANTIATE_TEST_SUITE_P(Codes, PushExitStatus,
                         ::testing::Values(TExitCase{0, 1}, TExitCase{25, 0}, TExitCase{26, 2}, TExitCase{27, 3},
                                           TExitCase{28, 4}, TExitCase{35, 11}, TExitCase{36, 3}, TExitCase{47, 3}));

// Here 47 becomes 0 and the codes tested from 48 to 54 lose 46, so 54 gives 8. 55 and the pull
// code 36 fall outside and give 3.
class FirmwareExitStatus : public ::testing::TestWithParam<TExitCase> {};
TEST_P(FirmwareExitStatus, Maps) { EXPECT_EQ(MapFirmwareExitCode(GetParam().code), GetParam().mapped) << GetParam().code; }
INSTANTIATE_TEST_SUITE_P(Codes, FirmwareExitStatus,
                         ::testing::Values(TExitCase{0, 1}, TExitCase{47, 0}, TExitCase{48, 2}, TExitCase{49, 3},
                                           TExitCase{50, 4}, TExitCase{54, 8}, TExitCase{55, 3}, TExitCase{36, 3}));

TEST_F(DeviceSession, ExitStatusReachesThroughTheLibrary)
{
    addUnit({});
    // The bootloader load will end with code 51, which the firmware table turns into 5, that is 51
    // less 46.
    ASSERT_TRUE(unitSetValue(root, 0, "Inject", "@bootloader", "51"));
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->LoadBootloader(writePcFile("boot.bin", QByteArray(10, 'b'))));
    waitForTransfer([&](bool &a, int32_t &f, int32_t &d) { session->GetBootloaderStatus(a, f, d); });
    EXPECT_EQ(session->GetBootloaderExitStatus(), 5);
    // A firmware load without an injected code follows in the same session and must report
    // success, not the bootloader's result.
    ASSERT_TRUE(session->LoadGPSFirmware(writePcFile("gps.bin", QByteArray(10, 'g'))));
    waitForTransfer([&](bool &a, int32_t &f, int32_t &d) { session->GetGPSFirmwareStatus(a, f, d); });
    EXPECT_EQ(session->GetGPSFirmwareExitStatus(), 1);
}

// Filled by captureMessage while it stands in for the message display; the test that installs it
// sets the count to zero first.
QString lastMessage;
int messageCount = 0;
void captureMessage(const QString &text)
{
    lastMessage = text;
    ++messageCount;
}

TEST_F(DeviceSession, LibraryWithoutAnEntryPointIsRefusedAndUnloaded)
{
    addUnit({});
    useLibrary("libostrabel_incomplete.so");
    // The notice about a missing entry is given once and then remembered, so it is reset here in
    // case an earlier test has used it up.
    TPelladorWrapper::ResetMissingEntryNotice();
    messageCount = 0;
    const TShowMessageHandler previous = SetShowMessageHandler(captureMessage);
    TNavRAPIImpl *session = TNavRAPIManager::CreateInstance();
    // A library that loads but lacks an entry shows its message and then throws EAbort; one that
    // cannot be found throws an initialisation error, as the next test shows.
    EXPECT_THROW(session->LoadSession(), EAbort);
    const QString name = QStringLiteral(KX_DESKTOP_BIN_DIR "/libostrabel_incomplete.so");
    EXPECT_EQ(lastMessage, "Proc PelladorGetFileHash in " + name
                               + " failed to load.  This DLL does not have all the required entrypoints.");
    EXPECT_FALSE(session->SessionLoaded());
    EXPECT_FALSE(session->StorageAvailable()); // nothing goes through a half-bound library
    TNavRAPIImpl *connected = nullptr;
    // ConnectWithRetry turns the failed load into false and lets no exception out, and its
    // repeated attempts must not show the message again.
    EXPECT_FALSE(TNavRAPIManager::ConnectWithRetry(connected));
    EXPECT_FALSE(TNavRAPIManager::ConnectWithRetry(connected));
    EXPECT_EQ(messageCount, 1); // not once per retry
    SetShowMessageHandler(previous);

    // Going back to the complete library has to work in the same process, so the refused one must
    // leave no binding behind.
    useLibrary("libostrabel.so");
    EXPECT_TRUE(TNavRAPIManager::ConnectWithRetry(connected));
}

TEST_F(DeviceSession, MissingLibraryIsAnInitialisationError)
{
    useLibrary("libnosuchlink.so");
    TNavRAPIImpl *session = TNavRAPIManager::CreateInstance();
    try {
        session->LoadSession();
        FAIL() << "no exception";
    } catch (const ENavRAPIInitialisationException &e) {
        EXPECT_EQ(e.Message, "Error creating Ostrabel session");
        EXPECT_EQ(session->LastErrorCode, "Initialisation");
    }
    EXPECT_FALSE(session->SessionLoaded());
}

TEST_F(DeviceSession, BindingDetails)
{
    addUnit({});
    useLibrary("libostrabel.so", 7);
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    ASSERT_TRUE(session->SessionLoaded());
    // Exactly one line with this argument list may appear, so a changed argument or a repeated
    // load fails the test.
    EXPECT_TRUE(journalLines().filter(QRegularExpression("^LoadDevice\\(0, \"pellador.dll\", 3, 2000, 0\\)")).size() == 1)
        << journalLines().join('\n').toStdString();
    EXPECT_EQ(session->Wrapper->GetErrorText(9999), "Device is not loaded.");
    try {
        session->Connect(); // not plugged in? it is: connect, unplug, fail
        ASSERT_TRUE(unitPlug(root, 0, false));
        session->Connect();
        FAIL() << "no exception";
    } catch (const ENavRAPIInitialisationException &e) {
        EXPECT_EQ(e.Message, "Error connecting to device: No device connected (unit 0)");
    }
    // a record of another kind carries no text, whatever its text field holds
    ASSERT_TRUE(unitSetValue(root, 0, "Errors", "Kind", "1"));
    try {
        session->Connect();
        FAIL() << "no exception";
    } catch (const ENavRAPIInitialisationException &e) {
        EXPECT_EQ(e.Message, "Error connecting to device");
    }
    // 300 letters are cut to 260, the length of MAX_PATH on Windows; a shorter path passes
    // unchanged.
    EXPECT_EQ(TNavRAPIImpl::CopyWidePath(QString(300, 'p')).size(), 260u);
    EXPECT_EQ(TNavRAPIImpl::CopyWidePath("short"), u"short");
}

} // namespace

namespace {

class SmallCommands : public DeviceSession {};

TEST_F(SmallCommands, IdentityProcessesRegistryAndFormat)
{
    addUnit({.deviceId = 4711});
    ASSERT_TRUE(unitSetValue(root, 0, "Unit", "Processes", "gwes.exe,Trailon.exe"));
    ASSERT_TRUE(unitSetValue(root, 0, "Unit", "GpsVersion", "2.4.17"));
    // The unit's entry holds the key and the value name in one path; below, the key is opened
    // first and InstallDir is then asked for by name.
    ASSERT_TRUE(unitSetValue(root, 0, "Registry", "Software\\Korvex\\Trailon\\InstallDir", "\\Program Files\\Korvex"));
    ASSERT_TRUE(unitSetValue(root, 0, "Metrics", "0", "320"));
    TNavRAPIImpl *session = connect();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->StorageAvailable());

    TOstrabelDeviceId id{};
    EXPECT_EQ(session->GetDeviceID(id), 1);
    EXPECT_EQ(id.deviceId, 4711u);
    TOstrabelGpsVersion gps{};
    EXPECT_EQ(session->GetGpsDeviceVersion(gps), 1);
    // Packs the three parts into one number so that one comparison checks them all: 2.4.17 gives
    // 20000 + 400 + 17.
    EXPECT_EQ(gps.major * 10000 + gps.minor * 100 + gps.build, 20417);
    QStringList processes;
    session->GetProcessList(processes);
    EXPECT_EQ(processes, QStringList({"gwes.exe", "Trailon.exe"}));
    EXPECT_EQ(session->GetSystemMetrics(0), 320);

    uint32_t key = 0, type = 0;
    ASSERT_EQ(session->DeviceRegOpenKey(0x80000002u, "Software\\Korvex\\Trailon", 0, 0, key), 1);
    // Zeroed because the text is read below as UTF-16 up to its first zero character; the rest of
    // the buffer supplies one when the value is shorter.
    uint8_t data[128] = {};
    uint32_t size = sizeof data;
    ASSERT_EQ(session->DeviceRegQueryValue(key, "InstallDir", nullptr, type, data, size), 1);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(data)), "\\Program Files\\Korvex");
    EXPECT_EQ(session->DeviceRegQueryValue(key, "Missing", nullptr, type, data, size), 0);
    EXPECT_EQ(session->DeviceRegCloseKey(key), 1);
    // Closing the same key again must fail, which shows that the first call really gave it up.
    EXPECT_EQ(session->DeviceRegCloseKey(key), 0);

    EXPECT_TRUE(session->ResetDevice());
    // Puts something on the card for the format to remove; the checks after it show the card's
    // folder gone and the unit's own memory untouched.
    QFile map(unitPath(0, "b/korvex/maps/x.dat"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.close();
    EXPECT_TRUE(session->FormatDeviceCard());
    EXPECT_FALSE(QFileInfo::exists(unitPath(0, "b/korvex")));
    EXPECT_TRUE(QFileInfo::exists(unitPath(0, "a/korvex/maps")));

    // registry and metrics go without the device lock, the rest within it
    const QStringList lines = journalLines();
    for (const QString &line : lines.filter(QRegularExpression("^Pellador(Reg|GetSystemMetrics)")))
        EXPECT_TRUE(line.endsWith("[lock 0]")) << line.toStdString();
    EXPECT_TRUE(lines.filter("PelladorGenericCommand(1, 1, 2, 0)").size() == 1);
    // The format must name area 1 with the card's root, and must be sent once.
    EXPECT_TRUE(lines.filter("PelladorFormatMedia(1, \"B:\\\")").size() == 1);
}

TEST_F(SmallCommands, InstallFolderOfThePocketPcEditions)
{
    // The folder for programs has a local name on some units, so the one present in memory
    // decides: "Programmi" is found and used for SAB, which adds its own subfolder. With none
    // present the English name is the fallback.
    struct Case {
        const char *product;
        const char *folder; // present in device memory
        const char *want;
    } cases[] = {
        {"TRP", "Programmdateien", "Programmdateien\\Korvex\\"},
        {"SAB", "Programmi", "Programmi\\Korvex\\Sabrel\\"},
        {"TRP", nullptr, "Program Files\\Korvex\\"},
        {"WYV", "Program Files", ""},
    };
    addUnit({});
    for (const Case &c : cases) {
        // Memory is emptied for each case, or the folder left by an earlier one could be found in
        // place of the one under test.
        QDir(unitPath(0, "a")).removeRecursively();
        QDir().mkpath(unitPath(0, "a"));
        if (c.folder)
            QDir().mkpath(unitPath(0, QString("a/") + c.folder));
        // The identity is set before connecting, since the expected folder depends on the product
        // as well as on what is in memory.
        InitProductIdentity(c.product);
        TNavRAPIImpl *session = connect();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->GetInstallFolder(), c.want) << c.product;
    }
}

} // namespace
