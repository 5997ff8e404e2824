// The wizard's page chain on plain pages that log their calls: opening links, closing goes from
// the far end back, a push cuts what followed, and misuse stops the unit.
#include "apps/destwizardpages.h"
#include "platform/errors.h"
#include "platform/host/headless/unitfixture.h"

#include <string>

namespace {

std::string calls;

struct LoggedPage {
    BrowserPage page;
    const BrowserPageOps *ops;
    char name;
};

char nameOf(BrowserPage *page) { return reinterpret_cast<LoggedPage *>(page)->name; }
void onOpen(BrowserPage *page) { calls += std::string("o") + nameOf(page) + " "; }
void onClose(BrowserPage *page) { calls += std::string("c") + nameOf(page) + " "; }
void onShow(BrowserPage *page, int direction)
{
    calls += std::string(direction ? "f" : "b") + nameOf(page) + " ";
}
const BrowserPageOps kOps = {onOpen, onClose, onShow};

class PageChain : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        calls.clear();
        for (int i = 0; i < 5; i++) {
            pages[i].ops = &kOps;
            pages[i].name = static_cast<char>('A' + i);
            browserPage_init(&pages[i].page, &pages[i].ops);
        }
    }
    BrowserPage *p(int i) { return &pages[i].page; }
    // The names from a page forwards, checking each back link on the way.
    std::string chainFrom(int i)
    {
        std::string names;
        for (BrowserPage *at = p(i); at != nullptr; at = at->nextPage) {
            if (at->nextPage != nullptr) {
                EXPECT_EQ(at->nextPage->previousPage, at);
            }
            names += nameOf(at);
        }
        return names;
    }
    LoggedPage pages[5];
};

TEST_F(PageChain, PushCutAndWalk)
{
    browserPage_open(p(0), nullptr);
    browserPage_pushAfter(p(0), p(1));
    browserPage_pushAfter(p(1), p(2));
    browserPage_pushAfter(p(2), p(3));
    EXPECT_EQ(chainFrom(0), "ABCD");
    EXPECT_EQ(calls, "oA oB oC oD ");
    EXPECT_FALSE(browserPage_hasPrevious(p(0)));
    EXPECT_TRUE(browserPage_hasNext(p(2)));
    EXPECT_FALSE(browserPage_hasNext(p(3)));

    calls.clear();
    browserPage_showPrevious(p(2));
    browserPage_showNext(p(2));
    EXPECT_EQ(calls, "bB fD ") << "showing calls the linked page only";

    // A new page after B closes C and D, the last one first, before E opens.
    calls.clear();
    browserPage_pushAfter(p(1), p(4));
    EXPECT_EQ(calls, "cD cC oE ");
    EXPECT_EQ(chainFrom(0), "ABE");
    EXPECT_FALSE(p(2)->isOpen);
    EXPECT_EQ(p(2)->previousPage, nullptr);

    // A closed page is left alone; cutting after the last page does nothing.
    calls.clear();
    browserPage_close(p(3));
    browserPage_cutAfter(p(4));
    EXPECT_EQ(calls, "");

    // A closed page opens again in a new place.
    browserPage_pushAfter(p(4), p(2));
    EXPECT_EQ(chainFrom(0), "ABEC");

    calls.clear();
    browserPage_close(p(0));
    EXPECT_EQ(calls, "cC cE cB cA ");
    for (int i = 0; i < 5; i++) EXPECT_FALSE(p(i)->isOpen) << i;
}

TEST_F(PageChain, MisuseStopsTheUnit)
{
    browserPage_open(p(0), nullptr);
    struct Case {
        const char *what;
        void (*misuse)(BrowserPage *pages);
        const char *condition;
    };
    static const Case cases[] = {
        {"open twice", [](BrowserPage *a) { browserPage_open(a, nullptr); }, "!page->isOpen"},
        {"no previous", [](BrowserPage *a) { browserPage_showPrevious(a); }, "page->previousPage != NULL"},
        {"no next", [](BrowserPage *a) { browserPage_showNext(a); }, "page->nextPage != NULL"},
    };
    for (const Case &c : cases) {
        host_clearDebugOutput();
        errors_reset();
        HostStop stop = expectStop([&] { c.misuse(p(0)); });
        EXPECT_NE(stop.text.find(c.condition), std::string::npos) << c.what << ": " << stop.text;
    }
    host_clearDebugOutput();
    errors_reset();
    HostStop closed = expectStop([&] { browserPage_hasNext(p(1)); });
    EXPECT_NE(closed.text.find("ASSERT(page->isOpen)"), std::string::npos) << closed.text;
}

} // namespace
