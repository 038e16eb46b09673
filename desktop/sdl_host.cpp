// The desktop and handheld window: SDL set-up, the keys, presentation with the on-screen display,
// full screen and screenshots.
#include "desktop/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/pixels.h"
#include "host/png_writer.h"

extern "C" const uint8_t morlavex_icon_rgba[];

namespace desktop {

void apply_desktop_video_defaults()
{
#ifndef MORLAVEX_HANDHELD
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    setenv("SDL12COMPAT_SYNC_TO_VBLANK", "1", 0);
#endif
}

int32_t fitting_scale(int32_t width, int32_t height, int32_t most)
{
    int32_t scale = std::max(most, 1);
    while (scale > 1 && (base::screen_width * scale > width || base::screen_height * scale > height)) --scale;
    return scale;
}

int32_t window_scale(int32_t asked, int32_t width, int32_t height, bool& too_large)
{
    too_large = false;
    if (width <= 0 || height <= 0) return asked > 0 ? asked : 3;
    if (asked <= 0) return fitting_scale(width, height);
    const int32_t fits = fitting_scale(width, height, asked);
    too_large = fits < asked;
    return fits;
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

std::string browser_key_name(int32_t key, uint16_t unicode)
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

bool open_screen(Screen& screen, bool fullscreen)
{
#ifdef MORLAVEX_HANDHELD
    const Uint32 full = fullscreen ? SDL_FULLSCREEN : 0;
    screen.surface = SDL_SetVideoMode(base::screen_width, base::screen_height, 8, SDL_HWSURFACE | SDL_HWPALETTE | full);
#else
    const bool own_scale = fullscreen && !screen.stretch && screen.desktop_width > 0;
    const int32_t w = own_scale ? screen.desktop_width : base::screen_width;
    const int32_t h = own_scale ? screen.desktop_height : base::screen_height;
    screen.surface = SDL_SetVideoMode(w, h, 32, SDL_SWSURFACE | (fullscreen ? SDL_FULLSCREEN : 0));
    // Outside the picture the screen stays black from here on.
    if (screen.surface && SDL_LockSurface(screen.surface) == 0) {
        for (int32_t y = 0; y < screen.surface->h; ++y)
            std::memset(static_cast<uint8_t*>(screen.surface->pixels) + y * screen.surface->pitch, 0,
                        static_cast<size_t>(screen.surface->w) * 4);
        SDL_UnlockSurface(screen.surface);
    }
#endif
    screen.fullscreen = fullscreen && screen.surface;
    return screen.surface != nullptr;
}

namespace {

// The screen into a 32-bit surface at the largest whole scale that fits, centred: the border bands
// through the display's greys while it is shown, everything else through the palette's colours.
void put_scaled(SDL_Surface* surface, const Screen& screen, const host::Colours<uint32_t>& colours,
                const host::Colours<uint32_t>& greys)
{
    const int32_t scale = std::max(1, std::min(surface->w / base::screen_width, surface->h / base::screen_height));
    const int32_t x0 = (surface->w - base::screen_width * scale) / 2;
    const int32_t y0 = (surface->h - base::screen_height * scale) / 2;
    const size_t pitch = static_cast<size_t>(surface->pitch);
    // Rows first to first + count of the screen, from `indices`.
    const auto put = [&](int32_t first, int32_t count, const uint8_t* indices, const host::Colours<uint32_t>& table) {
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + (y0 + first * scale) * pitch) + x0;
        host::scale_pixels(indices, base::screen_width, count, table, scale, out, pitch);
    };
    const int32_t bottom_row = base::screen_frame_row + base::frame_height;
    if (!screen.display) {
        put(0, base::screen_height, screen.indexed.data(), colours);
        return;
    }
    put(0, base::screen_frame_row, screen.top.data(), greys);
    put(base::screen_frame_row, base::frame_height, screen.indexed.data() + base::screen_frame_offset, colours);
    put(bottom_row, base::screen_height - bottom_row, screen.bottom.data(), greys);
}

}  // namespace

void show_screen(Screen& screen)
{
    SDL_Surface* surface = screen.surface;
    if (!surface || SDL_LockSurface(surface) != 0) return;
    if (surface->format->BytesPerPixel == 1) {
        // The handheld: indices as they are, the hardware palette holds the colours (and the
        // display, which has no colours of its own there, is not shown).
        for (int32_t y = 0; y < base::screen_height; ++y)
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                        screen.indexed.data() + y * base::screen_width, base::screen_width);
    } else {
        host::Colours<uint32_t> colours;
        host::Colours<uint32_t> greys;
        for (int32_t i = 0; i < 256; ++i) {
            const uint8_t* c = screen.palette.data() + 3 * i;
            colours[i] = SDL_MapRGB(surface->format, c[0], c[1], c[2]);
            greys[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(i), static_cast<Uint8>(i), static_cast<Uint8>(i * 7 / 8));
        }
        put_scaled(surface, screen, colours, greys);
    }
    SDL_UnlockSurface(surface);
    SDL_Flip(surface);
    screen.changed = false;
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
    screen.changed = true;
}

void save_screenshot(const Screen& screen)
{
    const std::string path = host::next_free_png_name("morlavex-");
    std::string error;
    if (host::write_png_rgb(path, base::screen_width, base::screen_height, screen.indexed, screen.palette, error))
        std::fprintf(stderr, "morlavex: saved %s\n", path.c_str());
    else
        std::fprintf(stderr, "morlavex: %s\n", error.c_str());
}

bool toggle_fullscreen(Screen& screen)
{
    if (!screen.surface) return false;
#ifdef MORLAVEX_HANDHELD
    if (!SDL_WM_ToggleFullScreen(screen.surface)) return false;
    screen.fullscreen = !screen.fullscreen;
#else
    // A new mode each way: the window comes back at its scale, and full screen takes the
    // desktop's size for the whole-number scale.
    const bool to_full = !screen.fullscreen;
    if (!open_screen(screen, to_full) && !open_screen(screen, !to_full)) return false;
#endif
    show_screen(screen);
    return true;
}

void set_window_icon()
{
    // 64x64 RGBA, alpha last in memory (compiled in by the icon generator's raw output).
    SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(const_cast<uint8_t*>(morlavex_icon_rgba), 64, 64, 32, 64 * 4,
                                                 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
    if (!icon) return;
    SDL_WM_SetIcon(icon, nullptr);
    SDL_FreeSurface(icon);
}

static_assert(core::hat_up == 1000 + SDL_HAT_UP && core::hat_right == 1000 + SDL_HAT_RIGHT &&
              core::hat_down == 1000 + SDL_HAT_DOWN && core::hat_left == 1000 + SDL_HAT_LEFT);

namespace {

// A joystick button: a common pad's by its table, any other number to the session as the
// handheld's SDL numbers its buttons (the handheld build reads only those).
void press_button(core::Session& session, int32_t button)
{
#ifndef MORLAVEX_HANDHELD
    if (const core::Action a = core::action_for_button(core::PadLayout::sdl, button); a != core::Action::none) {
        core::session_press(session, a);
        return;
    }
#endif
    core::session_button(session, button);
}

}  // namespace

void drain_sdl_events(core::Session& session)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_JOYBUTTONDOWN: press_button(session, event.jbutton.button); break;
        case SDL_JOYHATMOTION:
            // The d-pad, pressed in one of its four directions (a diagonal does nothing).
            if (event.jhat.hat == 0 && (event.jhat.value == SDL_HAT_UP || event.jhat.value == SDL_HAT_RIGHT ||
                                        event.jhat.value == SDL_HAT_DOWN || event.jhat.value == SDL_HAT_LEFT))
                press_button(session, 1000 + event.jhat.value);
            break;
        case SDL_QUIT: core::session_press(session, core::Action::quit); break;
        case SDL_KEYDOWN: {
            const SDL_keysym& k = event.key.keysym;
            if (k.sym == SDLK_RETURN && (k.mod & KMOD_ALT)) {
                core::session_press(session, core::Action::fullscreen);
                break;
            }
            int32_t arg = 0;
            const core::Action a = core::action_for_key(browser_key_name(k.sym, k.unicode), (k.mod & KMOD_SHIFT) != 0, arg);
            if (a != core::Action::none) core::session_press(session, a, arg);
            break;
        }
        default: break;
        }
    }
}

}  // namespace desktop
