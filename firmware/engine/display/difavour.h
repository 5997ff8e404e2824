// The user's favourites on the map, handed out by an enumerator a front end registers.
#pragma once

#include "engine/display/diviewport.h"

struct GraphBitmap;

struct FavouriteMapItem {
    const GraphBitmap *bitmap; // NULL: nothing to draw
    char name[72];
    WorldPoint position;
};

// Fills the item with index n (from 0) for the visible rectangle; 0 when there are no more.
using FavouriteEnumerator = int (*)(FavouriteMapItem *item, const Rect *visible, int n);

int difavour_init();
void difavour_setEnumerator(FavouriteEnumerator enumerator);
void difavour_draw();
