// The page chain of the destination wizard.
#include "apps/destwizardpages.h"

#include "platform/errors.h"

// Keeps wizard pages in a doubly linked chain and calls each page's own callbacks as it opens,
// closes and shows. A page must be initialised before it is opened; pushing one first closes
// whatever followed the current page. Showing a neighbour leaves the links alone, so a page left
// by going back can be reached again until the chain is cut.
void browserPage_init(BrowserPage *page, const BrowserPageOps *const *ops)
{
    *page = BrowserPage{};
    page->ops = ops;
}

void browserPage_open(BrowserPage *page, BrowserPage *previous)
{
    FW_ASSERT_MSG(!page->isOpen, "!page->isOpen");
    page->isOpen = 1;
    // The links are set before onOpen runs, so the callback can already ask for its neighbours.
    page->previousPage = previous;
    page->nextPage = nullptr;
    if (previous != nullptr) previous->nextPage = page;
    (*page->ops)->onOpen(page);
}

void browserPage_close(BrowserPage *page)
{
    if (!page->isOpen) return;
    // With A, B and C linked, closing A runs onClose for C, then B, then A.
    if (page->nextPage != nullptr) browserPage_close(page->nextPage);
    if (page->previousPage != nullptr && page->previousPage->nextPage == page) page->previousPage->nextPage = nullptr;
    page->previousPage = nullptr;
    page->nextPage = nullptr;
    page->isOpen = 0;
    (*page->ops)->onClose(page);
}

int browserPage_hasPrevious(const BrowserPage *page)
{
    FW_ASSERT_MSG(page->isOpen, "page->isOpen");
    return page->previousPage != nullptr;
}

int browserPage_hasNext(const BrowserPage *page)
{
    FW_ASSERT_MSG(page->isOpen, "page->isOpen");
    return page->nextPage != nullptr;
}

void browserPage_showPrevious(BrowserPage *page)
{
    FW_ASSERT_MSG(page->previousPage != nullptr, "page->previousPage != NULL");
    browserPage_show(page->previousPage, 0);
}

void browserPage_showNext(BrowserPage *page)
{
    FW_ASSERT_MSG(page->nextPage != nullptr, "page->nextPage != NULL");
    browserPage_show(page->nextPage, 1);
}

void browserPage_show(BrowserPage *page, int direction) { (*page->ops)->onShow(page, direction); }

void browserPage_cutAfter(BrowserPage *page)
{
    if (page->nextPage != nullptr) browserPage_close(page->nextPage);
}

void browserPage_pushAfter(BrowserPage *page, BrowserPage *newPage)
{
    // newPage may itself be in the tail cut here; closing it is what lets it be opened again.
    browserPage_cutAfter(page);
    FW_ASSERT_MSG(page->nextPage == nullptr, "page->nextPage == NULL");
    browserPage_open(newPage, page);
}
