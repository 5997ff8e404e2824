// The display's start-up: its modules started in a fixed order, the first failure stops it.
// The map engine's start reaches it through the upper start the application installs
// (eninit_setUpperStart), as the engine lies below the display.
#pragma once

int diinit_init();
