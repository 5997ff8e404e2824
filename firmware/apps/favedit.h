// The favourite screens: the favourites list, the favourite screen (one favourite and what can
// be done with it) and the favourite editor (naming and saving, as a favourite or as My Home).
// One favourite record at a time is shown or edited; it lives here until the next is loaded.
#pragma once

#include "apps/destination.h"

#include <cstdint>

struct GuiWindow;

GuiWindow *favlist_createWindow();

// The list position of the favourite to show or edit, or -1 for a new one; whether a home is
// stored (position 0 is the home then, else the first favourite).
int favedit_setRecord(int position);
// 2: opened to add to a trip; 1: built from the trip plan.
void favedit_setMode(int mode);
// A new one-stop favourite from the selected destination, named after its first line.
GuiWindow *favedit_editNewFromSelected();
// A new favourite of every stop of the trip plan.
GuiWindow *favedit_editTripPlan();
// The editor for the current favourite.
GuiWindow *favedit_open();

// Shared by the favourite screen and the editor.
int favedit_load(); // the record at the set index from the file; 0 when free
const uint8_t *favedit_record();
int favedit_recordIndex();
int favedit_mode();
int favedit_stopCount();
void favedit_stop(DestinationRecord *out, int stop); // as a destination, lines written afresh
// Go, Show and Add to trip: the modal result to end with, or -1 when a question was asked
// (its answer comes back through favedit_answer).
int favedit_go(GuiWindow *window, int ask);
int favedit_show();
int favedit_addToTrip(GuiWindow *window);
int favedit_answer(GuiWindow *window, int yes);
// The favourite screen's own rename and delete, asked over its window.
void favedit_rename(GuiWindow *window, const char *name);
void favedit_askDelete(GuiWindow *window);

int favouriteWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
int favlistWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
int faveditWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
