// The destination wizard: country, town or postal code, street, house number or crossing,
// each chosen on the keyboard over a geocoder search; an option page shows the chain chosen so
// far with what can be searched next, and the details page goes, saves or adds to the trip.
#pragma once

#include "apps/destination.h"

#include <cstdint>

struct GuiWindow;

// The kinds of chosen results, in the order a chain deepens.
enum WizardKind {
    WIZ_COUNTRY = 0,
    WIZ_REGION = 1,
    WIZ_POSTAL_CODE = 2,
    WIZ_PLACE = 3,
    WIZ_ROAD = 4,
    WIZ_NUMBER = 5,
    WIZ_CROSSING = 6,
    WIZ_POI = 7,
    WIZ_POI_TYPE = 8, // searched only: the type list before the POI names
};

constexpr int WIZ_MAX_CHAIN = 6;
constexpr int WIZ_MAX_RESULTS = 99;
constexpr int WIZ_MAX_PAGES = 6; // option pages, and as many keyboard pages

// The pages of the chain walked by Back and Next.
enum WizardPageKind { WIZ_PAGE_OPTIONS, WIZ_PAGE_DETAILS, WIZ_PAGE_TEXT, WIZ_PAGE_POI };

// The wizard's state seen by tests.
struct DestWizardUI {
    uint8_t tripMode;
    uint8_t detailsGoPressed;
    uint8_t destinationFromOptionPage; // the details came from an option page's first button
    uint8_t rebuilding;                // pages of a stacked chain are opened without being shown
    uint8_t shownByOnShow;             // the current page was shown again (Back or Next), not opened
    uint8_t onShowDirection;           // then: 0 back, 1 forward
    int numOpenOptionPages;
    int numOpenTextEntryPages;
    int chainLength;             // levels shown: the current page is the last one's
    int heldLength;              // levels held (Back and Change country keep the deeper ones)
    int chainKinds[WIZ_MAX_CHAIN];
    int searchKind; // the kind the keyboard searches, -1 none
    int count;      // matches of the last search (at most 99)
    DestinationRecord record;
};

// Entry from the main menu: the option page of the chain kept from the last time, or the
// country search; the page ends with 0 back, 3 Go, 9 menu or 12 added to the trip.
GuiWindow *destWizardUI_open(int addToTrip, int mapsReloaded);
const DestWizardUI *destWizardUI_get();
// The open pages from the first one: their kinds, how many, and the current one's index (-1 none).
int destWizardUI_pages(int *kinds, int max, int *current);
// A match's text as the lists show it (decoded, roads in their display form, "*" marks).
struct GeoResult;
void destWizardUI_itemText(char *out, int size, const GeoResult *result, int kind);
// Whether a country's decoded name is one whole element of the comma-separated
// ForcedStateCountries list.
int destWizardUI_isForcedStateCountry(const char *list, const char *name);
// The option page's rows: buttons and n text lines fit when buttons + n <= 7 + n / 5; the most
// lines that fit beside the buttons; the line breaks from a line on joined by ", " (a break
// after a comma by a blank, trailing breaks dropped).
int destWizardUI_textFits(int buttons, int lines);
int destWizardUI_mostTextLines(int buttons);
void destWizardUI_joinLines(char *text, int size, int fromLine);
// Whether the details page's Go handed the destination over (its house number counts then),
// cleared as it is read.
int destWizardUI_takeDetailsGo();

// Focus blocking, Back, Next and Menu, first in every page window's procedure; 1 when handled.
int destWizardUI_handleBrowserPageEvents(DestWizardUI *ui, int backButtonId, int nextButtonId, GuiWindow *window,
                                         int32_t message, int32_t param1, int32_t param2);

int destWizardOptionsWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
int destWizardDetailsWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
