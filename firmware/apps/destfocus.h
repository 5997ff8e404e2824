// Focus moves of the destination screens' detail pages as tables: for each button, the button
// the navigation keys (52 left, 54 right, 56 up, 50 down) move the focus to.
#pragma once

struct GuiWindow;

constexpr int DESTFOCUS_STAY = -1; // the key is used up without moving

struct DestFocusMove {
    int from, left, right, up, down;
};

// Moves the focus by the table row of the focused button and calls hint (if any) with the
// new one. 1 when a row was found (the key is used), 0 to leave the key to the toolkit.
int destfocus_move(GuiWindow *window, const DestFocusMove *table, int rows, int key,
                   void (*hint)(GuiWindow *window, int id));
// The button the key leads to from `from`, DESTFOCUS_STAY, or 0 without a row.
int destfocus_target(const DestFocusMove *table, int rows, int from, int key);
