// The two-layer lookup-map scene: two textures crawling over the rendered statue.
#include "scenes/two_layer_scene.h"

#include <cstring>

#include "base/bursts.h"
#include "base/bytes.h"
#include "base/frame.h"
#include "base/trig.h"
#include "scenes/layer_terms.h"
#include "scenes/lookup_scene.h"

namespace scenes {

namespace {
using base::clamp_ramp;
using base::texel_word;
constexpr int32_t pixels = base::frame_bytes;

struct TwoLayerState {
    LayerTerms terms;
    // One frame row, built in the data cache and stored in 32-byte bursts.
    alignas(32) uint8_t row[base::frame_width];
};
TwoLayerState state;
}  // namespace

TwoLayerParams two_layer_params(int32_t elapsed_ms)
{
    const double e = static_cast<double>(elapsed_ms);
    // Whole rows (x 256) plus a sideways sway; unsigned so that long runs wrap instead of
    // overflowing, which leaves the low 16 bits as they would be.
    const auto rows = [](int32_t n) { return static_cast<uint32_t>(n) * 256u; };
    TwoLayerParams k;
    k.dark_offset = rows(elapsed_ms / 9) + static_cast<uint32_t>(static_cast<int32_t>(40.0 * base::sine(e * (1.0 / 700.0))));
    k.bright_offset =
        rows(elapsed_ms / 11) + static_cast<uint32_t>(static_cast<int32_t>(40.0 * base::sine(e * (1.0 / 771.0))));
    k.dark_weight = static_cast<int32_t>(84.0 * base::sine(e * (1.0 / 150.0)) + 120.0);
    k.bright_weight = static_cast<int32_t>(84.0 * base::sine(e * (1.0 / 130.0)) + 120.0);
    return k;
}

namespace {

// The formula as written, for weights outside 0..256 where the ramp would be too short.
void two_layer_pixels_plain(uint8_t* w, const uint8_t* shade, const texel_word* texel, const uint8_t* texture,
                            const TwoLayerParams& k)
{
    for (int32_t p = 0; p < pixels; ++p) {
        const uint32_t i = texel[p];
        if (i == 0xffff) {
            w[p] = 0;
            continue;
        }
        const int32_t d = texture[(k.dark_offset + i) & 0xffff];
        const int32_t br = texture[0xffff - ((k.bright_offset + i) & 0xffff)];
        const int32_t v = (shade[p] >> 1) - ((d * k.dark_weight) >> 8) + ((br * k.bright_weight) >> 8);
        w[p] = base::clamp_byte(v);
    }
}

#if defined(__arm__) && !defined(__thumb__)
// One row of the weighted form by hand, for the ARM9, two pixels a step: both texels in one word
// (a pair wholly outside the picture, both 0xffff, is stored as two zeros at once), both shades in
// one halfword, and each load's result used no sooner than the pipeline has it. The texel index
// i goes in the top half of a word: pixel 0's as the word shifted up, pixel 1's as the word
// itself, whose low half (pixel 0's index) only adds below bit 16 to the dark layer's address;
// the bright layer's is taken from ~B << 16 with its low half all ones, which no low half can
// borrow from. A pixel whose own index is 0xffff is then made 0.
struct TwoLayerRow {
    const uint32_t* texels;
    const uint16_t* shades;
    uint8_t* out;
    const uint8_t* out_end;
    const uint8_t* texture;
    uint32_t a_high;      // dark_offset << 16
    uint32_t b_high_low;  // (~bright_offset << 16) | 0xffff
    const int32_t* dark_term;
    const uint8_t* const* bright_row;
};
extern "C" void morlavex_two_layer_row(const TwoLayerRow* row);
asm(R"(
    .pushsection .text
    .align 2
    .arm
    .type morlavex_two_layer_row, %function
morlavex_two_layer_row:
    stmfd sp!, {r4-r11, lr}
    ldmia r0, {r0-r8}
1:  ldr r9, [r0], #4
    ldrh r10, [r1], #2
    add r11, r5, r9, lsl #16
    sub r12, r6, r9, lsl #16
    cmn r9, #1
    beq 3f
    ldrb r11, [r4, r11, lsr #16]
    ldrb r12, [r4, r12, lsr #16]
    and lr, r10, #0xfe
    ldr r11, [r7, r11, lsl #2]
    ldr r12, [r8, r12, lsl #2]
    rsb lr, r11, lr, lsr #1
    mov r11, r9, lsl #16
    ldrb lr, [r12, lr]
    cmn r11, #0x10000
    add r11, r5, r9
    movcs lr, #0
    sub r12, r6, r9
    strb lr, [r2], #1
    ldrb r11, [r4, r11, lsr #16]
    ldrb r12, [r4, r12, lsr #16]
    and lr, r10, #0xfe00
    ldr r11, [r7, r11, lsl #2]
    ldr r12, [r8, r12, lsl #2]
    rsb lr, r11, lr, lsr #9
    ldrb lr, [r12, lr]
    cmn r9, #0x10000
    movcs lr, #0
    strb lr, [r2], #1
    cmp r2, r3
    bne 1b
    b 4f
3:  mov lr, #0
    strh lr, [r2], #2
    cmp r2, r3
    bne 1b
4:  ldmfd sp!, {r4-r11, lr}
    bx lr
    .size morlavex_two_layer_row, .-morlavex_two_layer_row
    .popsection
)");
#endif

}  // namespace

void draw_two_layer_map(std::span<uint8_t> work, const uint8_t* map, const uint8_t* texture, const TwoLayerParams& k)
{
    uint8_t* __restrict w = work.data();
    const uint8_t* __restrict shade = map;
    const texel_word* texel = reinterpret_cast<const texel_word*>(map + pixels);
    const int32_t kd = k.dark_weight;
    const int32_t kb = k.bright_weight;
    if (kd < 0 || kd > 256 || kb < 0 || kb > 256) {
        two_layer_pixels_plain(w, shade, texel, texture, k);
        return;
    }
    // The layers' terms: (d x kd) >> 8 darkens and (b x kb) >> 8 brightens. With weights up to
    // 256 both stay within 0..255, so (S >> 1) - dark + bright lies in -255 .. 382 and the ramp's
    // 768 entries cover it.
    LayerTerms& terms = state.terms;
    for (int32_t v = 0; v < 256; ++v) {
        terms.dark_term[v] = (v * kd) >> 8;
        terms.bright_row[v] = clamp_ramp.v + 256 + ((v * kb) >> 8);
    }
    const int32_t* dark_term = terms.dark_term;
    const uint8_t* const* bright_row = terms.bright_row;
    // The 16-bit wrap of offset + index is done in the top half of a word: (A << 16) + (i << 16)
    // keeps exactly the low 16 bits of A + i above bit 16, and 0xffff - ((B + i) & 0xffff) equals
    // (~B - i) & 0xffff, so each texel address is one add and a shift folded into the load.
    const uint32_t a_high = k.dark_offset << 16;
    const uint32_t b_high = ~k.bright_offset << 16;
    // Each row is built in a buffer that stays in the data cache and stored in 32-byte bursts
    // (a byte store per pixel would take the write buffer one pixel at a time).
    uint8_t* const row = state.row;
#if defined(__arm__) && !defined(__thumb__)
    if (reinterpret_cast<uintptr_t>(map) % 4 == 0) {
        TwoLayerRow r{nullptr, nullptr, row, row + base::frame_width, texture, a_high, b_high | 0xffffu, dark_term,
                      bright_row};
        for (int32_t p0 = 0; p0 < pixels; p0 += base::frame_width) {
            r.texels = reinterpret_cast<const uint32_t*>(texel + p0);
            r.shades = reinterpret_cast<const uint16_t*>(shade + p0);
            morlavex_two_layer_row(&r);
            base::copy_bursts(w + p0, row, base::frame_width / base::burst_bytes);
        }
        return;
    }
#endif
    for (int32_t p0 = 0; p0 < pixels; p0 += base::frame_width) {
#pragma GCC unroll 8
        for (int32_t x = 0; x < base::frame_width; ++x) {
            const int32_t p = p0 + x;
            const uint32_t i = texel[p];
            if (i == 0xffff) {
                row[x] = 0;
                continue;
            }
            const uint32_t i_high = i << 16;
            const int32_t d = texture[(a_high + i_high) >> 16];
            const int32_t br = texture[(b_high - i_high) >> 16];
            row[x] = bright_row[br][(shade[p] >> 1) - dark_term[d]];
        }
        base::copy_bursts(w + p0, row, base::frame_width / base::burst_bytes);
    }
}

void two_layer_reset() { state = TwoLayerState{}; }

base::StateRegion two_layer_state_region()
{
    static constexpr auto pointers = layer_term_pointers(offsetof(TwoLayerState, terms));
    return {"two-layer", base::bytes_of(state), pointers};
}

void two_layer_frame(std::span<uint8_t> work, int32_t music_position, int32_t elapsed_ms)
{
    if (blackout_check(music_position, 1748, elapsed_ms)) {
        std::memset(work.data(), 0, pixels);
        return;
    }
    const TwoLayerParams k = two_layer_params(elapsed_ms);
    const LookupSources& src = lookup_sources();
    const uint8_t* map = music_position > 1499 ? src.map_4 : src.map_3;
    draw_two_layer_map(work, map, src.texture, k);
}

}  // namespace scenes
