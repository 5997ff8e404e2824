// Tests of the serial port: COM numbers to devices, bytes from the far end, reopening only on
// change, a missing port tried once or until abort, host open errors, and the fake receiver's rate.
#include "QCCom32.h"
#include "fakeserialport.h"
#include "platform.h"
#include "uShowMessage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Shared by all counting ports, because the factory hands the port to TQCCom32 and the tests keep
// no pointer to it; SetUp puts it back to zero.
int hostOpens = 0;

// The host port, counting its opens.
class TCountingPort : public ISerialPort {
public:
    // The comma operator raises the count before the inner open runs, so a failed open counts as
    // well.
    bool open(const QString &d, int b, bool h) override { return ++hostOpens, inner->open(d, b, h); }
    void close() override { inner->close(); }
    bool isOpen() const override { return inner->isOpen(); }
    qint64 bytesWaiting() override { return inner->bytesWaiting(); }
    QByteArray read(qint64 n) override { return inner->read(n); }
    QString errorString() const override { return inner->errorString(); }
    std::unique_ptr<ISerialPort> inner = makeHostSerialPort();
};

class SerialPort : public ::testing::Test {
protected:
    void SetUp() override { hostOpens = 0; }
    void TearDown() override
    {
        // The mapping sits in the process environment and would otherwise still redirect COM
        // numbers in the next test.
        qunsetenv("KX_COMPORTS");
        // socat relays until it is stopped; waiting after terminate lets it exit before the
        // fixture's members, among them the folder with its links, are destroyed.
        if (socat.state() != QProcess::NotRunning) {
            socat.terminate();
            socat.waitForFinished();
        }
    }
    // A pseudo-terminal pair: COM3 is one end, `other` the far one.
    bool startPair()
    {
        if (QStandardPaths::findExecutable("socat").isEmpty())
            return false;
        ours = dir.filePath("com3");
        other = dir.filePath("far");
        // raw and echo=0 pass bytes through unchanged and unrepeated, and link gives each end a
        // fixed path, since the system picks the real terminal names.
        socat.start("socat", {"pty,raw,echo=0,link=" + ours, "pty,raw,echo=0,link=" + other});
        // The links appear some time after the process starts, so this polls for up to 200 times
        // 10 ms, about two seconds.
        for (int i = 0; i < 200 && !(QFileInfo::exists(ours) && QFileInfo::exists(other)); ++i)
            QThread::msleep(10);
        qputenv("KX_COMPORTS", ("3=" + ours).toUtf8());
        Platform().makeSerialPort = [] { return std::make_unique<TCountingPort>(); };
        return QFileInfo::exists(ours) && QFileInfo::exists(other);
    }
    // Asks the terminal itself through a second descriptor, so the tests see the speed really in
    // force and not a stored setting. A failed open or query gives 0.
    speed_t speedOf(const QString &path)
    {
        // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the terminal
        // from becoming the test's controlling one.
        const int fd = ::open(QFile::encodeName(QFileInfo(path).canonicalFilePath()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        termios t{};
        const int r = fd >= 0 ? tcgetattr(fd, &t) : -1;
        if (fd >= 0)
            ::close(fd);
        return r == 0 ? cfgetispeed(&t) : speed_t(0);
    }
    void writeFar(const QByteArray &bytes)
    {
        QFile f(other);
        // A failed assertion here leaves just this helper; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        f.write(bytes);
    }

    TPlatformGuard guard;
    QTemporaryDir dir;
    QProcess socat;
    QString ours, other;
};

TEST_F(SerialPort, ComNumbersMapToDevices)
{
    qputenv("KX_COMPORTS", "1=/dev/ttyUSB0; 12 = /tmp/gps");
    EXPECT_EQ(SerialPortDevice(1), "/dev/ttyUSB0");
    EXPECT_EQ(SerialPortDevice(12), "/tmp/gps");
    // COM2 is not in the mapping, so the default applies, which counts from zero: 2 gives ttyS1.
    EXPECT_EQ(SerialPortDevice(2), "/dev/ttyS1");
    EXPECT_EQ(SerialPortDevice(0), "");
    EXPECT_EQ(SerialPortDevice(-1), "");
}

TEST_F(SerialPort, BytesWrittenAtTheFarEndComeBackWithoutWaiting)
{
    if (!startPair())
        GTEST_SKIP() << "socat is not installed";
    TQCCom32 com;
    com.SetPort(3);
    com.SetBaud(4800);
    QByteArray text = "stale";
    com.ReadResponse(text); // opens the closed port first; nothing waits
    EXPECT_TRUE(com.Opened());
    EXPECT_TRUE(text.isEmpty());
    // The speed was set while the port was closed, so this shows that the open inside ReadResponse
    // applied it.
    EXPECT_EQ(speedOf(ours), speed_t(B4800));
    const QByteArray sentence = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
    writeFar(sentence);
    QByteArray got;
    // ReadResponse returns what has arrived so far, perhaps part of the sentence, so the pieces
    // are joined for at most 200 rounds of 5 ms.
    for (int i = 0; i < 200 && got.size() < sentence.size(); ++i) {
        com.ReadResponse(text);
        got += text;
        QThread::msleep(5);
    }
    EXPECT_EQ(got, sentence);
    EXPECT_FALSE(com.InUse());
    EXPECT_EQ(com.InCount(), 0);
}

TEST_F(SerialPort, SettingsReopenOnlyWhenOpenAndChanged)
{
    if (!startPair())
        GTEST_SKIP() << "socat is not installed";
    TQCCom32 com;
    com.SetPort(3);
    com.SetBaud(19200); // closed: only stored
    EXPECT_EQ(hostOpens, 0);
    EXPECT_FALSE(com.Opened());
    ASSERT_TRUE(com.Open());
    EXPECT_EQ(hostOpens, 1);
    EXPECT_EQ(speedOf(ours), speed_t(B19200));
    com.SetBaud(19200);
    EXPECT_EQ(hostOpens, 1);
    com.SetBaud(4800);
    EXPECT_EQ(hostOpens, 2);
    EXPECT_TRUE(com.Opened());
    EXPECT_EQ(speedOf(ours), speed_t(B4800));
    com.SetHandshaking(hsHardware);
    EXPECT_EQ(hostOpens, 3);
    com.SetHandshaking(hsHardware);
    com.SetPort(3);
    EXPECT_EQ(hostOpens, 3);
    com.Close();
    EXPECT_FALSE(com.Opened());
    EXPECT_EQ(com.InCount(), 0);
}

// The port belongs to the TQCCom32 that asked for it, so this pointer is read while that object is
// still alive.
TFakeSerialPort *lastFake = nullptr;

TEST_F(SerialPort, AMissingPortIsTriedOnceSilentlyOrUntilAbort)
{
    Platform().makeSerialPort = [] {
        auto p = std::make_unique<TFakeSerialPort>();
        p->Present = false;
        lastFake = p.get();
        return p;
    };
    QStringList asked;
    // AskRetry is static and the handler below refers to a local list, so the old handler must be
    // back before the test returns.
    const auto savedAsk = TQCCom32::AskRetry;
    TQCCom32::AskRetry = [&asked](const QString &text) {
        asked << text;
        // The first question makes the size 1 and asks for a retry, the second makes it 2 and
        // aborts: two opens and two questions in the case with errors shown.
        return asked.size() < 2; // Retry once, then Abort
    };
    struct Case {
        bool showErrors;
        int port;
        int opens;
        int questions;
    } cases[] = {{false, 9, 1, 0}, {true, 9, 2, 2}, {false, 0, 1, 0}, {false, -1, 1, 0}};
    for (const Case &c : cases) {
        asked.clear();
        TQCCom32 com;
        com.ShowErrors = c.showErrors;
        com.SetPort(c.port);
        EXPECT_FALSE(com.Open());
        EXPECT_EQ(lastFake->Opens, c.opens) << c.showErrors << " " << c.port;
        EXPECT_EQ(asked.size(), c.questions);
        for (const QString &q : asked)
            EXPECT_EQ(q, "Error opening COM9: No such file or directory");
        QByteArray text = "x";
        // Turned off first because ReadResponse tries to open the closed port again and would
        // otherwise ask more questions.
        com.ShowErrors = false;
        com.ReadResponse(text); // a read on a port that cannot open is empty
        EXPECT_TRUE(text.isEmpty());
    }
    TQCCom32::AskRetry = savedAsk;
}

TEST_F(SerialPort, HostPortReportsWhyItCannotOpen)
{
    qputenv("KX_COMPORTS", ("4=" + dir.filePath("nothing")).toUtf8());
    Platform().makeSerialPort = [] { return std::make_unique<TCountingPort>(); };
    QString question;
    const auto savedAsk = TQCCom32::AskRetry;
    // Stores the text and yields false, which aborts after the first question.
    TQCCom32::AskRetry = [&question](const QString &text) { return question = text, false; };
    TQCCom32 com;
    com.SetPort(4);
    EXPECT_FALSE(com.Open());
    EXPECT_TRUE(question.startsWith("Error opening COM4: ")) << question.toStdString();
    // The system's wording differs between hosts, so the test asks just for some text after the
    // prefix.
    EXPECT_GT(question.size(), QString("Error opening COM4: ").size());
    TQCCom32::AskRetry = savedAsk;
}

TEST_F(SerialPort, TheFakeReceiverAnswersAtItsOwnRateOnly)
{
    Platform().makeSerialPort = [] {
        auto p = std::make_unique<TFakeSerialPort>();
        p->Script = "$GPGGA\r\n";
        p->AnswerBaud = 4800;
        return p;
    };
    TQCCom32 com;
    // The first read opens the fake at 9600 and gets nothing; once the speed matches AnswerBaud,
    // the same object reads the whole script.
    com.SetBaud(9600);
    QByteArray text;
    com.ReadResponse(text);
    EXPECT_TRUE(text.isEmpty());
    com.SetBaud(4800);
    com.ReadResponse(text);
    EXPECT_EQ(text, "$GPGGA\r\n");
}

} // namespace
