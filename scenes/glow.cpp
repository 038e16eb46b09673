// The glow: bright pixels bloom into their neighbourhood.
#include "scenes/glow.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/frame.h"
#include "base/reciprocal.h"

namespace scenes {

namespace {

GlowState glow;

// The kernel glow_setup builds (distances in units of 3/256 pixel, -1 outside the disc), known
// here at compile time so that the stamps of whole discs can be laid out as straight-line code.
constexpr std::array<int32_t, 49> disc = {
    -1,  -1,  291, 277, 291, -1,  -1,   //
    -1,  262, 212, 192, 212, 262, -1,   //
    291, 212, 142, 106, 142, 212, 291,  //
    277, 192, 106, 21,  106, 192, 277,  //
    291, 212, 142, 106, 142, 212, 291,  //
    -1,  262, 212, 192, 212, 262, -1,   //
    -1,  -1,  291, 277, 291, -1,  -1,
};

// The disc's distinct distances, its rings from the centre out.
constexpr std::array<int32_t, 8> ring_distance = {21, 106, 142, 192, 212, 262, 277, 291};

constexpr int32_t ring_of(int32_t k)
{
    for (int32_t i = 0; i < 8; ++i)
        if (ring_distance[i] == k) return i;
    return -1;
}

// fade[k]: the light a rim cell k kernel units beyond the disc's edge gains (256 down to 3).
constexpr int32_t fade(int32_t k) { return (21760 - 256 * k) / 85; }

// What a stamp of gain g does to the cells of one ring: sets them to 255 when k <= g (for k = g
// the fade is 256, which saturates just as well), adds the fade when g < k < g + 85, else nothing.
enum class Cell { none, add, set };
constexpr Cell ring_effect(int32_t k, int32_t g) { return k <= g ? Cell::set : k < g + 85 ? Cell::add : Cell::none; }

// The gains where some ring changes its effect split 4 .. 255 into classes of equal stamp shape;
// each class is drawn by its own code, named by the class's smallest gain.
constexpr std::array<int32_t, 13> class_first = {4, 21, 22, 58, 106, 108, 128, 142, 178, 192, 193, 207, 212};

struct GainTables {
    // class_of[g] for g = 4 .. 255; the fade each ring takes at gain g (0 where it takes none).
    std::array<uint8_t, 256> class_of{};
    std::array<std::array<uint8_t, 8>, 256> ring_fade{};
};

constexpr GainTables make_gain_tables()
{
    GainTables t{};
    for (int32_t g = 4; g < 256; ++g) {
        int32_t c = 0;
        while (c + 1 < static_cast<int32_t>(class_first.size()) && class_first[c + 1] <= g) ++c;
        t.class_of[g] = static_cast<uint8_t>(c);
        for (int32_t i = 0; i < 8; ++i)
            t.ring_fade[g][i] = ring_effect(ring_distance[i], g) == Cell::add ? fade(ring_distance[i] - g) : 0;
    }
    return t;
}
constexpr GainTables gain_tables = make_gain_tables();

// Each class must be one stamp shape: every ring's effect the same across the class's gains.
constexpr bool classes_are_uniform()
{
    for (int32_t g = 4; g < 256; ++g)
        for (int32_t k : ring_distance)
            if (ring_effect(k, g) != ring_effect(k, class_first[gain_tables.class_of[g]])) return false;
    return true;
}
static_assert(classes_are_uniform());
static_assert(fade(1) == 252 && fade(42) == 129 && fade(84) == 3);

// The row stride of the program's frames, for which the whole-disc stamps are compiled.
using base::frame_width;

template <int32_t G, size_t I>
[[gnu::always_inline]] inline void stamp_cell(uint8_t* out, const int32_t (&ring_add)[8])
{
    constexpr int32_t k = disc[I];
    constexpr int32_t offset = static_cast<int32_t>(I / 7) * frame_width + static_cast<int32_t>(I % 7);
    if constexpr (k >= 0) {
        constexpr Cell effect = ring_effect(k, G);
        if constexpr (effect == Cell::set) {
            out[offset] = 255;
        } else if constexpr (effect == Cell::add) {
            const int32_t v = out[offset] + ring_add[ring_of(k)];
            out[offset] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
}

// A whole disc of a gain of class G onto a frame of stride 320, out at the stamp's top-left
// cell; the fades of the rings come from the table row of the actual gain.
template <int32_t G, size_t... I>
void stamp_disc(uint8_t* out, const uint8_t* fades, std::index_sequence<I...>)
{
    // The fades this class uses, loaded before any store (a store through out could alias the
    // table); the other rings are set or left alone and need none.
    constexpr auto adds = [](int32_t i) { return ring_effect(ring_distance[i], G) == Cell::add; };
    const int32_t ring_add[8] = {adds(0) ? fades[0] : 0, adds(1) ? fades[1] : 0, adds(2) ? fades[2] : 0,
                                 adds(3) ? fades[3] : 0, adds(4) ? fades[4] : 0, adds(5) ? fades[5] : 0,
                                 adds(6) ? fades[6] : 0, adds(7) ? fades[7] : 0};
    (stamp_cell<G, I>(out, ring_add), ...);
}

template <int32_t G>
void stamp_class(uint8_t* out, const uint8_t* fades)
{
    stamp_disc<G>(out, fades, std::make_index_sequence<49>{});
}

using StampFn = void (*)(uint8_t*, const uint8_t*);

template <size_t... C>
constexpr std::array<StampFn, sizeof...(C)> make_stamps(std::index_sequence<C...>)
{
    return {&stamp_class<class_first[C]>...};
}
constexpr std::array<StampFn, class_first.size()> disc_stamps = make_stamps(std::make_index_sequence<class_first.size()>{});

}  // namespace

GlowState& glow_state() { return glow; }

void glow_reset() { glow = GlowState{}; }

void glow_setup(int32_t width, int32_t height)
{
    glow.width = width;
    glow.height = height;
    for (int32_t r = 0; r < 7; ++r) {
        for (int32_t c = 0; c < 7; ++c) {
            const double d = std::sqrt(static_cast<double>((c - 3) * (c - 3) + (r - 3) * (r - 3)));
            glow.kernel[r * 7 + c] = d > 3.5 ? -1 : static_cast<int32_t>((d + 0.25) * (256.0 / 3.0));
        }
    }
    // The stamp's rows that a gain can reach: a row whose nearest cell has K >= g + 85 gets nothing.
    for (int32_t r = 0; r < 7; ++r) {
        int32_t nearest = 1 << 30;
        for (int32_t c = 0; c < 7; ++c)
            if (glow.kernel[r * 7 + c] >= 0) nearest = std::min(nearest, glow.kernel[r * 7 + c]);
        glow.row_nearest[r] = nearest;
    }
    // What a stamp of gain g adds to each of its cells: 255 inside the disc (k < g), the fade over
    // the rim (k < g + 85), else 0. A saturating add of these values gives exactly the cell rules
    // (255 sets the cell; a fade of 256 is the same as 255 once clamped; 0 leaves the cell alone).
    for (int32_t g = 0; g < 256; ++g) {
        for (int32_t i = 0; i < 49; ++i) {
            const int32_t k = glow.kernel[i];
            glow.stamp_add[g][i] =
                static_cast<uint8_t>(k < 0 ? 0 : k < g ? 255 : k < g + 85 ? std::min(255, fade(k - g)) : 0);
        }
    }
    glow.whole_discs = width == frame_width && glow.kernel == disc;
}

void glow_apply(std::span<uint8_t> target, std::span<const uint8_t> source, int32_t level)
{
    glow_apply_within(target, source, level, GlowArea{0, 0, glow.width, glow.height});
}

namespace {

// One glow pass: the frames it reads and stamps, their size, and the reach of each brightness.
struct GlowPass {
    const uint8_t* src;
    uint8_t* dst;
    int32_t width, height;
    // gain[v]: how far a sample of brightness v reaches, v scaled by level/255, capped at 255.
    // The product is 32-bit and wraps like the rest of the frame arithmetic. Gains of 3 or less
    // (negative ones included) stamp nothing and are kept as 0.
    uint8_t gain[256];
};

void fill_gains(GlowPass& pass, int32_t level)
{
    for (int32_t v = 0; v < 256; ++v) {
        const int32_t vl = static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(level));
        const int32_t g = vl > 65279 ? 255 : vl / 255;
        pass.gain[v] = static_cast<uint8_t>(g <= 3 ? 0 : g);
    }
}

// A sample whose stamp the frame cuts, or any sample of a frame without the whole-disc code:
// kernel rows r_first .. r_end - 1 of the stamp whose top-left cell sits on (x - 3, y0).
void stamp_clipped(const GlowPass& pass, int32_t x, int32_t y0, int32_t r_first, int32_t r_end)
{
    // Average of up to four source pixels: rows y0 and y0 + 3, columns x - 3 and x.
    uint32_t sum = 0;
    uint32_t count = 0;
    for (int32_t y = y0; y <= y0 + 3; y += 3) {
        if (y < 0) continue;
        if (y >= pass.height) break;
        const uint8_t* row = pass.src + static_cast<size_t>(y) * static_cast<size_t>(pass.width);
        if (x - 3 >= 0) {
            sum += row[x - 3];
            ++count;
        }
        sum += row[x];  // x < width always
        ++count;
    }
    if (count == 0) return;  // a sample that covers no pixel stamps nothing
    const int32_t g = pass.gain[count == 1 ? sum : base::divide_unsigned_small(sum, count)];
    if (g == 0) return;
    const uint8_t* adds = glow.stamp_add[g].data();
    const int32_t c_first = std::max(0, 3 - x);
    const int32_t c_end = std::min(7, pass.width - (x - 3));
    for (int32_t r = r_first; r < r_end; ++r) {
        if (glow.row_nearest[r] >= g + 85) continue;  // the halo does not reach this row
        uint8_t* out = pass.dst + static_cast<size_t>(y0 + r) * static_cast<size_t>(pass.width) + (x - 3);
        const uint8_t* arow = adds + r * 7;
        for (int32_t c = c_first; c < c_end; ++c) {
            const int32_t a = arow[c];
            if (a != 0) out[c] = static_cast<uint8_t>(std::min(255, out[c] + a));
        }
    }
}

// The samples of one row of stamps, columns x, x + 6, ... below x_end.
void stamp_row(const GlowPass& pass, int32_t y0, int32_t x, int32_t x_end, int32_t r_first, int32_t r_end)
{
    if (glow.whole_discs && r_first == 0 && r_end == 7) {
        // Rows of whole discs but at the frame's sides: four pixels to average.
        const uint8_t* s0 = pass.src + y0 * frame_width;
        const uint8_t* s1 = s0 + 3 * frame_width;
        uint8_t* d0 = pass.dst + y0 * frame_width;
        for (; x < 3 && x < x_end; x += 6) stamp_clipped(pass, x, y0, r_first, r_end);
        const int32_t x_whole_end = std::min(x_end, frame_width - 3);
        for (; x < x_whole_end; x += 6) {
            const uint32_t sum = s0[x - 3] + s0[x] + s1[x - 3] + s1[x];
            const uint32_t g = pass.gain[sum >> 2];
            if (g == 0) continue;
            disc_stamps[gain_tables.class_of[g]](d0 + (x - 3), gain_tables.ring_fade[g].data());
        }
    }
    for (; x < x_end; x += 6) stamp_clipped(pass, x, y0, r_first, r_end);
}

}  // namespace

void glow_apply_within(std::span<uint8_t> target, std::span<const uint8_t> source, int32_t level, GlowArea area)
{
    GlowPass pass{source.data(), target.data(), glow.width, glow.height, {}};
    fill_gains(pass, level);
    const int32_t width = pass.width;
    const int32_t height = pass.height;
    if (height <= 0 || width <= 0) return;
    // Guard: the size set up must fit both buffers, or the stamps would reach past them.
    const size_t frame = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (target.size() < frame || source.size() < frame) return;

    // Stamps reaching no pixel of the area are left out: columns x - 3 .. x + 3, rows y0 .. y0 + 6.
    area.x0 = std::clamp(area.x0, 0, width);
    area.x1 = std::clamp(area.x1, 0, width);
    area.y0 = std::clamp(area.y0, 0, height);
    area.y1 = std::clamp(area.y1, 0, height);
    if (area.x0 >= area.x1 || area.y0 >= area.y1) return;
    const int32_t x_low = area.x0 - 3;
    const int32_t x_high = area.x1 + 2;
    int32_t y0 = -3;
    int32_t phase = 0;
    for (;;) {
        // Kernel rows that land on the buffer; the stamp's top-left cell sits on (x - 3, y0).
        const int32_t r_first = std::max(0, -y0);
        const int32_t r_end = std::min(7, height - y0);
        if (y0 + 7 > area.y0 && y0 < area.y1) {
            int32_t x = phase;
            while (x < x_low) x += 6;
            stamp_row(pass, y0, x, std::min(width, x_high + 1), r_first, r_end);
        }
        if (y0 + 8 >= height) break;
        y0 += 5;
        phase ^= 3;
    }
}

}  // namespace scenes
