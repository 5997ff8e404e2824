// The settings pages' windows: one window procedure for the pages of the settings tree.
#pragma once

#include <cstdint>

struct GuiWindow;

int settingsWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);

// Page openers: each creates and shows its page; the caller makes it modal.
GuiWindow *settings_createRoutes2Window();
GuiWindow *settings_createRoutesWindow();
GuiWindow *settings_createRoutes1Window();
GuiWindow *settings_createLanguageWindow();
GuiWindow *settings_createMapsWindow();
GuiWindow *settings_createDisplay0Window();
GuiWindow *settings_createDisplay1Window();
GuiWindow *settings_createAlertsWindow();
GuiWindow *settings_createAlertSpeedWindow();
GuiWindow *settings_createMyDataWindow();
GuiWindow *settings_createClearDataWindow();
GuiWindow *settings_createGeneralWindow();
GuiWindow *settings_createStartupWindow();
GuiWindow *settings_createMeasurementWindow();

// The current-time label of the measurement page: "Simulating", "No GPS" or the local time.
void settings_formatCurrentTime(char *out, int size);
