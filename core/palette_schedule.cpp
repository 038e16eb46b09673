// The palette schedule: timed cross-fades between the palettes, started by the music position.
#include "core/palette_schedule.h"

#include <cstdint>

#include "assets/catalog.h"
#include "core/small_div.h"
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
    {32, 500, black, grey, -1},      {100, 2000, grey, red, -1},      {132, 2000, red, grey, -1},
    {200, 2000, grey, sepia, -1},    {220, 500, sepia, black, -1},    {232, 300, black, grey, -1},
    {250, 1000, grey, white, -1},    {300, 200, white, sepia, -1},    {332, 200, sepia, bright, -1},
    {334, 500, bright, sepia, -1},   {400, 200, sepia, bright, -1},   {402, 500, bright, sepia, -1},
    {432, 200, sepia, bright, -1},   {434, 500, bright, sepia, -1},   {500, 200, sepia, white, -1},
    {502, 500, white, red, -1},      {532, 200, red, white, -1},      {534, 500, white, sepia, -1},
    {600, 200, sepia, white, -1},    {602, 500, white, red, -1},      {632, 200, red, white, -1},
    {634, 500, white, sepia, -1},    {662, 200, white, white, -1},    {700, 1000, white, sepia, -1},
    {900, 200, sepia, white, -1},    {902, 1000, white, blue, -1},    {1000, 200, blue, white, -1},
    {1002, 1000, white, sepia, -1},  {1050, 1000, sepia, black, -1},  {1100, 2000, black, red, -1},
    {1248, 200, red, bright, -1},    {1250, 500, bright, sepia, -1},  {1254, 1000, sepia, black, -1},
    {1300, 200, black, sepia, -1},   {1432, 200, sepia, bright, -1},  {1434, 500, bright, sepia, -1},
    {1462, 200, sepia, black, -1},   {1500, 1000, black, green, -1},  {1632, 200, green, bright, -1},
    {1634, 500, bright, green, -1},  {1700, 70, green, white, -1},    {1702, 800, white, red, -1},
    {1732, 70, red, white, -1},      {1734, 800, white, blue, -1},    {1900, 2000, blue, green, -1},
    {2000, 2000, green, grey, -1},   {2100, 2000, grey, sepia, -1},   {2200, 1000, white, green, -1},
    {2240, 200, green, black, -1},   {2242, 100, black, blue, -1},    {2318, 100, blue, black, -1},
    {2320, 500, black, grey, -1},    {2400, 6000, grey, sepia, -1},   {2462, 200, sepia, white, -1},
    {2500, 2000, white, red, -1},    {2600, 7000, red, green, -1},    {2732, 1500, green, black, -1},
    {2800, 500, black, green, -1},   {2920, 4000, green, black, -1},
    {0, 0, nullptr, nullptr, -1},  // end of the schedule
};

struct PaletteScheduleState {
    PaletteFade schedule[palette_fade_count + 1];
    std::array<uint8_t, 768> fade;
};
PaletteScheduleState state;

}  // namespace

std::span<PaletteFade, palette_fade_count + 1> palette_schedule() { return state.schedule; }

const std::array<uint8_t, 768>& fade_palette() { return state.fade; }

void blend_palettes(std::span<uint8_t, 768> out, const uint8_t* from, const uint8_t* to, int32_t age, int32_t d)
{
    const int32_t rest = d - age;
    if (age >= 0 && age < d && d >= 2 && d <= INT32_MAX / 255) {
        // Both products lie in 0 .. 255 x d: 1536 quotients by one divisor take its reciprocal
        // (a division costs some 40 instructions on a CPU without a divide instruction).
        const Reciprocal by_d(static_cast<uint32_t>(d));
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
        if (music_position >= f->start_position && f->start_ms == fade_not_started) f->start_ms = elapsed_ms;
        if (f->start_ms < 0) continue;
        const int32_t age = elapsed_ms - f->start_ms;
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
