// The GPS log window at start-up: the name entered on the keyboard, and the messages it keeps.
#include "screenfixture.h"

#include "apps/screens.h"
#include "apps/textentry.h"
#include "apps/preferences.h"

namespace {

// The unit at the GPS log window of the start-up sequence.
class LogWindow : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_EQ(start("[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=1\r\n"
                        "LoggingFilename=TRIP\r\n[User]\r\nTutorial=0\r\n"),
                  0);
        runFor(50);
        post(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_LEGAL_ACCEPT); // the legal notice
        ASSERT_EQ(modalId(), IDW_LOG_WINDOW);
        window = guiex_getModalWindow();
    }
    void post(GuiWindow *to, int32_t message, int32_t param1, int32_t param2 = 0)
    {
        guiex_postEvent(to, message, param1, param2);
        runFor(20);
    }
    GuiWindow *window = nullptr;
};

TEST_F(LogWindow, NameIsEnteredOnTheKeyboardAndKeptOnlyWhenConfirmed)
{
    EXPECT_STREQ(GET_STRING(IDI_LOG_FILENAME), "TRIP");
    post(window, WM_GUI_NOTIFY, IDI_LOG_FILENAME);
    const TextEntry *request = text_currentRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->parentWindow, window);
    EXPECT_EQ(request->textSize, 10);
    EXPECT_EQ(request->genFunc, nullptr);
    ASSERT_NE(request->text, nullptr);
    EXPECT_STREQ(request->text, "TRIP");
    // Typed on the PC keyboard: Backspace and characters, then Back keeps the old name.
    ASSERT_EQ(modalId(), IDW_TEXT);
    for (int c : {'\b', 'X'}) post(guiex_getModalWindow(), WM_GUI_CHAR, 0, c);
    EXPECT_STREQ(request->text, "TRIX");
    post(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_TEXT_BACK_BUTBACKUP);
    ASSERT_EQ(modalId(), IDW_LOG_WINDOW);
    EXPECT_STREQ(GET_STRING(IDI_LOG_FILENAME), "TRIP");
    // The request has no done callback: the keyboard ends without calling one.
    post(window, WM_GUI_NOTIFY, IDI_LOG_FILENAME);
    for (int c : {'\b', '\b', '\b', '\b', 'R', 'U', 'N', ' ', '2', '!', 'Z', 'Z'})
        post(guiex_getModalWindow(), WM_GUI_CHAR, 0, c);
    EXPECT_STREQ(request->text, "RUN 2!ZZ") << "at most size - 2 characters";
    post(guiex_getModalWindow(), WM_GUI_CHAR, 0, '\b');
    post(guiex_getModalWindow(), WM_GUI_CHAR, 0, '\b');
    post(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_TEXT_KEY_ENTER);
    ASSERT_EQ(modalId(), IDW_LOG_WINDOW);
    EXPECT_STREQ(GET_STRING(IDI_LOG_FILENAME), "RUN 2!");

    post(window, WM_GUI_NOTIFY, IDI_LOG_YES);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    EXPECT_STREQ(prefs_getString(PREF_GPS_LOGGINGFILENAME), "RUN 2!");
    EXPECT_TRUE(logged("logfile a:\\RUN_2_.log"));
}

// Messages the window receives about itself change nothing: a cancel message does not end it
// (only the back key and the buttons do).
TEST_F(LogWindow, ConsumesItsOwnMessages)
{
    for (int32_t message : {WM_GUI_CANCEL, WM_GUI_TIMER, WM_GUI_UPDATE}) {
        post(window, message, 0);
        EXPECT_EQ(modalId(), IDW_LOG_WINDOW) << message;
    }
    tap(KEY_CANCEL);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    EXPECT_EQ(prefs_getBool(PREF_GPS_LOGGINGENABLED), 1); // back asks again at the next start
}

} // namespace
