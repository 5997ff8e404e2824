// JPEG pictures of the forms, decoded by libjpeg.
#pragma once

#include <QImage>
#include <QString>

// The picture as 32-bit RGB; a null image for a file that is missing or not a readable JPEG.
QImage ReadJpegFile(const QString &fileName);
