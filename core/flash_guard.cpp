// The reduced-flash mode: each computed frame shown as it is, or eased towards it from the frame
// shown last as far as the flash limit allows.
#include "core/flash_guard.h"

#include <algorithm>

#include "base/frame.h"
#include "core/flash_analysis.h"

namespace core {

namespace {

// The search for the nearest frame that keeps within the limit halves its interval this many
// times: the weights it can find are multiples of 4/256.
constexpr int32_t search_steps = 6;

struct FlashGuardState {
    FlashAnalysis shown;  // of the frames shown since the reset
    FlashCells cells;
    alignas(16) std::array<uint8_t, base::frame_bytes> pixels{};  // the frame shown last
    PaletteBytes palette{};
    alignas(16) std::array<uint8_t, base::frame_bytes> trial{};
    PaletteBytes trial_palette{};
    bool started = false;  // a frame has been shown since the reset
    int32_t last_ms = 0;
    int32_t last_position = 0;
    int64_t eased = 0;
};
FlashGuardState state;

// out = from + (to - from) x weight / 256 for every byte, rounded half up (the shift floors the
// quotient, + 128 makes it the nearest), so weight 0 gives `from` and 256 gives `to` exactly.
// The frames' palette indices are grey levels that every palette maps to brightness in order, so
// blending them blends the picture's brightness.
void blend(std::span<uint8_t> out, std::span<const uint8_t> from, std::span<const uint8_t> to, int32_t weight)
{
    for (size_t i = 0; i < out.size(); ++i) {
        const int32_t f = from[i];
        out[i] = static_cast<uint8_t>(f + (((to[i] - f) * weight + 128) >> 8));
    }
}

// The trial frame at `weight` between the frame shown last and the computed one, measured.
void try_weight(FlashGuardState& s, std::span<const uint8_t> frame, const PaletteBytes& palette, int32_t weight)
{
    blend(s.trial, s.pixels, frame, weight);
    blend(s.trial_palette, s.palette, palette, weight);
    flash_measure_frame(s.cells, s.trial, s.trial_palette);
}

}  // namespace

ShownFrame flash_guard(std::span<const uint8_t> presented, const PaletteBytes& palette, int32_t music_position,
                       int32_t elapsed_ms)
{
    FlashGuardState& s = state;
    if (s.started && (elapsed_ms < s.last_ms || music_position < s.last_position)) flash_guard_reset();
    s.started = true;
    s.last_ms = elapsed_ms;
    s.last_position = music_position;
    const std::span<const uint8_t> frame = presented.first(base::frame_bytes);
    flash_measure_frame(s.cells, frame, palette);
    if (flash_try(s.shown, s.cells, elapsed_ms, flash_limit)) {
        std::copy(frame.begin(), frame.end(), s.pixels.begin());
        s.palette = palette;
    } else {
        // Weight 0 shows the last frame again, which completes no transition: it always keeps
        // within the limit, and the search only ever settles on weights that were tried.
        int32_t low = 0, high = 256;
        for (int32_t i = 0; i < search_steps; ++i) {
            const int32_t mid = (low + high) / 2;
            try_weight(s, frame, palette, mid);
            (flash_try(s.shown, s.cells, elapsed_ms, flash_limit) ? low : high) = mid;
        }
        try_weight(s, frame, palette, low);
        flash_try(s.shown, s.cells, elapsed_ms, flash_limit);
        s.pixels = s.trial;
        s.palette = s.trial_palette;
        ++s.eased;
    }
    flash_commit(s.shown);
    return {s.pixels, &s.palette};
}

void flash_guard_reset()
{
    flash_analysis_reset(state.shown);
    state.started = false;
    state.last_ms = 0;
    state.last_position = 0;
    state.eased = 0;
}

int64_t flash_guard_eased_frames() { return state.eased; }

}  // namespace core
