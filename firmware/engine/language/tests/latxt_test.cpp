// Tests of the on-screen instruction texts: each language's arrangement of words, the
// mended spellings, and bounded, terminated texts for any TurnDetails.
#include "engine/language/latxt.h"

#include "engine/guidance/gdturndetails.h"
#include "platform/host/headless/unitfixture.h"

#include <cstring>
#include <iterator>
#include <string>

namespace {

// Builds the record the text builder reads. The order is style, grade, direction, and exitCounter
// counts from 0, so 0 means the first exit.
TurnDetails turn(int style, int grade, int direction, int exitCounter = 0, const char *name = "",
                 uint32_t flags = 0)
{
    TurnDetails t{};
    // Copies at most one byte less than the field holds. The last byte stays zero from the
    // initialisation above, so even an overlong name is terminated.
    std::strncpy(t.roadName, name, sizeof t.roadName - 1);
    t.turnStyle = static_cast<int8_t>(style);
    t.grade = static_cast<int8_t>(grade);
    t.direction = static_cast<int8_t>(direction);
    t.exitCounter = static_cast<uint8_t>(exitCounter);
    t.attrChange = flags;
    return t;
}

// Language and name encoding are settings that outlive a call, so each test begins from the
// encoding set here and each text sets its own language.
class TurnTextTest : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        setLanguageEncoding(0); // names as written here
    }
    // Returns the text for one turn in one language.
    static std::string text(int language, const TurnDetails &t)
    {
        char out[LA_TURNTEXT_SIZE];
        // Filled with a visible letter so that a missing terminator is noticed: strnlen would then
        // run on to the end of the buffer and the result would contain Z's.
        std::memset(out, 'Z', sizeof out);
        la_setLanguage(language);
        la_buildTurnText(out, &t);
        return std::string(out, strnlen(out, sizeof out));
    }
};

TEST_F(TurnTextTest, EachLanguageArrangesItsWords)
{
    // The name follows the instruction after a colon and a space, but a U-turn leaves it out and
    // style -1 gives no text at all. An unknown style, or an attribute flag without words, leaves
    // just the colon and the name, or nothing if there is no name. Counters past the last ordinal
    // repeat it: ninth in English, eighth in Danish. With several attribute flags one is chosen,
    // so 0x12 reads as the ferry and not the toll zone.
    struct Case {
        int language;
        TurnDetails turn;
        const char *expected;
    } cases[] = {
        {LA_UK_ENGLISH, turn(0, 1, 1, 0, "HIGH ST"), "Bear RIGHT: HIGH ST"},
        {LA_UK_ENGLISH, turn(1, 3, -1), "LEFT"},
        {LA_UK_ENGLISH, turn(0, 8, 0, 0, "A1"), "STRAIGHT: A1"},
        {LA_UK_ENGLISH, turn(0, 4, 1), "Sharp RIGHT"},
        {LA_UK_ENGLISH, turn(2, 0, 0, 0), "FIRST EXIT"},
        {LA_UK_ENGLISH, turn(2, 0, 0, 12), "NINTH EXIT"},
        {LA_US_ENGLISH, turn(2, 0, 0, 2), "THIRD exit"},
        {LA_UK_ENGLISH, turn(6, 0, -1), "Exit LEFT"},
        {LA_UK_ENGLISH, turn(9, 0, 1, 0, "QUAY"), "Destination: QUAY"},
        {LA_DANISH, turn(2, 0, 0, 7), "OTTENDE UDK\xD8RSEL"},
        {LA_DANISH, turn(2, 0, 0, 9), "OTTENDE UDK\xD8RSEL"},
        {LA_DANISH, turn(2, 0, 0, 0), "F\xD8RSTE UDK\xD8RSEL"},
        {LA_SWEDISH, turn(2, 0, 0, 1), "TAG ANDRA AVFARTEN"},
        {LA_SWEDISH, turn(2, 0, 0, 8), "TAG NIONDE AVFARTEN"},
        {LA_SWEDISH, turn(0, 5, -1), "SKARPT V\xC4NSTERSV\xC4NG"},
        {LA_DUTCH, turn(0, 3, 0), "BLIJF"}, // not "LINKSAF" for straight on
        {LA_DUTCH, turn(0, 3, 1), "RECHTSAF"},
        {LA_DUTCH, turn(0, 3, -1), "LINKSAF"},
        {LA_DUTCH, turn(0, 2, 1), "RECHTS AANHOUDEN"},
        {LA_GERMAN, turn(4, 0, -1), "LINKS HALTEN"},
        {LA_GERMAN, turn(3, 0, 1), "RECHTS ABFAHREN"},
        {LA_FRENCH, turn(2, 0, 0, 5), "LA SIXI\xC8ME SORTIE"},
        {LA_FRENCH, turn(11, 0, 0, 0, "", 0x10), "ENTRER DANS LA ZONE DE P\xC9" "AGE"},
        {LA_FRENCH, turn(0, 0, 1), "\xC0 DROITE"},
        {LA_ITALIAN, turn(0, 4, -1), "GIRA SUBITO A SINISTRA"},
        {LA_ITALIAN, turn(0, 8, 0, 0, "VIA ROMA"), "DIRITTO: VIA ROMA"}, // straight on is no "GIRA A"
        {LA_ITALIAN, turn(1, 3, 1), "GIRA A DESTRA"},
        {LA_ITALIAN, turn(0, 6, -1), "GIRA A SINISTRA"},
        {LA_FRENCH, turn(1, 9, 0, 0, "RUE GRIMALDI"), "TOUT DROIT: RUE GRIMALDI"},
        {LA_SPANISH, turn(7, 0, 0, 0, "CALLE"), "CAMBIE DE SENTIDO DONDE EST\xC9 PERMITIDO"},
        {LA_SPANISH, turn(11, 0, 0, 0, "", 0x08), "ENTRE EN UN CAMINO SIN ASFALTAR"},
        {LA_SPANISH, turn(11, 0, 0, 0, "", 0x04), "ENTRE EN UN CAMINO PRIVADO"},
        {LA_SPANISH, turn(0, 4, -1), "GIRE EN PERPENDICULAR A LA IZQUIERDA"},
        {LA_UK_ENGLISH, turn(11, 0, 0, 0, "", 0x12), "Enter ferry"},
        {LA_UK_ENGLISH, turn(11, 0, 0, 0, "", 0x60), "Enter tunnel"},
        {LA_UK_ENGLISH, turn(11, 0, 0, 0, "M4", 0x80), ": M4"},
        {LA_UK_ENGLISH, turn(11, 0, 0, 0, "", 0x80), ""},
        {LA_UK_ENGLISH, turn(7, 0, 0, 0, "HIGH ST"), "Perform a legal U-Turn"},
        {LA_UK_ENGLISH, turn(-1, 3, 1, 0, "HIGH ST"), ""},
        {LA_UK_ENGLISH, turn(42, 3, 1, 0, "HIGH ST"), ": HIGH ST"},
    };
    for (const Case &c : cases) EXPECT_EQ(text(c.language, c.turn), c.expected) << c.language << " " << c.expected;
}

// One row per language, the same turns in each: slight right, sharp left, straight on at an
// ordinary grade, plain left, keep right, exit left, the second roundabout exit, an arrival and
// a U-turn; written out from each language's words and arrangement.
TEST_F(TurnTextTest, StylesGradesAndDirectionsInEveryLanguage)
{
    // The position here is the column in each row below, so a turn added or moved needs the same
    // change in all nine rows. The U-turn is given a grade and a direction to show that they do
    // not alter its text.
    const TurnDetails turns[] = {turn(0, 1, 1), turn(0, 4, -1), turn(1, 0, 0), turn(0, 3, -1), turn(4, 0, 1),
                                 turn(6, 0, -1), turn(2, 0, 0, 1), turn(10, 0, 1), turn(7, 3, 1)};
    // The array takes its length from turns, so a row with too many texts will not compile; one
    // with too few would end in null pointers.
    struct Row {
        int language;
        const char *texts[std::size(turns)];
    };
    // UK and US English differ in one column, the roundabout exit, where US has "exit" in small
    // letters. Italian, Danish and Swedish use the same words for a slight right and for keep
    // right, while Dutch, French, German and Spanish tell them apart.
    const Row rows[] = {
        {LA_UK_ENGLISH,
         {"Bear RIGHT", "Sharp LEFT", "STRAIGHT", "LEFT", "Keep RIGHT", "Exit LEFT", "SECOND EXIT", "Destination",
          "Perform a legal U-Turn"}},
        {LA_US_ENGLISH,
         {"Bear RIGHT", "Sharp LEFT", "STRAIGHT", "LEFT", "Keep RIGHT", "Exit LEFT", "SECOND exit", "Destination",
          "Perform a legal U-Turn"}},
        {LA_DUTCH,
         {"RECHTS AANHOUDEN", "SCHERPE BOCHT NAAR LINKS", "BLIJF", "LINKSAF", "RECHTS VOORSORTEREN", "AFSLAG LINKS",
          "TWEEDE AFSLAG", "BESTEMMING", "AUTO KEREN OP TOEGESTANE WIJZE"}},
        {LA_FRENCH,
         {"PRENEZ \xC0 DROITE", "LA PREMI\xC8RE \xC0 GAUCHE", "TOUT DROIT", "\xC0 GAUCHE", "RESTEZ SUR LA DROITE",
          "PRENEZ LA SORTIE DE GAUCHE", "LA DEUXI\xC8ME SORTIE", "ARRIVEZ \xC0 DESTINATION",
          "FAITES DEMI-TOUR AVEC PRUDENCE"}},
        {LA_GERMAN,
         {"RECHTS ABZWEIGEN", "SCHARF LINKS", "GERADEAUS", "LINKS", "RECHTS HALTEN", "LINKS ABFAHREN",
          "ZWEITE AUSFAHRT", "ZIEL", "WENN M\xD6GLICH BITTE WENDEN"}},
        {LA_ITALIAN,
         {"SPOSTATI A DESTRA", "GIRA SUBITO A SINISTRA", "DIRITTO", "GIRA A SINISTRA", "SPOSTATI A DESTRA",
          "USCITA A SINISTRA", "SECONDA USCITA", "DESTINAZIONE", "FAI UN'INVERSIONE DI MARCIA SE \xC8 CONSENTITA"}},
        {LA_SPANISH,
         {"INCORP\xD3RESE A LA DERECHA", "GIRE EN PERPENDICULAR A LA IZQUIERDA", "RECTO", "IZQUIERDA",
          "MANT\xC9NGASE A LA DERECHA", "SALIDA A LA IZQUIERDA", "SEGUNDA SALIDA", "DESTINO",
          "CAMBIE DE SENTIDO DONDE EST\xC9 PERMITIDO"}},
        {LA_DANISH,
         {"HOLD TIL H\xD8JRE", "DREJ SKARPT TIL VENSTRE", "LIGE UD", "VENSTRE", "HOLD TIL H\xD8JRE",
          "K\xD8R FRA TIL VENSTRE", "ANDEN UDK\xD8RSEL", "DESTINATION", "FORETAG EN LOVLIG U-VENDING"}},
        {LA_SWEDISH,
         {"H\xC5LL TILL H\xD6GER", "SKARPT V\xC4NSTERSV\xC4NG", "RAKT FRAM", "V\xC4NSTER", "H\xC5LL TILL H\xD6GER",
          "TAG AV TILL V\xC4NSTER", "TAG ANDRA AVFARTEN", "DESTINATIONEN", "G\xD6R EN LAGLIG U-SV\xC4NG"}},
    };
    // On a failure the turn number printed is the index into turns, counted from 0.
    for (const Row &r : rows)
        for (size_t i = 0; i < std::size(turns); ++i)
            EXPECT_EQ(text(r.language, turns[i]), r.texts[i]) << r.language << " turn " << i;
}

// French ordinals carry their grave accents like the other languages' letters; exit counters
// beyond the ninth read as the ninth.
TEST_F(TurnTextTest, FrenchRoundaboutExitsAreWrittenWithTheirAccents)
{
    // The index is the exit counter, so the tenth entry is counter 9 and repeats the ninth
    // ordinal.
    const char *const exits[] = {"LA PREMI\xC8RE SORTIE",  "LA DEUXI\xC8ME SORTIE",  "LA TROISI\xC8ME SORTIE",
                                 "LA QUATRI\xC8ME SORTIE", "LA CINQUI\xC8ME SORTIE", "LA SIXI\xC8ME SORTIE",
                                 "LA SEPTI\xC8ME SORTIE",  "LA HUITI\xC8ME SORTIE",  "LA NEUVI\xC8ME SORTIE",
                                 "LA NEUVI\xC8ME SORTIE"};
    for (size_t i = 0; i < std::size(exits); ++i)
        EXPECT_EQ(text(LA_FRENCH, turn(2, 0, 0, static_cast<int>(i))), exits[i]) << "exit counter " << i;
}

TEST_F(TurnTextTest, RoadNamesAreDecodedFromTheMapCode)
{
    // Replaces the encoding 0 chosen in SetUp, so the name's bytes are now converted while the
    // instruction words stay as they are.
    setLanguageEncoding(1);
    // The expected literal is split after \xFC because c is a hexadecimal digit and would
    // otherwise be read as part of the escape. The French toll text above is split for the same
    // reason.
    EXPECT_EQ(text(LA_GERMAN, turn(0, 3, 1, 0, "\x49\xD2\xFC\xC3\xCB\xC5")), "RECHTS: Br\xFC" "cke");
}

TEST_F(TurnTextTest, DirectionWordIsAppended)
{
    // Starts with a character already in place, which must survive: each call adds at the end of
    // the string and does not overwrite it.
    char out[LA_TURNTEXT_SIZE] = "x";
    laTxtSw_getDirectionWord(out, 1);
    laTxtDe_getDirectionWord(out, 0);
    laTxtFr_getDirectionWord(out, -1);
    // A direction outside -1 to 1 reads as straight on, here DIRITTO.
    laTxtIt_getDirectionWord(out, 5);
    EXPECT_STREQ(out, "xH\xD6GERGERADEAUSGAUCHEDIRITTO");
}

// Every style, grade, direction, exit counter and flag with the longest name stays within
// the buffer and is terminated; the longest of all is exactly what fits.
TEST_F(TurnTextTest, AnyTurnGivesATerminatedTextOfAtMost109Characters)
{
    // 71 characters is the longest name a text takes, as the last step of this test shows. The
    // record is reused for the whole sweep, so the name is written just once.
    const std::string name(71, '\xE9');
    TurnDetails t = turn(0, 0, 0, 0, name.c_str());
    size_t longest = 0;
    for (int language = 0; language < LA_LANGUAGE_COUNT; ++language) {
        // Runs past the known styles at both ends, as the next loops do for grade, direction and
        // exit counter; -128 and 255 are the extremes of their 8-bit fields.
        for (int style = -2; style <= 13; ++style) {
            for (int grade = -1; grade <= 10; ++grade) {
                for (int direction : {-1, 0, 1, 2, -128}) {
                    for (int exit : {0, 1, 7, 8, 9, 255}) {
                        // None, then single flags, then all bits together, which makes the builder
                        // choose among competing attributes.
                        for (uint32_t flags : {0u, 0x2u, 0x4u, 0x8u, 0x10u, 0x20u, 0x40u, 0x80u, 0xFFFFFFFFu}) {
                            t.turnStyle = static_cast<int8_t>(style);
                            t.grade = static_cast<int8_t>(grade);
                            t.direction = static_cast<int8_t>(direction);
                            t.exitCounter = static_cast<uint8_t>(exit);
                            t.attrChange = flags;
                            std::string s = text(language, t);
                            // ASSERT stops at the first text that is too long; with over fifty
                            // thousand combinations per language, EXPECT could flood the output.
                            ASSERT_LE(s.size(), 109u) << language << " " << style;
                            longest = std::max(longest, s.size());
                        }
                    }
                }
            }
        }
    }
    // The longest is the Spanish sharp left: "GIRE EN PERPENDICULAR A LA IZQUIERDA" has 36
    // characters, the colon and space add 2 and the name 71, making 109. A longer phrase in any
    // language changes this sum and needs the buffer size checked with it.
    EXPECT_EQ(longest, 109u);

    // A name that fills the record without a terminator is cut at 71 characters.
    std::memset(t.roadName, 'N', sizeof t.roadName);
    // The other fields keep the last values of the loops: grade 10, exit counter 255 and all
    // flags. The plain "RIGHT" expected below therefore also shows that an ordinary turn ignores
    // the flags and that an unknown grade adds no word.
    t.turnStyle = 0;
    t.direction = 1;
    EXPECT_EQ(text(LA_UK_ENGLISH, t), "RIGHT: " + std::string(71, 'N'));
}

} // namespace

// An arrival short of a place no car may reach reads as the arrival on foot in every language;
// without the flag, and for any other instruction, the flag changes nothing.
TEST_F(TurnTextTest, AnArrivalShortOfItsPlaceReadsOnFoot)
{
    // The flag changes the instruction and keeps the name after it. In French the whole phrase is
    // replaced, and ARRIVEZ disappears, so the foot wording is not simply a suffix.
    const struct {
        int language;
        const char *arrival, *onFoot;
    } kRows[] = {
        {LA_US_ENGLISH, "Destination: RUE", "Destination on foot: RUE"},
        {LA_UK_ENGLISH, "Destination: RUE", "Destination on foot: RUE"},
        {LA_DUTCH, "BESTEMMING: RUE", "BESTEMMING TE VOET: RUE"},
        {LA_FRENCH, "ARRIVEZ \xC0 DESTINATION: RUE", "DESTINATION \xC0 PIED: RUE"},
        {LA_GERMAN, "ZIEL: RUE", "ZIEL ZU FUSS: RUE"},
        {LA_ITALIAN, "DESTINAZIONE: RUE", "DESTINAZIONE A PIEDI: RUE"},
        {LA_SPANISH, "DESTINO: RUE", "DESTINO A PIE: RUE"},
        {LA_DANISH, "DESTINATION: RUE", "DESTINATION TIL FODS: RUE"},
        {LA_SWEDISH, "DESTINATIONEN: RUE", "DESTINATIONEN TILL FOTS: RUE"},
    };
    for (const auto &r : kRows) {
        // The three arrival styles must read alike, both with and without the flag.
        for (int style : {8, 9, 10}) {
            TurnDetails t{};
            std::strcpy(t.roadName, "RUE");
            t.turnStyle = static_cast<int8_t>(style);
            t.grade = -1;
            EXPECT_EQ(text(r.language, t), r.arrival) << r.language << " style " << style;
            // Set on the same record after the plain arrival was checked, so the flag is the one
            // difference between the two texts.
            t.attrChange = TURNDETAILS_ON_FOOT;
            EXPECT_EQ(text(r.language, t), r.onFoot) << r.language << " style " << style;
        }
        // This local hides the helper function turn() for the rest of the block, which is why the
        // fields are filled in by hand.
        TurnDetails turn{};
        std::strcpy(turn.roadName, "RUE");
        turn.turnStyle = 0;
        turn.grade = 6;
        turn.direction = 1;
        // Taken before the flag is set and compared with the text after it, so no expected wording
        // per language is needed.
        std::string plain = text(r.language, turn);
        turn.attrChange = TURNDETAILS_ON_FOOT;
        EXPECT_EQ(text(r.language, turn), plain) << r.language;
    }
}
