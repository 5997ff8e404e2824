// The display's start-up: its modules started in a fixed order, the first failure stops it.
// The map engine's start reaches it as diinit_init through the stand-in library, as the engine
// lies below the display.
#pragma once

int diinit_initModules();
