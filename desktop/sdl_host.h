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

// The window's scale, unless SDL12COMPAT_WINDOW_SCALING is set already: `scale`, or with 0 the
// largest whole scale at which 320x240 fits the desktop, at most 3. Called between SDL_Init and
// SDL_SetVideoMode (the desktop's size is known only then).
void apply_window_scale(int32_t scale);

// The largest whole scale, at most 3, at which 320x240 fits a desktop of width x height (1 at least).
int32_t fitting_scale(int32_t width, int32_t height);

// Whether presentation waits for the display: sdl12-compat's vsync setting is on and the video
// driver is not SDL's dummy one.
bool vsync_requested();

// Whether SDL fell back to drawing nowhere (its dummy or offscreen driver) although nobody asked
// for that in SDL_VIDEODRIVER: the display named in DISPLAY could not be opened.
bool display_missing();

// The name a key has in the browser (KeyboardEvent.key), which the session's key table uses:
// `unicode` is the character typed when it is a printable one, else the key's SDL symbol decides.
// Empty for a key without a name there.
std::string key_name(int32_t sdl_key, uint16_t unicode);

// The window's screen: the frame shown with its palette, and the display in the border rows.
struct Screen {
    SDL_Surface* surface = nullptr;
    std::array<uint8_t, base::screen_bytes> indexed{};  // rows 20 to 219: the frame; the rest 0
    core::PaletteBytes palette{};
    std::array<uint8_t, osd_bytes> top{};                // the display's bands, grey levels
    std::array<uint8_t, osd_bytes> bottom{};
    bool display = false;                                // the bands are shown
};

// Sets the 320x240 video mode: 8 bits with the hardware palette on the handheld, else 32 bits
// (the palette applied here, so that the display can have colours of its own).
SDL_Surface* open_screen(bool fullscreen);

// Keeps the frame and its palette for the screen (shown by show_screen).
void keep_frame(Screen& screen, std::span<const uint8_t> frame, const core::PaletteBytes& palette);

// Shows the screen as it stands (after the display changed, or the window did).
void show_screen(Screen& screen);

// Writes the screen as shown (without the display) to the next free morlavex-NNNN.png.
void save_screenshot(const Screen& screen);

// Full screen on or off; true when SDL did it.
bool toggle_fullscreen(Screen& screen);

// The SDL event drain: joystick buttons as the handheld numbers them go to the session as
// buttons, keys as the session's actions (by their browser names), window close and signals as a
// quit. Alt+Enter toggles full screen like F11.
void drain_sdl_events(core::Session& session);

}  // namespace desktop
