// The screen palette and the SDL screen surface it is forwarded to when one exists.
#include "core/video.h"

#include <SDL.h>

#include <cstring>

namespace core {

namespace {
struct VideoState {
    PaletteBytes palette{};
    SDL_Surface* surface = nullptr;
};
VideoState state;
}  // namespace

void upload_palette(int32_t first, int32_t count, const uint8_t* rgb)
{
    if (first < 0 || count <= 0 || first + count > 256) return;
    std::memcpy(state.palette.data() + first * 3, rgb, static_cast<size_t>(count) * 3);
    if (!state.surface) return;
    SDL_Color colours[256];
    for (int32_t i = 0; i < count; ++i) {
        colours[i].r = rgb[i * 3];
        colours[i].g = rgb[i * 3 + 1];
        colours[i].b = rgb[i * 3 + 2];
        colours[i].unused = 0;
    }
    // The result is not an error signal: the compatibility layer may answer 0 on success.
    SDL_SetColors(state.surface, colours, first, count);
}

const PaletteBytes& screen_palette() { return state.palette; }

void set_screen_surface(SDL_Surface* surface) { state.surface = surface; }
SDL_Surface* screen_surface() { return state.surface; }

void video_reset() { state = VideoState{}; }

}  // namespace core
