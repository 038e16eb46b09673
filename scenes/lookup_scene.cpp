// The lookup-map scene: pre-rendered views textured live, with a texture reveal and random blackouts.
#include "scenes/lookup_scene.h"

#include <cstring>

#include "assets/catalog.h"
#include "base/bytes.h"
#include "base/random.h"
#include "base/reciprocal.h"
#include "base/trig.h"
#include "scenes/latches.h"

namespace scenes {

namespace {

// The run state. The sources are the scene's setting (tests hand in their own), kept beside it.
struct LookupSceneState {
    BlackoutState blackout;
};
LookupSceneState state;
const LookupSources embedded_sources{assets::lookup_map_1, assets::lookup_map_2, assets::lookup_map_3,
                                     assets::lookup_map_4, assets::map_texture};
LookupSources sources = embedded_sources;

using base::texel_word;

}  // namespace

LookupSources& lookup_sources() { return sources; }
BlackoutState& blackout_state() { return state.blackout; }

void lookup_scene_reset()
{
    state = LookupSceneState{};
    sources = embedded_sources;
}

base::StateRegion blackout_state_region() { return {"blackout", base::bytes_of(state)}; }

bool blackout_check(int32_t position, int32_t base, int32_t elapsed_ms)
{
    if (position < base) return false;
    BlackoutState& b = state.blackout;
    // The timer starts at 0, so the threshold stays 0 until elapsed_ms first passes 30; after that
    // it is redrawn at most once every 31 ms or more, and every frame in between reuses it.
    if (elapsed_ms - b.timer_ms > 30) {
        b.threshold = base::random_next() % 16;
        b.timer_ms = elapsed_ms;
    }
    // At position == base this is never true (threshold < 0 fails); with position - base = 5, a
    // threshold of 3 blacks the frame and a threshold of 7 does not.
    return b.threshold < position - base;
}

int32_t lookup_view(int32_t position)
{
    if (position < 500) return 1;
    // Takes view 1 when position % 100 lies in 32..63 or 96..99, and view 2 otherwise: 532 gives
    // 32, so view 1; 570 gives 70, whose bit 32 is clear, so view 2.
    return ((position % 100) & 32) != 0 ? 1 : 2;
}

int32_t lookup_brightness_divisor(int32_t elapsed_ms)
{
    // The cast truncates toward zero, so a sine of -1 gives 30 and a sine of 1 gives 170.
    return static_cast<int32_t>(100.0 + 70.0 * base::sine(0.02 * static_cast<double>(elapsed_ms)));
}

void build_revealed_texture(std::span<uint8_t> dst, const uint8_t* texture, int32_t age)
{
    // One more row is revealed every 40 ms, starting from row 255. At age 240 revealed is 6, so
    // only row 255 is shown. At age 10239 revealed is 255, which shows rows 6..255; the frame then
    // switches to the full texture once age reaches reveal_ms.
    const int32_t revealed = age / 40;
    for (int32_t r = 255; r >= 0; --r) {
        if (revealed > 260 - r)
            std::memcpy(dst.data() + r * 256, texture + r * 256, 256);
        else
            std::memset(dst.data() + r * 256, 0, 256);
    }
}

void draw_lookup_map(std::span<uint8_t> work, const uint8_t* map, const uint8_t* texture, int32_t shift,
                     int32_t divisor)
{
    uint8_t* w = work.data();
    const uint8_t* shade = map;
    const texel_word* texel = reinterpret_cast<const texel_word*>(map + lookup_pixels);
    // Adding shift x 256 to (v << 8) + u modulo 65536 moves v and leaves u.
    const uint32_t offset = static_cast<uint32_t>(shift) << 8;

    // Any divisor outside 2..255 takes plain division, because the reciprocal path is exact only
    // in that range.
    if (divisor < 2 || divisor > 255) {
        for (int32_t i = 0; i < lookup_pixels; ++i) {
            const uint32_t m = texel[i];
            if (m == 0xffff) {
                w[i] = 0;
                continue;
            }
            const int32_t g = shade[i];
            // For example, t = 200, g = 128 and divisor 100 give 256 + 32 = 288, which clamps to
            // 255.
            const int32_t v = texture[(m + offset) & 0xffff] * g / divisor + (g >> 2);
            w[i] = base::clamp_byte(v);
        }
        return;
    }

    // Every numerator is below 2^16 and the divisor below 2^8, so the rounded-up reciprocal
    // divides exactly without a correction step.
    const uint32_t reciprocal = base::Reciprocal(static_cast<uint32_t>(divisor)).rounded_up();
    for (int32_t i = 0; i < lookup_pixels; ++i) {
        const uint32_t m = texel[i];
        if (m == 0xffff) {
            w[i] = 0;
            continue;
        }
        const uint32_t g = shade[i];
        // n is at most 255 × 255 = 65025, so it stays below 2^16, as the reciprocal needs.
        const uint32_t n = texture[(m + offset) & 0xffff] * g;
        const uint32_t v = base::divide_small_numerator(n, reciprocal) + (g >> 2);
        w[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

void lookup_scene_frame(std::span<uint8_t> work, std::span<uint8_t> scratch, int32_t music_position, int32_t elapsed_ms)
{
    int32_t& reveal_start = latches().reveal_start_ms;
    // The latch is set before the blackout check, so reveal age counts from the scene's first
    // frame even if that frame is black.
    if (reveal_start == -1) reveal_start = elapsed_ms;

    if (blackout_check(music_position, 648, elapsed_ms)) {
        std::memset(work.data(), 0, lookup_pixels);
        return;
    }

    const LookupSources& src = sources;
    const uint8_t* view = lookup_view(music_position) == 1 ? src.map_1 : src.map_2;
    const int32_t divisor = lookup_brightness_divisor(elapsed_ms);
    // The texture moves one row every 20 ms; the & 0xffff in the draw wraps it around.
    const int32_t shift = elapsed_ms / 20;

    const int32_t age = elapsed_ms - reveal_start;
    const uint8_t* texture = src.texture;
    if (age < reveal_ms) {
        // This rebuilds the revealed copy into the first 65536 bytes of scratch every frame, so
        // scratch must hold at least that many.
        build_revealed_texture(scratch.first(65536), src.texture, age);
        texture = scratch.data();
    }
    draw_lookup_map(work, view, texture, shift, divisor);
}

}  // namespace scenes
