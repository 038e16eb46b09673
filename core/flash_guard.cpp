// The reduced-flash mode: each computed frame shown as it is, or eased towards it from the frame
// shown last as far as the flash limit and the ramp's step allow.
#include "core/flash_guard.h"

#include <algorithm>
#include <cstdlib>

#include "base/frame.h"
#include "core/flash_analysis.h"

namespace core {

namespace {

// The search for the nearest frame that keeps within the limits halves its interval this many
// times: the weights it can find are multiples of 4/256.
constexpr int32_t search_steps = 6;

// Steps of the computed frames' mean remembered for the ramp's limit: one a frame up to 64 frames
// a second.
constexpr int32_t step_history = 64;

// What carries from one frame to the next; part of the run state, so no pointers and no scratch.
struct FlashGuardState {
    FlashAnalysis shown;  // of the frames shown since the reset
    alignas(16) std::array<uint8_t, base::frame_bytes> pixels{};  // the frame shown last
    PaletteBytes palette{};
    bool started = false;  // a frame has been shown since the reset
    bool behind = false;   // the frame shown last was eased: it lags behind the computed one
    int32_t last_ms = 0;
    int32_t last_position = 0;
    int32_t shown_mean = 0;     // mean luminance of the frame shown last
    int32_t computed_mean = 0;  // ... and of the frame computed last
    // The computed frames' changes of mean luminance (absolute) and their times, oldest first.
    std::array<int32_t, step_history> step{};
    std::array<int32_t, step_history> step_ms{};
    int32_t step_first = 0;
    int32_t step_count = 0;
    int64_t eased = 0;
};
FlashGuardState state;

// Worked on within one frame only.
struct FlashGuardScratch {
    FlashCells cells;
    alignas(16) std::array<uint8_t, base::frame_bytes> trial{};
    PaletteBytes trial_palette{};
};
FlashGuardScratch scratch;

constexpr int64_t screen_pixels = int64_t{base::screen_width} * base::screen_height;

// The mean of the measured cells over the whole screen, rounded to nearest (sums are never negative).
int32_t mean_of(const FlashCells& cells)
{
    int64_t sum = 0;
    for (int32_t v : cells.luminance) sum += v;
    return static_cast<int32_t>((sum + screen_pixels / 2) / screen_pixels);
}

// The largest change of mean a ramp may make now: the largest change within the last second of a
// frame shown as computed after one shown as computed (the demo's own movement there, not the
// jumps the guard held back), or flash_guard_min_step if that is larger.
int32_t ramp_limit(FlashGuardState& s, int32_t now)
{
    while (s.step_count > 0 && now - s.step_ms[static_cast<size_t>(s.step_first)] >= flash_window_ms) {
        s.step_first = (s.step_first + 1) % step_history;
        --s.step_count;
    }
    int32_t largest = flash_guard_min_step;
    for (int32_t i = 0; i < s.step_count; ++i)
        largest = std::max(largest, s.step[static_cast<size_t>((s.step_first + i) % step_history)]);
    return largest;
}

void remember_step(FlashGuardState& s, int32_t change, int32_t now)
{
    if (s.step_count == step_history) {  // the oldest gives way
        s.step_first = (s.step_first + 1) % step_history;
        --s.step_count;
    }
    const size_t at = static_cast<size_t>((s.step_first + s.step_count) % step_history);
    s.step[at] = change;
    s.step_ms[at] = now;
    ++s.step_count;
}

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

// The trial frame at `weight` between the frame shown last and the computed one, measured and
// tried: true when it keeps within the flash limit and changes the mean by at most `step`.
bool try_weight(FlashGuardState& s, FlashGuardScratch& t, std::span<const uint8_t> frame, const PaletteBytes& palette,
                int32_t weight, int32_t elapsed_ms, int32_t step)
{
    blend(t.trial, s.pixels, frame, weight);
    blend(t.trial_palette, s.palette, palette, weight);
    flash_measure_frame(t.cells, t.trial, t.trial_palette);
    const bool flashes_ok = flash_try(s.shown, t.cells, elapsed_ms, flash_limit);
    return flashes_ok && std::abs(mean_of(t.cells) - s.shown_mean) <= step;
}

}  // namespace

ShownFrame flash_guard(std::span<const uint8_t> presented, const PaletteBytes& palette, int32_t music_position,
                       int32_t elapsed_ms)
{
    FlashGuardState& s = state;
    FlashGuardScratch& t = scratch;
    if (s.started && (elapsed_ms < s.last_ms || music_position < s.last_position)) flash_guard_reset();
    const std::span<const uint8_t> frame = presented.first(base::frame_bytes);
    flash_measure_frame(t.cells, frame, palette);
    const int32_t mean = mean_of(t.cells);
    const int32_t step = ramp_limit(s, elapsed_ms);
    const int32_t change = std::abs(mean - s.computed_mean);
    s.computed_mean = mean;
    const bool first = !s.started;
    s.started = true;
    s.last_ms = elapsed_ms;
    s.last_position = music_position;
    if (flash_try(s.shown, t.cells, elapsed_ms, flash_limit) &&
        (first || !s.behind || std::abs(mean - s.shown_mean) <= step)) {
        if (!first && !s.behind) remember_step(s, change, elapsed_ms);
        std::copy(frame.begin(), frame.end(), s.pixels.begin());
        s.palette = palette;
        s.shown_mean = mean;
        s.behind = false;
    } else {
        // Weight 0 shows the last frame again, which completes no transition and keeps the mean:
        // it always keeps within both limits, and the search only ever settles on weights that
        // were tried.
        int32_t low = 0, high = 256;
        for (int32_t i = 0; i < search_steps; ++i) {
            const int32_t mid = (low + high) / 2;
            (try_weight(s, t, frame, palette, mid, elapsed_ms, step) ? low : high) = mid;
        }
        try_weight(s, t, frame, palette, low, elapsed_ms, step);
        s.pixels = t.trial;
        s.palette = t.trial_palette;
        s.shown_mean = mean_of(t.cells);
        s.behind = true;
        ++s.eased;
    }
    flash_commit(s.shown);
    return {s.pixels, &s.palette};
}

void flash_guard_reset()
{
    flash_analysis_reset(state.shown);
    state.started = false;
    state.behind = false;
    state.last_ms = 0;
    state.last_position = 0;
    state.shown_mean = 0;
    state.computed_mean = 0;
    state.step_first = 0;
    state.step_count = 0;
    state.eased = 0;
}

void flash_guard_settle()
{
    FlashGuardState& s = state;
    bool may_ease = s.behind;
    for (FlashKind* k : {&s.shown.general, &s.shown.red}) {
        // The trial is worked out afresh by the next try.
        k->next.fill({});
        k->mark.fill(0);
        k->counts.fill(0);
        for (size_t c = 0; c < k->track.size(); ++c) {
            // Ring slots outside the remembered transitions are never read.
            for (int32_t i = k->count[c]; i < flash_history; ++i)
                k->times[c][static_cast<size_t>((k->first[c] + i) % flash_history)] = 0;
            // After a rise only the highest value since matters, after a fall only the lowest.
            FlashTrack& t = k->track[c];
            if (t.last == 1) t.low = 0;
            if (t.last == -1) t.high = 0;
            // The next frame adds at most one transition to a cell: with fewer than flash_limit
            // remembered in every cell it keeps within the limit whatever it shows.
            may_ease = may_ease || k->count[c] >= flash_limit;
        }
    }
    // Not behind and the next frame sure to pass: it is shown as computed and the frame shown
    // last is never blended from.
    if (!may_ease) {
        s.pixels.fill(0);
        s.palette.fill(0);
    }
}

ShownFrame flash_guard_last() { return {state.pixels, &state.palette}; }

int64_t flash_guard_eased_frames() { return state.eased; }

int32_t frame_mean_luminance(std::span<const uint8_t> frame, const PaletteBytes& palette)
{
    FlashCells cells;
    flash_measure_frame(cells, frame, palette);
    return mean_of(cells);
}

base::StateRegion flash_guard_state_region() { return {"flash guard", base::bytes_of(state)}; }

}  // namespace core
