// The wizard's pages as a chain walked by Back and Next: each page is linked after the one it
// was opened from; choosing something new cuts the chain after the current page.
#pragma once

#include <cstdint>

struct BrowserPage;

struct BrowserPageOps {
    void (*onOpen)(BrowserPage *page);
    void (*onClose)(BrowserPage *page);
    void (*onShow)(BrowserPage *page, int direction); // 0 going back, 1 going forward
};

// At the start of every page; ops points at the page's own table field.
struct BrowserPage {
    const BrowserPageOps *const *ops;
    uint8_t isOpen;
    BrowserPage *previousPage;
    BrowserPage *nextPage;
};

void browserPage_init(BrowserPage *page, const BrowserPageOps *const *ops);
// Links a closed page after previous (none: it starts a chain) and opens it.
void browserPage_open(BrowserPage *page, BrowserPage *previous);
// Closes the pages after it first, the last one first; a closed page is left alone.
void browserPage_close(BrowserPage *page);
int browserPage_hasPrevious(const BrowserPage *page);
int browserPage_hasNext(const BrowserPage *page);
void browserPage_showPrevious(BrowserPage *page);
void browserPage_showNext(BrowserPage *page);
void browserPage_show(BrowserPage *page, int direction);
void browserPage_cutAfter(BrowserPage *page);
void browserPage_pushAfter(BrowserPage *page, BrowserPage *newPage);
