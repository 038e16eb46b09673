// The desktop and handheld window: SDL set-up, the keys, presentation with the on-screen display,
// full screen and screenshots.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/frame.h"
#include "core/session.h"
#include "core/video.h"
#include "desktop/osd.h"

struct SDL_Surface;

namespace desktop {

// Settings of SDL's compatibility layer that a desktop user expects, unless already set:
// nearest-neighbour scaling and presentation synchronised to the display.
void apply_desktop_video_defaults();

// The largest whole scale, at most `most`, at which 320x240 fits width x height (1 at least).
int32_t fitting_scale(int32_t width, int32_t height, int32_t most = 3);

// The window's scale for --scale (0: none given) on a desktop of width x height (0 x 0: unknown):
// the one asked for when the desktop holds it, else the largest that fits (with `too_large` set);
// without one, the largest that fits, at most 3.
int32_t window_scale(int32_t asked, int32_t width, int32_t height, bool& too_large);

// Whether presentation waits for the display: sdl12-compat's vsync setting is on and the video
// driver is not SDL's dummy one.
bool vsync_requested();

// Whether SDL fell back to drawing nowhere (its dummy or offscreen driver) although nobody asked
// for that in SDL_VIDEODRIVER: the display named in DISPLAY could not be opened.
bool display_missing();

// The name a key has in the browser (KeyboardEvent.key), which the session's key table uses:
// `unicode` is the character typed when it is a printable one, else the key's SDL symbol decides.
// Empty for a key without a name there.
std::string browser_key_name(int32_t sdl_key, uint16_t unicode);

// The window's screen: the frame shown with its palette, and the display in the border rows.
// In a window it is 320x240, which SDL's compatibility layer scales up; in full screen it has the
// desktop's size and the screen is drawn at the largest whole scale that fits, centred on black
// (or, with `stretch`, SDL scales it to fill as it does a window).
struct Screen {
    SDL_Surface* surface = nullptr;
    bool fullscreen = false;
    bool stretch = false;
    int32_t desktop_width = 0, desktop_height = 0;  // as SDL found it before the first mode
    std::array<uint8_t, base::screen_bytes> indexed{};  // rows 20 to 219: the frame; the rest 0
    core::PaletteBytes palette{};
    std::array<uint8_t, osd_bytes> top{};                // the display's bands, grey levels
    std::array<uint8_t, osd_bytes> bottom{};
    bool display = false;                                // the bands are shown
    bool changed = true;  // something to show since show_screen: a frame, the bands, the mode
};

// Sets the video mode of the screen, windowed or full screen as `fullscreen` says: 320x240 at
// 8 bits with the hardware palette on the handheld; else 32 bits (the palette applied here, so
// that the display can have colours of its own), the desktop's size in full screen unless
// stretched. False, with SDL's message, when no mode could be set.
bool open_screen(Screen& screen, bool fullscreen);

// Keeps the frame and its palette for the screen (shown by show_screen).
void keep_frame(Screen& screen, std::span<const uint8_t> frame, const core::PaletteBytes& palette);

// Shows the screen as it stands (after the display changed, or the window did); clears `changed`.
void show_screen(Screen& screen);

// Writes the screen as shown (without the display) to the next free morlavex-NNNN.png.
void save_screenshot(const Screen& screen);

// Full screen on or off; true when SDL did it.
bool toggle_fullscreen(Screen& screen);

// The window's icon (the one the install puts beside the desktop entry, 64x64); before the first
// video mode.
void set_window_icon();

// The SDL event drain: a common pad's buttons and d-pad (hat 0) as the session's actions by the
// gamepad table, other joystick buttons to the session as the handheld numbers them, keys as the
// session's actions (by their browser names), window close and signals as a quit. Alt+Enter
// toggles full screen like F11. The handheld build reads the handheld's buttons alone.
void drain_sdl_events(core::Session& session);

}  // namespace desktop
