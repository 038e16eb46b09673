// Benchmarks of the music engine: the mixer per output sample, and a whole song against libxmp.
#include <benchmark/benchmark.h>
#include <xmp.h>

#include <time.h>

#include <vector>

#include "audio/audio_mode.h"
#include "audio/mixer.h"
#include "bench/audio_song.h"
#include "replayer/replayer.h"

namespace {

// CPU time of this thread: the machine may be shared, and wall time then counts other work too.
double thread_seconds()
{
    // Zero-initialised in case clock_gettime fails and leaves it unset.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds combined into one double.
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Four looped voices at different pitches, rendered one tick (816 samples) at a time.
void mixer_four_voices(benchmark::State& state, int sixteen_bit)
{
    // The vector is static but refilled on every call, with the same contents each time. (i * 37)
    // % 251 lies in 0 to 250, and the size_t subtraction wraps below 125, but the cast to int8_t
    // still gives -125 to 125. For example, i = 0 gives -125 and i = 1 gives -88.
    static std::vector<int8_t> data(8193);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int8_t>((i * 37) % 251 - 125);
    // Reset before and after, so each variant and each later benchmark starts from a fresh mixer.
    audio::mixer_reset();
    // The 16-bit variant mixes at 44100 Hz and the 8-bit one at 22050 Hz.
    audio::mixer_init(sixteen_bit ? 44100 : 22050);
    audio::mixer_set_master_volume(64);
    audio::mixer_set_voice_count(4);
    audio::mixer_define_sample(1, data.data(), 8192, 1000, 8192, 1);
    // ProTracker-style periods, where a smaller period plays faster, so voice 3 (143) is the
    // highest and voice 2 (453) the lowest.
    const int periods[4] = {214, 320, 453, 143};
    for (int v = 0; v < 4; ++v) {
        audio::mixer_select_voice(v);
        audio::mixer_start_sample(1);
        // The voice volumes are 40, 46, 52 and 58.
        audio::mixer_set_volume(40 + 6 * v);
        audio::mixer_set_offset(0);
        audio::mixer_set_period(periods[v]);
    }
    std::vector<int16_t> out(core::tick_samples);
    for (auto _ : state) {
        audio::mixer_render(out.data(), core::tick_samples, sixteen_bit);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * core::tick_samples);
    // kIsRate divides the sample count by the run's time, and kInvert turns samples per second
    // into seconds per sample.
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * core::tick_samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    audio::mixer_reset();
}

void BM_mixer_4_voices_16bit(benchmark::State& state) { mixer_four_voices(state, 1); }
void BM_mixer_4_voices_8bit(benchmark::State& state) { mixer_four_voices(state, 0); }
BENCHMARK(BM_mixer_4_voices_16bit);
BENCHMARK(BM_mixer_4_voices_8bit);

// The whole song to 16-bit PCM through the audio callback, 2048 samples at a time, as SDL asks.
double render_engine(const std::vector<uint8_t>& song, std::vector<int16_t>& pcm)
{
    // The copy is made before t0, so it is not timed. Load, reset and mode setting are timed, as
    // libxmp's set-up is below.
    std::vector<uint8_t> image = song;
    double t0 = thread_seconds();
    audio::audio_reset();
    audio::select_mode_offline(2);
    replayer::music_load(image.data(), image.size());
    audio::set_tick_rate(54);
    // Each call fills 2048 int16 samples, which is 4096 bytes. The buffer is a whole number of
    // such steps, so the last call stays within it.
    for (std::size_t at = 0; at < pcm.size(); at += 2048)
        audio::audio_callback(nullptr, reinterpret_cast<uint8_t*>(pcm.data() + at), 4096);
    return thread_seconds() - t0;
}

// The same song with libxmp, ProTracker mode, nearest-neighbour interpolation, mono 16-bit.
double render_libxmp(const std::vector<uint8_t>& song, std::vector<int16_t>& pcm)
{
    std::vector<uint8_t> image = song;
    double t0 = thread_seconds();
    // Context creation, loading, playing and teardown all fall inside the timed span, matching the
    // engine's load-and-render.
    xmp_context ctx = xmp_create_context();
    xmp_load_module_from_memory(ctx, image.data(), static_cast<long>(image.size()));
    xmp_start_player(ctx, 44100, XMP_FORMAT_MONO);
    xmp_set_player(ctx, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
    xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
    for (std::size_t at = 0; at < pcm.size(); at += 2048)
        xmp_play_buffer(ctx, pcm.data() + at, 4096, 0);
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return thread_seconds() - t0;
}

// Rounds up to a multiple of 2048. For example, 2049 samples become 4096 and 4096 stay 4096.
std::size_t song_buffer_samples() { return (static_cast<std::size_t>(benchsong::song_samples) + 2047) / 2048 * 2048; }

void BM_song_render_engine(benchmark::State& state)
{
    // The song is built once, outside the timed loop.
    std::vector<uint8_t> song = benchsong::song_image();
    std::vector<int16_t> pcm(song_buffer_samples());
    for (auto _ : state) benchmark::DoNotOptimize(render_engine(song, pcm));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pcm.size()));
    // Leaves the audio engine reset for the benchmarks that follow.
    audio::audio_reset();
}
BENCHMARK(BM_song_render_engine)->Unit(benchmark::kMillisecond);

void BM_song_render_libxmp(benchmark::State& state)
{
    std::vector<uint8_t> song = benchsong::song_image();
    std::vector<int16_t> pcm(song_buffer_samples());
    for (auto _ : state) benchmark::DoNotOptimize(render_libxmp(song, pcm));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pcm.size()));
}
BENCHMARK(BM_song_render_libxmp)->Unit(benchmark::kMillisecond);

// Both renders in each iteration: libxmp's CPU time over this engine's, as a speed-up factor.
void BM_song_render_speedup_over_libxmp(benchmark::State& state)
{
    std::vector<uint8_t> song = benchsong::song_image();
    std::vector<int16_t> pcm(song_buffer_samples());
    double engine = 0, peer = 0;
    for (auto _ : state) {
        engine += render_engine(song, pcm);
        peer += render_libxmp(song, pcm);
    }
    state.counters["engine_ms"] = 1000 * engine / static_cast<double>(state.iterations());
    state.counters["libxmp_ms"] = 1000 * peer / static_cast<double>(state.iterations());
    // A value above 1 means libxmp took more CPU time than this engine over the same iterations.
    state.counters["speedup"] = peer / engine;
    audio::audio_reset();
}
// A fixed five iterations, since each one renders the whole song twice.
BENCHMARK(BM_song_render_speedup_over_libxmp)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
