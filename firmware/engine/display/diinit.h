// The display's start-up: its modules started in a fixed order, the first failure stops it.
#pragma once

int diinit_init();
