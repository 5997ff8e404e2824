/*
 * Reads the whole file into memory, lets libjpeg decompress it to 24-bit RGB and returns a 32-bit
 * conversion. A file that cannot be opened, is empty or fails to decode gives a null image.
 */
#include "uJpeg.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

struct TJpegError {
    // Must stay the first member: libjpeg hands back only this part's address, which onJpegError
    // casts to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void onJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TJpegError *>(info->err)->back, 1);
}

void silent(j_common_ptr) {}

// Everything libjpeg touches lives here, so the jump back skips no destructor.
bool decode(const QByteArray &bytes, QImage &image)
{
    jpeg_decompress_struct info{};
    TJpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    error.manager.output_message = silent;
    // Set before jpeg_create_decompress, which can itself fail; info starts zeroed, so destroying
    // it is harmless even then.
    if (setjmp(error.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width > 16384 || info.output_height > 16384) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        // Rows are fetched singly because QImage pads each to four bytes: 5 pixels take 15 bytes
        // but occupy 16.
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage ReadJpegFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty()) return {};
    QImage image;
    if (!decode(bytes, image)) return {};
    return image.convertToFormat(QImage::Format_RGB32);
}
