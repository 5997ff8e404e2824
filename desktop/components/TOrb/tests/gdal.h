#pragma once
// GDAL's command-line tools as the oracle of the layer readers: conversions made at test
// time, layer counts and extents, and each feature's geometry and attributes from CSV.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <vector>

namespace gdal {

inline bool Available() { return !QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty(); }

// Runs a GDAL tool; its standard output, or "" when it fails.
inline QByteArray Run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

inline bool ToMIF(const QString &from, const QString &to, const QStringList &options = {})
{
    Run(QStringLiteral("ogr2ogr"), QStringList{QStringLiteral("-f"), QStringLiteral("MapInfo File"), QStringLiteral("-dsco"),
                                               QStringLiteral("FORMAT=MIF")} + options + QStringList{to, from});
    return QFile::exists(to);
}

struct TBox {
    double MinX = std::numeric_limits<double>::max(), MinY = MinX;
    double MaxX = -std::numeric_limits<double>::max(), MaxY = MaxX;
    void Add(double x, double y)
    {
        MinX = std::min(MinX, x);
        MinY = std::min(MinY, y);
        MaxX = std::max(MaxX, x);
        MaxY = std::max(MaxY, y);
    }
};

struct TSummary {
    int Count = -1;
    TBox Extent;
};

// Feature count and extent as `ogrinfo -al -so` prints them.
inline TSummary Summary(const QString &file)
{
    const QString out = QString::fromUtf8(Run(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-so"), file}));
    TSummary s;
    const QRegularExpressionMatch c = QRegularExpression(QStringLiteral("Feature Count: (\\d+)")).match(out);
    if (c.hasMatch())
        s.Count = c.captured(1).toInt();
    const QRegularExpressionMatch e =
        QRegularExpression(QStringLiteral("Extent: \\(([-\\d.]+), ([-\\d.]+)\\) - \\(([-\\d.]+), ([-\\d.]+)\\)")).match(out);
    if (e.hasMatch()) {
        s.Extent.Add(e.captured(1).toDouble(), e.captured(2).toDouble());
        s.Extent.Add(e.captured(3).toDouble(), e.captured(4).toDouble());
    }
    return s;
}

struct TFeature {
    int Points = 0;
    TBox Box;
    QStringList Fields; // the attributes after the geometry, in file order
};

// One CSV line split at commas outside double quotes, quotes removed.
inline QStringList SplitCsv(const QString &line)
{
    QStringList out(1);
    bool quoted = false;
    for (qsizetype k = 0; k < line.size(); ++k) {
        const QChar c = line[k];
        if (c == QLatin1Char('"')) {
            if (quoted && k + 1 < line.size() && line[k + 1] == QLatin1Char('"'))
                out.last() += line[++k];
            else
                quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            out << QString();
        } else {
            out.last() += c;
        }
    }
    return out;
}

// Every feature of a file through `ogr2ogr -f CSV -lco GEOMETRY=AS_WKT`.
inline std::vector<TFeature> Features(const QString &file, const QString &workDir)
{
    const QString csv = workDir + QStringLiteral("/features.csv");
    QFile::remove(csv);
    Run(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("CSV"), QStringLiteral("-lco"), QStringLiteral("GEOMETRY=AS_WKT"), csv, file});
    QFile f(csv);
    std::vector<TFeature> features;
    if (!f.open(QIODevice::ReadOnly))
        return features;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    static const QRegularExpression pair(QStringLiteral("(-?[\\d.eE+-]+) (-?[\\d.eE+-]+)"));
    for (qsizetype l = 1; l < lines.size(); ++l) {
        QStringList fields = SplitCsv(lines[l].trimmed());
        TFeature t;
        for (auto it = pair.globalMatch(fields.takeFirst()); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            t.Box.Add(m.captured(1).toDouble(), m.captured(2).toDouble());
            ++t.Points;
        }
        t.Fields = fields;
        features.push_back(t);
    }
    return features;
}

} // namespace gdal
