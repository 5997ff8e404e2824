// The About page (brand, model, version, build date, unit identifier) and the copyright pager.
#pragma once

#include <cstdint>

struct GuiWindow;

GuiWindow *settings_createAboutWindow();
GuiWindow *settings_createCopyrightWindow();
int copyrightWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
// A date for display: "2006-02-28" and "Feb 28 2006" give "28-02-2006", "Core: 2006/02/28-x"
// gives "Core: 28-02-2006 x"; a text of any other form is copied unchanged. out holds length.
void settings_formatDate(char *out, const char *text, int length);
int copyright_page();
const char *copyright_text(int page); // "" past the last page
