// The animated lookup-map scene: a film loop, then a scrolling texture, with falling dust.
#include "scenes/film_loop.h"

#include <algorithm>
#include <cstring>

#include "assets/catalog.h"
#include "base/bytes.h"
#include "base/frame.h"
#include "base/trig.h"
#include "scenes/dust.h"
#include "scenes/latches.h"
#include "scenes/layer_terms.h"

namespace scenes {

namespace {

using base::clamp_byte;
using base::clamp_ramp;
using base::texel_word;

constexpr int32_t pixels = base::frame_bytes;
constexpr uint16_t background = 0xffff;

// The texel plane is read in place; maps start 2-byte aligned (the plane follows 64000 shade bytes).
inline const texel_word* texel_plane(const uint8_t* map) { return reinterpret_cast<const texel_word*>(map + pixels); }

// Whether every index offset + 0 .. offset + 65534 lies inside the texture.
inline bool layer_inside(int32_t offset, size_t size)
{
    return offset >= 0 && static_cast<size_t>(offset) + 65535 <= size;
}

template <bool checked>
void scroll_pixels(uint8_t* out, const uint8_t* map, std::span<const uint8_t> texture, int32_t p1, int32_t p2,
                   int32_t kb, int32_t kd)
{
    const uint8_t* tex = texture.data();
    const int64_t size = static_cast<int64_t>(texture.size());
    const texel_word* texel = texel_plane(map);
    for (int32_t p = 0; p < pixels; ++p) {
        const uint16_t i = texel[p];
        if (i == background) {
            out[p] = 0;
            continue;
        }
        int32_t c, d;
        if constexpr (checked) {
            const int64_t a = static_cast<int64_t>(p1) + i;
            const int64_t b = static_cast<int64_t>(p2) + i;
            c = (a >= 0 && a < size) ? tex[a] : 0;
            d = (b >= 0 && b < size) ? tex[b] : 0;
        } else {
            c = tex[p1 + i];
            d = tex[p2 + i];
        }
        out[p] = clamp_byte((map[p] >> 1) - ((d * kd) >> 9) + ((c * kb) >> 7));
    }
}

struct FilmLoopState {
    // The layers' terms of the frame; a brightening term so large that every sum clamps to 255 is
    // stored capped.
    LayerTerms terms;
    // Texels 0 .. 65534 of a layer that starts outside the texture, with 0 wherever the layer
    // reads outside it (the demo's own layers never need them: see the head below).
    alignas(4) uint8_t staged_layers[2][65536];
};
FilmLoopState state;

inline bool weight_in_range(int32_t k) { return k >= 0 && k <= 256; }

// Fills bright_row with (c x kb) >> shift, capped at cap (the smallest term that clamps to 255
// against the lowest possible rest of the sum).
void fill_bright_rows(int32_t kb, int32_t shift, int32_t cap)
{
    for (int32_t c = 0; c < 256; ++c) state.terms.bright_row[c] = clamp_ramp.v + 256 + std::min((c * kb) >> shift, cap);
}

// Zeros, then the scroll texture's first 65536 bytes: a layer that starts up to lead_zeros bytes
// before the texture (the trailing layer does for its first ten rows, the leading one by its sway)
// reads its texels here in place, so that no frame stages a copy. Made once, at the first reset,
// from the constant texture: it is not run state.
constexpr int32_t lead_zeros = 4096;
struct TextureHead {
    bool made = false;
    alignas(4) uint8_t bytes[lead_zeros + 65536];
};
TextureHead head;

void make_texture_head()
{
    if (head.made || assets::scroll_texture_size < 65536) return;
    std::memset(head.bytes, 0, lead_zeros);
    std::memcpy(head.bytes + lead_zeros, assets::scroll_texture, 65536);
    head.made = true;
}

// The layer starting at offset: the texture itself when it is wholly inside, the head when the
// demo's texture is read from a little before its start, else a staged copy in which only what the
// texture does not cover is cleared.
const uint8_t* layer_texels(std::span<const uint8_t> texture, int32_t offset, uint8_t* staging)
{
    if (layer_inside(offset, texture.size())) return texture.data() + offset;
    if (head.made && texture.data() == assets::scroll_texture && texture.size() == assets::scroll_texture_size &&
        offset < 0 && offset >= -lead_zeros)
        return head.bytes + lead_zeros + offset;
    // Indices lo .. hi - 1 read texture[offset + i]; the rest read 0.
    const int64_t size = static_cast<int64_t>(texture.size());
    const int64_t lo = std::clamp<int64_t>(-static_cast<int64_t>(offset), 0, 65535);
    const int64_t hi = std::clamp<int64_t>(size - offset, lo, 65535);
    std::memset(staging, 0, static_cast<size_t>(lo));
    if (hi > lo) std::memcpy(staging + lo, texture.data() + (offset + lo), static_cast<size_t>(hi - lo));
    std::memset(staging + hi, 0, static_cast<size_t>(65536 - hi));
    return staging;
}

void scroll_pixels_fast(uint8_t* __restrict out, const uint8_t* __restrict map, const uint8_t* layer1,
                        const uint8_t* layer2)
{
    const texel_word* texel = texel_plane(map);
    const int32_t* dark_term = state.terms.dark_term;
    const uint8_t* const* bright_row = state.terms.bright_row;
    for (int32_t p = 0; p < pixels; ++p) {
        const uint32_t i = texel[p];
        if (i == background) {
            out[p] = 0;
            continue;
        }
        out[p] = bright_row[layer1[i]][(map[p] >> 1) - dark_term[layer2[i]]];
    }
}

}  // namespace

void film_loop_reset()
{
    state = FilmLoopState{};
    make_texture_head();
}

base::StateRegion film_loop_state_region()
{
    static constexpr auto pointers = layer_term_pointers(offsetof(FilmLoopState, terms));
    return {"film loop", base::bytes_of(state), pointers};
}

int32_t film_frame_index(int32_t e)
{
    // A negative clock (never seen in a run) wraps into the loop instead of reading before it.
    const int32_t f = (e / 100) % 29;
    return f < 0 ? f + 29 : f;
}

bool scroll_uses_second_view(int32_t p) { return ((p % 100) & 16) != 0; }

void film_texture_pixels(std::span<uint8_t> work, const uint8_t* map, const uint8_t* frame, int32_t kb)
{
    uint8_t* __restrict out = work.data();
    const texel_word* texel = texel_plane(map);
    if (!weight_in_range(kb)) {
        for (int32_t p = 0; p < pixels; ++p) {
            const uint16_t i = texel[p];
            out[p] = i == background ? 0 : clamp_byte(((frame[i] * kb) >> 6) + (map[p] >> 1));
        }
        return;
    }
    // The shade half is 0 .. 127, so a texel term of 255 or more always gives 255.
    fill_bright_rows(kb, 6, 255);
    const uint8_t* const* bright_row = state.terms.bright_row;
    for (int32_t p = 0; p < pixels; ++p) {
        const uint32_t i = texel[p];
        out[p] = i == background ? 0 : bright_row[frame[i]][map[p] >> 1];
    }
}

void scroll_texture_pixels(std::span<uint8_t> work, const uint8_t* map, std::span<const uint8_t> texture,
                           int32_t p1, int32_t p2, int32_t kb, int32_t kd)
{
    // The trailing layer starts up to ten rows before the texture during the first 181 ms;
    // only such frames pay for the bounds test (or, with the tables, for a staged copy).
    const bool inside = layer_inside(p1, texture.size()) && layer_inside(p2, texture.size());
    if (!weight_in_range(kb) || !weight_in_range(kd)) {
        if (inside)
            scroll_pixels<false>(work.data(), map, texture, p1, p2, kb, kd);
        else
            scroll_pixels<true>(work.data(), map, texture, p1, p2, kb, kd);
        return;
    }
    // Weights up to 256 keep the darkening term within 0 .. 127, so a brightening term of
    // 255 + 127 or more always gives 255; with the cap every sum lies in -127 .. 509.
    for (int32_t d = 0; d < 256; ++d) state.terms.dark_term[d] = (d * kd) >> 9;
    fill_bright_rows(kb, 7, 255 + 127);
    scroll_pixels_fast(work.data(), map, layer_texels(texture, p1, state.staged_layers[0]),
                       layer_texels(texture, p2, state.staged_layers[1]));
}

void film_loop_frame(std::span<uint8_t> work, int32_t p, int32_t e)
{
    int32_t& scroll_start = latches().scroll_start_ms;
    if (p > 2499 && scroll_start == -1) scroll_start = e;

    const double ed = static_cast<double>(e);
    const double s = base::sine(ed * (1.0 / 500));
    const int32_t kb = static_cast<int32_t>(84 * base::sine(ed * (1.0 / 150)) + 120);
    const int32_t kd = static_cast<int32_t>(84 * base::sine(ed * (1.0 / 130)) + 120);

    if (p <= 2499) {
        const uint8_t* frame = assets::anim_texture_frames + static_cast<size_t>(film_frame_index(e)) * 65536;
        film_texture_pixels(work, assets::lookup_map_5, frame, kb);
    } else {
        const int32_t t = e - scroll_start;
        const int32_t row1 = (t / 20) % 999;
        const int32_t p1 = row1 * 256 + static_cast<int32_t>(30 * s);
        const int32_t row2 = ((t - 200) / 20) % 999;
        const int32_t p2 = row2 * 256 + static_cast<int32_t>(20 * s + 0.2);
        const uint8_t* map = scroll_uses_second_view(p) ? assets::lookup_map_6 : assets::lookup_map_5;
        scroll_texture_pixels(work, map, {assets::scroll_texture, assets::scroll_texture_size}, p1, p2, kb, kd);
    }
    dust_apply(work, e);
}

}  // namespace scenes
