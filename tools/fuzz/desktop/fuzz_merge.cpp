// Five INI texts (old and new catalogue, old and new areas, removal list) split at the
// byte 0x01: the merge either writes or leaves every file as it was.
#include "MergeIni.h"

#include <QByteArrayList>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir *dir;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!dir)
        dir = new QTemporaryDir;
    const QByteArrayList parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\x01');
    const char *names[] = {"old.ini", "curmaps.ini", "oldDCA.ini", "DCA.ini", "deleteMpas.ini"};
    QString paths[5];
    QByteArray before[5];
    for (int i = 0; i < 5; ++i) {
        paths[i] = dir->filePath(names[i]);
        before[i] = parts.value(i);
        QFile f(paths[i]);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(before[i]);
    }
    const int r = TMergeIni().Merge(paths[0], paths[1], paths[2], paths[3], paths[4]);
    if (r != 0 && r != -5)
        __builtin_trap();
    for (int i = 0; i < 5; ++i)
        if ((r == -5 || i == 0 || i == 2) && readAll(paths[i]) != before[i])
            __builtin_trap(); // an aborted merge and the old files change nothing
    return 0;
}
