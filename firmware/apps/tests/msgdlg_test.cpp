// Tests of the message box: results from buttons, keys and time-out, cut captions and texts,
// and a second box refused without the exit hook recursing.
#include "screenfixture.h"

#include "apps/screens.h"
#include "engine/graphics/grbitmap.h"
#include "guicore/guiwin.h"
#include "guicore/multibitmap.h"

#include <vector>

namespace {

struct Ended {
    int32_t child, result;
};
std::vector<Ended> g_ended;

int parentProc(GuiWindow *, int32_t message, int32_t p1, int32_t p2)
{
    if (message == WM_GUI_MODAL) g_ended.push_back({p1, p2});
    return 0;
}

// A unit at its main loop, with a plain window that receives the box's result.
class MessageBox : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_EQ(start(kQuietStart), 0);
        runFor(50);
        g_ended.clear();
        GuiWindow *legal = guiex_getModalWindow();
        guiex_endModal(legal, GUI_IDBUTTON2);
        runFor(20);
        parent = guiex_getModalWindow(); // the main menu
        ASSERT_EQ(modalId(), IDW_MAINMENU_);
        GuiexWindowEntry *entry = guiex_findWindow(parent);
        entry->proc = parentProc;
    }
    GuiWindow *show(int timeout, const char *text, const char *b1, const char *b2)
    {
        GuiWindow *box = msgdlg_show(MSGDLG_WARNING, timeout, text, b1, b2);
        if (box != nullptr) guiex_doModal(parent, box);
        runFor(10);
        return box;
    }
    GuiWindow *parent = nullptr;
};

TEST_F(MessageBox, ResultsOfButtonsKeysAndTimeOut)
{
    struct Case {
        const char *what;
        int timeout;
        const char *b1;
        int key; // pressed and released once; 0 for none
        int waitMs;
        int result;
    } cases[] = {
        {"time-out", 3, nullptr, 0, 3100, GUI_IDTIMEOUT},
        {"second button has the focus", 3, "Yes", KEY_ENTER, 200, GUI_IDBUTTON2},
        {"left moves to the first button", 0, "Yes", '4', 0, -1},
        {"menu key", 0, nullptr, KEY_MENU, 200, GUI_IDMENU},
        {"back", 0, "Yes", KEY_CANCEL, 200, GUI_IDCANCEL},
    };
    for (const Case &c : cases) {
        g_ended.clear();
        GuiWindow *box = show(c.timeout, "Text", c.b1, "No");
        ASSERT_NE(box, nullptr) << c.what;
        EXPECT_EQ(box->focusIcon, GET_ICON(IDI_MESSAGE_BUTTON2)) << c.what;
        if (c.key != 0) tap(c.key);
        runFor(static_cast<uint64_t>(c.waitMs));
        if (c.result < 0) {
            // Still open, the focus on the first button; enter ends with it.
            EXPECT_EQ(box->focusIcon, GET_ICON(IDI_MESSAGE_BUTTON1)) << c.what;
            tap(KEY_ENTER);
            runFor(100);
            ASSERT_EQ(g_ended.size(), 1u) << c.what;
            EXPECT_EQ(g_ended[0].result, GUI_IDBUTTON1) << c.what;
        } else {
            ASSERT_EQ(g_ended.size(), 1u) << c.what;
            EXPECT_EQ(g_ended[0].child, IDW_MESSAGE_WINDOW) << c.what;
            EXPECT_EQ(g_ended[0].result, c.result) << c.what;
        }
        EXPECT_FALSE(msgdlg_isOpen()) << c.what;
        // Pressed before its time-out, the box leaves no timer behind.
        runFor(3500);
        EXPECT_EQ(g_ended.size(), 1u) << c.what;
    }
}

TEST_F(MessageBox, OnlyTheSecondButtonAndLongTextsAreCut)
{
    GuiWindow *box = show(0, std::string(300, 'x').c_str(), nullptr, "OK");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::strlen(GET_STRING(IDI_MESSAGE_TEXT)), 254u);
    EXPECT_FALSE(GET_ICON(IDI_MESSAGE_BUTTON1)->visible);
    EXPECT_STREQ(GET_STRING(IDI_MESSAGE_TITLE), "Warning");
    tap('4'); // no first button to go to
    EXPECT_EQ(box->focusIcon, GET_ICON(IDI_MESSAGE_BUTTON2));
}

// The type picks the title and the picture: stand-in boxes are information, not warnings.
TEST_F(MessageBox, TypeSelectsTitleAndPicture)
{
    struct Case {
        int type;
        const char *title, *picture;
    } cases[] = {{MSGDLG_INFO, "Information", "alerticinfo"},
                 {MSGDLG_ERROR, "Error", "alerticerror"},
                 {MSGDLG_WARNING, "Warning", "alertic"}};
    for (const Case &c : cases) {
        GuiWindow *box = msgdlg_show(c.type, 0, "text", nullptr, "OK");
        ASSERT_NE(box, nullptr) << c.type;
        EXPECT_STREQ(GET_STRING(IDI_MESSAGE_TITLE), c.title);
        const auto *data = static_cast<const MultiBitmapData *>(GET_ICON(IDI_MESSAGE_ICON_ALERTIC)->data);
        ASSERT_NE(data, nullptr);
        ASSERT_LT(data->index, data->set->count);
        EXPECT_STREQ(data->set->bitmaps[data->index]->name, c.picture) << c.title;
        guiex_destroyWindow(box);
        runFor(10);
    }
}

TEST_F(MessageBox, SecondBoxIsRefusedAndTheExitHookDoesNotRecurse)
{
    ASSERT_NE(show(0, "First", nullptr, "OK"), nullptr);
    EXPECT_EQ(msgdlg_show(MSGDLG_INFO, 0, "Second", nullptr, "OK"), nullptr);
    // A fatal exit with a box open still writes its report and ends once.
    host_pushEvent(KEY_ENTER, host_elapsedMs() + 5);
    HostStop stop = expectStop([] { AppExit("test.cpp", 1, 1); });
    EXPECT_EQ(stop.kind, HostStop::Exit);
    EXPECT_EQ(stop.code, KEY_ENTER);                     // the key that closed the box
    EXPECT_STREQ(GET_STRING(IDI_MESSAGE_TEXT), "First"); // the exit box was refused, not stacked
}

} // namespace
