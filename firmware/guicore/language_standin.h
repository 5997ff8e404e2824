// The language module's services that the resource loader needs.
#pragma once

int la_getLanguage(); // 0 US English .. 8 Swedish
void la_setLanguage(int language);
void la_setLanguageChangeCallback(void (*callback)());
