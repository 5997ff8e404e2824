// Find city over a generated table of 50,000 cities: reading and sorting the table, and the
// list's filter after each keystroke of a name, beside a plain shapelib read of the same fields.
//   findcity_bench [cities] [repetitions]
#include "ufrmFindCity.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <shapefil.h>
#include <vector>

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Takes a copy, so the caller's samples keep their order. Of five values it returns the third
// smallest; an empty vector is not allowed.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Names of two syllables and a suffix, some sharing their first letters, as a country's would.
void writeTable(const QString &base, int count)
{
    // The three lists give at most 12 x 10 x 6 = 720 names, so in 50,000 rows each combination
    // comes up about 69 times and the sort meets many equal names.
    const char *first[] = {"San", "Spr", "Ber", "Lon", "Mar", "Kal", "Tor", "Val", "Bel", "Nor", "Ost", "Wes"};
    const char *second[] = {"ing", "lin", "don", "sey", "ford", "ton", "burg", "ville", "dale", "mouth"};
    const char *suffix[] = {"", " City", " Falls", " Heights", "field", " North"};
    // A fixed seed gives the same table from run to run, which keeps the figures comparable.
    std::mt19937 random(1998);
    DBFHandle dbf = DBFCreate(base.toLocal8Bit().constData());
    // Fields are numbered in the order they are added, Name 0 to ScrnLon 7. The writes below and
    // plainRead use these numbers, so a field added in between would shift both.
    DBFAddField(dbf, "Name", FTString, 40, 0);
    DBFAddField(dbf, "City", FTString, 20, 0);
    DBFAddField(dbf, "StateId", FTInteger, 4, 0);
    DBFAddField(dbf, "Pop_98", FTInteger, 9, 0);
    for (const char *f : {"Lat", "Lon", "ScrnLat", "ScrnLon"}) DBFAddField(dbf, f, FTDouble, 12, 6);
    for (int r = 0; r < count; ++r) {
        const std::string name = std::string(first[random() % 12]) + second[random() % 10] + suffix[random() % 6];
        DBFWriteStringAttribute(dbf, r, 0, name.c_str());
        DBFWriteStringAttribute(dbf, r, 1, "");
        DBFWriteIntegerAttribute(dbf, r, 2, int(random() % 50));
        // Rows 7, 47, 87 and so on, one in 40, get a population of 500; the others lie between
        // 1000 and 1000999.
        DBFWriteIntegerAttribute(dbf, r, 3, r % 40 == 7 ? 500 : int(1000 + random() % 1000000));
        // Steps of a thousandth of a degree: latitudes from -70 to 69.999, longitudes from -180 to
        // 179.999. A draw of 105000 becomes latitude 35.
        const double lat = double(random() % 140000) / 1000 - 70, lon = double(random() % 360000) / 1000 - 180;
        DBFWriteDoubleAttribute(dbf, r, 4, lat);
        DBFWriteDoubleAttribute(dbf, r, 5, lon);
        DBFWriteDoubleAttribute(dbf, r, 6, lat);
        DBFWriteDoubleAttribute(dbf, r, 7, lon);
    }
    DBFClose(dbf);
}

// The same fields through shapelib alone: the reference of a table read.
long long plainRead(const QString &path)
{
    // Opening and closing happen in here, so the caller's timing covers them as well.
    DBFHandle dbf = DBFOpen(path.toLocal8Bit().constData(), "rb");
    long long sum = 0;
    const int n = DBFGetRecordCount(dbf);
    // All eight fields of each record go into the sum, which is returned so that the reads have a
    // visible result and cannot be left out by the compiler.
    for (int r = 0; r < n; ++r) {
        sum += qstrlen(DBFReadStringAttribute(dbf, r, 0)) + qstrlen(DBFReadStringAttribute(dbf, r, 1));
        sum += DBFReadIntegerAttribute(dbf, r, 2) + DBFReadIntegerAttribute(dbf, r, 3);
        for (int f = 4; f < 8; ++f) sum += (long long)DBFReadDoubleAttribute(dbf, r, f);
    }
    DBFClose(dbf);
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    // The base name has no extension; shapelib adds .dbf, which is the name read below.
    writeTable(dir.filePath("cities"), count);
    const QString table = dir.filePath("cities.dbf");
    std::vector<double> loads, plains;
    // One set of samples per keystroke. The size has to match the length of the typed text below,
    // whose position is the index.
    std::vector<std::vector<double>> keys(4);
    // Only "Spr" followed by "ing" begins this way, 1 row in 120, or roughly 417 of 50,000, so the
    // last keystroke still leaves something in the list.
    const QString typed = QStringLiteral("Spri");
    size_t listed = 0, matches = 0;
    for (int r = 0; r < repetitions; ++r) {
        // A new form for each repetition, built before the clock starts, so LoadCities always
        // begins with an unfilled one.
        TfrmFindCity form(nullptr, dir.filePath("Presenters.ini"));
        QElapsedTimer t;
        t.start();
        form.LoadCities(table);
        loads.push_back(ms(t));
        // Taken before any typing, so this is the full list; the count after the last keystroke
        // goes into matches.
        listed = size_t(form.lbFind->count());
        for (int k = 0; k < typed.size(); ++k) {
            t.restart();
            // The text grows as if typed: "S", "Sp", "Spr", "Spri". setText raises the change
            // signal before it returns, so the time includes the handler.
            form.edtFindCity->setText(typed.left(k + 1)); // the change handler filters the list
            keys[size_t(k)].push_back(ms(t));
        }
        matches = size_t(form.lbFind->count());
        t.restart();
        // The comparison uses the result, which keeps the read from being optimised away; the
        // number itself has no meaning.
        if (plainRead(table) == 42) std::puts("");
        plains.push_back(ms(t));
    }
    std::printf("%d cities in the table, %zu listed, %zu begin with \"%s\"; medians of %d runs\n", count, listed,
                matches, qPrintable(typed), repetitions);
    std::printf("LoadCities (read, sort, fill the list): %8.1f ms\n", median(loads));
    std::printf("plain shapelib read of the same fields: %8.1f ms\n", median(plains));
    for (int k = 0; k < typed.size(); ++k)
        std::printf("keystroke %d (\"%s\"): %8.1f ms\n", k + 1, qPrintable(typed.left(k + 1)), median(keys[size_t(k)]));
    // An empty list or a name without matches would make the timings worthless, so either one
    // fails the run.
    return listed > 0 && matches > 0 ? 0 : 1;
}
