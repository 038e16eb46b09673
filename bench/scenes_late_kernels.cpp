// Per-call cost of the later scenes' pixel kernels and whole scene frames, without captions or grain.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "assets/catalog.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/timeline.h"
#include "scenes/dust.h"
#include "scenes/film_loop.h"
#include "scenes/gallery.h"
#include "scenes/glow.h"
#include "scenes/image_sequence.h"
#include "scenes/panorama.h"
#include "scenes/shape_trails.h"

namespace {

// Reseeds the C library's global generator, so a given seed gives the same bytes on one C library.
// Each byte is the low 8 bits of rand().
std::vector<uint8_t> noise(size_t n, unsigned seed)
{
    std::srand(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(std::rand());
    return v;
}

void BM_GlowApply(benchmark::State& state)
{
    // The glow is set up for 320 x 200 before the loop, so set-up is not timed.
    scenes::glow_setup(320, 200);
    const std::vector<uint8_t> source = noise(64000, 1);
    std::vector<uint8_t> target(64000);
    for (auto _ : state) {
        // The target is restored from the source inside the loop, so the 64000-byte copy is part
        // of each timed call.
        target = source;
        scenes::glow_apply(target, source, static_cast<int32_t>(state.range(0)));
        benchmark::DoNotOptimize(target.data());
    }
}
// Glow levels 80, 400 and 1000.
BENCHMARK(BM_GlowApply)->Arg(80)->Arg(400)->Arg(1000);

// The glow as the gallery runs it: only the stamps that reach the border's clear rectangle.
void BM_GlowApplyWithinBorder(benchmark::State& state)
{
    // Prepares the engine, which BM_GlowApply does not, since gallery_border is read here.
    core::engine_prepare();
    const std::vector<uint8_t> source = noise(64000, 1);
    std::vector<uint8_t> target(64000);
    for (auto _ : state) {
        target = source;
        scenes::glow_apply_within(target, source, static_cast<int32_t>(state.range(0)), scenes::gallery_border.clear);
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_GlowApplyWithinBorder)->Arg(80)->Arg(400)->Arg(1000);

// The border byte by byte (four clear bytes skipped at once) against its prepared opaque runs.
void BM_GalleryOverlay(benchmark::State& state)
{
    core::engine_prepare();
    std::vector<uint8_t> frame = noise(64000, 5);
    for (auto _ : state) {
        // Argument 0 runs the byte-by-byte overlay and 1 the prepared runs. Both work in place on
        // the same noise frame, which is never restored.
        if (state.range(0) == 0)
            scenes::gallery_overlay_pass(frame, assets::gallery_overlay);
        else
            scenes::overlay_runs_apply(frame, scenes::gallery_border);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_GalleryOverlay)->Arg(0)->Arg(1);

void BM_DustApply(benchmark::State& state)
{
    core::engine_prepare();
    std::vector<uint8_t> frame = noise(64000, 2);
    int32_t e = 0;
    for (auto _ : state) {
        // e advances 17 per call, and the frame is not reset, so each call works on the previous
        // call's output.
        scenes::dust_apply(frame, e += 17);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_DustApply);

void BM_SpriteAdd(benchmark::State& state)
{
    std::vector<uint8_t> frame = noise(64000, 3);
    for (auto _ : state) {
        // Writes into the same frame on every iteration without restoring it.
        scenes::sprite_add(frame, 1, 0, 60);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_SpriteAdd);

void BM_PanoramaMaskPass(benchmark::State& state)
{
    std::vector<uint8_t> frame = noise(64000, 4);
    for (auto _ : state) {
        scenes::panorama_mask_pass(frame, assets::panorama_mask, 123);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_PanoramaMaskPass);

void BM_PanoramaMaskRuns(benchmark::State& state)
{
    std::vector<uint8_t> frame = noise(64000, 4);
    // The runs are static and prepared before the loop, so preparation is outside the timing and
    // repeats each time this function is entered.
    static scenes::PanoramaMaskRuns runs;
    scenes::panorama_mask_prepare(runs, assets::panorama_mask);
    for (auto _ : state) {
        scenes::panorama_mask_pass_runs(frame, runs, 123);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_PanoramaMaskRuns);

void BM_FilmTexture(benchmark::State& state)
{
    std::vector<uint8_t> frame(64000);
    for (auto _ : state) {
        // Always reads the first animation frame, unlike the ARM count, which moves 65536 bytes
        // per round.
        scenes::film_texture_pixels(frame, assets::lookup_map_5, assets::anim_texture_frames, 150);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_FilmTexture);

void BM_ScrollTexture(benchmark::State& state)
{
    std::vector<uint8_t> frame(64000);
    const int32_t p2 = static_cast<int32_t>(state.range(0));  // below 0 takes the checked reads
    for (auto _ : state) {
        scenes::scroll_texture_pixels(frame, assets::lookup_map_6, {assets::scroll_texture, assets::scroll_texture_size},
                                      5000, p2, 150, 100);
        benchmark::DoNotOptimize(frame.data());
    }
}
// 2440 takes the plain reads and -2560 the checked ones.
BENCHMARK(BM_ScrollTexture)->Arg(2440)->Arg(-2560);

// Whole scene frames through their entry points, e advancing by a typical frame time.
template <typename Draw>
void scene_loop(benchmark::State& state, int32_t e0, Draw draw)
{
    // Prepare and reset happen before timing, and every scene draws into the engine's shared work
    // buffer.
    core::engine_prepare();
    core::engine_reset();
    int32_t e = e0;
    for (auto _ : state) {
        draw(e);
        // Starting at e0, e runs e0, e0 + 20, e0 + 40 and so on, one step per frame.
        e += 20;
        benchmark::DoNotOptimize(core::work_buffer().data());
    }
}

void BM_PanoramaFrame(benchmark::State& state)
{
    const int32_t p = static_cast<int32_t>(state.range(0));
    scene_loop(state, 60000, [p](int32_t e) { scenes::panorama_frame(core::work_buffer(), core::scratch_buffer(), p, e); });
}
// The panorama at positions 800 and 1050.
BENCHMARK(BM_PanoramaFrame)->Arg(800)->Arg(1050);

void BM_ShapeTrailsFrame(benchmark::State& state)
{
    // Position 1150 with e from 80000. Unlike the ARM count, the work buffer is not cleared first.
    scene_loop(state, 80000, [](int32_t e) { scenes::shape_trails_frame(core::work_buffer(), 1150, e); });
}
BENCHMARK(BM_ShapeTrailsFrame);

void BM_GalleryFrame(benchmark::State& state)
{
    const int32_t p = static_cast<int32_t>(state.range(0));
    scene_loop(state, 100000, [p](int32_t e) { scenes::gallery_frame(core::work_buffer(), core::scratch_buffer(), p, e); });
}
// Positions 1900 and 2150, the second being the one the ARM count logs as the glow frame.
BENCHMARK(BM_GalleryFrame)->Arg(1900)->Arg(2150);

void BM_ImageSequenceFrame(benchmark::State& state)
{
    scene_loop(state, 120000, [](int32_t e) { scenes::image_sequence_frame(core::work_buffer(), 2204, e); });
}
BENCHMARK(BM_ImageSequenceFrame);

void BM_FilmLoopFrame(benchmark::State& state)
{
    const int32_t p = static_cast<int32_t>(state.range(0));
    scene_loop(state, 140000, [p](int32_t e) { scenes::film_loop_frame(core::work_buffer(), p, e); });
}
// Positions 2450 and 2600, the second logged as the scroll frame in the ARM count.
BENCHMARK(BM_FilmLoopFrame)->Arg(2450)->Arg(2600);

}  // namespace
