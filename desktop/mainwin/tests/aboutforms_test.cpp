// The About form as splash and as About box, its picture decoded by libjpeg, and the two
// update result forms.
#include "Commons.h"
#include "uAbout.h"
#include "uJpeg.h"
#include "uLabelButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Each of the three channels may differ by up to the tolerance, inclusive: with 6, a red of 249
// matches 255 and 248 does not. Alpha is not compared.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// ImageMagick writes the JPEG; libjpeg must give back its pixels.
TEST(AboutPicture, ImageMagickJpegDecodesToItsPixels)
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("blocks.jpg");
    // four 16x16 blocks: red, green / blue, white; at quality 100 without chroma subsampling
    // each block's middle comes back within a few levels
    QProcess magick;
    // QProcess passes the arguments without a shell, so the parentheses need no escaping. Each
    // bracketed pair is joined side by side, then -append stacks the two rows.
    magick.start(QStringLiteral(KX_IMAGEMAGICK),
                 {"(", "-size", "16x16", "xc:#FF0000", "xc:#00FF00", "+append", ")", "(", "-size", "16x16",
                  "xc:#0000FF", "xc:#FFFFFF", "+append", ")", "-append", "-quality", "100", "-sampling-factor", "1x1",
                  jpeg});
    // This is false when the program could not start or ran past 30 seconds; the exit code means
    // something only after it succeeds.
    ASSERT_TRUE(magick.waitForFinished(30000));
    ASSERT_EQ(magick.exitCode(), 0) << magick.readAllStandardError().toStdString();
    const QImage image = ReadJpegFile(jpeg);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(32, 32));
    const struct {
        int x, y;
        QRgb colour;
    } blocks[] = {{8, 8, qRgb(255, 0, 0)}, {24, 8, qRgb(0, 255, 0)}, {8, 24, qRgb(0, 0, 255)}, {24, 24, qRgb(255, 255, 255)}};
    // The samples sit in the middle of the blocks, 8 and 16 + 8 = 24, away from the edges where
    // JPEG blurs neighbouring colours.
    for (const auto &b : blocks)
        EXPECT_TRUE(near(image.pixel(b.x, b.y), b.colour, 6))
            << b.x << "," << b.y << ": " << std::hex << image.pixel(b.x, b.y);
    // a grey JPEG comes out as RGB too
    magick.start(QStringLiteral(KX_IMAGEMAGICK), {"-size", "8x4", "xc:#808080", "-colorspace", "Gray", "-quality", "100",
                                                 dir.filePath("grey.jpg")});
    ASSERT_TRUE(magick.waitForFinished(30000));
    const QImage grey = ReadJpegFile(dir.filePath("grey.jpg"));
    // A failed conversion ends here too, as a missing file gives a null image of size 0x0, and
    // pixel() needs coordinates inside the image.
    ASSERT_EQ(grey.size(), QSize(8, 4));
    EXPECT_TRUE(near(grey.pixel(3, 2), qRgb(128, 128, 128), 3));
}

// ReadJpegFile reports failure by a null image, so each case checks only isNull().
TEST(AboutPicture, BrokenFilesGiveNoPicture)
{
    QTemporaryDir dir;
    QProcess magick;
    magick.start(QStringLiteral(KX_IMAGEMAGICK), {"-size", "64x64", "plasma:", "-quality", "80", dir.filePath("whole.jpg")});
    ASSERT_TRUE(magick.waitForFinished(30000));
    QFile whole(dir.filePath("whole.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // The intact file must decode first; otherwise a reader that refuses everything would pass the
    // cases below.
    ASSERT_FALSE(ReadJpegFile(dir.filePath("whole.jpg")).isNull());
    // Twenty bytes end long before any pixel data, and the 24 counts the whole literal.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"header only", bytes.left(20)},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1a\n this is no jpeg", 24)},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        QFile f(dir.filePath("broken.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing flushes the buffered bytes before the reader opens the file by name.
        f.close();
        EXPECT_TRUE(ReadJpegFile(f.fileName()).isNull()) << c.name;
    }
    EXPECT_TRUE(ReadJpegFile(dir.filePath("missing.jpg")).isNull());
}

TEST(AboutForms, SplashAndAboutBox)
{
    // The product identity outlives the forms, so it is set before each one is built and again at
    // the end, keeping RDQ from later tests.
    InitProductIdentity("WYV");
    TfrmAbout splash;
    splash.SetSplashMode(true);
    splash.show();
    QApplication::processEvents();
    EXPECT_TRUE(splash.windowTitle().isEmpty());
    // A child of a hidden window is never visible, so these two checks tell something only after
    // show().
    EXPECT_FALSE(splash.redtAboutText->isVisible());
    EXPECT_FALSE(splash.lblClose->isVisible());
    EXPECT_EQ(splash.lblTrailonVer->text(), "Trailon Desktop 2005");

    InitProductIdentity("RDQ");
    TfrmAbout about;
    about.SetSplashMode(false);
    about.show();
    QApplication::processEvents();
    EXPECT_TRUE(about.redtAboutText->isVisible());
    EXPECT_TRUE(about.lblClose->isVisible());
    EXPECT_EQ(about.lblTrailonVer->text(), GetProductTitle());
    // Without this, the check above would also pass if GetProductTitle returned the splash's text.
    EXPECT_NE(about.lblTrailonVer->text(), "Trailon Desktop 2005");
    InitProductIdentity("");
}

TEST(AboutForms, UpdateResultForms)
{
    TfrmSoftwareUpdateFail fail;
    fail.Reasons = "The unit did not come back after its reset.";
    fail.show();
    QApplication::processEvents();
    EXPECT_EQ(fail.memReasons->toPlainText(), fail.Reasons);
    // The form is on the stack and is read again afterwards, so OKClick may hide it but not delete
    // it.
    fail.OKClick();
    EXPECT_FALSE(fail.isVisible());
    TfrmSoftwareUpdateSuccess success;
    success.show();
    QApplication::processEvents();
    success.OKClick();
    EXPECT_FALSE(success.isVisible());
}

} // namespace
