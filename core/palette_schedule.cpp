// The palette schedule: timed cross-fades between the palettes, started by the music position.
#include "core/palette_schedule.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "assets/catalog.h"
#include "base/cue.h"
#include "base/reciprocal.h"
#include "core/video.h"

namespace core {

const std::array<uint8_t, 768> palette_black{};

namespace {

constexpr const uint8_t* black = palette_black.data();
constexpr const uint8_t* blue = assets::palette_blue;
constexpr const uint8_t* bright = assets::palette_bright;
constexpr const uint8_t* grey = assets::palette_grey;
constexpr const uint8_t* green = assets::palette_green;
constexpr const uint8_t* red = assets::palette_red;
constexpr const uint8_t* white = assets::palette_white;
constexpr const uint8_t* sepia = assets::palette_sepia;

// Start position, duration in ms, from, to. Entries 22 and 47 start on white although the fade
// before them ends on sepia: that is the white flash on the accent.
constexpr PaletteFade initial_schedule[palette_fade_count + 1] = {
    {{32, 500, -1}, black, grey},      {{100, 2000, -1}, grey, red},      {{132, 2000, -1}, red, grey},
    {{200, 2000, -1}, grey, sepia},    {{220, 500, -1}, sepia, black},    {{232, 300, -1}, black, grey},
    {{250, 1000, -1}, grey, white},    {{300, 200, -1}, white, sepia},    {{332, 200, -1}, sepia, bright},
    {{334, 500, -1}, bright, sepia},   {{400, 200, -1}, sepia, bright},   {{402, 500, -1}, bright, sepia},
    {{432, 200, -1}, sepia, bright},   {{434, 500, -1}, bright, sepia},   {{500, 200, -1}, sepia, white},
    {{502, 500, -1}, white, red},      {{532, 200, -1}, red, white},      {{534, 500, -1}, white, sepia},
    {{600, 200, -1}, sepia, white},    {{602, 500, -1}, white, red},      {{632, 200, -1}, red, white},
    {{634, 500, -1}, white, sepia},    {{662, 200, -1}, white, white},    {{700, 1000, -1}, white, sepia},
    {{900, 200, -1}, sepia, white},    {{902, 1000, -1}, white, blue},    {{1000, 200, -1}, blue, white},
    {{1002, 1000, -1}, white, sepia},  {{1050, 1000, -1}, sepia, black},  {{1100, 2000, -1}, black, red},
    {{1248, 200, -1}, red, bright},    {{1250, 500, -1}, bright, sepia},  {{1254, 1000, -1}, sepia, black},
    {{1300, 200, -1}, black, sepia},   {{1432, 200, -1}, sepia, bright},  {{1434, 500, -1}, bright, sepia},
    {{1462, 200, -1}, sepia, black},   {{1500, 1000, -1}, black, green},  {{1632, 200, -1}, green, bright},
    {{1634, 500, -1}, bright, green},  {{1700, 70, -1}, green, white},    {{1702, 800, -1}, white, red},
    {{1732, 70, -1}, red, white},      {{1734, 800, -1}, white, blue},    {{1900, 2000, -1}, blue, green},
    {{2000, 2000, -1}, green, grey},   {{2100, 2000, -1}, grey, sepia},   {{2200, 1000, -1}, white, green},
    {{2240, 200, -1}, green, black},   {{2242, 100, -1}, black, blue},    {{2318, 100, -1}, blue, black},
    {{2320, 500, -1}, black, grey},    {{2400, 6000, -1}, grey, sepia},   {{2462, 200, -1}, sepia, white},
    {{2500, 2000, -1}, white, red},    {{2600, 7000, -1}, red, green},    {{2732, 1500, -1}, green, black},
    {{2800, 500, -1}, black, green},   {{2920, 4000, -1}, green, black},
    {{0, 0, -1}, nullptr, nullptr},  // end of the schedule
};

struct PaletteScheduleState {
    PaletteFade schedule[palette_fade_count + 1];
    std::array<uint8_t, 768> fade;
};
PaletteScheduleState state;

}  // namespace

base::StateRegion palette_schedule_state_region()
{
    // Each fade's two palettes, in the working copy (a fade extends its cue, so offsetof does not
    // apply: the offsets are taken from the record itself).
    static const auto pointers = [] {
        std::array<uint32_t, 2 * (palette_fade_count + 1)> offsets{};
        const auto offset_of = [](const void* field) {
            return static_cast<uint32_t>(static_cast<const std::byte*>(field) - reinterpret_cast<const std::byte*>(&state));
        };
        for (size_t i = 0; i <= palette_fade_count; ++i) {
            offsets[2 * i] = offset_of(&state.schedule[i].from);
            offsets[2 * i + 1] = offset_of(&state.schedule[i].to);
        }
        return offsets;
    }();
    return {"palette schedule", base::bytes_of(state), pointers};
}

std::span<PaletteFade, palette_fade_count + 1> palette_schedule() { return state.schedule; }

const std::array<uint8_t, 768>& fade_palette() { return state.fade; }

void blend_palettes(std::span<uint8_t, 768> out, const uint8_t* from, const uint8_t* to, int32_t age, int32_t d)
{
    const int32_t rest = d - age;
    if (age >= 0 && age < d && d >= 2 && d <= INT32_MAX / 255) {
        // Both products lie in 0 .. 255 x d: 1536 quotients by one divisor take its reciprocal
        // (a division costs some 40 instructions on a CPU without a divide instruction).
        const base::Reciprocal by_d(static_cast<uint32_t>(d));
        for (int32_t k = 0; k < 768; ++k)
            out[k] = static_cast<uint8_t>(by_d.divide(static_cast<uint32_t>(from[k] * rest)) +
                                          by_d.divide(static_cast<uint32_t>(to[k] * age)));
        return;
    }
    for (int32_t k = 0; k < 768; ++k)
        out[k] = static_cast<uint8_t>(from[k] * rest / d + to[k] * age / d);
}

void palette_schedule_reset()
{
    for (int32_t i = 0; i <= palette_fade_count; ++i) state.schedule[i] = initial_schedule[i];
    state.fade.fill(0);
}

void palette_step(int32_t music_position, int32_t elapsed_ms)
{
    for (PaletteFade* f = state.schedule; f->from != nullptr; ++f) {
        int32_t age;
        if (!base::cue_started(*f, music_position, elapsed_ms, age)) continue;
        if (age < f->duration_ms) {
            blend_palettes(state.fade, f->from, f->to, age, f->duration_ms);
            upload_palette(0, 256, state.fade.data());
        } else {
            // Finished: show the target once and never look at this entry again.
            upload_palette(0, 256, f->to);
            f->start_ms = fade_finished;
        }
    }
}

}  // namespace core
