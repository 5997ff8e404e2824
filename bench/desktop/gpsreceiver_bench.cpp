// The GPS receiver's input: the ten receiver logs of the tests repeated to 10 MB, handed over in
// port-sized pieces, cut, checked, decoded and each complete sky view placed on the ground
// (what the window's read timer does before drawing), beside a pass that only cuts and checks
// the same bytes, in the same run.
//   gpsreceiver_bench [MB] [repetitions]
#include "uGPSReceiver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    const qsizetype megabytes = argc > 1 ? std::atoi(argv[1]) : 10;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    QByteArray logs;
    const QDir folder(QStringLiteral(KX_NMEA_LOGS));
    for (const QString &name : folder.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile f(folder.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.startsWith('#') && !line.isEmpty()) logs += line.endsWith('\r') ? line + '\n' : line + "\r\n";
    }
    if (logs.isEmpty()) {
        std::fprintf(stderr, "no receiver logs in %s\n", KX_NMEA_LOGS);
        return 1;
    }
    QByteArray text;
    while (text.size() < megabytes << 20) text += logs;
    const double mb = double(text.size()) / (1 << 20);
    constexpr qsizetype kPiece = 1000; // about what the read timer finds waiting at 4800 baud
    std::vector<double> full, checks;
    long long fixes = 0, skies = 0, good = 0;
    for (int r = 0; r < repetitions; ++r) {
        // interleaved, so that both sides see the same machine load
        QElapsedTimer t;
        t.start();
        TNMEAState state;
        fixes = skies = 0;
        int64_t sum = 0;
        for (qsizetype at = 0; at < text.size(); at += kPiece)
            CutNMEA(state, text.mid(at, kPiece), [&](const QByteArray &sentence) {
                const double lat = state.GPSLatitude;
                ParseGPS(state, sentence);
                fixes += state.GPSLatitude != lat;
                if (state.SkyViewComplete) {
                    ++skies;
                    for (const TOrbPoint &p : SkyPoints(state)) sum += p.Latitude;
                }
            });
        full.push_back(double(t.nsecsElapsed()) / 1e9);
        t.restart();
        TNMEAState cut;
        good = 0;
        for (qsizetype at = 0; at < text.size(); at += kPiece)
            CutNMEA(cut, text.mid(at, kPiece), [&](const QByteArray &sentence) { good += NMEAChecksumOK(sentence); });
        checks.push_back(double(t.nsecsElapsed()) / 1e9);
        if (sum == 42) std::puts(""); // keeps the placing from being optimised away
    }
    std::sort(full.begin(), full.end());
    std::sort(checks.begin(), checks.end());
    const auto rate = [&](double s) { return mb / s; };
    std::printf("%.1f MB, %d repetitions; %lld checked sentences, %lld position changes, %lld sky views\n", mb,
                repetitions, good, fixes, skies);
    std::printf("decode and place: best %7.1f MB/s, median %7.1f MB/s\n", rate(full.front()),
                rate(full[full.size() / 2]));
    std::printf("cut and check:    best %7.1f MB/s, median %7.1f MB/s\n", rate(checks.front()),
                rate(checks[checks.size() / 2]));
    return good > 0 && skies > 0 ? 0 : 1;
}
