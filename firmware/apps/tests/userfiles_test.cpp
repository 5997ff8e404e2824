// The user's record files as a card may hold them after a fault: a damaged record in the middle,
// a cut tail, nothing at all. Every good record must be in use at each read, after a restart
// too, with the damage in the log; the damaged file stays until the good records are written
// back, which keeps it as .bad. And a power cut at any step of a save leaves the old or the new
// content, whole. And each file cut at any length keeps the whole records before the cut through
// a start-up and the next.
#include "apps/activepoi.h"
#include "apps/destwizardsave.h"
#include "apps/favorites.h"
#include "apps/filereplace.h"
#include "apps/geoban.h"
#include "apps/log.h"
#include "apps/multiroutefile.h"
#include "apps/poitypes.h"
#include "apps/preferences.h"
#include "engine/guidance/gpparse.h"
#include "engine/routing/rtapi.h"
#include "screenfixture.h"
#include "smallcard.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
const char *const kNames[] = {"Alpha", "Bravo", "Charlie"};

void put32(std::string &b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; i++) b[at + size_t(i)] = char(uint32_t(v) >> (8 * i) & 0xFF);
}

// ---- FavVer4.dat: name at 0, stop count at 272, 14 stops of 88 bytes from 276 (type first).
std::string favourite(const std::string &name)
{
    std::string r(FAV_RECORD_SIZE, '\0');
    std::memcpy(r.data(), name.data(), name.size());
    put32(r, 272, 1);
    for (int i = 0; i < 14; i++) r[276 + size_t(i) * 88] = char(i == 0 ? 0 : 255);
    std::memcpy(&r[280], name.data(), name.size());
    return r;
}
std::string favFile()
{
    std::string f;
    for (const char *n : kNames) f += favourite(n);
    return f;
}
Names favRead()
{
    Names out;
    int n = favorites_count();
    std::vector<uint8_t> records(size_t(FAV_MAX_RECORDS) * FAV_RECORD_SIZE);
    int got = favorites_read(0, FAV_MAX_RECORDS, records.data());
    for (int i = 0; i < got; i++) {
        const uint8_t *r = records.data() + size_t(i) * FAV_RECORD_SIZE;
        if (r[FAV_STOPS] != DEST_TYPE_EMPTY) out.emplace_back(reinterpret_cast<const char *>(r));
    }
    EXPECT_EQ(n, int(out.size())) << "the count and the rows disagree";
    return out;
}
void favChange() { favorites_add(reinterpret_cast<const uint8_t *>(favourite("Delta").data())); }
void spoilName(std::string &f, size_t at) { std::memset(&f[at], 'Z', FAV_NAME_SIZE); }

// ---- Recent.dat: destination records as they lie in memory.
DestinationRecord destination(const char *name)
{
    DestinationRecord d{};
    d.type = 2;
    std::snprintf(d.lines[0], sizeof d.lines[0], "%s", name);
    return d;
}
std::string recentFile()
{
    std::string f;
    for (const char *n : kNames) {
        DestinationRecord d = destination(n);
        f.append(reinterpret_cast<const char *>(&d), sizeof d);
    }
    return f;
}
Names recentRead()
{
    DestinationRecord out[RECENT_RECORDS];
    Names names;
    int got = favorites_readRecent(0, RECENT_RECORDS, out);
    for (int i = 0; i < got && out[i].type != DEST_TYPE_EMPTY; i++) names.emplace_back(out[i].lines[0]);
    return names;
}
void recentChange()
{
    DestinationRecord d = destination("Delta");
    favorites_addRecent(&d, nullptr);
}
void spoilLine(std::string &f, size_t at) { std::memset(&f[at + 1], 'Z', DEST_LINE_SIZE); }

// ---- tripPlan.dat and route.dat: 14 records of 532 bytes, type at 4, lines from 5.
std::string tripFile()
{
    std::string f;
    for (int i = 0; i < TRIP_RECORDS; i++) {
        TripRecord r;
        multiroute_clearRecord(&r);
        if (i < 3) r.destination = destination(kNames[i]);
        std::string bytes(TRIP_RECORD_SIZE, '\0');
        multiroute_encode(&r, reinterpret_cast<uint8_t *>(bytes.data()));
        f += bytes;
    }
    return f;
}
Names tripNames(const TripRecord *records)
{
    Names out;
    for (int i = 0; i < multiroute_countStops(records, TRIP_RECORDS); i++) out.emplace_back(records[i].destination.lines[0]);
    return out;
}
Names planRead()
{
    multiroute_load();
    return tripNames(multiroute_plan());
}
void planChange()
{
    multiroute_load();
    DestinationRecord d = destination("Delta");
    multiroute_addStop(nullptr, &d, -1, -1);
}
Names routeRead()
{
    TripRecord records[TRIP_RECORDS];
    multiroute_readFile(MULTIROUTE_ROUTE_FILE, records, TRIP_RECORDS);
    return tripNames(records);
}
void routeChange()
{
    TripRecord records[TRIP_RECORDS];
    multiroute_readFile(MULTIROUTE_ROUTE_FILE, records, TRIP_RECORDS);
    int n = multiroute_countStops(records, TRIP_RECORDS);
    records[n].destination = destination("Delta");
    multiroute_writeFile(MULTIROUTE_ROUTE_FILE, records, TRIP_RECORDS);
}
void spoilType(std::string &f, size_t at) { f[at + 4] = 7; }

// ---- geoban.dat: 128-byte areas, named here by their left edge (1000 Alpha, 2000 Bravo, ...).
const char *const kAreaNames[] = {"", "Alpha", "Bravo", "Charlie", "Delta"};
std::string areaRecord(int n)
{
    GeobanRecord r{};
    r.used = 1;
    r.source = 1;
    r.banType = 2;
    r.x1 = 1000 * n;
    r.y1 = 10;
    r.x2 = 1000 * n + 500;
    r.y2 = 20;
    std::string bytes(GEOBAN_RECORD_SIZE, '\0');
    geoban_encode(&r, reinterpret_cast<uint8_t *>(bytes.data()));
    return bytes;
}
std::string geobanFile() { return areaRecord(1) + areaRecord(2) + areaRecord(3); }
Names geobanRead()
{
    rtapibase_init();
    geoban_init();
    geoban_load();
    Names out;
    for (int i = 0; i < GEOBAN_RECORDS; i++)
        if (const GeobanRecord *r = geoban_getRecord(i)) out.emplace_back(kAreaNames[std::clamp(r->x1 / 1000, 0, 4)]);
    return out;
}
void geobanChange()
{
    geobanRead();
    geoban_syncToRouting();
    rtv3api_addBanArea(Rect{4000, 10, 4500, 20}, 2);
    geoban_readFromRouting();
    geoban_save();
}
void spoilArea(std::string &f, size_t at) { f[at + 108] = 9; }

// ---- destdata.dat: the wizard's one saved chain; named by the text at 100.
std::string destFile(const char *name = "Alpha")
{
    std::string f(DESTSAVE_SIZE, '\0');
    std::memcpy(&f[100], name, std::strlen(name));
    return f;
}
Names destRead()
{
    uint8_t record[DESTSAVE_SIZE];
    if (!destWizard_loadSaveFile(DESTSAVE_PATH, record)) return {};
    return {reinterpret_cast<const char *>(record + 100)};
}
void destChange() { destWizard_writeSaveFile(reinterpret_cast<const uint8_t *>(destFile("Delta").data()), DESTSAVE_PATH); }

// ---- The GPS log: the receiver's accepted sentences, CR LF each, appended; named by the minute
// of their fix (Alpha at 10:01, Bravo at 10:02, ...), read back as the unit replays it.
std::string logPath()
{
    char path[64];
    log_buildPath("LOG0001", path, sizeof path);
    return path;
}
std::string fixSentence(int minute)
{
    char body[96], line[112];
    std::snprintf(body, sizeof body, "GPRMC,10%02d00.00,A,4344.000,N,00725.000,E,0.0,0.0,131226,,,A", minute);
    unsigned sum = 0;
    for (const char *p = body; *p; p++) sum ^= uint8_t(*p);
    std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, sum);
    return line;
}
std::string gpsLogFile() { return fixSentence(1) + fixSentence(2) + fixSentence(3); }
Names s_fixes;
Names gpsLogRead()
{
    s_fixes.clear();
    gpparse_setPositionCallback([](int32_t, int32_t, int32_t timeOfDay, int32_t) {
        for (int minute = 1; minute <= 4; minute++) {
            char hhmmss[8];
            std::snprintf(hhmmss, sizeof hhmmss, "10%02d00", minute);
            if (gpparse_parseTime(hhmmss) == timeOfDay) s_fixes.emplace_back(kAreaNames[minute]);
        }
    });
    if (gpparse_openReplayFile(logPath().c_str()) && gpparse_startReplay())
        for (uint32_t now = 1000; gpparse_isReplaying() && now < 100000; now += 1000) gpparse_paceReplay(now);
    gpparse_closeReplay();
    gpparse_setPositionCallback(nullptr);
    return s_fixes;
}
void gpsLogChange()
{
    ASSERT_TRUE(gpparse_openLog(logPath().c_str()));
    std::string delta = fixSentence(4);
    int accepted = 0;
    gpparse_putBytes(reinterpret_cast<const uint8_t *>(delta.data()), int(delta.size()), &accepted);
    gpparse_closeLog();
}
void spoilFix(std::string &f, size_t at) { f[at + 20] = '9'; }

struct UserFile {
    const char *unitName; // as the unit names it, in its log and its damage notes
    const char *hostName; // on drive a:
    int recordSize;
    std::string (*file)(); // Alpha, Bravo and Charlie, with what the format adds
    Names (*read)();       // the records in use, as the unit shows them
    void (*spoil)(std::string &file, size_t recordAt);
    void (*change)(); // one save through the unit: adds Delta (the wizard's file: replaced by it)
    Names tail;       // in use after the tail is cut in half a record
    bool tailDamaged, emptyDamaged;
    bool setsAside = true; // the unit notes damage and keeps the damaged file as .bad
};

const UserFile kFiles[] = {
    {"FavVer4.dat", "FavVer4.dat", FAV_RECORD_SIZE, favFile, favRead, spoilName, favChange, {"Alpha", "Bravo"}, true, true},
    {"Recent.dat", "Recent.dat", int(sizeof(DestinationRecord)), recentFile, recentRead, spoilLine, recentChange,
     {"Alpha", "Bravo"}, true, false},
    // A short plan reads as empty records where the file ends: the cut falls in the last empty one.
    {MULTIROUTE_PLAN_FILE, "tripPlan.dat", TRIP_RECORD_SIZE, tripFile, planRead, spoilType, planChange,
     {"Alpha", "Bravo", "Charlie"}, false, false},
    {MULTIROUTE_ROUTE_FILE, "route.dat", TRIP_RECORD_SIZE, tripFile, routeRead, spoilType, routeChange,
     {"Alpha", "Bravo", "Charlie"}, false, false},
    {GEOBAN_FILE, "geoban.dat", GEOBAN_RECORD_SIZE, geobanFile, geobanRead, spoilArea, geobanChange, {"Alpha", "Bravo"},
     true, false},
    // Sentences are lines of one length; the unit only appends to the log and sets nothing aside.
    {"LOG0001.log", "LOG0001.log", int(fixSentence(1).size()), gpsLogFile, gpsLogRead, spoilFix, gpsLogChange,
     {"Alpha", "Bravo"}, false, false, false},
    // One record: nothing in the middle to spoil.
    {DESTSAVE_PATH, "destdata.dat", DESTSAVE_SIZE, [] { return destFile(); }, destRead, nullptr, destChange, {}, true,
     true},
};

std::string badName(const char *hostName)
{
    std::string name = hostName;
    return name.substr(0, name.rfind('.')) + ".bad";
}

Names sorted(Names n)
{
    std::sort(n.begin(), n.end());
    return n;
}

class UserFiles : public UnitFixture {
  protected:
    bool logSaysDamaged(const UserFile &f)
    {
        return host_debugOutput().find(std::string("'") + f.unitName + "' is damaged") != std::string::npos;
    }
};

TEST_F(UserFiles, DamagedFilesKeepEveryGoodRecordAcrossReadsAndRestarts)
{
    for (const UserFile &f : kFiles) {
        const std::string whole = f.file();
        const size_t size = size_t(f.recordSize);
        std::string middle = whole;
        if (f.spoil) f.spoil(middle, size);
        struct Damage {
            const char *what;
            std::string bytes;
            Names expected;
            bool damaged;
        } damages[] = {
            {"a damaged record in the middle", middle, {"Alpha", "Charlie"}, f.setsAside},
            {"a cut tail", whole.substr(0, whole.size() - size / 2), f.tail, f.tailDamaged},
            {"a zero-length file", "", {}, f.emptyDamaged},
        };
        for (const Damage &d : damages) {
            if (!f.spoil && &d == &damages[0]) continue;
            SetUp();
            std::string where = std::string(f.hostName) + ", " + d.what;
            writeFile('a', f.hostName, d.bytes);
            for (int pass = 0; pass < 3; pass++) {
                if (pass == 2) powerCycle();
                host_clearDebugOutput();
                EXPECT_EQ(f.read(), d.expected) << where << ", read " << pass + 1;
                EXPECT_EQ(logSaysDamaged(f), d.damaged && pass != 1) << where << ", read " << pass + 1 << ":\n"
                                                                      << host_debugOutput();
                EXPECT_EQ(readFile('a', f.hostName), d.bytes) << where << ": the file stays while it is read";
            }
            // A save writes the good records back and only then sets the damaged file aside.
            f.change();
            EXPECT_EQ(exists('a', badName(f.hostName)), d.damaged) << where;
            if (d.damaged) {
                EXPECT_EQ(readFile('a', badName(f.hostName)), d.bytes) << where;
            }
            powerCycle();
            Names after = d.expected;
            if (f.change == destChange) after.clear();
            after.emplace_back("Delta");
            EXPECT_EQ(sorted(f.read()), sorted(after)) << where << ": after the save and a restart";
            TearDown();
        }
    }
}

// Every step of one save of each file cut short by a power cut: the next start reads the old
// records or the new ones, complete.
TEST_F(UserFiles, APowerCutAtAnyStepOfASaveLeavesOldOrNewContent)
{
    for (const UserFile &f : kFiles) {
        SetUp();
        writeFile('a', f.hostName, f.file());
        const Names before = sorted(f.read());
        host_setPowerCutAfter(0);
        f.change();
        const int steps = host_fileChanges();
        const Names after = sorted(f.read());
        ASSERT_NE(before, after) << f.hostName << ": the save changed nothing";
        ASSERT_GE(steps, 2) << f.hostName << ": a save is at least a write and a rename";
        TearDown();
        for (int n = 1; n <= steps; n++) {
            SetUp();
            writeFile('a', f.hostName, f.file());
            f.read();
            host_setPowerCutAfter(n);
            HostStop stop = expectStop([&] { f.change(); });
            EXPECT_EQ(stop.text, "power cut") << f.hostName << ", cut after change " << n;
            powerCycle();
            Names found = sorted(f.read());
            EXPECT_TRUE(found == before || found == after) << f.hostName << ", cut after change " << n << ": "
                                                           << found.size() << " records";
            EXPECT_EQ(sorted(f.read()), found) << f.hostName << ", cut after change " << n << ": read again";
            TearDown();
        }
    }
}

// The settings and My POI set files are text: a damaged line costs only its own key, a cut last
// line only the key it was writing, and an empty file gives the defaults, at every read and
// after a restart. Nothing is set aside, so the file stays as it was.
struct TextFile {
    const char *hostName;
    std::string head;                    // the section line
    const char *keys[3];                 // three keys with the values 11, 22 and 33
    std::vector<std::string> (*read)(); // the three values in use
    std::vector<std::string> defaults;
};

std::vector<std::string> configRead()
{
    prefs_load();
    return {std::to_string(prefs_getInt(PREF_DISPLAY_DAYNIGHT)), std::to_string(prefs_getInt(PREF_DISPLAY_BRIGHTNESS)),
            std::to_string(prefs_getInt(PREF_DISPLAY_CONTRAST))};
}
std::vector<std::string> myPoiRead()
{
    static MyPoiSet sets[ACTIVEPOI_SETS];
    activePOI_readSets(sets);
    if (activePOI_getSetCount() != 1) return {"no set"};
    const MyPoiSet &set = sets[0];
    return {set.values[MYPOI_DISTANCE], set.values[MYPOI_TIME], set.values[MYPOI_VOLUME]};
}

const TextFile kTextFiles[] = {
    {"config.ini", "[Display]\r\n", {"DayNight", "Brightness", "Contrast"}, configRead, {"1", "80", "50"}},
    {"korvex/mypoi/Cams.ini", "[Cams]\r\n", {"distance", "time", "volume"}, myPoiRead, {"0", "20", "100"}},
};

TEST_F(UserFiles, DamagedTextFilesKeepEveryGoodKey)
{
    for (const TextFile &f : kTextFiles) {
        const std::string lines[3] = {std::string(f.keys[0]) + "=11\r\n", std::string(f.keys[1]) + "=22\r\n",
                                      std::string(f.keys[2]) + "=33\r\n"};
        const std::string whole = f.head + lines[0] + lines[1] + lines[2];
        struct Damage {
            const char *what;
            std::string bytes;
            std::vector<std::string> expected;
        } damages[] = {
            {"a damaged line in the middle", f.head + lines[0] + "\x01\xfe\x80=\x7f\x02\r\n" + lines[1] + lines[2],
             {"11", "22", "33"}},
            {"a cut tail", whole.substr(0, whole.size() - 3), {"11", "22", f.defaults[2]}},
            {"a zero-length file", "", f.defaults},
        };
        for (const Damage &d : damages) {
            SetUp();
            writeFile('a', f.hostName, d.bytes);
            for (int pass = 0; pass < 3; pass++) {
                if (pass == 2) powerCycle();
                EXPECT_EQ(f.read(), d.expected) << f.hostName << ", " << d.what << ", read " << pass + 1;
            }
            EXPECT_EQ(readFile('a', f.hostName), d.bytes) << f.hostName << ", " << d.what;
            TearDown();
        }
    }
}

// ---- Every user file cut at any length, read by a started unit with a card.
std::string favVer2File()
{
    std::string f;
    for (const char *n : kNames) {
        std::string r(792, '\0');
        std::memcpy(r.data(), n, std::strlen(n));
        DestinationRecord d = destination(n);
        std::memcpy(&r[272], &d, sizeof d);
        f += r;
    }
    return f;
}
Names startedFavRead() { return sorted(favRead()); }
Names startedGeobanRead()
{
    Names out;
    for (int i = 0; i < GEOBAN_RECORDS; i++)
        if (const GeobanRecord *r = geoban_getRecord(i)) out.emplace_back(kAreaNames[std::clamp(r->x1 / 1000, 0, 4)]);
    return out;
}
// Three POI types of the card, named by their stored names.
Names s_poiTypes;
std::string poiTypesFile()
{
    std::string f;
    for (const std::string &name : s_poiTypes) {
        std::string field(POITYPES_NAME, '\0');
        std::memcpy(field.data(), name.data(), name.size());
        f += field;
    }
    return f;
}
Names hiddenTypes()
{
    Names out;
    for (int i = 0; i < poientry_getTypeCount(); i++)
        if (!poientry_getType(i)->shown) out.emplace_back(poientry_getType(i)->storedName);
    return sorted(out);
}

struct CutFile {
    const char *suite; // each file its own suite, so that ctest runs them side by side
    const char *hostName;
    int recordSize;
    std::string (*file)(); // three records, Alpha, Bravo and Charlie (the wizard's file: one)
    Names (*read)();       // the records in use on the started unit
    Names (*expected)(int wholeRecords);
    bool beside = false; // FavVer4.dat holds Delta beside it
};

Names firstOf(const Names &all, int n) { return Names(all.begin(), all.begin() + std::clamp(n, 0, int(all.size()))); }
Names abc(int n) { return firstOf({"Alpha", "Bravo", "Charlie"}, n); }

const CutFile kCutFiles[] = {
    {"CutFavourites", "FavVer4.dat", FAV_RECORD_SIZE, favFile, startedFavRead, abc},
    {"CutRecentDestinations", "Recent.dat", int(sizeof(DestinationRecord)), recentFile, recentRead, abc},
    {"CutTripPlan", "tripPlan.dat", TRIP_RECORD_SIZE, tripFile, planRead, abc},
    {"CutSavedRoute", "route.dat", TRIP_RECORD_SIZE, tripFile, routeRead, abc},
    {"CutAvoidAreas", "geoban.dat", GEOBAN_RECORD_SIZE, geobanFile, startedGeobanRead, abc},
    {"CutWizardDestination", "destdata.dat", DESTSAVE_SIZE, [] { return destFile(); }, destRead, abc},
    {"CutPoiTypes", "poitypes.dat", POITYPES_NAME, poiTypesFile, hiddenTypes,
     [](int n) { return sorted(firstOf(s_poiTypes, n)); }},
    // Converted at start-up into FavVer4.dat, which they replace, unless they hold no whole record.
    {"CutFavouritesOfVersion2", "FavVer2.dat", 792, favVer2File, startedFavRead,
     [](int n) { return n > 0 ? abc(n) : Names{"Delta"}; }, true},
    {"CutFavouritesOfVersion3", "FavVer3.dat", FAV_RECORD_SIZE, favFile, startedFavRead,
     [](int n) { return n > 0 ? abc(n) : Names{"Delta"}; }, true},
};

// Every length of a small file; of a larger one each record boundary and a byte either side, and
// lengths spread over each record.
std::vector<size_t> cutLengths(size_t size, size_t record)
{
    std::vector<size_t> out;
    for (size_t at = 0; at <= size; at++) {
        size_t into = at % record;
        if (size <= 256 || into <= 1 || into == record - 1 || (into * 7) % record < 7) out.push_back(at);
    }
    return out;
}

// One file of the table cut at each length: a suite of its own, registered below.
class CutUserFiles : public ScreenFixture {
  public:
    explicit CutUserFiles(const CutFile &file) : f(file) {}
    void TestBody() override
    {
        // Each length starts a unit of its own: the fixture's is put away first.
        if (f.file == poiTypesFile) {
            ASSERT_NO_FATAL_FAILURE(learnPoiTypes());
        } else {
            TearDown();
        }
        const std::string whole = f.file();
        for (size_t length : cutLengths(whole.size(), size_t(f.recordSize))) {
            const std::string where = std::string(f.hostName) + " cut at " + std::to_string(length);
            const Names expected = f.expected(int(length / size_t(f.recordSize)));
            ASSERT_TRUE(startWith(whole.substr(0, length), where)) << where;
            EXPECT_EQ(f.read(), expected) << where;
            // The next start finds them too: nothing wrote back a file without them.
            powerCycle();
            ASSERT_TRUE(startAgain(where + ", started again")) << where;
            EXPECT_EQ(f.read(), expected) << where << ", started again";
            TearDown();
        }
    }

  private:
    const CutFile &f;
    // Three POI types of the card, by their stored names, for the file that hides them.
    void learnPoiTypes()
    {
        ASSERT_TRUE(writeSmallCard(hostPath('b', "korvex").string()));
        ASSERT_TRUE(startAtMainMenu());
        ASSERT_GE(poientry_getTypeCount(), 3) << "the card needs three POI types";
        s_poiTypes.clear();
        for (int i = 0; i < 3; i++) s_poiTypes.emplace_back(poientry_getType(i)->storedName);
        TearDown();
    }
    // A fresh unit with the card and the file as given, started and run for three seconds; false
    // when the unit stopped.
    bool startWith(const std::string &bytes, const std::string &where)
    {
        SetUp();
        if (!writeSmallCard(hostPath('b', "korvex").string())) return false;
        writeFile('a', f.hostName, bytes);
        if (f.beside) writeFile('a', "FavVer4.dat", favourite("Delta"));
        return startAgain(where);
    }
    bool startAgain(const std::string &where)
    {
        host_setAutoAdvanceMs(1); // a power cycle stops the clock the fixture set going
        host_setTimeLimitMs(600000);
        try {
            // A route left in route.dat is taken up again: the unit may start on the map.
            return start(kQuietStart) == 0 && runFor(3000) == -1;
        } catch (const HostStop &stop) {
            ADD_FAILURE() << where << ": the unit stopped: " << stop.text;
            return false;
        }
    }
};

// Every file cut at any length keeps its whole records.
const bool s_cutSuites = [] {
    for (const CutFile &f : kCutFiles)
        testing::RegisterTest(f.suite, "EveryLengthKeepsTheWholeRecords", nullptr, nullptr, __FILE__, __LINE__,
                              [&f]() -> testing::Test * { return new CutUserFiles(f); });
    return true;
}();

} // namespace
