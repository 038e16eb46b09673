// The desktop and handheld window: SDL set-up, events, presentation and screenshots.
#pragma once
#include <cstdint>
#include <span>

#include "core/controls.h"

struct SDL_Surface;

namespace desktop {

using core::ControlState;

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

// What the desktop's keys ask of the loop besides the buttons.
struct DesktopRequests {
    int32_t pause_toggles = 0;  // Space
    int32_t jump = 0;           // Left -1, Right +1 (summed)
    bool redraw = false;        // the window changed (full screen toggled): show the frame again
};

// The SDL event drain: joystick buttons as the handheld numbers them, the keyboard mapped
// onto the same buttons, window close and signals as a quit, F11/Alt+Enter fullscreen,
// F12 screenshot; Space, Left and Right into the requests.
void drain_sdl_events(ControlState& controls, DesktopRequests& requests);

// Copies the frame to rows 20 to 219 of the screen surface and flips.
void present_to_surface(SDL_Surface* surface, std::span<const uint8_t> frame);

// The surface that presentation, screenshots and palette uploads go to; null detaches it.
void attach_screen_surface(SDL_Surface* surface);
SDL_Surface* screen_surface();

// Maps a key to the button it stands for, or -1.
int32_t key_to_button(int32_t sdl_key);

// Writes the screen as shown to the next free morlavex-NNNN.png.
void save_screenshot(SDL_Surface* surface);

}  // namespace desktop
