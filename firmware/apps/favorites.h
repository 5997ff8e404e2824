// The favourites (FavVer4.dat: the home at record 0, then favourites in name order, each of
// up to 14 stops) and the last 30 destinations (Recent.dat, newest first). Every change is
// made on the whole file in memory and written through a temp file renamed over the old one.
#pragma once

#include "apps/destination.h"

#include <cstdint>

constexpr int FAV_RECORD_SIZE = 1508;
constexpr int FAV_NAME_SIZE = 272;
constexpr int FAV_STOP_COUNT = 272; // 32-bit
constexpr int FAV_STOPS = 276;
constexpr int FAV_STOP_SIZE = 88;
constexpr int FAV_MAX_STOPS = 14;
constexpr int FAV_MAX_RECORDS = 200; // the home included
constexpr int FAV_NEW_FILE_RECORDS = 8;
constexpr int RECENT_RECORDS = 30;
constexpr const char *FAV_FILE = "FavVer4.dat";
constexpr const char *RECENT_FILE = "Recent.dat";

int favorites_read(int first, int count, uint8_t *records); // whole records read
// Writes `count` records from record `first` on (-1: after the last); a missing file is made
// with 8 empty records first. The number written, 0 beyond 200 records or when not written.
int favorites_write(int first, int count, const uint8_t *records);
int favorites_hasHome();
int favorites_count();
int favorites_findDuplicate(const char *name, int editing, int editedRecord);
void favorites_clearHome();
void favorites_clearFavourites();
// Inserts by name (byte order; an equal name is replaced in place); 0 when nothing was given
// or the store is full (200 records with the home).
int favorites_add(const uint8_t *record);
// Stores a favourite in place of record `replacing` (-1 none; 0 the home, which becomes
// "<EMPTY>"), as the home or by name, in one write: the old record is gone only when the new
// one is stored. 0 when refused (200 records) or not written; nothing changes then.
int favorites_store(const uint8_t *record, int replacing, int asHome);
int favorites_delete(int index);
void favorites_clearRecent();
void favorites_addRecent(const DestinationRecord *first, const DestinationRecord *second);
int favorites_readRecent(int first, int count, DestinationRecord *out);
// The stored stop as a destination: its type and location, the lines written afresh.
void favorites_makeDestination(DestinationRecord *destination, const uint8_t *stop);

// Start-up: the older favourite files into the newer (Favorite.dat -> FavVer2.dat ->
// FavVer4.dat, FavVer3.dat -> FavVer4.dat). Each old file is first renamed to "<name>.cnv"
// and converted from there, so a file that cannot be removed is not converted at every start.
void ConvertFavouritesFromVer1();
void ConvertFavouritesFromVer2();
void ConvertFavouritesFromVer3();
