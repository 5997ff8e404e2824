// The on-screen instruction texts: one algorithm over a table of words and arrangements per
// language. Texts are ISO 8859-1; every append is bounded by the smallest buffer callers give.
#include "engine/language/latxt.h"

#include "engine/guidance/gdturndetails.h"
#include "engine/language/la.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Turns a TurnDetails record into one line of display text by joining words from a per-language
// table row, so the languages share one set of functions and differ only in data. buildTurnText
// empties the caller's buffer, picks a phrase by turnStyle and then adds the decoded road name.
// Pieces go in through append, which looks for the end of the text already there, so the buffer
// must hold a terminated string first. The functions made by LATXT_DEFINE tie a language to its
// row, and laTxt_builders selects a builder by language index.
constexpr int kOrdinalsMax = 9;
// Sizes both TxtWords::attributes and kAttributeFlags, which are read with the same index. A row
// with too few texts still compiles and leaves a null pointer that append cannot take.
constexpr int kAttributeCount = 6;

// Words around the direction word (or around the ordinal, for a roundabout).
struct Affix {
    // Spaces belong to the words, because append adds none: "Bear " ends in one and " AANHOUDEN"
    // begins with one. Use "" for an absent part, not null.
    const char *before;
    const char *after;
};

// Rows are filled by position, so a new field needs its value at the same place in every row of
// kWords.
struct TxtWords {
    const char *uTurn; // stands alone, without the road name
    const char *directions[3]; // right, straight, left
    Affix slight;              // grades 1, 2, 7
    Affix sharp;               // grades 4, 5
    Affix plain;               // other grades
    // Set all three or none: appendTurn tests only the first for null before it indexes the
    // others.
    const char *plainWords[3]; // replace the direction word for other grades when set
    Affix keep;
    Affix exit;
    Affix roundabout;
    const char *ordinals[kOrdinalsMax]; // the last one stands for every higher exit
    // Must match the number of ordinals given, since it limits the index. Danish has 8, and its
    // ninth slot is null.
    int ordinalCount;
    const char *arrival;
    const char *arrivalOnFoot; // the place lies beyond where a car may go
    const char *attributes[kAttributeCount]; // in the order of kAttributeFlags
};

// The attribute shown is the first flag set in this order: ferry, toll zone, unsealed road,
// tunnel, bridge, private road.
constexpr uint32_t kAttributeFlags[kAttributeCount] = {0x02, 0x10, 0x08, 0x40, 0x20, 0x04};

// In LanguageIndex order.
constexpr TxtWords kWords[] = {
    // US
    {
        "Perform a legal U-Turn",
        {"RIGHT", "STRAIGHT", "LEFT"},
        {"Bear ", ""}, {"Sharp ", ""}, {"", ""},
        {},
        {"Keep ", ""}, {"Exit ", ""}, {"", "exit"},
        {"FIRST ", "SECOND ", "THIRD ", "FOURTH ", "FIFTH ", "SIXTH ", "SEVENTH ", "EIGHTH ", "NINTH "},
        9,
        "Destination",
        "Destination on foot",
        {"Enter ferry", "Enter toll zone", "Enter unsealed road", "Enter tunnel", "Enter bridge", "Enter private road"},
    },
    // UK
    {
        "Perform a legal U-Turn",
        {"RIGHT", "STRAIGHT", "LEFT"},
        {"Bear ", ""}, {"Sharp ", ""}, {"", ""},
        {},
        {"Keep ", ""}, {"Exit ", ""}, {"", "EXIT"},
        {"FIRST ", "SECOND ", "THIRD ", "FOURTH ", "FIFTH ", "SIXTH ", "SEVENTH ", "EIGHTH ", "NINTH "},
        9,
        "Destination",
        "Destination on foot",
        {"Enter ferry", "Enter toll zone", "Enter unsealed road", "Enter tunnel", "Enter bridge", "Enter private road"},
    },
    // Nl
    {
        "AUTO KEREN OP TOEGESTANE WIJZE",
        {"RECHTS", "BLIJF", "LINKS"},
        {"", " AANHOUDEN"}, {"SCHERPE BOCHT NAAR ", ""}, {"", ""},
        {"RECHTSAF", "BLIJF", "LINKSAF"},
        {"", " VOORSORTEREN"}, {"AFSLAG ", ""}, {"", "AFSLAG"},
        {"EERSTE ", "TWEEDE ", "DERDE ", "VIERDE ", "VIJFDE ", "ZESDE ", "ZEVENDE ", "ACHTSTE ", "NEGENDE "},
        9,
        "BESTEMMING",
        "BESTEMMING TE VOET",
        {"DE VEERBOOT NEMEN", "DE TOLZONE BINNENRIJDEN", "ONVERHARDE WEG INRIJDEN", "DE TUNNEL INRIJDEN", "DE BRUG OVER RIJDEN", "PARTICULIERE WEG INRIJDEN"},
    },
    // Fr
    {
        "FAITES DEMI-TOUR AVEC PRUDENCE",
        {"DROITE", "TOUT DROIT", "GAUCHE"},
        {"PRENEZ \xC0 ", ""}, {"LA PREMI\xC8RE \xC0 ", ""}, {"\xC0 ", ""},
        {"\xC0 DROITE", "TOUT DROIT", "\xC0 GAUCHE"}, // straight on takes no "\xC0"
        {"RESTEZ SUR LA ", ""}, {"PRENEZ LA SORTIE DE ", ""}, {"", "SORTIE"},
        {"LA PREMI\xC8RE ", "LA DEUXI\xC8ME ", "LA TROISI\xC8ME ", "LA QUATRI\xC8ME ", "LA CINQUI\xC8ME ", "LA SIXI\xC8ME ",
         "LA SEPTI\xC8ME ", "LA HUITI\xC8ME ", "LA NEUVI\xC8ME "},
        9,
        "ARRIVEZ \xC0 DESTINATION",
        "DESTINATION \xC0 PIED",
        {"PRENDRE LE FERRY", "ENTRER DANS LA ZONE DE P\xC9" "AGE", "PRENDRE UNE ROUTE NON GOUDRONN\xC9" "E", "ENTRER DANS LE TUNNEL", "TRAVERSER LE PONT", "ENTRER DANS UNE VOIE PRIV\xC9" "E"},
    },
    // De
    {
        "WENN M\xD6GLICH BITTE WENDEN",
        {"RECHTS", "GERADEAUS", "LINKS"},
        {"", " ABZWEIGEN"}, {"SCHARF ", ""}, {"", ""},
        {},
        {"", " HALTEN"}, {"", " ABFAHREN"}, {"", "AUSFAHRT"},
        {"ERSTE ", "ZWEITE ", "DRITTE ", "VIERTE ", "F\xDCNFTE ", "SECHSTE ", "SIEBTE ", "ACHTE ", "NEUNTE "},
        9,
        "ZIEL",
        "ZIEL ZU FUSS",
        {"DIE F\xC4HRE BENUTZEN", "IN DEN MAUT-BEREICH EINFAHREN", "IN DEN UNBEFESTIGTEN WEG FAHREN", "IN DEN TUNNEL FAHREN", "\xDC" "BER DIE BR\xDC" "CKE FAHREN", "IN DIE PRIVATSTRASSE FAHREN"},
    },
    // It
    {
        "FAI UN'INVERSIONE DI MARCIA SE \xC8 CONSENTITA",
        {"DESTRA", "DIRITTO", "SINISTRA"},
        {"SPOSTATI A ", ""}, {"GIRA SUBITO A ", ""}, {"GIRA A ", ""},
        {"GIRA A DESTRA", "DIRITTO", "GIRA A SINISTRA"}, // straight on is no turn ("GIRA A")
        {"SPOSTATI A ", ""}, {"USCITA A ", ""}, {"", "USCITA"},
        {"PRIMA ", "SECONDA ", "TERZA ", "QUARTA ", "QUINTA ", "SESTA ", "SETTIMA ", "OTTAVA ", "NONA "},
        9,
        "DESTINAZIONE",
        "DESTINAZIONE A PIEDI",
        {"PRENDI IL TRAGHETTO", "ENTRA NELL'AREA PEDAGGIO", "ENTRA IN UNA STRADA STERRATA", "ENTRA IN GALLERIA", "ATTRAVERSA IL PONTE", "ENTRA IN UNA VIA PRIVATA"},
    },
    // Es
    {
        "CAMBIE DE SENTIDO DONDE EST\xC9 PERMITIDO",
        {"DERECHA", "RECTO", "IZQUIERDA"},
        {"INCORP\xD3RESE A LA ", ""}, {"GIRE EN PERPENDICULAR A LA ", ""}, {"", ""},
        {},
        {"MANT\xC9NGASE A LA ", ""}, {"SALIDA A LA ", ""}, {"", "SALIDA"},
        {"PRIMERA ", "SEGUNDA ", "TERCERA ", "CUARTA ", "QUINTA ", "SEXTA ", "S\xC9PTIMA ", "OCTAVA ", "NOVENA "},
        9,
        "DESTINO",
        "DESTINO A PIE",
        {"COJA EL FERRY", "ENTRE EN LA ZONA DE PEAJE", "ENTRE EN UN CAMINO SIN ASFALTAR", "ENTRE EN EL T\xDANEL", "CRUCE EL PUENTE", "ENTRE EN UN CAMINO PRIVADO"},
    },
    // Da
    {
        "FORETAG EN LOVLIG U-VENDING",
        {"H\xD8JRE", "LIGE UD", "VENSTRE"},
        {"HOLD TIL ", ""}, {"DREJ SKARPT TIL ", ""}, {"", ""},
        {},
        {"HOLD TIL ", ""}, {"K\xD8R FRA TIL ", ""}, {"", "UDK\xD8RSEL"},
        {"F\xD8RSTE ", "ANDEN ", "TREDJE ", "FJERDE ", "FEMTE ", "SJETTE ", "SYVENDE ", "OTTENDE "},
        8,
        "DESTINATION",
        "DESTINATION TIL FODS",
        {"TAG F\xC6RGEN", "K\xD8R IND I BETALINGSZONEN", "K\xD8R IND P\xC5 UASFALTERET VEJ", "K\xD8R IND I TUNNELEN", "K\xD8R OVER BROEN", "K\xD8R IND P\xC5 PRIVAT VEJ"},
    },
    // Sw
    {
        "G\xD6R EN LAGLIG U-SV\xC4NG",
        {"H\xD6GER", "RAKT FRAM", "V\xC4NSTER"},
        {"H\xC5LL TILL ", ""}, {"SKARPT ", "SV\xC4NG"}, {"", ""},
        {},
        {"H\xC5LL TILL ", ""}, {"TAG AV TILL ", ""}, {"TAG ", "AVFARTEN"},
        {"F\xD6RSTA ", "ANDRA ", "TREDJE ", "FJ\xC4RDE ", "FEMTE ", "SJ\xC4TTE ", "SJUNDE ", "\xC5TTONDE ", "NIONDE "},
        9,
        "DESTINATIONEN",
        "DESTINATIONEN TILL FOTS",
        {"TA F\xC4RJAN", "K\xD6R IN TILL TULLSTATIONEN", "K\xD6R IN P\xC5 DEN OASFALTERADE V\xC4GEN", "K\xD6R IN I TUNNELN", "K\xD6R \xD6VER BRON", "K\xD6R IN P\xC5 DEN PRIVATA V\xC4GEN"},
    },
};
// Checks the number of rows only. Two swapped rows would still compile and show the wrong
// language.
static_assert(std::size(kWords) == LA_LANGUAGE_COUNT);

// Adds text at the end of out and silently cuts what does not fit. The two must not overlap,
// because the bytes are copied with memcpy.
void append(char *out, const char *text)
{
    // The search stops at LA_TURNTEXT_SIZE - 1, so the subtraction below cannot wrap around. In a
    // full buffer n becomes 0 and only the terminator is rewritten.
    size_t used = strnlen(out, LA_TURNTEXT_SIZE - 1);
    size_t n = std::min(std::strlen(text), static_cast<size_t>(LA_TURNTEXT_SIZE - 1) - used);
    std::memcpy(out + used, text, n);
    out[used + n] = '\0';
}

// Maps a direction to an index into directions and plainWords: 1 gives 0, -1 gives 2, and anything
// else, such as 0 or 5, gives 1. The result is therefore a valid index for every input.
int directionSlot(int direction) { return direction == 1 ? 0 : direction == -1 ? 2 : 1; }

void appendDirection(char *out, const TxtWords &w, int direction) { append(out, w.directions[directionSlot(direction)]); }

// In Dutch, slight with direction -1 gives "" + "LINKS" + " AANHOUDEN", that is "LINKS AANHOUDEN".
void appendAround(char *out, const TxtWords &w, const Affix &affix, int direction)
{
    append(out, affix.before);
    appendDirection(out, w, direction);
    append(out, affix.after);
}

void appendTurn(char *out, const TxtWords &w, int grade, int direction)
{
    switch (grade) {
    case 1:
    case 2:
    case 7: appendAround(out, w, w.slight, direction); return;
    case 4:
    case 5: appendAround(out, w, w.sharp, direction); return;
    default: break;
    }
    // These words replace the whole phrase, affix included. In Dutch with direction 1, grade 3
    // gives "RECHTSAF", while grade 1 has already returned "RECHTS AANHOUDEN".
    if (w.plainWords[0] != nullptr)
        append(out, w.plainWords[directionSlot(direction)]);
    else
        appendAround(out, w, w.plain, direction);
}

// Stops at the first match, so the order of kAttributeFlags is the priority. Flags 0x48 hold both
// 0x08 and 0x40, and 0x08 comes earlier, giving "Enter unsealed road" in English. With none of the
// flags set, nothing is added.
void appendAttribute(char *out, const TxtWords &w, uint32_t flags)
{
    for (int i = 0; i < kAttributeCount; ++i) {
        if (flags & kAttributeFlags[i]) {
            append(out, w.attributes[i]);
            return;
        }
    }
}

void buildTurnText(const TxtWords &w, char *out, const TurnDetails *turn)
{
    // Without this, append would carry on after whatever the caller's buffer held before. It also
    // makes the result an empty string when the style is -1.
    out[0] = '\0';
    if (turn->turnStyle == 7) {
        append(out, w.uTurn);
        return;
    }
    if (turn->turnStyle == -1) return;
    // The record's name may lack its terminator; it never holds more than 71 characters.
    char name[TURNDETAILS_NAME_SIZE];
    // Reading at most one byte less than the field keeps room for the terminator in the copy, and
    // the record itself stays unchanged.
    size_t n = strnlen(turn->roadName, TURNDETAILS_NAME_SIZE - 1);
    std::memcpy(name, turn->roadName, n);
    name[n] = '\0';
    // Source and destination are the same buffer, so this depends on la_decodeText working in
    // place and not lengthening the text. The terminator has to be written before this call.
    la_decodeText(name, name);

    switch (turn->turnStyle) {
    case 0:
    case 1: appendTurn(out, w, turn->grade, turn->direction); break;
    case 2: {
        // exitCounter counts from zero: 1 gives "SECOND EXIT" in UK English. Values above the last
        // index use the last ordinal, so in Danish 7 and 8 both give "OTTENDE UDKØRSEL", and the
        // null ninth slot is not reached.
        int last = w.ordinalCount - 1;
        append(out, w.roundabout.before);
        append(out, w.ordinals[turn->exitCounter < last ? turn->exitCounter : last]);
        append(out, w.roundabout.after);
        break;
    }
    case 3:
    case 6: appendAround(out, w, w.exit, turn->direction); break;
    case 4:
    case 5: appendAround(out, w, w.keep, turn->direction); break;
    case 8:
    case 9:
    // For these styles attrChange is tested only for the on-foot flag, whereas style 11 reads the
    // same field as the attribute to announce.
    case 10: append(out, (turn->attrChange & TURNDETAILS_ON_FOOT) ? w.arrivalOnFoot : w.arrival); break;
    case 11: appendAttribute(out, w, turn->attrChange); break;
    default: break;
    }
    // Tested after decoding, so that a turn without a road name does not end in a bare colon.
    if (name[0] != '\0') {
        append(out, ": ");
        append(out, name);
    }
}

} // namespace

// Pastes lang into the function names, so a search for a full name such as
// laTxtNl_getDirectionWord does not lead to its definition here. The builder clears out first,
// while the direction word is added to the text already in it.
#define LATXT_DEFINE(lang, index)                                                                                      \
    void laTxt##lang##_buildTurnText(char *out, const TurnDetails *turn) { buildTurnText(kWords[index], out, turn); }   \
    void laTxt##lang##_getDirectionWord(char *out, int direction) { appendDirection(out, kWords[index], direction); }
// The name and the index are paired by hand in each line. A mismatch would compile and give that
// language another one's words.
LATXT_DEFINE(US, LA_US_ENGLISH)
LATXT_DEFINE(UK, LA_UK_ENGLISH)
LATXT_DEFINE(Nl, LA_DUTCH)
LATXT_DEFINE(Fr, LA_FRENCH)
LATXT_DEFINE(De, LA_GERMAN)
LATXT_DEFINE(It, LA_ITALIAN)
LATXT_DEFINE(Es, LA_SPANISH)
LATXT_DEFINE(Da, LA_DANISH)
LATXT_DEFINE(Sw, LA_SWEDISH)
#undef LATXT_DEFINE

const LaTxtBuildFn laTxt_builders[LA_LANGUAGE_COUNT] = {
    laTxtUS_buildTurnText, laTxtUK_buildTurnText, laTxtNl_buildTurnText, laTxtFr_buildTurnText, laTxtDe_buildTurnText,
    laTxtIt_buildTurnText, laTxtEs_buildTurnText, laTxtDa_buildTurnText, laTxtSw_buildTurnText,
};
