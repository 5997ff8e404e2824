// The message box: information, error and warning messages with up to two buttons and an
// optional time-out. One exists at a time; the caller makes it modal over a parent.
#pragma once

#include <cstdint>

struct GuiWindow;

enum { MSGDLG_INFO = 0, MSGDLG_ERROR = 1, MSGDLG_WARNING = 2 };
constexpr int MSGDLG_TIMER = 1019;

// NULL when the box cannot be created (one is already open, or the pools are full).
GuiWindow *msgdlg_show(int type, int timeoutSeconds, const char *text, const char *button1, const char *button2);
int msgdlg_isOpen();
int msgdlgWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
void msgdlg_reset();
