// The pages of the test card, drawn on the current context (320 x 240, either depth).
#pragma once

int testcard_pageCount();
void testcard_drawPage(int page);
