// The flash analysis on small sequences whose flashes are known by hand, the luminance it starts
// from, and the reduced-flash stage on the same sequences.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/frame.h"
#include "core/flash_analysis.h"
#include "core/flash_guard.h"
#include "core/video.h"

namespace {

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb red{255, 0, 0};
Rgb grey(int32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)}; }

// A colour switching between a and b `hz` times a second (two switches a cycle).
std::function<Rgb(int32_t)> alternate(Rgb a, Rgb b, int32_t hz)
{
    return [=](int32_t ms) { return (ms * 2 * hz / 1000) % 2 ? b : a; };
}

// A patch of the screen in palette entry 1, whose colour follows the time, on black (entry 0).
struct Sequence {
    const char* name;
    int32_t x, y, w, h;  // the patch in screen pixels
    std::function<Rgb(int32_t)> colour;
    int32_t general, red;  // the most transitions within a second, worked out by hand
    int32_t fps = 50;
};

constexpr int32_t whole[] = {0, 0, base::screen_width, base::screen_height};

struct Frame {
    std::vector<uint8_t> pixels;
    core::PaletteBytes palette{};
};

// Frame k of a sequence: the 320x200 frame as frame_compute returns it (screen rows 20 to 219),
// so that the rows above and below show entry 0 as on the screen.
Frame frame_at(const Sequence& s, int32_t ms)
{
    Frame f;
    f.pixels.assign(base::frame_bytes, 0);
    for (int32_t y = std::max(s.y, base::screen_frame_row); y < std::min(s.y + s.h, base::screen_frame_row + base::frame_height); ++y)
        for (int32_t x = s.x; x < s.x + s.w; ++x) f.pixels[static_cast<size_t>((y - base::screen_frame_row) * base::screen_width + x)] = 1;
    const Rgb c = s.colour(ms);
    std::copy(c.begin(), c.end(), f.palette.begin() + 3);
    return f;
}

int32_t frame_ms(int64_t k, int32_t fps) { return static_cast<int32_t>(k * 1000 / fps); }

// The most transitions of each kind in any second of three seconds of the sequence.
core::FlashCount worst(const Sequence& s)
{
    auto analysis = std::make_unique<core::FlashAnalysis>();
    auto cells = std::make_unique<core::FlashCells>();
    core::flash_analysis_reset(*analysis);
    core::FlashCount most;
    for (int64_t k = 0; k <= 3 * s.fps; ++k) {
        const int32_t ms = frame_ms(k, s.fps);
        const Frame f = frame_at(s, ms);
        core::flash_measure_frame(*cells, f.pixels, f.palette);
        const core::FlashCount c = core::flash_add(*analysis, *cells, ms);
        most.general = std::max(most.general, c.general);
        most.red = std::max(most.red, c.red);
    }
    return most;
}

// The screen fills rows 0 to 239 here, the frames rows 20 to 219: whole-screen patches cover the
// frame, and the rows around it stay black.
const std::vector<Sequence>& sequences()
{
    // A 10-degree field at 3x on a 1024x768 screen is 341x256 of its pixels, 113.7 x 85.3 of the
    // demo's, so a quarter of it is 2425 pixels: 56x48 (2688) is more, 48x48 (2304) and 40x40 less.
    static const std::vector<Sequence> table = {
        // A change every 125 ms: 8 in every second, 4 flashes, over the limit.
        {"black/white at 4 Hz, whole screen", 0, 0, 320, 240, alternate(black, white, 4), 8, 0},
        {"the same at 60 frames a second", 0, 0, 320, 240, alternate(black, white, 4), 8, 0, 60},
        // 6 changes a second: 3 flashes, at the limit.
        {"black/white at 3 Hz", 0, 0, 320, 240, alternate(black, white, 3), 6, 0},
        {"black/white at 2 Hz", 0, 0, 320, 240, alternate(black, white, 2), 4, 0},
        {"4 Hz on a 40x40 patch", 160, 120, 40, 40, alternate(black, white, 4), 0, 0},
        {"4 Hz on 56x48, more than a quarter of a field", 160, 120, 56, 48, alternate(black, white, 4), 8, 0},
        {"4 Hz on 48x48, less than a quarter", 160, 120, 48, 48, alternate(black, white, 4), 0, 0},
        // Black to white over 2 s: one transition, however long it takes.
        {"slow fade to white", 0, 0, 320, 240, [](int32_t ms) { return grey(std::min(255, ms * 255 / 2000)); }, 1, 0},
        // Grey 90 is 0.1022 in luminance, grey 89 0.0999.
        {"black/grey 90 at 4 Hz", 0, 0, 320, 240, alternate(black, grey(90), 4), 8, 0},
        {"black/grey 89 at 4 Hz, less than 0.1", 0, 0, 320, 240, alternate(black, grey(89), 4), 0, 0},
        // Grey 238 is 0.855: the darker state is not below 0.8.
        {"grey 238/white at 4 Hz", 0, 0, 320, 240, alternate(grey(238), white, 4), 0, 0},
        // Saturated red is 0.2126 in luminance: a general flash too.
        {"saturated red/black at 4 Hz", 0, 0, 320, 240, alternate(black, red, 4), 8, 8},
        // Grey 127 is 0.2122, as bright as the red: only the red flashes.
        {"saturated red/grey 127 at 4 Hz", 0, 0, 320, 240, alternate(grey(127), red, 4), 0, 8},
        // (150, 127, 127): red makes up 58 % of R + G + B, not a saturated red.
        {"pale red/black at 4 Hz", 0, 0, 320, 240, alternate(black, Rgb{150, 127, 127}, 4), 8, 0},
    };
    return table;
}

TEST(FlashAnalysis, SequencesKnownByHand)
{
    for (const Sequence& s : sequences()) {
        const core::FlashCount c = worst(s);
        EXPECT_EQ(c.general, s.general) << s.name;
        EXPECT_EQ(c.red, s.red) << s.name;
    }
}

TEST(FlashAnalysis, LuminanceAndRedOfAColour)
{
    struct Case {
        Rgb rgb;
        int32_t luminance, red;  // millionths
    };
    // Linear channels: 255 is 1, 128 is ((128/255 + 0.055)/1.055)^2.4 = 0.215861, 10 is
    // 10/255/12.92 = 0.003035; luminance 0.2126 R + 0.7152 G + 0.0722 B.
    const Case cases[] = {
        {black, 0, 0},
        {white, 1000000, 0},
        {red, 212600, 1000000},
        {{0, 255, 0}, 715200, 0},
        {{0, 0, 255}, 72200, 0},
        {grey(128), 215861, 0},
        {grey(10), 3035, 0},
        // 50 is 0.031896 linear: 0.2126 + 0.7874 x 0.031896 = 0.237715; red is 94 % of R + G + B,
        // saturated, and R - G - B = 0.936208.
        {{255, 50, 50}, 237715, 936208},
        // 150 is 0.304987 and 127 0.212231 linear: 0.2126 x 0.304987 + 0.7874 x 0.212231.
        {{150, 127, 127}, 231951, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::palette_luminance(c.rgb.data()), c.luminance) << int(c.rgb[0]) << "," << int(c.rgb[1]);
        EXPECT_EQ(core::palette_red(c.rgb.data()), c.red) << int(c.rgb[0]) << "," << int(c.rgb[1]);
    }
    for (int32_t v = 0; v < 256; ++v) {
        const double s = v / 255.0;
        const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        EXPECT_NEAR(core::srgb_linear[static_cast<size_t>(v)], linear * 1e6, 0.5) << v;
    }
}

TEST(FlashAnalysis, AFrameIsMeasuredAsTheScreenShowsIt)
{
    // Entry 0 white: the rows around the frame are white on the screen, and in the frame's measure.
    core::PaletteBytes palette{};
    std::fill(palette.begin(), palette.begin() + 3, 255);
    std::vector<uint8_t> frame(base::frame_bytes);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i % 7);
    for (int32_t i = 1; i < 7; ++i) palette[static_cast<size_t>(i * 3 + 1)] = static_cast<uint8_t>(i * 40);
    std::array<uint8_t, base::screen_bytes> screen{};
    std::copy(frame.begin(), frame.end(), screen.begin() + base::screen_frame_offset);
    auto a = std::make_unique<core::FlashCells>();
    auto b = std::make_unique<core::FlashCells>();
    core::flash_measure_frame(*a, frame, palette);
    core::flash_measure_screen(*b, screen, palette);
    EXPECT_EQ(a->luminance, b->luminance);
    EXPECT_EQ(a->red, b->red);
    EXPECT_EQ(a->luminance[0], 64 * 1000000);  // a cell of the rows above: all white
}

// --- the reduced-flash stage -------------------------------------------------------------------

struct Shown {
    int32_t worst = 0;       // the most transitions of either kind in a second of what was shown
    int64_t eased = 0;       // frames shown other than computed
    std::vector<double> luminance;  // each shown frame's mean luminance
};

double mean_luminance(const core::FlashCells& cells)
{
    double sum = 0;
    for (int32_t v : cells.luminance) sum += v;
    return sum / core::flash_cell_count / core::flash_cell_pixels / core::flash_unit;
}

Shown through_guard(const std::function<Frame(int32_t)>& at, int32_t fps, int32_t seconds)
{
    auto analysis = std::make_unique<core::FlashAnalysis>();
    auto cells = std::make_unique<core::FlashCells>();
    core::flash_analysis_reset(*analysis);
    core::flash_guard_reset();
    Shown shown;
    for (int64_t k = 0; k <= seconds * fps; ++k) {
        const int32_t ms = frame_ms(k, fps);
        const Frame f = at(ms);
        const core::ShownFrame out = core::flash_guard(f.pixels, f.palette, static_cast<int32_t>(k), ms);
        core::flash_measure_frame(*cells, out.pixels, *out.palette);
        const core::FlashCount c = core::flash_add(*analysis, *cells, ms);
        shown.worst = std::max({shown.worst, c.general, c.red});
        shown.luminance.push_back(mean_luminance(*cells));
        const bool same = std::equal(out.pixels.begin(), out.pixels.end(), f.pixels.begin()) && *out.palette == f.palette;
        EXPECT_EQ(same, core::flash_guard_eased_frames() == shown.eased) << "frame " << k;
        shown.eased = core::flash_guard_eased_frames();
    }
    return shown;
}

TEST(FlashGuard, KeepsEverySequenceWithinTheLimitAndChangesOnlyWhatExceeds)
{
    for (const Sequence& s : sequences()) {
        const Shown shown = through_guard([&](int32_t ms) { return frame_at(s, ms); }, s.fps, 3);
        EXPECT_LE(shown.worst, core::flash_limit) << s.name;
        const bool exceeds = std::max(s.general, s.red) > core::flash_limit;
        EXPECT_EQ(shown.eased > 0, exceeds) << s.name << ": " << shown.eased << " frames eased";
    }
}

TEST(FlashGuard, BlackoutsBecomeADimming)
{
    // A grey ramp as palette (entry i is grey i), the whole frame grey 200 (0.578), black for the
    // last two frames in every five: 5 blackouts a second, 10 transitions.
    const auto blackout = [](int32_t ms) { return ms / 20 % 5 >= 3; };
    const auto at = [&](int32_t ms) {
        Frame f;
        f.pixels.assign(base::frame_bytes, blackout(ms) ? 0 : 200);
        for (size_t i = 0; i < f.palette.size(); ++i) f.palette[i] = static_cast<uint8_t>(i / 3);
        return f;
    };
    const Shown shown = through_guard(at, 50, 3);
    EXPECT_LE(shown.worst, core::flash_limit);
    // Where a blackout was held back the picture dims by less than a transition instead: the
    // frame covers 200 of the 240 rows, so its full brightness is 0.578 x 200 / 240 = 0.481.
    int32_t dimmed = 0;
    for (size_t k = 0; k < shown.luminance.size(); ++k) {
        const double l = shown.luminance[k];
        if (blackout(frame_ms(static_cast<int64_t>(k), 50))) dimmed += l > 0.48 - 0.1 && l < 0.48;
    }
    EXPECT_GT(dimmed, 0);
}

TEST(FlashGuard, StartsAfreshAfterAResetOrWhenTheClockGoesBack)
{
    const Sequence& strobe = sequences()[0];  // 4 Hz over the whole screen
    for (bool explicit_reset : {true, false}) {
        core::flash_guard_reset();
        int32_t ms = 0;
        for (; core::flash_guard_eased_frames() == 0; ms += 20) {
            const Frame f = frame_at(strobe, ms);
            core::flash_guard(f.pixels, f.palette, ms / 20, ms);
        }
        // The guard held back a change; after a reset, or at an earlier time (a new run), the
        // next frame is shown as computed.
        const Frame f = frame_at(strobe, explicit_reset ? ms : 0);
        if (explicit_reset) core::flash_guard_reset();
        const core::ShownFrame out = core::flash_guard(f.pixels, f.palette, explicit_reset ? ms / 20 : 0,
                                                       explicit_reset ? ms : 0);
        EXPECT_TRUE(std::equal(out.pixels.begin(), out.pixels.end(), f.pixels.begin()));
        EXPECT_EQ(*out.palette, f.palette);
        EXPECT_EQ(core::flash_guard_eased_frames(), 0);
    }
}

}  // namespace
