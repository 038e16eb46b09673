// Caption overlays: scheduled strips of lettering that blur in and out.
#include "scenes/captions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "assets/caption_texts.h"
#include "assets/catalog.h"
#include "base/bytes.h"
#include "base/frame.h"

namespace scenes {

namespace {

// Start position, duration; x, y, strip. Cues 10 to 41 stack eight lines 22 rows apart.
constexpr CaptionCue initial_schedule[caption_cue_count + 1] = {
    {{100, 3000, -1}, 95, 58, 0},    {{132, 3000, -1}, 70, 58, 1},    {{200, 3000, -1}, 50, 58, 2},
    {{700, 6000, -1}, -8, 170, 3},   {{800, 6000, -1}, -8, 170, 4},   {{900, 6000, -1}, -8, 170, 5},
    {{1000, 6000, -1}, -8, 170, 6},  {{1132, 4000, -1}, 20, 58, 7},   {{1200, 4000, -1}, 40, 58, 8},
    {{1232, 3000, -1}, 52, 58, 9},   {{1300, 700, -1}, -8, 10, 11},   {{1302, 700, -1}, -8, 32, 12},
    {{1304, 700, -1}, -8, 54, 13},   {{1306, 700, -1}, -8, 76, 14},   {{1316, 700, -1}, -8, 98, 11},
    {{1318, 700, -1}, -8, 120, 12},  {{1320, 700, -1}, -8, 142, 13},  {{1322, 700, -1}, -8, 164, 14},
    {{1400, 700, -1}, -8, 10, 11},   {{1402, 700, -1}, -8, 32, 12},   {{1404, 700, -1}, -8, 54, 13},
    {{1406, 700, -1}, -8, 76, 14},   {{1416, 700, -1}, -8, 98, 11},   {{1418, 700, -1}, -8, 120, 12},
    {{1420, 700, -1}, -8, 142, 13},  {{1422, 700, -1}, -8, 164, 14},  {{1500, 700, -1}, -8, 10, 11},
    {{1502, 700, -1}, -8, 32, 12},   {{1504, 700, -1}, -8, 54, 13},   {{1506, 700, -1}, -8, 76, 14},
    {{1516, 700, -1}, -8, 98, 11},   {{1518, 700, -1}, -8, 120, 12},  {{1520, 700, -1}, -8, 142, 13},
    {{1522, 700, -1}, -8, 164, 14},  {{1600, 700, -1}, -8, 10, 11},   {{1602, 700, -1}, -8, 32, 12},
    {{1604, 700, -1}, -8, 54, 13},   {{1606, 700, -1}, -8, 76, 14},   {{1616, 700, -1}, -8, 98, 11},
    {{1618, 700, -1}, -8, 120, 12},  {{1620, 700, -1}, -8, 142, 13},  {{1622, 700, -1}, -8, 164, 14},
    {{300, 4000, -1}, -8, 88, 19},   {{400, 4000, -1}, -8, 88, 20},   {{500, 2500, -1}, -8, 88, 21},
    {{532, 2500, -1}, -8, 88, 22},   {{600, 2500, -1}, -8, 88, 21},   {{632, 2500, -1}, -8, 88, 22},
    {{2416, 4000, -1}, 92, 1, 24},   {{2832, 3000, -1}, -12, 58, 23}, {{2900, 5000, -1}, 108, 58, 25},
    {{0, 0, -1}, 0, 0, 0},  // end of the schedule
};

struct CaptionState {
    CaptionCue schedule[caption_cue_count + 1];
    // One strip row padded with zeros (for windows wider than the padding) and one filtered row:
    // a row is filtered and added before the next, so both stay in the data cache.
    alignas(16) uint8_t pad_row[caption_padded_width];
    alignas(16) uint8_t blur_row[caption_padded_width];
    int32_t division_table[division_rows][256];
};
CaptionState state;

// One line of the box filter: n pixels `step` bytes apart, of which the first out_n are written.
// Identical to the running sum that adds the first h terms silently, then adds, then adds and
// subtracts, then only subtracts, but a window wider than the line never reads outside it.
inline void blur_line(const uint8_t* s, uint8_t* r, int32_t step, int32_t n, int32_t radius, const int32_t* t,
                      int32_t out_n)
{
    const int32_t h = radius / 2;
    int32_t sum = 0;
    for (int32_t i = 0; i < std::min(h, n); ++i) sum += t[s[i * step]];
    // x + h enters the window while it is inside the line; x + h - radius leaves it once it is >= 0.
    const int32_t add_end = std::min(out_n, std::max(0, n - h));  // x < add_end: column x + h is inside
    const int32_t sub_begin = std::min(out_n, radius - h);         // x >= sub_begin: x + h - radius >= 0
    int32_t x = 0;
    for (; x < std::min(add_end, sub_begin); ++x) {
        sum += t[s[(x + h) * step]];
        r[x * step] = static_cast<uint8_t>(sum);
    }
    for (; x < sub_begin; ++x) r[x * step] = static_cast<uint8_t>(sum);  // window wider than the line
#pragma GCC unroll 4
    for (; x < add_end; ++x) {
        sum += t[s[(x + h) * step]] - t[s[(x + h - radius) * step]];
        r[x * step] = static_cast<uint8_t>(sum);
    }
    for (; x < out_n; ++x) {
        sum -= t[s[(x + h - radius) * step]];
        r[x * step] = static_cast<uint8_t>(sum);
    }
}

using base::aligned_word;

// The first and the last nonzero byte of a row of n bytes; false when there is none. A
// word-aligned row (n a multiple of 4) is searched a word at a time from both ends.
inline bool nonzero_span(const uint8_t* p, int32_t n, int32_t& first, int32_t& last)
{
    if (reinterpret_cast<uintptr_t>(p) % 4 == 0 && n % 4 == 0) {
        const aligned_word* w = reinterpret_cast<const aligned_word*>(p);
        first = 0;
        while (w[first / 4] == 0) {
            first += 4;
            if (first == n) return false;
        }
        last = n - 4;
        while (w[last / 4] == 0) last -= 4;
        last += 3;
    } else {
        first = 0;
        while (first < n && p[first] == 0) ++first;
        if (first == n) return false;
        last = n - 1;
    }
    while (p[first] == 0) ++first;
    while (p[last] == 0) --last;
    return true;
}

// Radii above the table's last row would read past it; the captions never use more than 32.
inline int32_t table_radius(int32_t radius) { return std::clamp(radius, 1, division_rows - 1); }

}  // namespace

std::span<CaptionCue, caption_cue_count + 1> caption_schedule() { return state.schedule; }

void caption_schedule_reset()
{
    for (int32_t i = 0; i <= caption_cue_count; ++i) state.schedule[i] = initial_schedule[i];
    std::memset(state.pad_row, 0, sizeof state.pad_row);
    std::memset(state.blur_row, 0, sizeof state.blur_row);
}

std::span<const base::StateRegion> caption_state_regions()
{
    static const base::StateRegion regions[] = {
        {"caption schedule", base::bytes_of(state.schedule)},
        {"caption row", base::bytes_of(state.pad_row)},
        {"caption blurred row", base::bytes_of(state.blur_row)},
    };
    return regions;
}

void build_division_table()
{
    for (int32_t v = 0; v < 256; ++v) {
        state.division_table[0][v] = 255;
        for (int32_t d = 1; d < division_rows; ++d) state.division_table[d][v] = v / d;
    }
}

const int32_t* division_row(int32_t d) { return state.division_table[d]; }

int32_t caption_radius(int32_t age, int32_t duration_ms)
{
    int32_t radius = age <= 199 ? 32 - (31 * age) / 200 : 1;
    if (age > duration_ms - 300) radius = (age - duration_ms + 300) * 32 / 300;
    return radius;
}

void box_blur_horizontal(const uint8_t* src, uint8_t* dst, int32_t src_x, int32_t src_y, int32_t dst_x, int32_t dst_y,
                         int32_t width, int32_t rows, int32_t stride, int32_t, int32_t radius)
{
    radius = table_radius(radius);
    const int32_t* t = state.division_table[radius];
    for (int32_t k = 0; k < rows; ++k)
        blur_line(src + src_x + (src_y + k) * stride, dst + dst_x + (dst_y + k) * stride, 1, width, radius, t, width);
}

void box_blur_vertical(const uint8_t* src, uint8_t* dst, int32_t src_x, int32_t src_y, int32_t dst_x, int32_t dst_y,
                       int32_t width, int32_t rows, int32_t stride, int32_t, int32_t radius)
{
    radius = table_radius(radius);
    const int32_t* t = state.division_table[radius];
    for (int32_t k = 0; k < width; ++k)
        blur_line(src + src_x + k + src_y * stride, dst + dst_x + k + dst_y * stride, stride, rows, radius, t, rows);
}

namespace {

// A strip row as the frame receives it: padded columns begin .. end - 1 (word boundaries), whose
// values run from values on; outside them the row adds 0.
struct CaptionRow {
    const uint8_t* values;
    int32_t begin, end;
};

// The running sum of a window of r terms over a strip row s whose nonzero bytes lie in columns
// first .. last, straight from the row: output i (0 .. n - 1) sums columns first + i - r + 1 to
// first + i, each term read only where it can be nonzero, so nothing outside the row is read.
inline void blur_strip_row(const uint8_t* s, int32_t first, int32_t last, int32_t r, const int32_t* t, uint8_t* out,
                           int32_t n)
{
    const int32_t enter_end = std::min(n, last - first + 1);  // i < enter_end: column first + i enters
    const int32_t leave_begin = std::min(n, r);                 // i >= leave_begin: column first + i - r leaves
    int32_t sum = 0, i = 0;
    for (; i < std::min(enter_end, leave_begin); ++i) {
        sum += t[s[first + i]];
        out[i] = static_cast<uint8_t>(sum);
    }
    for (; i < leave_begin; ++i) out[i] = static_cast<uint8_t>(sum);  // text narrower than the window
    const uint8_t* add = s + first + i;
    const uint8_t* sub = add - r;
#pragma GCC unroll 4
    for (; i < enter_end; ++i) {
        sum += t[*add++] - t[*sub++];
        out[i] = static_cast<uint8_t>(sum);
    }
    for (; i < n; ++i) {
        sum -= t[*sub++];
        out[i] = static_cast<uint8_t>(sum);
    }
}

// Strip row src (nonzero bytes first .. last) filtered at the radius, for the padded columns 0 to
// 319 that reach the frame. Unfiltered, the row is read where it lies.
CaptionRow filter_caption_row(const uint8_t* src, int32_t first, int32_t last, int32_t radius)
{
    if (radius == 1) {
        // Padded column c shows strip column c - pad (pad is a multiple of 4, so begin >= pad).
        const int32_t begin = std::min(caption_strip_width, (first + caption_pad) & ~3);
        const int32_t end = std::min(caption_strip_width, (last + caption_pad + 4) & ~3);
        return {src + (begin - caption_pad), begin, end};
    }
    const int32_t r = table_radius(radius);
    const int32_t* t = state.division_table[r];
    uint8_t* out = state.blur_row;
    if (r > caption_pad) {
        // A window wider than the padding: through a padded copy and the filter with bounds.
        uint8_t* row = state.pad_row;
        std::memset(row, 0, caption_pad);
        std::memcpy(row + caption_pad, src, caption_strip_width);
        std::memset(row + caption_pad + caption_strip_width, 0, caption_pad);
        blur_line(row, out, 1, caption_padded_width, r, t, caption_strip_width);
        return {out, 0, caption_strip_width};
    }
    // Column x sums the terms of padded columns x + h - r + 1 to x + h, and a zero byte adds 0:
    // only x from first + pad - h to last + pad + r - 1 - h can be nonzero.
    const int32_t h = r / 2;
    const int32_t lo = first + caption_pad - h;  // pad >= r > h
    const int32_t hi = std::min(caption_strip_width, last + caption_pad + r - h);  // one past
    if (lo >= hi) return {out, 0, 0};  // the text lies wholly right of the columns that reach the frame
    const int32_t lo4 = lo & ~3, hi4 = std::min(caption_strip_width, (hi + 3) & ~3);
    for (int32_t x = lo4; x < lo; ++x) out[x] = 0;
    for (int32_t x = hi; x < hi4; ++x) out[x] = 0;
    blur_strip_row(src, first, last, r, t, out + lo, hi - lo);
    return {out + lo4, lo4, hi4};
}

// Adds a filtered row to the frame with saturation at 255: padded columns 0 to 319 go to the frame
// bytes from start on, unclipped, as the placement intends; only bytes that would fall outside the
// frame itself are dropped.
void add_caption_row(std::span<uint8_t> frame, int32_t start, const CaptionRow& row)
{
    const int32_t frame_size = static_cast<int32_t>(frame.size());
    const int32_t c_begin = std::max(row.begin, -start);
    const int32_t n = std::min(row.end, frame_size - start) - c_begin;
    if (n <= 0) return;
    const uint8_t* v = row.values + (c_begin - row.begin);
    uint8_t* out = frame.data() + start + c_begin;
    const auto add = [](uint8_t& o, uint8_t b) { o = static_cast<uint8_t>(std::min(o + b, 255)); };
    // Adding 0 leaves a byte as it is, so runs of four empty pixels (one aligned word) are
    // skipped whole.
    int32_t i = 0;
    for (; i < n && reinterpret_cast<uintptr_t>(out + i) % 4 != 0; ++i) add(out[i], v[i]);
    if (reinterpret_cast<uintptr_t>(v + i) % 4 == 0) {
        // Frame and filtered row both word-aligned: four saturating byte adds in one word.
        for (; i + 4 <= n; i += 4) {
            const uint32_t b = *reinterpret_cast<const aligned_word*>(v + i);
            if (b == 0) continue;
            aligned_word* o = reinterpret_cast<aligned_word*>(out + i);
            *o = base::add_bytes_saturating(*o, b);
        }
    }
    for (; i + 4 <= n; i += 4) {
        uint32_t word;
        std::memcpy(&word, v + i, 4);
        if (word == 0) continue;
        for (int32_t k = 0; k < 4; ++k) add(out[i + k], v[i + k]);
    }
    for (; i < n; ++i) add(out[i], v[i]);
}

}  // namespace

void draw_caption(std::span<uint8_t> frame, std::span<const uint8_t> strips, int32_t caption, int32_t x, int32_t y,
                  int32_t radius)
{
    if (radius < 1) radius = 1;
    if (caption < 0 || caption >= caption_strip_count) return;
    if (strips.size() < static_cast<size_t>(caption_strip_count * caption_strip_bytes)) return;
    // The filter is horizontal, so a blank strip row stays blank and adds nothing: such rows, and
    // rows off the frame, are neither filtered nor drawn.
    const uint8_t* strip = strips.data() + caption * caption_strip_bytes;
    for (int32_t j = 0; j < caption_strip_height; ++j) {
        if (y + j < 0 || y + j >= base::frame_height) continue;
        const uint8_t* src = strip + j * caption_strip_width;
        int32_t first = 0, last = 0;
        if (!nonzero_span(src, caption_strip_width, first, last)) continue;
        add_caption_row(frame, (y + j) * base::frame_width + x, filter_caption_row(src, first, last, radius));
    }
}

void draw_caption(std::span<uint8_t> frame, int32_t caption, int32_t x, int32_t y, int32_t radius)
{
    draw_caption(frame, {assets::caption_strips, assets::caption_strips_size}, caption, x, y, radius);
}

CaptionLines captions_during(int32_t from_ms, int32_t until_ms)
{
    CaptionLines out;
    for (const CaptionCue* cue = state.schedule; cue->duration_ms != 0; ++cue) {
        if (cue->start_ms < 0) continue;
        const int32_t start = std::max(cue->start_ms, from_ms);
        const int32_t end = std::min(cue->start_ms + cue->duration_ms, until_ms);
        if (end <= start) continue;
        const bool known = cue->caption >= 0 && cue->caption < assets::caption_text_count;
        out.lines[static_cast<size_t>(out.count++)] = {cue->caption, start, end,
                                                       known ? assets::caption_texts[cue->caption] : ""};
    }
    std::stable_sort(out.lines.begin(), out.lines.begin() + out.count,
                     [](const CaptionLine& a, const CaptionLine& b) { return a.start_ms < b.start_ms; });
    return out;
}

void caption_step(std::span<uint8_t> frame, int32_t music_position, int32_t elapsed_ms)
{
    for (CaptionCue* cue = state.schedule; cue->duration_ms != 0; ++cue) {
        int32_t age;
        if (!base::cue_started(*cue, music_position, elapsed_ms, age) || age >= cue->duration_ms) continue;
        draw_caption(frame, cue->caption, cue->x, cue->y, caption_radius(age, cue->duration_ms));
    }
}

}  // namespace scenes
