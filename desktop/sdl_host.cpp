// The desktop and handheld window: SDL set-up, events, presentation and screenshots.
#include "desktop/sdl_host.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/frame.h"
#include "tools/png_writer.h"
#include "core/video.h"

namespace desktop {

using namespace core;

namespace {

struct HostState {
    SDL_Surface* surface = nullptr;  // where presentation, screenshots and palette uploads go
};
HostState state;

void forward_palette(int32_t first, int32_t count, const uint8_t* rgb)
{
    if (!state.surface) return;
    SDL_Color colours[256];
    for (int32_t i = 0; i < count; ++i) {
        colours[i].r = rgb[i * 3];
        colours[i].g = rgb[i * 3 + 1];
        colours[i].b = rgb[i * 3 + 2];
        colours[i].unused = 0;
    }
    // Sets the logical and physical palette. The result is no error signal: the
    // compatibility layer may answer 0 on success and need not set SDL_HWPALETTE.
    SDL_SetColors(state.surface, colours, first, count);
}
}  // namespace

void attach_screen_surface(SDL_Surface* surface)
{
    state.surface = surface;
    set_palette_forward(surface ? forward_palette : nullptr);
}

SDL_Surface* screen_surface() { return state.surface; }

void apply_desktop_video_defaults()
{
#ifndef MORLAVEX_HANDHELD
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    setenv("SDL12COMPAT_SYNC_TO_VBLANK", "1", 0);
#endif
}

int32_t fitting_scale(int32_t width, int32_t height)
{
    int32_t scale = 3;
    while (scale > 1 && (base::screen_width * scale > width || base::screen_height * scale > height)) --scale;
    return scale;
}

void apply_window_scale(int32_t scale)
{
#ifndef MORLAVEX_HANDHELD
    if (scale <= 0) {
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        scale = info && info->current_w > 0 ? fitting_scale(info->current_w, info->current_h) : 3;
    }
    setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(scale).c_str(), 0);
#else
    (void)scale;
#endif
}

bool vsync_requested()
{
    const char* sync = std::getenv("SDL12COMPAT_SYNC_TO_VBLANK");
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    return sync && std::strcmp(sync, "0") != 0 && std::strcmp(driver, "dummy") != 0;
}

int32_t key_to_button(int32_t key)
{
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_q: return button_quit;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return button_volume_up;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return button_volume_down;
    case SDLK_PAGEUP: return button_clock_up;
    case SDLK_PAGEDOWN: return button_clock_down;
    default: return -1;
    }
}

void save_screenshot(SDL_Surface* surface)
{
    if (!surface) return;
    uint8_t pixels[base::screen_bytes];
    if (SDL_LockSurface(surface) != 0) return;
    for (int y = 0; y < base::screen_height; ++y)
        std::memcpy(pixels + y * base::screen_width,
                    static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, base::screen_width);
    SDL_UnlockSurface(surface);
    std::string path = tools::next_free_png_name("morlavex-");
    std::string error;
    const PaletteBytes& pal = screen_palette();
    if (tools::write_png_rgb(path, base::screen_width, base::screen_height, pixels, pal, error))
        std::fprintf(stderr, "morlavex: saved %s\n", path.c_str());
    else
        std::fprintf(stderr, "morlavex: %s\n", error.c_str());
}

void drain_sdl_events(ControlState& controls, DesktopRequests& requests)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_JOYBUTTONDOWN: on_button_down(controls, event.jbutton.button); break;
        case SDL_QUIT: on_button_down(controls, button_quit); break;
        case SDL_KEYDOWN: {
            SDLKey key = event.key.keysym.sym;
            if (key == SDLK_F11 || (key == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT))) {
                SDL_WM_ToggleFullScreen(screen_surface());
                requests.redraw = true;
                break;
            }
            if (key == SDLK_SPACE) {
                ++requests.pause_toggles;
                break;
            }
            if (key == SDLK_LEFT || key == SDLK_RIGHT) {
                requests.jump += key == SDLK_LEFT ? -1 : 1;
                break;
            }
            if (key == SDLK_F12) {
                save_screenshot(screen_surface());
                break;
            }
            int32_t button = key_to_button(key);
            if (button >= 0) on_button_down(controls, button);
            break;
        }
        default: break;
        }
    }
}

void present_to_surface(SDL_Surface* surface, std::span<const uint8_t> frame)
{
    if (!surface) return;
    if (SDL_LockSurface(surface) != 0) return;
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    if (surface->pitch == base::screen_width) {
        present_rows(std::span<uint8_t, base::screen_bytes>(pixels, base::screen_bytes), frame);
    } else {
        for (int y = 0; y < base::frame_height; ++y)
            std::memcpy(pixels + (base::screen_frame_row + y) * surface->pitch, frame.data() + y * base::frame_width,
                        base::frame_width);
    }
    SDL_UnlockSurface(surface);
    SDL_Flip(surface);
}

}  // namespace desktop
