// Keyboard focus moves of the settings pages: per page a table of rows {control, target on
// '4' (left), '6' (right), '8' (up), '2' (down)}, following the page layouts of the catalogue.
#pragma once

struct GuiWindow;

constexpr int SETTINGSNAV_DEFAULT = 0; // the key goes to the control itself (sliders, cycles)
constexpr int SETTINGSNAV_STAY = -1;   // the key is used up without moving
constexpr int SETTINGSNAV_CYCLE = -2;  // a page's cycle list that has no name of its own

struct SettingsNavMove {
    int control, left, right, up, down;
};

// The table of a page (the measurement page has one with and one without the miles radio);
// nullptr for a page without one.
const SettingsNavMove *settings_navTable(int windowId, bool miles, int *rows);
// The control a key leads to from `control` by the table alone: a target, SETTINGSNAV_STAY,
// SETTINGSNAV_DEFAULT for a key the control keeps or for a control without a row.
int settings_navTarget(int windowId, bool miles, int control, int key);
// Moves the focus of a settings page for a navigation key. A hidden or greyed target passes
// the move on in the same direction. 1 when the key was used, 0 to leave it to the toolkit.
int settings_navKey(GuiWindow *window, int windowId, int key);
