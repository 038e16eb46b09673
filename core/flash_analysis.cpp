// Counting flashes in the pictures as shown: cells of the screen followed in luminance and in
// saturated red, their transitions within the last second, and the fields they cover.
#include "core/flash_analysis.h"

#include <algorithm>

namespace core {

const std::array<int32_t, 256> srgb_linear{
    0, 304, 607, 911, 1214, 1518, 1821, 2125, 2428, 2732,
    3035, 3347, 3677, 4025, 4391, 4777, 5182, 5605, 6049, 6512,
    6995, 7499, 8023, 8568, 9134, 9721, 10330, 10960, 11612, 12286,
    12983, 13702, 14444, 15209, 15996, 16807, 17642, 18500, 19382, 20289,
    21219, 22174, 23153, 24158, 25187, 26241, 27321, 28426, 29557, 30713,
    31896, 33105, 34340, 35601, 36889, 38204, 39546, 40915, 42311, 43735,
    45186, 46665, 48172, 49707, 51269, 52861, 54480, 56128, 57805, 59511,
    61246, 63010, 64803, 66626, 68478, 70360, 72272, 74214, 76185, 78187,
    80220, 82283, 84376, 86500, 88656, 90842, 93059, 95307, 97587, 99899,
    102242, 104616, 107023, 109462, 111932, 114435, 116971, 119538, 122139, 124772,
    127438, 130136, 132868, 135633, 138432, 141263, 144128, 147027, 149960, 152926,
    155926, 158961, 162029, 165132, 168269, 171441, 174647, 177888, 181164, 184475,
    187821, 191202, 194618, 198069, 201556, 205079, 208637, 212231, 215861, 219526,
    223228, 226966, 230740, 234551, 238398, 242281, 246201, 250158, 254152, 258183,
    262251, 266356, 270498, 274677, 278894, 283149, 287441, 291771, 296138, 300544,
    304987, 309469, 313989, 318547, 323143, 327778, 332452, 337164, 341914, 346704,
    351533, 356400, 361307, 366253, 371238, 376262, 381326, 386429, 391572, 396755,
    401978, 407240, 412543, 417885, 423268, 428690, 434154, 439657, 445201, 450786,
    456411, 462077, 467784, 473531, 479320, 485150, 491021, 496933, 502886, 508881,
    514918, 520996, 527115, 533276, 539479, 545724, 552011, 558340, 564712, 571125,
    577580, 584078, 590619, 597202, 603827, 610496, 617207, 623960, 630757, 637597,
    644480, 651406, 658375, 665387, 672443, 679542, 686685, 693872, 701102, 708376,
    715694, 723055, 730461, 737910, 745404, 752942, 760525, 768151, 775822, 783538,
    791298, 799103, 806952, 814847, 822786, 830770, 838799, 846873, 854993, 863157,
    871367, 879622, 887923, 896269, 904661, 913099, 921582, 930111, 938686, 947307,
    955973, 964686, 973445, 982251, 991102, 1000000,
};

int32_t palette_luminance(const uint8_t* rgb)
{
    const int64_t r = srgb_linear[rgb[0]], g = srgb_linear[rgb[1]], b = srgb_linear[rgb[2]];
    // The weights in ten-thousandths; the sum is never negative, so + 5000 rounds to nearest.
    return static_cast<int32_t>((2126 * r + 7152 * g + 722 * b + 5000) / 10000);
}

int32_t palette_red(const uint8_t* rgb)
{
    const int32_t r = srgb_linear[rgb[0]], g = srgb_linear[rgb[1]], b = srgb_linear[rgb[2]];
    // R / (R + G + B) >= 0.8 is 5 R >= 4 (R + G + B), exact in integers; black is no red.
    if (r == 0 || r < 4 * (g + b)) return 0;
    return r - g - b;
}

namespace {

// The values of the 256 palette entries, worked out once a picture instead of once a pixel.
struct EntryValues {
    std::array<int32_t, 256> luminance;
    std::array<int32_t, 256> red;
    bool any_red;
};

void entry_values(EntryValues& v, const PaletteBytes& palette)
{
    v.any_red = false;
    for (int32_t i = 0; i < 256; ++i) {
        v.luminance[static_cast<size_t>(i)] = palette_luminance(palette.data() + i * 3);
        v.red[static_cast<size_t>(i)] = palette_red(palette.data() + i * 3);
        v.any_red = v.any_red || v.red[static_cast<size_t>(i)] != 0;
    }
}

// Adds one screen row to its 40 cells.
void add_row(int32_t* cells, const uint8_t* row, const std::array<int32_t, 256>& value)
{
    for (int32_t cx = 0; cx < flash_cells_x; ++cx, row += flash_cell_size) {
        int32_t sum = 0;
        for (int32_t i = 0; i < flash_cell_size; ++i) sum += value[row[i]];
        cells[cx] += sum;
    }
}

// The screen's rows from `first_row` on come from `pixels`, `rows` of them; the others show entry 0.
void measure(FlashCells& cells, const uint8_t* pixels, int32_t first_row, int32_t rows, const PaletteBytes& palette)
{
    EntryValues v;
    entry_values(v, palette);
    cells.luminance.fill(0);
    cells.red.fill(0);
    for (int32_t y = 0; y < base::screen_height; ++y) {
        const size_t cell_row = static_cast<size_t>(y / flash_cell_size * flash_cells_x);
        int32_t* luminance = cells.luminance.data() + cell_row;
        int32_t* red = cells.red.data() + cell_row;
        if (y < first_row || y >= first_row + rows) {
            for (int32_t cx = 0; cx < flash_cells_x; ++cx) {
                luminance[cx] += v.luminance[0] * flash_cell_size;
                red[cx] += v.red[0] * flash_cell_size;
            }
            continue;
        }
        const uint8_t* row = pixels + static_cast<size_t>((y - first_row) * base::screen_width);
        add_row(luminance, row, v.luminance);
        if (v.any_red) add_row(red, row, v.red);
    }
}

// Follows a cell to its next value; +1 or -1 when that completes a rising or falling transition.
// Between transitions only the extreme the next one starts from matters: after a rise, the
// highest value since (a fall is measured down from it), after a fall the lowest.
int32_t follow(FlashTrack& t, int32_t value, int32_t step, int32_t darker_below)
{
    if (t.last != 1 && value - t.low >= step && t.low < darker_below) {
        t.last = 1;
        t.high = value;
        return 1;
    }
    if (t.last != -1 && t.high - value >= step && value < darker_below) {
        t.last = -1;
        t.low = value;
        return -1;
    }
    t.low = std::min(t.low, value);
    t.high = std::max(t.high, value);
    return 0;
}

// Milliseconds from a remembered time (elapsed_ms modulo 65536) to now; right for ages below 65536.
int32_t age(uint16_t then, int32_t now) { return static_cast<uint16_t>(static_cast<uint32_t>(now) - then); }

// How many of a cell's remembered transitions are older than the second up to now.
int32_t outdated(const FlashKind& k, size_t c, int32_t now)
{
    int32_t n = 0;
    int32_t slot = k.first[c];
    while (n < k.count[c] && age(k.times[c][static_cast<size_t>(slot)], now) >= flash_window_ms) {
        slot = (slot + 1) % flash_history;
        ++n;
    }
    return n;
}

struct Thresholds {
    int32_t step;
    int32_t darker_below;
};
constexpr Thresholds general_thresholds{flash_luminance_step, flash_darker_below};
constexpr Thresholds red_thresholds{flash_red_step, INT32_MAX};

using Tracks = std::array<FlashTrack, flash_cell_count>;
using CellFlags = std::array<uint8_t, flash_cell_count>;

void follow_all(Tracks& tracks, std::span<const int32_t, flash_cell_count> values, Thresholds th, int32_t now)
{
    for (size_t c = 0; c < tracks.size(); ++c) {
        if (follow(tracks[c], values[c], th.step, th.darker_below) != 0) {
            tracks[c].done_ms = now;
            tracks[c].counted = false;
        }
    }
}

// Sums of a width x height grid of flags over every window of window_x x window_y, from an
// integral image; the sums are (width - window_x + 1) x (height - window_y + 1).
template <int32_t width, int32_t height>
void window_sums(std::span<int32_t> sums, std::span<const uint8_t, width * height> flags, int32_t window_x,
                 int32_t window_y)
{
    constexpr int32_t w = width + 1;
    std::array<int32_t, w * (height + 1)> sum{};
    for (int32_t y = 0; y < height; ++y) {
        int32_t row = 0;
        for (int32_t x = 0; x < width; ++x) {
            row += flags[static_cast<size_t>(y * width + x)];
            sum[static_cast<size_t>((y + 1) * w + x + 1)] = sum[static_cast<size_t>(y * w + x + 1)] + row;
        }
    }
    const auto at = [&](int32_t y, int32_t x) { return sum[static_cast<size_t>(y * w + x)]; };
    const int32_t across = width - window_x + 1;
    for (int32_t y = 0; y + window_y <= height; ++y)
        for (int32_t x = 0; x < across; ++x)
            sums[static_cast<size_t>(y * across + x)] =
                at(y + window_y, x + window_x) - at(y, x + window_x) - at(y + window_y, x) + at(y, x);
}

// Marks the cells whose last transition has not counted yet and now does: it went the way that
// more than a quarter of some field containing the cell went within flash_together_ms.
void newly_counted(CellFlags& mark, const Tracks& tracks, int32_t now)
{
    mark.fill(0);
    for (int8_t direction : {int8_t{1}, int8_t{-1}}) {
        CellFlags recent;
        for (size_t c = 0; c < tracks.size(); ++c)
            recent[c] = tracks[c].last == direction && now - tracks[c].done_ms < flash_together_ms;
        std::array<int32_t, flash_field_count> together;
        window_sums<flash_cells_x, flash_cells_y>(together, recent, flash_field_x, flash_field_y);
        // The fields where a quorum went together, padded so that a window of field positions
        // around each cell (the fields that contain it) can be summed the same way.
        constexpr int32_t pad_x = flash_fields_x + 2 * (flash_field_x - 1);
        constexpr int32_t pad_y = flash_fields_y + 2 * (flash_field_y - 1);
        std::array<uint8_t, pad_x * pad_y> quorum{};
        bool any = false;
        for (int32_t y = 0; y < flash_fields_y; ++y) {
            for (int32_t x = 0; x < flash_fields_x; ++x) {
                const bool q = together[static_cast<size_t>(y * flash_fields_x + x)] >= flash_field_quorum;
                quorum[static_cast<size_t>((y + flash_field_y - 1) * pad_x + x + flash_field_x - 1)] = q;
                any = any || q;
            }
        }
        if (!any) continue;
        // Cell (x, y) lies in the fields at x - 13 .. x, y - 10 .. y: padded window (x, y).
        std::array<int32_t, flash_cell_count> containing;
        window_sums<pad_x, pad_y>(containing, quorum, flash_field_x, flash_field_y);
        for (size_t c = 0; c < tracks.size(); ++c)
            if (recent[c] && !tracks[c].counted && containing[c] > 0) mark[c] = 1;
    }
}

// Tries a picture on one kind: the cells' courses after it, the cells it makes count and each
// cell's count then, kept in the kind's trial. The first picture only starts every course.
void try_kind(FlashKind& k, std::span<const int32_t, flash_cell_count> values, Thresholds th, int32_t now, bool first,
              bool forget)
{
    if (first) {
        for (size_t c = 0; c < k.next.size(); ++c) k.next[c] = {values[c], values[c], 0, 0, false};
        k.mark.fill(0);
    } else {
        k.next = k.track;
        follow_all(k.next, values, th, now);
        newly_counted(k.mark, k.next, now);
    }
    for (size_t c = 0; c < static_cast<size_t>(flash_cell_count); ++c) {
        const int32_t n = (forget ? 0 : k.count[c] - outdated(k, c, now)) + k.mark[c];
        k.counts[c] = static_cast<uint8_t>(std::min(n, flash_history));
    }
}

// Makes the picture last tried part of the kind's history.
void commit_kind(FlashKind& k, int32_t now, bool forget)
{
    k.track = k.next;
    for (size_t c = 0; c < static_cast<size_t>(flash_cell_count); ++c) {
        const int32_t old = forget ? k.count[c] : outdated(k, c, now);
        k.first[c] = static_cast<uint8_t>((k.first[c] + old) % flash_history);
        k.count[c] = static_cast<uint8_t>(k.count[c] - old);
        if (!k.mark[c]) continue;
        FlashTrack& t = k.track[c];
        t.counted = true;
        if (k.count[c] == flash_history) {  // the oldest gives way
            k.first[c] = static_cast<uint8_t>((k.first[c] + 1) % flash_history);
            --k.count[c];
        }
        k.times[c][static_cast<size_t>((k.first[c] + k.count[c]) % flash_history)] = static_cast<uint16_t>(t.done_ms);
        ++k.count[c];
    }
}

// Whether some field holds flash_field_quorum cells counting at least n.
bool field_reaches(std::span<const uint8_t, flash_cell_count> counts, int32_t n)
{
    CellFlags at_least;
    int32_t total = 0;
    for (size_t c = 0; c < at_least.size(); ++c) {
        at_least[c] = counts[c] >= n;
        total += at_least[c];
    }
    if (total < flash_field_quorum) return false;
    std::array<int32_t, flash_field_count> inside;
    window_sums<flash_cells_x, flash_cells_y>(inside, at_least, flash_field_x, flash_field_y);
    return std::any_of(inside.begin(), inside.end(), [](int32_t v) { return v >= flash_field_quorum; });
}

// A gap of a second or more leaves nothing within the window (and keeps the 16-bit times unambiguous).
bool forgets_all(const FlashAnalysis& a, int32_t now)
{
    return now < a.last_ms || now - a.last_ms >= flash_window_ms;
}

}  // namespace

void flash_measure_screen(FlashCells& cells, std::span<const uint8_t, base::screen_bytes> screen,
                          const PaletteBytes& palette)
{
    measure(cells, screen.data(), 0, base::screen_height, palette);
}

void flash_measure_frame(FlashCells& cells, std::span<const uint8_t> frame, const PaletteBytes& palette)
{
    measure(cells, frame.data(), base::screen_frame_row, base::frame_height, palette);
}

void flash_analysis_reset(FlashAnalysis& analysis)
{
    analysis.started = false;
    analysis.last_ms = 0;
    analysis.tried = false;
    for (FlashKind* k : {&analysis.general, &analysis.red}) {
        k->track.fill({});
        k->first.fill(0);
        k->count.fill(0);
    }
}

bool flash_try(FlashAnalysis& a, const FlashCells& cells, int32_t elapsed_ms, int32_t limit)
{
    a.tried = true;
    a.tried_ms = elapsed_ms;
    const bool first = !a.started;
    const bool forget = first || forgets_all(a, elapsed_ms);
    try_kind(a.general, cells.luminance, general_thresholds, elapsed_ms, first, forget);
    try_kind(a.red, cells.red, red_thresholds, elapsed_ms, first, forget);
    return !field_reaches(a.general.counts, limit + 1) && !field_reaches(a.red.counts, limit + 1);
}

FlashCount flash_commit(FlashAnalysis& a)
{
    if (!a.tried) return {};
    const bool forget = !a.started || forgets_all(a, a.tried_ms);
    commit_kind(a.general, a.tried_ms, forget);
    commit_kind(a.red, a.tried_ms, forget);
    a.tried = false;
    a.started = true;
    a.last_ms = a.tried_ms;
    return {flash_field_level(a.general.counts), flash_field_level(a.red.counts)};
}

FlashCount flash_add(FlashAnalysis& a, const FlashCells& cells, int32_t elapsed_ms)
{
    flash_try(a, cells, elapsed_ms, flash_history);
    return flash_commit(a);
}

int32_t flash_field_level(std::span<const uint8_t, flash_cell_count> counts)
{
    std::array<int32_t, flash_history + 1> cells_counting{};
    for (uint8_t c : counts) ++cells_counting[c];
    // No field reaches a count that fewer than a quorum of all the cells reach.
    int32_t n = flash_history;
    for (int32_t total = 0; n > 0; --n) {
        total += cells_counting[static_cast<size_t>(n)];
        if (total >= flash_field_quorum) break;
    }
    for (; n > 0; --n)
        if (field_reaches(counts, n)) return n;
    return 0;
}

}  // namespace core
