// The desktop benchmarks' common set-up: the arguments, a plugged simulated unit and a
// set of files of pseudo-random bytes.
#pragma once

#include "unitlayout.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <random>

struct TBenchSet {
    int fileCount = 20;
    int megabytes = 5;
    long long perPoll = 1 << 20;
    double totalMB() const { return double(fileCount) * megabytes; }
};

// [files] [MB per file] [bytes per status poll]
inline TBenchSet benchArgs(int argc, char **argv)
{
    TBenchSet s;
    if (argc > 1) s.fileCount = std::atoi(argv[1]);
    if (argc > 2) s.megabytes = std::atoi(argv[2]);
    if (argc > 3) s.perPoll = std::atoll(argv[3]);
    return s;
}

// Unit 0 under dir/units, plugged, with room for three copies of the set; its root or empty.
inline std::string benchUnit(const QTemporaryDir &dir, const TBenchSet &set)
{
    const std::string root = dir.filePath("units").toStdString();
    qputenv("KX_UNIT_ROOT", QByteArray::fromStdString(root));
    TUnitSettings settings;
    settings.memoryBytes = (long long)(set.totalMB() * 3) << 20;
    settings.bytesPerPoll = set.perPoll;
    return unitCreate(root, settings) && unitPlug(root, 0, true) ? root : std::string();
}

// The set's files in folder, named by pattern ("%1" the three-digit number); empty on failure.
inline QStringList benchFiles(const QString &folder, const QString &pattern, const TBenchSet &set)
{
    QStringList files;
    std::mt19937 random(42);
    QByteArray block(1 << 20, 0);
    QDir().mkpath(folder);
    for (int i = 0; i < set.fileCount; ++i) {
        QFile f(folder + "/" + pattern.arg(i, 3, 10, QChar('0')));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        for (int m = 0; m < set.megabytes; ++m) {
            for (char &c : block)
                c = char(random());
            f.write(block);
        }
        files << f.fileName();
    }
    return files;
}
