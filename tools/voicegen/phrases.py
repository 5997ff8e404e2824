# Our own wording of every phrase number the firmware's phrase builders queue, per voice
# language (index as the unit's LanguageIndex). Fixing a word is a one-line change here.
# An arrival's phrases are said ahead of it too (the preparation, after "then"), and some at
# every kind of stop: their words never say a place is reached, and name a waypoint or the
# destination only where the number is said for that kind alone.

# British and American English share their phrase numbers.
_ENGLISH = {
    **{k: w for k, w in enumerate(
        ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
         "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
         "eighteen", "nineteen", "twenty", "thirty", "forty", "fifty", "sixty", "seventy",
         "eighty", "ninety"])},
    27: "hundred", 28: "thousand", 29: "point", 30: "kilometre", 31: "kilometres",
    33: "metres", 34: "mile", 35: "miles", 37: "feet", 38: "and",
    39: "turn right", 40: "bear right", 41: "turn sharp right",
    42: "turn left", 43: "bear left", 44: "turn sharp left",
    45: "take the exit on the left", 46: "take the exit on the right",
    47: "take the first exit", 48: "take the second exit", 49: "take the third exit",
    50: "take the fourth exit", 51: "take the fifth exit", 52: "take the sixth exit",
    53: "take the seventh exit", 54: "take the eighth exit",
    55: "at the roundabout", 56: "keep right", 57: "keep left",
    59: "then", 60: "then the roundabout", 61: "then you will arrive",
    62: "onto the motorway", 63: "you will arrive", 64: "make a U-turn when possible",
    66: "continue", 67: "in", 68: "take the ferry", 69: "toll road ahead", 70: "enter the tunnel",
    71: "cross the bridge", 72: "unsealed road ahead", 73: "private road ahead",
    74: "on the left", 75: "on the right", 77: "straight on",
    78: "your waypoint is near", 79: "your destination is near",
    80: "the last stretch is on foot",
}

_US = {**_ENGLISH, 30: "kilometer", 31: "kilometers", 33: "meters", 62: "onto the freeway",
       77: "straight ahead"}


def _seq(start, words):
    return {start + k: w for k, w in enumerate(words)}


def _ordinal_exits(start, template, ordinals):
    return {start + k: template % o for k, o in enumerate(ordinals)}


_DUTCH = {
    **_seq(0, ["een", "twee", "drie", "vier", "vijf", "zes", "zeven", "acht", "negen", "tien", "elf",
               "twaalf", "dertien", "veertien", "vijftien", "zestien", "zeventien", "achttien",
               "negentien", "twintig", "dertig", "veertig", "vijftig", "zestig", "zeventig", "tachtig",
               "negentig"]),
    **_seq(27, ["honderd", "tweehonderd", "driehonderd", "vierhonderd", "vijfhonderd", "zeshonderd",
                "zevenhonderd", "achthonderd", "negenhonderd"]),
    36: "kilometer", 37: "meter", 38: "komma", 39: "en",
    40: "neem de afrit links", 41: "neem de afrit rechts", 42: "keer om waar mogelijk",
    43: "u bereikt uw bestemming", 47: "rechtdoor", 50: "daarna",
    51: "daarna de rotonde", 52: "de snelweg op", 53: "flauw links", 54: "links aanhouden",
    55: "sla linksaf", 56: "over", 57: "daarna komt u aan",
    **_ordinal_exits(58, "neem de %s afslag", ["eerste", "tweede", "derde", "vierde", "vijfde", "zesde",
                                                "zevende", "achtste"]),
    67: "op de rotonde", 68: "flauw rechts", 69: "rechts aanhouden", 70: "sla rechtsaf",
    72: "sla scherp linksaf", 73: "sla scherp rechtsaf", 77: "duizend",
    **_seq(78, ["elfhonderd", "twaalfhonderd", "dertienhonderd", "veertienhonderd", "vijftienhonderd",
                "zestienhonderd", "zeventienhonderd", "achttienhonderd", "negentienhonderd",
                "twintighonderd"]),
    93: "tolweg", 94: "tunnel", 95: "brug", 96: "neem de veerboot", 97: "privéweg",
    98: "onverharde weg", 102: "u bereikt uw tussenstop", 103: "u bereikt uw eindbestemming",
    104: "ga rechtdoor", 105: "uw bestemming ligt links", 106: "uw bestemming ligt rechts",
    107: "uw tussenstop ligt rechts", 108: "uw tussenstop ligt links",
    109: "uw eindbestemming ligt rechts", 110: "uw eindbestemming ligt links",
    111: "het laatste stuk gaat te voet",
}

_FRENCH = {
    **_seq(0, ["un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix", "onze",
               "douze", "treize", "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf",
               "vingt", "trente", "quarante", "cinquante", "soixante"]),
    25: "quatre-vingt", 27: "cent", 28: "mille", 29: "kilomètres", 30: "mètres",
    31: "vous arrivez à destination", 32: "au rond-point", 33: "continuez sur", 34: "dans", 35: "et",
    36: "sur l'autoroute", 37: "puis le rond-point", 38: "faites demi-tour dès que possible",
    39: "tournez légèrement à droite", 40: "tournez légèrement à gauche",
    **_ordinal_exits(41, "prenez la %s sortie", ["première", "deuxième", "troisième", "quatrième",
                                                  "cinquième", "sixième", "septième", "huitième"]),
    49: "tournez fortement à droite", 50: "tournez fortement à gauche",
    51: "prenez la sortie à droite", 52: "prenez la sortie à gauche", 57: "puis",
    58: "serrez à droite", 59: "serrez à gauche", 60: "tournez à droite", 61: "tournez à gauche",
    62: "et un", 63: "virgule",
    **_seq(64, ["vingt et un", "vingt-deux", "vingt-trois", "vingt-quatre", "vingt-six", "vingt-sept",
                "vingt-huit", "vingt-neuf"]),
    72: "vous arrivez à votre étape", 73: "vous arrivez à votre destination finale",
    74: "continuez à droite", 75: "continuez à gauche", 78: "six", 79: "huit",
    86: "route à péage", 87: "tunnel", 88: "pont", 89: "prenez le bac", 90: "route privée",
    91: "route non goudronnée", 96: "soixante et onze",
    97: "une route à péage", 98: "un tunnel", 99: "un pont", 100: "le bac", 101: "une route privée",
    102: "une route non goudronnée", 107: "à gauche", 108: "à droite", 110: "continuez tout droit",
    111: "la fin du trajet se fait à pied",
}

_GERMAN = {
    0: "eins", 1: "ein",
    **_seq(2, ["zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn", "elf", "zwölf",
               "dreizehn", "vierzehn", "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn",
               "zwanzig", "dreißig", "vierzig", "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"]),
    29: "tausend", 30: "Meter", 31: "Metern", 32: "Kilometer", 33: "Kilometern", 34: "Komma",
    35: "und", 36: "halb links abbiegen", 37: "halb rechts abbiegen",
    **_ordinal_exits(38, "nehmen Sie die %s Ausfahrt", ["erste", "zweite", "dritte", "vierte", "fünfte",
                                                         "sechste", "siebte", "achte"]),
    46: "dann kommen Sie an", 47: "dann", 50: "bitte wenden",
    51: "im Kreisverkehr", 52: "links abbiegen", 53: "Ausfahrt links nehmen", 54: "links halten",
    55: "in", 57: "rechts abbiegen", 58: "Ausfahrt rechts nehmen", 59: "rechts halten",
    60: "scharf links abbiegen", 61: "scharf rechts abbiegen", 62: "auf die Autobahn",
    63: "dann in den Kreisverkehr", 65: "Sie erreichen Ihr Ziel",
    **_seq(67, ["einhundert", "zweihundert", "dreihundert", "vierhundert", "fünfhundert",
                "sechshundert", "siebenhundert", "achthundert", "neunhundert"]),
    77: "einem", 78: "ein",
    79: "Mautstraße", 80: "Tunnel", 81: "Brücke", 82: "Fähre", 83: "Privatstraße",
    84: "unbefestigte Straße", 90: "Ihr Ziel liegt links", 91: "Ihr Ziel liegt rechts",
    92: "Sie erreichen Ihr Zwischenziel", 93: "auf der linken Seite",
    94: "auf der rechten Seite",
    95: "weiterfahren", 97: "geradeaus", 98: "links", 99: "rechts",
    100: "das letzte Stück geht zu Fuß",
}

_ITALIAN = {
    0: "un", 1: "uno", 2: "uno",
    **_seq(3, ["due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove", "dieci", "undici",
               "dodici", "tredici", "quattordici", "quindici", "sedici", "diciassette", "diciotto",
               "diciannove", "venti", "trenta", "quaranta", "cinquanta", "sessanta", "settanta",
               "ottanta", "novanta"]),
    29: "cento", 30: "mille", 31: "metri", 32: "chilometri", 33: "chilometro", 34: "virgola",
    35: "alla rotonda", 36: "arriverete tra", 38: "fate inversione a U",
    39: "tra", 40: "svoltate a destra", 41: "svoltate a sinistra",
    42: "svoltate decisamente a destra", 43: "svoltate decisamente a sinistra",
    44: "poi la rotonda", 45: "in autostrada", 46: "state arrivando a destinazione",
    **_ordinal_exits(47, "prendete la %s uscita", ["prima", "seconda", "terza", "quarta", "quinta",
                                                    "sesta", "settima", "ottava"]),
    59: "proseguite per", 60: "tenete la destra", 61: "tenete la sinistra",
    62: "prendete l'uscita a destra", 63: "prendete l'uscita a sinistra", 64: "poi",
    **_seq(65, ["ventuno", "trentuno", "quarantuno", "cinquantuno", "sessantuno", "settantuno",
                "ottantuno", "novantuno"]),
    73: "mila", 74: "proseguite a destra", 75: "proseguite a sinistra",
    **_seq(77, ["ventotto", "trentotto", "quarantotto", "cinquantotto", "sessantotto", "settantotto",
                "ottantotto", "novantotto"]),
    85: "strada a pedaggio", 86: "galleria", 87: "ponte", 88: "prendete il traghetto",
    89: "strada privata", 90: "strada non asfaltata", 95: "state arrivando alla tappa",
    96: "state arrivando alla destinazione finale", 98: "proseguite dritto", 99: "a sinistra",
    100: "a destra", 102: "poi arriverete", 103: "la destinazione è a sinistra",
    104: "la destinazione è a destra",
    105: "l'ultimo tratto è a piedi",
}

_SPANISH = {
    **_seq(1, ["dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve", "diez", "once",
               "doce", "trece", "catorce", "quince", "dieciséis", "diecisiete", "dieciocho",
               "diecinueve", "veinte", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta",
               "ochenta", "noventa", "ciento", "doscientos", "trescientos", "cuatrocientos",
               "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos", "mil"]),
    38: "metros", 39: "kilómetro", 40: "kilómetros", 41: "coma", 42: "en",
    43: "gire a la izquierda", 44: "gire a la derecha",
    51: "gire ligeramente a la izquierda", 52: "gire ligeramente a la derecha",
    53: "gire bruscamente a la izquierda", 54: "gire bruscamente a la derecha",
    55: "tome la salida a la izquierda", 56: "tome la salida a la derecha",
    57: "manténgase a la izquierda", 58: "manténgase a la derecha", 64: "y luego",
    65: "cambie de sentido",
    **_ordinal_exits(66, "tome la %s salida", ["primera", "segunda", "tercera", "cuarta", "quinta",
                                                "sexta", "séptima", "octava"]),
    74: "a la autopista", 75: "luego la rotonda", 77: "luego", 78: "continúe",
    79: "va a llegar", 81: "en la rotonda", 82: "llegará a su parada",
    83: "llegará a su destino final", 86: "cien", 87: "y", 88: "uno", 89: "veinti",
    90: "carretera de peaje", 91: "túnel", 92: "puente", 93: "tome el ferry",
    94: "carretera privada", 95: "carretera sin asfaltar", 102: "a la izquierda",
    103: "a la derecha", 104: "recto", 108: "luego llegará",
    109: "el último tramo es a pie",
}

_DANISH = {
    0: "en",
    **_seq(2, ["to", "tre", "fire", "fem", "seks", "syv", "otte", "ni", "ti", "elleve", "tolv",
               "tretten", "fjorten", "femten", "seksten", "sytten", "atten", "nitten", "tyve",
               "tredive", "fyrre", "halvtreds", "tres", "halvfjerds", "firs", "halvfems", "hundrede",
               "tusind", "komma"]),
    32: "meter", 33: "kilometer",
    **_ordinal_exits(36, "tag den %s afkørsel", ["første", "anden", "tredje", "fjerde", "femte",
                                                  "sjette", "syvende", "ottende"]),
    44: "hold til højre", 45: "hold til venstre", 46: "drej skarpt til højre",
    47: "drej skarpt til venstre", 48: "drej til højre", 49: "drej til venstre",
    50: "og derefter til højre", 51: "og derefter til venstre", 52: "og derefter rundkørslen",
    53: "og derefter ankommer du", 54: "ad motorvejen", 56: "i rundkørslen", 57: "vend om",
    58: "og derefter hold til højre", 59: "og derefter hold til venstre",
    60: "tag afkørslen til venstre", 61: "tag afkørslen til højre", 62: "om", 67: "fortsæt",
    68: "du ankommer til dit mål", 72: "og", 73: "et hundrede", 74: "et tusind", 77: "du ankommer til dit delmål",
    78: "du ankommer til dit endelige mål", 79: "til venstre", 80: "til højre",
    88: "betalingsvej", 89: "tunnel", 90: "bro", 91: "tag færgen", 92: "privat vej",
    93: "grusvej", 94: "ligeud", 95: "derefter", 96: "betalingsvej", 97: "en tunnel", 98: "en bro",
    99: "derefter færgen", 100: "en privat vej", 101: "en grusvej",
    102: "det sidste stykke er til fods",
}

_SWEDISH = {
    0: "en",
    **_seq(2, ["två", "tre", "fyra", "fem", "sex", "sju", "åtta", "nio", "tio", "elva", "tolv",
               "tretton", "fjorton", "femton", "sexton", "sjutton", "arton", "nitton", "tjugo",
               "trettio", "fyrtio", "femtio", "sextio", "sjuttio", "åttio", "nittio", "hundra",
               "tusen", "meter", "kilometer", "komma"]),
    **_ordinal_exits(37, "ta %s avfarten", ["första", "andra", "tredje", "fjärde", "femte", "sjätte",
                                             "sjunde", "åttonde"]),
    45: "sedan når du ditt mål", 46: "du når ditt mål", 49: "fortsätt", 54: "gör en U-sväng",
    55: "håll till höger", 56: "håll till vänster", 57: "i rondellen",
    59: "sedan håll till höger", 60: "sedan håll till vänster", 61: "sedan rondellen",
    62: "sedan höger", 63: "sedan vänster", 64: "in på motorvägen", 65: "om",
    66: "sväng skarpt höger", 67: "sväng skarpt vänster", 68: "sväng höger", 69: "sväng vänster",
    70: "ta avfarten till höger", 71: "ta avfarten till vänster", 72: "etthundra", 73: "ettusen",
    78: "avgiftsväg", 79: "tunnel", 80: "bro", 81: "ta färjan", 82: "privat väg", 83: "grusväg",
    84: "sedan avgiftsväg", 85: "sedan tunnel", 86: "sedan bro", 87: "sedan färjan",
    88: "sedan privat väg", 89: "sedan grusväg", 93: "du når ditt delmål",
    94: "du når ditt slutmål", 95: "till vänster", 96: "till höger", 102: "rakt fram",
    103: "sista biten går till fots",
}

# language index: (file name, espeak-ng voice, voice name in the file, phrases)
VOICES = {
    0: ("USFEM.DAT", "en-us", "US English", _US),
    1: ("UKFEM.DAT", "en-gb", "UK English", _ENGLISH),
    2: ("NLDFEM.DAT", "nl", "Nederlands", _DUTCH),
    3: ("FRAFEM.DAT", "fr-fr", "Français", _FRENCH),
    4: ("DEUFEM.DAT", "de", "Deutsch", _GERMAN),
    5: ("ITAFEM.DAT", "it", "Italiano", _ITALIAN),
    6: ("ESNFEM.DAT", "es", "Español", _SPANISH),
    7: ("DANFEM.DAT", "da", "Dansk", _DANISH),
    8: ("SWEFEM.DAT", "sv", "Svenska", _SWEDISH),
}
