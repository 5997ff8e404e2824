// Backlight brightness: the percentage steps and their PWM values, and the brightness pop-up.
#pragma once

#include "apps/guiex.h"

#include <cstdint>

struct GuiWindow;

// The brightness percentage of a backlight PWM value: the first step whose PWM is at least
// pwm; 100 past the brightest step.
int CalculateClosestAppBrightness(int pwm);
// Sets the backlight for percent (0..100, in steps of 10); larger values do nothing.
void bright_setBrightness(int percent);
int bright_getPwm(); // the PWM value last set, -1 before any
GuiWindow *bright_createWindow();
// As volume_keepLevel for the brightness pop-up.
int bright_keepLevel();
int brightWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
// The bars of a level (0..100): bar k lit when level >= 10 (k + 1).
int bright_barsLit(int level);
// Centres a pop-up, 45 pixels below the middle of the screen.
void bright_placePopup(GuiWindow *window);
// Creates and shows one of the two level pop-ups (brightness, volume) with the focus on its
// background control.
GuiWindow *bright_openPopup(int windowId, WndProc proc, int backgroundId);
