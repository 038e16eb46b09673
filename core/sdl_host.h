// The desktop and handheld window: SDL set-up, events, presentation and screenshots.
#pragma once
#include <cstdint>
#include <span>

#include "core/controls.h"

struct SDL_Surface;

namespace core {

// Settings of SDL's compatibility layer that a desktop user expects, unless already set:
// a 3x window with nearest-neighbour scaling and presentation synchronised to the display.
void apply_desktop_video_defaults();

// The SDL event drain: joystick buttons as the handheld numbers them, the keyboard mapped
// onto the same buttons, window close and signals as a quit, F11/Alt+Enter fullscreen,
// F12 screenshot.
void drain_sdl_events(ControlState& controls);

// Copies the frame to rows 20 to 219 of the screen surface and flips.
void present_to_surface(SDL_Surface* surface, std::span<const uint8_t> frame);

// The surface that presentation, screenshots and palette uploads go to; null detaches it.
void attach_screen_surface(SDL_Surface* surface);
SDL_Surface* screen_surface();

// Maps a key to the button it stands for, or -1.
int32_t key_to_button(int32_t sdl_key);

// Writes the screen as shown to the next free morlavex-NNNN.png.
void save_screenshot(SDL_Surface* surface);

}  // namespace core
