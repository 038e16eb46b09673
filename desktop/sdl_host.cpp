// The desktop and handheld window: SDL set-up, the keys, presentation with the on-screen display,
// full screen and screenshots.
#include "desktop/sdl_host.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/png_writer.h"

namespace desktop {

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

bool display_missing()
{
#ifdef MORLAVEX_HANDHELD
    return false;
#else
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return false;
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    return std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
#endif
}

std::string key_name(int32_t key, uint16_t unicode)
{
    switch (key) {
    case SDLK_SPACE: return " ";
    case SDLK_LEFT: return "ArrowLeft";
    case SDLK_RIGHT: return "ArrowRight";
    case SDLK_HOME: return "Home";
    case SDLK_PAGEUP: return "PageUp";
    case SDLK_PAGEDOWN: return "PageDown";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_F11: return "F11";
    case SDLK_F12: return "F12";
    case SDLK_KP_PLUS: return "+";
    case SDLK_KP_MINUS: return "-";
    default: break;
    }
    if (key >= SDLK_KP0 && key <= SDLK_KP9) return std::string(1, static_cast<char>('0' + key - SDLK_KP0));
    if (unicode >= 32 && unicode < 127) return std::string(1, static_cast<char>(unicode));
    // Without the typed character (some drivers give none), the key's own character.
    if (key >= 32 && key < 127) return std::string(1, static_cast<char>(key));
    return "";
}

SDL_Surface* open_screen(bool fullscreen)
{
    const Uint32 full = fullscreen ? SDL_FULLSCREEN : 0;
#ifdef MORLAVEX_HANDHELD
    return SDL_SetVideoMode(base::screen_width, base::screen_height, 8, SDL_HWSURFACE | SDL_HWPALETTE | full);
#else
    return SDL_SetVideoMode(base::screen_width, base::screen_height, 32, SDL_SWSURFACE | full);
#endif
}

namespace {

// One row of the screen into the surface: indices through the palette (32 bits), or as they are
// (8 bits, the hardware palette holds the colours).
void put_row(SDL_Surface* surface, int32_t y, const uint8_t* indices, const uint32_t* colours)
{
    uint8_t* line = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
    if (surface->format->BytesPerPixel == 1) {
        std::memcpy(line, indices, base::screen_width);
        return;
    }
    auto* out = reinterpret_cast<uint32_t*>(line);
    for (int32_t x = 0; x < base::screen_width; ++x) out[x] = colours[indices[x]];
}

// A band of the display as grey levels.
void put_band(SDL_Surface* surface, int32_t first_row, const uint8_t* levels, const uint32_t* greys)
{
    for (int32_t y = 0; y < osd_rows; ++y) put_row(surface, first_row + y, levels + y * osd_width, greys);
}

}  // namespace

void show_screen(Screen& screen)
{
    SDL_Surface* surface = screen.surface;
    if (!surface || SDL_LockSurface(surface) != 0) return;
    uint32_t colours[256];
    uint32_t greys[256];
    const bool direct = surface->format->BytesPerPixel == 1;
    if (!direct) {
        for (int32_t i = 0; i < 256; ++i) {
            const uint8_t* c = screen.palette.data() + 3 * i;
            colours[i] = SDL_MapRGB(surface->format, c[0], c[1], c[2]);
            greys[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(i), static_cast<Uint8>(i), static_cast<Uint8>(i * 7 / 8));
        }
    }
    const uint8_t* rows = screen.indexed.data();
    const bool bands = screen.display && !direct;  // the handheld's palette has no colours of its own
    for (int32_t y = 0; y < base::screen_height; ++y) {
        const bool border = y < base::screen_frame_row || y >= base::screen_frame_row + base::frame_height;
        if (border && bands) continue;
        put_row(surface, y, rows + y * base::screen_width, colours);
    }
    if (bands) {
        put_band(surface, 0, screen.top.data(), greys);
        put_band(surface, base::screen_frame_row + base::frame_height, screen.bottom.data(), greys);
    }
    SDL_UnlockSurface(surface);
    SDL_Flip(surface);
}

void keep_frame(Screen& screen, std::span<const uint8_t> frame, const core::PaletteBytes& palette)
{
    std::memcpy(screen.indexed.data() + base::screen_frame_offset, frame.data(), base::frame_bytes);
    if (screen.surface && screen.surface->format->BytesPerPixel == 1 && screen.palette != palette) {
        SDL_Color colours[256];
        for (int32_t i = 0; i < 256; ++i)
            colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 0};
        // Sets the logical and physical palette. The result is no error signal: the
        // compatibility layer may answer 0 on success and need not set SDL_HWPALETTE.
        SDL_SetColors(screen.surface, colours, 0, 256);
    }
    screen.palette = palette;
}

void save_screenshot(const Screen& screen)
{
    const std::string path = tools::next_free_png_name("morlavex-");
    std::string error;
    if (tools::write_png_rgb(path, base::screen_width, base::screen_height, screen.indexed, screen.palette, error))
        std::fprintf(stderr, "morlavex: saved %s\n", path.c_str());
    else
        std::fprintf(stderr, "morlavex: %s\n", error.c_str());
}

bool toggle_fullscreen(Screen& screen)
{
    if (!screen.surface || !SDL_WM_ToggleFullScreen(screen.surface)) return false;
    show_screen(screen);
    return true;
}

void drain_sdl_events(core::Session& session)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_JOYBUTTONDOWN: core::session_button(session, event.jbutton.button); break;
        case SDL_QUIT: core::session_press(session, core::Action::quit); break;
        case SDL_KEYDOWN: {
            const SDL_keysym& k = event.key.keysym;
            if (k.sym == SDLK_RETURN && (k.mod & KMOD_ALT)) {
                core::session_press(session, core::Action::fullscreen);
                break;
            }
            int32_t arg = 0;
            const core::Action a = core::action_for_key(key_name(k.sym, k.unicode), (k.mod & KMOD_SHIFT) != 0, arg);
            if (a != core::Action::none) core::session_press(session, a, arg);
            break;
        }
        default: break;
        }
    }
}

}  // namespace desktop
