// The simulated unit in a desktop window: real time, the screen scaled and dimmed by backlight,
// PC keys as unit keys, sound, and an F9 screenshot, all run inside the firmware's system calls.
#include "platform/host/sdl/hostsdl.h"

#include "platform/host/headless/hostunit.h"
#include "platform/oscall.h"
#include "platform/platform.h"

#include <SDL.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// With 16-bit samples on two channels, openAudio's request comes to 11025 * 4 = 44100 bytes a
// second.
constexpr int kAudioRate = 11025;
constexpr uint32_t kPumpEveryMs = 4;     // window events are read at most this often

struct KeyMap {
    SDL_Keycode key;
    uint8_t code;
    bool pressRelease; // a key with a release, or a single device event
};

// Digits and arrows are the keypad directions, Esc is cancel, F5/F6 card in/out, F12 USB.
const KeyMap kKeys[] = {
    {SDLK_UP, '8', true},
    {SDLK_DOWN, '2', true},
    {SDLK_LEFT, '4', true},
    {SDLK_RIGHT, '6', true},
    {SDLK_RETURN, KEY_ENTER, true},
    {SDLK_KP_ENTER, KEY_ENTER, true},
    {SDLK_ESCAPE, KEY_CANCEL, true},
    {SDLK_m, KEY_MENU, true},
    {SDLK_o, KEY_OPTIONS, true},
    {SDLK_PAGEUP, KEY_VOLUME_UP, true},
    {SDLK_PAGEDOWN, KEY_VOLUME_DOWN, true},
    {SDLK_PLUS, '+', true},
    {SDLK_EQUALS, '+', true},
    {SDLK_KP_PLUS, '+', true},
    {SDLK_MINUS, '-', true},
    {SDLK_KP_MINUS, '-', true},
    {SDLK_s, KEY_SIMULATION, true},
    {SDLK_F5, KEY_CARD_INSERTED, false},
    {SDLK_F6, KEY_CARD_REMOVED, false},
    {SDLK_F12, KEY_USB_CONNECT, false},
};

// State of one run, made by hostsdl_start and deleted by hostsdl_stop. Without a display window
// and renderer stay null, and audio is 0 without a device; the functions below test these to skip
// their work.
struct SdlHost {
    HostSdlOptions options;
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    SDL_AudioDeviceID audio = 0;
    std::chrono::steady_clock::time_point start;
    // Unit ticks handed to the host since start; syncClock hands over only what is missing from
    // this total.
    uint64_t ticksGiven = 0;
    uint32_t lastPumpMs = 0;
    int shots = 0;
    // Window pixels per unit pixel. handleMouse divides by it, so it must be the factor the window
    // was created with.
    int scale = 2;
    // The left mouse button is the finger on the touch screen; held still it is a hold.
    bool touching = false, held = false; // held: reported, or no longer possible
    uint32_t touchDownMs = 0;
    int touchX = 0, touchY = 0;
    std::vector<uint8_t> rgb = std::vector<uint8_t>(OS_SCREEN_WIDTH * OS_SCREEN_HEIGHT * 3);
};

// Null outside a run. The front end's callbacks use it unchecked, so they may be installed only
// while it is set.
SdlHost *s_sdl = nullptr;

void screenRgb(const uint8_t *pixels, int depth, std::vector<uint8_t> &rgb);

// Works from the whole time since start, not from the last interval, so rounding never adds up:
// after 100 us the total is 368 ticks, after 200 us it is 737, and the second call hands over 369.
void syncClock()
{
    auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - s_sdl->start).count();
    uint64_t ticks = static_cast<uint64_t>(us) * OS_TICKS_PER_MS / 1000;
    if (ticks > s_sdl->ticksGiven) {
        host_advanceTicks(ticks - s_sdl->ticksGiven);
        s_sdl->ticksGiven = ticks;
    }
}

// Draws at unit size and lets the renderer stretch the texture, as the null rectangles in
// SDL_RenderCopy mean the whole texture and the whole window. Without a renderer it does nothing,
// so a headless run can call it too.
void present(const uint8_t *pixels, int depth)
{
    if (s_sdl->renderer == nullptr) return;
    screenRgb(pixels, depth, s_sdl->rgb);
    SDL_UpdateTexture(s_sdl->texture, nullptr, s_sdl->rgb.data(), OS_SCREEN_WIDTH * 3);
    SDL_RenderClear(s_sdl->renderer);
    SDL_RenderCopy(s_sdl->renderer, s_sdl->texture, nullptr, nullptr);
    SDL_RenderPresent(s_sdl->renderer);
}

// Asks the host for the picture, not the window, so the window's scale plays no part. The number
// moves on even when writing fails: with shots at 7 the name ends in 007.png and the next try uses
// 008.
void saveScreenshot()
{
    std::string folder = s_sdl->options.screenshotFolder.empty() ? "." : s_sdl->options.screenshotFolder;
    char name[64];
    std::snprintf(name, sizeof name, "/kx-screenshot-%03d.png", s_sdl->shots++);
    std::string path = folder + name;
    bool ok = host_saveScreenPng(path);
    std::fprintf(stderr, "kx_sim: %s %s\n", ok ? "screenshot saved to" : "could not write", path.c_str());
}

void handleKey(const SDL_KeyboardEvent &key, bool down)
{
    if (key.repeat) return; // the firmware makes its own repeats from the held key
    uint64_t now = host_elapsedMs();
    // Tested before the text box, so screenshots also work while typing. The release of F9 falls
    // through and ends at code 0, having no unit key.
    if (down && key.keysym.sym == SDLK_F9) return saveScreenshot();
    SDL_Keycode sym = key.keysym.sym;
    if (host_textInput()) {
        // A text box is shown: printable keys arrive as SDL_TEXTINPUT, Backspace deletes;
        // arrows, Enter, Esc and the F-keys keep their unit keys.
        if (sym == SDLK_BACKSPACE) {
            if (down) host_pushTyped('\b', now);
            return;
        }
        // Swallows both press and release, or a letter such as m would act as the menu key as well
        // as being typed. Arrow and function keys have SDL codes far above this range, Enter and
        // Esc lie below it.
        if (sym >= SDLK_SPACE && sym < SDLK_DELETE) return;
    }
    // 0 stands for no unit key; the table is searched first, and the digit ranges are tried only
    // when it gave nothing.
    uint8_t code = 0;
    bool pressRelease = true;
    for (const KeyMap &k : kKeys)
        if (k.key == sym) {
            code = k.code;
            pressRelease = k.pressRelease;
        }
    if (code == 0 && sym >= SDLK_0 && sym <= SDLK_9) code = static_cast<uint8_t>(sym);
    // SDL numbers keypad 1 to 9 in a row, so keypad 3 gives '1' + 2 = '3'.
    if (code == 0 && sym >= SDLK_KP_1 && sym <= SDLK_KP_9) code = static_cast<uint8_t>('1' + (sym - SDLK_KP_1));
    if (code == 0) return;
    if (!pressRelease) {
        // A single event is sent on the press; passing the release on too would report the card or
        // USB twice.
        if (!down) return;
        host_pushEvent(code, now);
        return;
    }
    if (down) host_press(code, now);
    else host_release(code, now);
}

// Typed text (UTF-8) as Windows-1252 capitals; characters beyond Latin-1 have no key.
void handleTextInput(const char *utf8)
{
    uint64_t now = host_elapsedMs();
    // Decodes one character per pass and stops at the terminating zero. A two-byte character is
    // joined here: C3 A9 gives (3 << 6) | 0x29 = 0xE9, which the capital step below turns into
    // 0xC9.
    for (const auto *p = reinterpret_cast<const unsigned char *>(utf8); *p != 0;) {
        uint32_t c = *p++;
        if (c >= 0xC0 && c < 0xE0 && (*p & 0xC0) == 0x80) c = ((c & 0x1F) << 6) | (*p++ & 0x3F);
        else if (c >= 0x80) {
            while ((*p & 0xC0) == 0x80) ++p;
            // The lead byte and its continuation bytes are dropped together, so a three-byte
            // character leaves no stray bytes to be taken for text. The zero at the end is no
            // continuation byte and stops the skipping.
            continue;
        }
        // 0x80 to 0x9F are control codes in Latin-1 but mostly printable signs in Windows-1252, so
        // passing them on would type a different character.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0xFF) continue;
        if (c >= 'a' && c <= 'z') c -= 0x20;
        // Accented capitals lie 0x20 below their small letters. The two exceptions have none
        // there: 0xF7 is the division sign, and 0xFF would turn into 0xDF, the sharp s.
        if (c >= 0xE0 && c != 0xF7 && c != 0xFF) c -= 0x20;
        host_pushTyped(static_cast<uint8_t>(c), now);
    }
}

// Tops up the SDL queue from the host's sound. Runs on the firmware's thread from pump and
// sleepFor, so the queued bytes must last until the next of these calls.
void feedAudio()
{
    if (s_sdl->audio == 0) {
        std::vector<uint8_t> sink; // no device: the sound is dropped at its pace
        host_pullSound(sink, HOST_SOUND_QUEUE_AHEAD);
        return;
    }
    while (host_soundPlaying() && SDL_GetQueuedAudioSize(s_sdl->audio) < HOST_SOUND_QUEUE_AHEAD) {
        std::vector<uint8_t> chunk;
        // An empty pull leaves the queue as short as before, so without this exit the loop could
        // spin while the sound still counts as playing.
        if (host_pullSound(chunk, 1) == 0) break;
        SDL_QueueAudio(s_sdl->audio, chunk.data(), static_cast<Uint32>(chunk.size()));
    }
}

constexpr uint32_t kTouchHoldMs = 800;

// Turns the left button into touch kinds 1 (down), 3 (move) and 4 (up); kind 2, the hold, comes
// from pump. It is given every window event: for those of other types x and y hold nothing useful,
// and the last branch leaves before they are stored.
void handleMouse(const SDL_Event &event, uint32_t now)
{
    SdlHost &h = *s_sdl;
    int x = (event.type == SDL_MOUSEMOTION ? event.motion.x : event.button.x) / h.scale;
    int y = (event.type == SDL_MOUSEMOTION ? event.motion.y : event.button.y) / h.scale;
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        h.touching = true;
        h.held = false;
        h.touchDownMs = now;
        host_touch(1, x, y, now);
    } else if (event.type == SDL_MOUSEMOTION && h.touching && (x != h.touchX || y != h.touchY)) {
        host_touch(3, x, y, now);
        h.held = true; // a hold is a finger that has stayed still since it went down
    } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT && h.touching) {
        h.touching = false;
        host_touch(4, x, y, now);
    } else {
        return;
    }
    h.touchX = x;
    h.touchY = y;
}

// Sound and pollExtra are served on every call, window events only when kPumpEveryMs has passed.
// The times are 32-bit and compared by unsigned subtraction, which stays right when the counter
// wraps.
void pump()
{
    uint32_t now = static_cast<uint32_t>(host_elapsedMs());
    if (s_sdl->options.pollExtra) s_sdl->options.pollExtra();
    feedAudio();
    if (now - s_sdl->lastPumpMs < kPumpEveryMs) return;
    s_sdl->lastPumpMs = now;
    // The firmware's loop never sleeps; the window gives the desktop its processor back here.
    if (!s_sdl->options.hidden) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (s_sdl->window == nullptr) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The exception leaves through the system call and the firmware's own frames, ending the
        // run from inside its endless loop.
        if (event.type == SDL_QUIT) throw HostStop{HostStop::Exit, 0, "window closed"};
        if (event.type == SDL_KEYDOWN) handleKey(event.key, true);
        if (event.type == SDL_KEYUP) handleKey(event.key, false);
        handleMouse(event, now);
        if (event.type == SDL_TEXTINPUT && host_textInput()) handleTextInput(event.text.text);
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            present(host_frameBuffer(), host_depth());
    }
    // Reported once per touch, since held is set with it. A finger down at 1000 ms that has not
    // moved gives its hold in the first pump at 1800 ms or later.
    if (s_sdl->touching && !s_sdl->held && now - s_sdl->touchDownMs >= kTouchHoldMs) {
        s_sdl->held = true;
        host_touch(2, s_sdl->touchX, s_sdl->touchY, now);
    }
}

// Sleeps at most 10 ms, so a request for 100 returns after about 10. Unit time does not depend on
// it, as syncClock measures the real clock.
void sleepFor(int ms)
{
    feedAudio();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms > 10 ? 10 : ms));
}

const HostFrontEnd kFrontEnd = {syncClock, pump, present, sleepFor};
// Unit time: the host's own clock, sleeps and sound as on the headless runner.
const HostFrontEnd kHiddenFrontEnd = {nullptr, pump, present, nullptr};

// The screen memory as the window presents it: RGB, dimmed by the backlight.
void screenRgb(const uint8_t *pixels, int depth, std::vector<uint8_t> &rgb)
{
    int backlight = host_backlight();
    // Kept within 0 to 100 so the scaled colour still fits a byte: at level 50 a value of 200
    // becomes 100, at 0 the screen is black.
    int level = backlight <= 0 ? 0 : (backlight >= 100 ? 100 : backlight);
    for (int row = 0; row < OS_SCREEN_HEIGHT; ++row)
        for (int x = 0; x < OS_SCREEN_WIDTH; ++x) {
            uint8_t *p = &rgb[(row * OS_SCREEN_WIDTH + x) * 3];
            host_pixelRgb(pixels, depth, x, row, p);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * level / 100);
        }
}

// On failure audio stays 0 and the run goes on without sound.
void openAudio()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want = {};
    want.freq = kAudioRate;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    // With no callback the device plays what SDL_QueueAudio gives it, and with no obtained format
    // asked for SDL converts from this one if the hardware differs. A device opens paused, hence
    // the call below.
    s_sdl->audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (s_sdl->audio != 0) SDL_PauseAudioDevice(s_sdl->audio, 0);
}

} // namespace

// Creates the state first, since openAudio and present work on it. Expects no earlier run to be
// open: hostsdl_stop must come between two starts.
bool hostsdl_start(const HostSdlOptions &options)
{
    s_sdl = new SdlHost;
    s_sdl->options = options;
    s_sdl->shots = options.firstShot;
    s_sdl->start = std::chrono::steady_clock::now();
    int scale = options.scale == 3 ? 3 : 2;
    s_sdl->scale = scale;
    bool windowed = SDL_Init(SDL_INIT_VIDEO) == 0;
    // Without a display SDL may still start a driver that shows nothing.
    const char *driver = windowed ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver && !options.hidden &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0)) {
        // Sets SDL's error text so that the message printed below gives this reason.
        SDL_SetError("video driver '%s' shows no window", driver);
        windowed = false;
    }
    if (windowed) {
        s_sdl->window = SDL_CreateWindow("Korvex simulator", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         OS_SCREEN_WIDTH * scale, OS_SCREEN_HEIGHT * scale, 0);
        if (s_sdl->window) s_sdl->renderer = SDL_CreateRenderer(s_sdl->window, -1, SDL_RENDERER_SOFTWARE);
        if (s_sdl->renderer)
            s_sdl->texture = SDL_CreateTexture(s_sdl->renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                               OS_SCREEN_WIDTH, OS_SCREEN_HEIGHT);
        // The texture exists only if window and renderer were made before it, so this one test
        // covers all three.
        windowed = s_sdl->texture != nullptr;
    }
    if (!windowed) {
        // Printed before the clean-up, as further SDL calls may replace the error text.
        std::fprintf(stderr, "kx_sim: no display (%s); running headless\n", SDL_GetError());
        if (s_sdl->window) SDL_DestroyWindow(s_sdl->window);
        s_sdl->window = nullptr;
        s_sdl->renderer = nullptr;
    }
    if (options.hidden) {
        // A step of 0 becomes 1, or the unit's clock would not advance by itself.
        host_setAutoAdvanceMs(options.stepMs == 0 ? 1 : options.stepMs);
        host_setFrontEnd(&kHiddenFrontEnd);
    } else {
        openAudio();
        host_setFrontEnd(&kFrontEnd);
    }
    if (windowed) present(host_frameBuffer(), host_depth());
    return windowed;
}

// Reads the picture back from the renderer at window size, so scaling and dimming are included.
// The rows are packed at w * 3 bytes, which is what a row stride of 0 tells libpng.
bool hostsdl_saveWindow(const std::string &path)
{
    if (s_sdl == nullptr || s_sdl->renderer == nullptr) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s_sdl->renderer, &w, &h);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
    if (SDL_RenderReadPixels(s_sdl->renderer, nullptr, SDL_PIXELFORMAT_RGB24, pixels.data(), w * 3) != 0) return false;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

int hostsdl_windowDifference()
{
    if (s_sdl == nullptr || s_sdl->renderer == nullptr) return -1;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s_sdl->renderer, &w, &h);
    // A smaller output would make the steps sx or sy below zero pixels wide.
    if (w < OS_SCREEN_WIDTH || h < OS_SCREEN_HEIGHT) return -1;
    std::vector<uint8_t> shown(static_cast<size_t>(w) * h * 3);
    if (SDL_RenderReadPixels(s_sdl->renderer, nullptr, SDL_PIXELFORMAT_RGB24, shown.data(), w * 3) != 0) return -1;
    std::vector<uint8_t> screen(OS_SCREEN_WIDTH * OS_SCREEN_HEIGHT * 3);
    // Rendered afresh into its own buffer, so screen memory changed since the last present counts
    // as a difference.
    screenRgb(host_frameBuffer(), host_depth(), screen);
    int sx = w / OS_SCREEN_WIDTH, sy = h / OS_SCREEN_HEIGHT, differing = 0;
    for (int row = 0; row < OS_SCREEN_HEIGHT; ++row)
        for (int x = 0; x < OS_SCREEN_WIDTH; ++x) {
            // The middle of the pixel's square in the window.
            const uint8_t *a = &shown[((row * sy + sy / 2) * w + x * sx + sx / 2) * 3];
            // In a 640 by 480 window the steps are 2, so unit pixel x 10, row 5 is compared with
            // window pixel x 21, row 11.
            const uint8_t *b = &screen[(row * OS_SCREEN_WIDTH + x) * 3];
            differing += std::memcmp(a, b, 3) != 0;
        }
    return differing;
}

// Handles events itself, because pump no longer runs once the firmware has stopped: only closing,
// F9 and redrawing still work.
void hostsdl_waitForClose()
{
    if (s_sdl == nullptr || s_sdl->window == nullptr) return;
    std::fprintf(stderr, "kx_sim: the unit has stopped; close the window to end\n");
    if (s_sdl->audio) SDL_PauseAudioDevice(s_sdl->audio, 1);
    present(host_frameBuffer(), host_depth());
    SDL_Event event;
    for (;;) {
        // A failed wait also ends the loop, which would otherwise spin without ever seeing the
        // close.
        if (!SDL_WaitEvent(&event) || event.type == SDL_QUIT) return;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F9) saveScreenshot();
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            present(host_frameBuffer(), host_depth());
    }
}

void hostsdl_stop()
{
    if (s_sdl == nullptr) return;
    // Comes first, so the host cannot call back into the state freed below. The SDL objects then
    // go in reverse order of creation, texture, renderer, window, with SDL_Quit after them.
    host_setFrontEnd(nullptr);
    if (s_sdl->audio) SDL_CloseAudioDevice(s_sdl->audio);
    if (s_sdl->texture) SDL_DestroyTexture(s_sdl->texture);
    if (s_sdl->renderer) SDL_DestroyRenderer(s_sdl->renderer);
    if (s_sdl->window) SDL_DestroyWindow(s_sdl->window);
    SDL_Quit();
    delete s_sdl;
    s_sdl = nullptr;
}
