// morlavex-modplay: plays or renders any MOD file through the demo's loader, replayer and mixer.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_mode.h"
#include "audio/drivers.h"
#include "base/random.h"
#include "core/target.h"
#include "host/sdl_audio.h"
#include "replayer/module.h"
#include "replayer/replayer.h"
#include "replayer/sound_driver.h"
#include "tools/cli.h"
#include "tools/modplay.h"

namespace {

const cli::Tool tool{
    "morlavex-modplay",
    "Usage: morlavex-modplay FILE.mod [-o OUT.wav|-] [--rate 44100|22050] [--seconds S] [--tick-rate N] "
    "[--start ORDER|TIME] [--loops N] [--gain DB | --normalize] [--trace]",
    "Plays a MOD file through the demo's own replayer and mixer, or renders it to a WAV file.\n"
    "  -o OUT.wav      render to a WAV file instead of playing (- for standard output)\n"
    "  --rate R        44100 (16-bit, the default) or 22050 (unsigned 8-bit), mono\n"
    "  --seconds S     stop after S seconds (at most 600)\n"
    "  --tick-rate N   replayer ticks per second, 1 to 1000 (default 54, the demo's)\n"
    "  --start ORDER   start at this order position (default 0), or at a time of the song\n"
    "                  written as the demo writes times: 1:23, 1:23.5, 83.5 or 83s (the song is\n"
    "                  played silently up to there, so the sound is exactly the whole song's)\n"
    "  --loops N       play the song N times (default 1)\n"
    "  --gain DB       level change in dB, -36 to 11.9 (default 0, the demo's level)\n"
    "  --normalize     scale the whole song to a peak of -1 dBFS\n"
    "  --trace         one line per tick on standard output: tick, order, row, tick in row\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"
    "The song ends where it wraps or stops itself (F00), after --loops passes, or at 600 s.\n"};

constexpr double max_seconds = 600;
constexpr std::size_t max_file_bytes = 64u << 20;
constexpr int32_t demo_master = 64;  // the master volume the demo plays at
constexpr int32_t max_master = 252;  // the mixer's largest
constexpr double min_gain_db = -36;  // master volume 1
constexpr double max_gain_db = 11.9;  // master volume 252

struct Options {
    std::string file;
    std::string out;  // empty: play live
    int32_t rate = 44100;
    double seconds = 0;  // 0: until the song ends
    int32_t tick_rate = 54;
    int32_t start = 0;
    int64_t start_ms = 0;  // > 0: the sound starts at this time of the song
    std::string start_text;  // --start as given, for messages
    int32_t loops = 1;
    double gain_db = 0;
    bool normalize = false;
    bool trace = false;
};

// How a song's rendering ended.
enum class Ending { wrapped, stopped, seconds, limit, interrupted };

// What the tick hook and the driver watch learn about the song. Written by the thread that ticks
// (the caller here, or SDL's audio thread); the atomics are read by the main thread.
struct SongWatch {
    long ticks = 0;
    int32_t last_order = -1;
    int32_t last_wraps = 0;
    int32_t passes_wanted = 1;
    int32_t passes_done = 0;
    long first_wrap_tick = 0;  // the first ticks of the second and of the latest pass, 0 before
    long last_wrap_tick = 0;   // the song wraps
    std::atomic<long> end_tick{0};  // the first tick not heard: the last wrap, or the stop
    std::atomic<int> ending{static_cast<int>(Ending::limit)};
    std::atomic<int32_t> order{0}, row{0};  // the row playing, for the live display
    std::atomic<long> ticks_seen{0};
    // Driver calls of the current tick that change what is heard.
    bool audible_change = true;
    int32_t voice = 0;
    int32_t period[32]{}, volume[32]{}, sample[32]{};
    bool trace = false;
    bool print_now = false;
    std::vector<std::string> lines;
};

SongWatch watch;
replayer::SoundDriver real_driver;
bool image_decoded = false;  // the image is decoded in place by its first load

// The driver is watched, not changed: each operation is passed on, and those that change what a
// mono mix sounds like mark the tick. Panning is not heard in mono.
void watched_select_voice(int32_t v)
{
    watch.voice = std::clamp(v, 0, 31);
    real_driver.select_voice(v);
}
void watched_set_period(int32_t p)
{
    if (watch.period[watch.voice] != p) watch.audible_change = true;
    watch.period[watch.voice] = p;
    real_driver.set_period(p);
}
void watched_set_volume(int32_t v)
{
    if (watch.volume[watch.voice] != v) watch.audible_change = true;
    watch.volume[watch.voice] = v;
    real_driver.set_volume(v);
}
void watched_start_sample(int32_t s)
{
    if (watch.sample[watch.voice] != s) watch.audible_change = true;
    watch.sample[watch.voice] = s;
    real_driver.start_sample(s);
}
void watched_set_offset(int32_t offset)
{
    watch.audible_change = true;  // the voice starts again
    real_driver.set_offset(offset);
}

void watch_driver()
{
    real_driver = replayer::sound_driver;
    replayer::sound_driver.select_voice = watched_select_voice;
    replayer::sound_driver.set_period = watched_set_period;
    replayer::sound_driver.set_volume = watched_set_volume;
    replayer::sound_driver.start_sample = watched_start_sample;
    replayer::sound_driver.set_offset = watched_set_offset;
}

void end_song(Ending why)
{
    if (watch.end_tick.load(std::memory_order_relaxed) != 0) return;
    watch.ending.store(static_cast<int>(why), std::memory_order_relaxed);
    watch.end_tick.store(watch.ticks, std::memory_order_relaxed);
}

// Runs right after every replayer tick.
void on_tick()
{
    SongWatch& w = watch;
    ++w.ticks;
    const replayer::ReplayerState& s = replayer::replayer_state();
    // The song has passed its end once it goes on at the restart position, or a jump takes it
    // back to an earlier order.
    const bool wrapped = s.song_wraps != w.last_wraps || (w.ticks > 1 && s.playing_order < w.last_order);
    w.last_wraps = s.song_wraps;
    w.last_order = s.playing_order;
    if (wrapped) {
        if (++w.passes_done == 1) w.first_wrap_tick = w.ticks;
        w.last_wrap_tick = w.ticks;
    }
    if (wrapped && w.passes_done >= w.passes_wanted) end_song(Ending::wrapped);
    // Speed 0 (F00) repeats the row's first tick for ever; once a repeat changes nothing that is
    // heard, the song has stopped itself.
    if (s.speed == 0 && w.ticks > 1 && !w.audible_change) end_song(Ending::stopped);
    w.audible_change = false;
    w.order.store(s.playing_order, std::memory_order_relaxed);
    w.row.store(s.playing_row, std::memory_order_relaxed);
    w.ticks_seen.store(w.ticks, std::memory_order_relaxed);
    if (w.trace) {
        char line[64];
        std::snprintf(line, sizeof line, "%ld %d %d %d\n", w.ticks, s.playing_order, s.playing_row, s.tick);
        if (w.print_now)
            std::fputs(line, stdout);
        else
            w.lines.emplace_back(line);
    }
}

void reset_watch(const Options& o, bool keep_lines)
{
    SongWatch& w = watch;
    w.ticks = 0;
    w.last_order = -1;
    w.last_wraps = 0;
    w.passes_wanted = o.loops;
    w.passes_done = 0;
    w.first_wrap_tick = 0;
    w.last_wrap_tick = 0;
    w.end_tick.store(0);
    w.ending.store(static_cast<int>(Ending::limit));
    w.order.store(o.start);
    w.row.store(0);
    w.ticks_seen.store(0);
    w.audible_change = true;
    w.voice = 0;
    std::fill(std::begin(w.period), std::end(w.period), -1);
    std::fill(std::begin(w.volume), std::end(w.volume), -1);
    std::fill(std::begin(w.sample), std::end(w.sample), -1);
    w.trace = keep_lines && o.trace;
    w.print_now = false;
    w.lines.clear();
}

int32_t mode_of(const Options& o) { return o.rate == 44100 ? 2 : 1; }

// Loads the module afresh after the driver of the mode is installed: the random waveform drawn
// as at program start, the start order set, the master volume and the watch in place.
void load_song(const Options& o, std::vector<uint8_t>& image, int32_t master, bool decoded)
{
    base::random_reset();
    replayer::music_load_module(image.data(), image.size(), decoded);
    if (o.start > 0) {
        // The first tick then moves on from the row before the start order's first row.
        replayer::replayer_state().order_position.store(o.start - 1, std::memory_order_relaxed);
        replayer::replayer_state().row.store(63, std::memory_order_relaxed);
    }
    replayer::sound_driver.set_master_volume(master);
    watch_driver();
    audio::set_tick_hook(on_tick);
}

// With a time for --start: the song played up to that moment through the audio callback, its
// sound thrown away, so that what follows is exactly the whole song's from there. The samples
// played.
uint64_t play_silently_to(const Options& o)
{
    const uint64_t skip = static_cast<uint64_t>(o.start_ms) * static_cast<uint64_t>(o.rate) / 1000;
    std::vector<uint8_t> buffer(2048 * (o.rate == 44100 ? 2 : 1));
    const uint64_t per_buffer = 2048;
    for (uint64_t done = 0; done < skip && watch.end_tick.load() == 0;) {
        const uint64_t n = std::min(per_buffer, skip - done);
        audio::audio_callback(nullptr, buffer.data(), static_cast<int>(n * (o.rate == 44100 ? 2 : 1)));
        done += n;
    }
    return skip;
}

// The song loaded for an offline pass from its start, as the audio callback will play it.
void prepare_pass(const Options& o, std::vector<uint8_t>& image, int32_t master, bool keep_trace)
{
    audio::audio_reset();
    reset_watch(o, keep_trace);
    audio::select_mode_offline(mode_of(o));
    load_song(o, image, master, image_decoded);
    image_decoded = true;
    audio::set_tick_rate(o.tick_rate);
}

// With a time for --start: the time the song (all its --loops passes) ends at when that is at or
// before the start, so that nothing would be heard; otherwise -1.
int64_t song_end_before_start(const Options& o, std::vector<uint8_t>& image)
{
    prepare_pass(o, image, demo_master, false);
    const uint64_t skipped = play_silently_to(o);
    const long end = watch.end_tick.load();
    const uint64_t end_sample = static_cast<uint64_t>(end - 1) * static_cast<uint64_t>(audio::samples_per_tick());
    const int64_t end_ms = static_cast<int64_t>(end_sample * 1000 / static_cast<uint64_t>(o.rate));
    audio::audio_reset();
    return end != 0 && end_sample <= skipped ? end_ms : -1;
}

struct Pass {
    uint64_t samples = 0;
    Ending ending = Ending::limit;
    int32_t wraps = 0;            // times the song passed its end within the samples
    uint64_t first_wrap = 0;      // the sample where it first did
    int32_t peak = 0;        // largest distance from silence
    uint64_t full_scale = 0;  // samples at either end of the range
};

double full_scale_share(const Pass& p) { return p.samples ? 100.0 * p.full_scale / p.samples : 0.0; }

// Renders the song offline through the audio callback in 2048-sample buffers, exactly as SDL
// would ask for them, into `out` when given. The song's end is known only once its tick is
// played, so the buffer holding it is cut there.
Pass render_pass(const Options& o, std::vector<uint8_t>& image, int32_t master, cli::WavWriter* out,
                 bool keep_trace)
{
    const int32_t mode = mode_of(o);
    prepare_pass(o, image, master, keep_trace);

    const bool sixteen = mode == 2;
    const uint64_t per_tick = static_cast<uint64_t>(audio::samples_per_tick());
    const double seconds = o.seconds > 0 ? o.seconds : max_seconds;
    const uint64_t limit = static_cast<uint64_t>(seconds * o.rate);
    uint64_t length = limit;
    std::vector<uint8_t> buffer(2048 * (sixteen ? 2 : 1));
    const uint64_t skipped = play_silently_to(o);
    Pass p;
    while (p.samples < length) {
        if (cli::interrupted()) {
            p.ending = Ending::interrupted;
            return p;
        }
        audio::audio_callback(nullptr, buffer.data(), static_cast<int>(buffer.size()));
        if (const long end = watch.end_tick.load(); end != 0)
            length = std::min<uint64_t>(length, static_cast<uint64_t>(end - 1) * per_tick - std::min(skipped, static_cast<uint64_t>(end - 1) * per_tick));
        const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(length - std::min(length, p.samples), 2048));
        if (sixteen) {
            const std::span<const int16_t> s(reinterpret_cast<const int16_t*>(buffer.data()), take);
            for (int16_t v : s) {
                p.peak = std::max<int32_t>(p.peak, std::abs(int32_t{v}));
                p.full_scale += v == 32767 || v == -32768;
            }
            if (out && !out->append(s)) return p;
        } else {
            const std::span<const uint8_t> s(buffer.data(), take);
            for (uint8_t v : s) {
                p.peak = std::max(p.peak, std::abs(int32_t{v} - 128));
                p.full_scale += v == 0 || v == 255;
            }
            if (out && !out->append(s)) return p;
        }
        p.samples += take;
    }
    const long end = watch.end_tick.load();
    if (end != 0 && static_cast<uint64_t>(end - 1) * per_tick <= limit + skipped)
        p.ending = static_cast<Ending>(watch.ending.load());
    else
        p.ending = o.seconds > 0 ? Ending::seconds : Ending::limit;
    // The wraps within the samples kept (the last buffer may have run a few ticks past them).
    if (watch.first_wrap_tick != 0) {
        p.first_wrap = static_cast<uint64_t>(watch.first_wrap_tick - 1) * per_tick;
        const uint64_t last_wrap = static_cast<uint64_t>(watch.last_wrap_tick - 1) * per_tick;
        p.wraps = p.first_wrap >= p.samples ? 0 : watch.passes_done - (last_wrap >= p.samples ? 1 : 0);
    }
    return p;
}

int32_t master_for_gain(double db)
{
    return std::clamp(static_cast<int32_t>(std::lround(demo_master * std::pow(10.0, db / 20))), 1, max_master);
}

// The largest master volume at which the song peaks at or below -1 dBFS without reaching full
// scale, found from fast passes that write nothing.
int32_t normalizing_master(const Options& o, std::vector<uint8_t>& image)
{
    const int32_t full = o.rate == 44100 ? 32767 : 127;
    const int32_t target = static_cast<int32_t>(full * std::pow(10.0, -1.0 / 20));
    auto fits = [&](const Pass& p) { return p.peak <= target && p.full_scale == 0; };
    // First a level at which nothing is cut off, so the peak is the song's own.
    int32_t measured_at = demo_master;
    Pass p = render_pass(o, image, measured_at, nullptr, false);
    while (p.full_scale > 0 && measured_at > 1) {
        measured_at = std::max(1, measured_at / 4);
        p = render_pass(o, image, measured_at, nullptr, false);
    }
    if (p.peak == 0 || cli::interrupted()) return demo_master;  // silence stays as it is
    int32_t m = std::clamp(static_cast<int32_t>(int64_t{measured_at} * target / p.peak), 1, max_master);
    // The mixer's factors round down, so the level is not quite proportional: step to the answer.
    p = render_pass(o, image, m, nullptr, false);
    for (int i = 0; i < 16 && !fits(p) && m > 1 && !cli::interrupted(); ++i) p = render_pass(o, image, --m, nullptr, false);
    for (int i = 0; i < 16 && m < max_master && !cli::interrupted(); ++i) {
        const Pass up = render_pass(o, image, m + 1, nullptr, false);
        if (!fits(up)) break;
        ++m;
    }
    return m;
}

// How the rendering ended, in words. A song that wraps but not often enough for --loops within the
// time limit says so, with the pass it was in.
std::string ending_text(const Pass& p, const Options& o)
{
    switch (p.ending) {
    case Ending::wrapped: return "the song wraps";
    case Ending::stopped: return "the song stops itself (F00)";
    case Ending::seconds: return "--seconds reached";
    case Ending::limit: {
        if (p.wraps == 0) return "the 600 s limit reached (the song neither wraps nor stops)";
        char text[160];
        std::snprintf(text, sizeof text,
                      "the 600 s limit reached in pass %d of the %d asked for (the song first wraps at %.2f s)",
                      p.wraps + 1, o.loops, static_cast<double>(p.first_wrap) / o.rate);
        return text;
    }
    case Ending::interrupted: return "interrupted";
    }
    return "";
}

double gain_db_of(int32_t master) { return 20 * std::log10(static_cast<double>(master) / demo_master); }

void report_clipping(const Pass& p)
{
    if (p.full_scale == 0) return;
    std::fprintf(stderr,
                 "morlavex-modplay: %llu samples (%.3f%%) are at full scale (clipped); --normalize or a "
                 "negative --gain lowers the level\n",
                 static_cast<unsigned long long>(p.full_scale), full_scale_share(p));
}

int render(const Options& o, std::vector<uint8_t>& image, int32_t master)
{
    // A file gets its header's length when it is finished. A stream (standard output, a pipe)
    // cannot go back to it: there a fast first pass finds the length, so the header is written
    // once, with it, up front.
    uint64_t declared = cli::WavWriter::unknown_length;
    if (cli::write_directly(o.out)) {
        const Pass measured = render_pass(o, image, master, nullptr, false);
        if (measured.ending == Ending::interrupted) return cli::interrupted_status();
        declared = measured.samples;
    }
    cli::WavWriter wav;
    std::string error;
    if (!wav.open(o.out, cli::OutputFile::atomic, o.rate, o.rate == 44100 ? 16 : 8, declared, error))
        return cli::failure(tool, error);
    const Pass p = render_pass(o, image, master, &wav, true);
    if (p.ending == Ending::interrupted) {
        wav.discard();
        return cli::interrupted_status();
    }
    if (!wav.error().empty()) {
        const std::string message = wav.error();
        wav.discard();
        return cli::failure(tool, message);
    }
    if (!wav.finish(error)) return cli::failure(tool, error);
    if (o.trace) {
        // The ticks that start inside the rendered samples.
        const uint64_t per_tick = static_cast<uint64_t>(audio::samples_per_tick());
        for (std::size_t i = 0; i < watch.lines.size(); ++i)
            if (i * per_tick < p.samples) std::fputs(watch.lines[i].c_str(), stdout);
    }
    std::fprintf(stderr, "morlavex-modplay: %s: %.2f s, %s", o.out == "-" ? "standard output" : o.out.c_str(),
                 static_cast<double>(p.samples) / o.rate, ending_text(p, o).c_str());
    if (master != demo_master) std::fprintf(stderr, ", gain %+.1f dB", gain_db_of(master));
    std::fprintf(stderr, "\n");
    report_clipping(p);
    return cli::exit_ok;
}

// The position as a player shows it, on standard error: the line rewritten in a terminal,
// one line per order otherwise.
void show_position(const Options& o, int32_t& shown_order, bool last)
{
    const int32_t order = watch.order.load(std::memory_order_relaxed);
    const int32_t row = watch.row.load(std::memory_order_relaxed);
    const double t = static_cast<double>(watch.ticks_seen.load(std::memory_order_relaxed)) *
                     audio::samples_per_tick() / o.rate;
    const bool tty = isatty(STDERR_FILENO) != 0;
    if (!tty && order == shown_order && !last) return;
    shown_order = order;
    std::fprintf(stderr, "%sorder %3d/%d  row %2d  %d:%04.1f%s", tty ? "\r" : "", order,
                 static_cast<int>(replayer::module.song_length), row, static_cast<int>(t) / 60, std::fmod(t, 60.0),
                 tty && !last ? "" : "\n");
    std::fflush(stderr);
}

int play(const Options& o, std::vector<uint8_t>& image, int32_t master)
{
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0)
        return cli::failure(tool, std::string("cannot start SDL audio: ") + SDL_GetError());
    cli::catch_interrupts();  // after SDL's start-up, which may install handlers of its own
    audio::audio_reset();
    reset_watch(o, false);
    watch.trace = o.trace;
    watch.print_now = true;
    if (!host::select_mode(mode_of(o))) {
        const std::string message = std::string("cannot open the audio device: ") + SDL_GetError();
        SDL_Quit();
        return cli::failure(tool, message);
    }
    load_song(o, image, master, image_decoded);
    image_decoded = true;
    audio::set_tick_rate(o.tick_rate);
    play_silently_to(o);  // the device is still paused: the song is ours to run up to the start
    host::music_start(o.tick_rate);
    const uint32_t start = SDL_GetTicks();
    const double seconds = o.seconds > 0 ? o.seconds : max_seconds;
    int32_t shown_order = -1;
    while (!cli::interrupted() && watch.end_tick.load() == 0) {
        if (SDL_GetTicks() - start >= static_cast<uint32_t>(seconds * 1000)) break;
        show_position(o, shown_order, false);
        SDL_Delay(50);
    }
    show_position(o, shown_order, true);
    SDL_PauseAudio(1);
    replayer::sound_driver.close_output();
    SDL_Quit();
    return cli::interrupted() ? cli::interrupted_status() : cli::exit_ok;
}

// Reads the command line; exit_ok to go on, or the status to end with.
int parse_options(int argc, char** argv, Options& o, bool& done)
{
    cli::Args args(argc, argv);
    std::string value, error;
    bool gain_given = false;
    done = false;
    while (args.next()) {
        if (cli::help_or_version(args, tool)) {
            done = true;
            return cli::exit_ok;
        }
        if (args.is("--trace") || args.is("--normalize")) {
            if (!args.no_value(error)) return cli::usage_error(tool, error);
            (args.is("--trace") ? o.trace : o.normalize) = true;
            continue;
        }
        if (!args.is_option()) {
            if (!o.file.empty()) return cli::usage_error(tool, "more than one file: " + std::string(args.name()));
            o.file = args.name();
            continue;
        }
        const std::string option(args.name());
        static constexpr const char* valued[] = {"-o", "--rate", "--seconds", "--tick-rate",
                                                 "--start", "--loops", "--gain"};
        if (std::find(std::begin(valued), std::end(valued), option) == std::end(valued))
            return cli::usage_error(tool, "unknown option " + option);
        if (!args.value(value, error)) return cli::usage_error(tool, error);
        bool ok = true;
        if (option == "-o") {
            ok = !value.empty();
            if (!ok) error = "-o needs a file name (or - for standard output)";
            o.out = value;
        } else if (option == "--rate") {
            ok = value == "44100" || value == "22050";
            if (!ok) error = "--rate " + value + ": must be 44100 or 22050";
            o.rate = value == "22050" ? 22050 : 44100;
        } else if (option == "--seconds") {
            ok = cli::decimal_number(option, value, 0, max_seconds, o.seconds, error);
            if (ok && o.seconds <= 0) {
                ok = false;
                error = "--seconds " + value + ": must be above 0";
            }
        } else if (option == "--tick-rate") {
            ok = cli::whole_number(option, value, 1, 1000, o.tick_rate, error);
        } else if (option == "--start") {
            // A time has a colon, a decimal point or an "s"; a bare number is an order.
            ok = core::parse_time_ms(value, o.start_ms) || cli::whole_number(option, value, 0, 127, o.start, error);
            o.start_text = value;
            if (!ok) error = "--start " + value + ": must be an order from 0 to 127 or a time (1:23, 83.5, 83s)";
        } else if (option == "--loops") {
            ok = cli::whole_number(option, value, 1, 1000, o.loops, error);
        } else if (option == "--gain") {
            ok = cli::decimal_number(option, value, min_gain_db, max_gain_db, o.gain_db, error);
            gain_given = true;
        }
        if (!ok) return cli::usage_error(tool, error);
    }
    if (o.file.empty()) return cli::usage_error(tool, "no module file given");
    if (gain_given && o.normalize) return cli::usage_error(tool, "--gain and --normalize cannot be used together");
    if (o.trace && o.out == "-")
        return cli::usage_error(tool, "--trace and -o - would both write to standard output");
    return cli::exit_ok;
}

// What is wrong with a file the loader refused, in the player's words; the loader's own report
// follows in brackets.
std::string module_problem(const char* loader_error)
{
    struct Words {
        const char* error;
        const char* words;
    };
    static constexpr Words table[] = {
        {replayer::error_truncated_header, "it is shorter than a module's header (1084 bytes)"},
        {replayer::error_unknown_type, "its type mark (bytes 1080 to 1083) names no module format this player knows"},
        {replayer::error_song_length, "its song length is not 1 to 128 orders"},
        {replayer::error_order_entry, "its order list names a pattern above 127"},
        {replayer::error_truncated_patterns, "it ends before the last of its patterns"},
    };
    std::string words = "it is not a module this player can play";
    // By text: the same message may sit at another address in another object file (the
    // compiler need not merge equal string literals, and the sanitizer builds do not).
    for (const Words& w : table)
        if (loader_error && std::strcmp(loader_error, w.error) == 0) words = w.words;
    return loader_error ? words + " [" + loader_error + "]" : words;
}

}  // namespace

int modplay_main(int argc, char** argv)
{
    cli::clear_interrupt();
    image_decoded = false;
    Options o;
    bool done = false;
    if (const int status = parse_options(argc, argv, o, done); status != cli::exit_ok || done) return status;

    std::vector<uint8_t> image;
    std::string error;
    if (!cli::read_input(o.file, max_file_bytes, 10.0, image, error)) return cli::failure(tool, error);

    // Check the file with the loader before anything plays (the image is decoded in place, so
    // the check runs on a copy).
    {
        std::vector<uint8_t> probe = image;
        audio::audio_reset();
        if (!replayer::pt_takemod(probe.data(), probe.size())) {
            std::fprintf(stderr, "morlavex-modplay: %s: not a module this player can play: %s\n", o.file.c_str(),
                         module_problem(replayer::module.last_error).c_str());
            audio::audio_reset();
            return cli::exit_usage;
        }
        const int32_t orders = replayer::module.song_length;
        audio::audio_reset();
        if (o.start >= orders)
            return cli::usage_error(tool, "--start " + std::to_string(o.start) + ": the song has " +
                                              std::to_string(orders) + " orders (0 to " +
                                              std::to_string(orders - 1) + ")");
    }
    // A time past the song's end would play nothing: refused before any file is written.
    if (o.start_ms > 0) {
        if (const int64_t end_ms = song_end_before_start(o, image); end_ms >= 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%lld:%04.1f", static_cast<long long>(end_ms / 60000),
                          static_cast<double>(end_ms % 60000) / 1000);
            return cli::usage_error(tool, "--start " + o.start_text + ": past the song's end (it ends at " + text +
                                              (o.loops > 1 ? ", after " + std::to_string(o.loops) + " passes)" : ")"));
        }
    }

    cli::catch_interrupts();
    int32_t master = master_for_gain(o.gain_db);
    if (o.normalize) {
        master = normalizing_master(o, image);
        if (cli::interrupted()) return cli::interrupted_status();
        std::fprintf(stderr, "morlavex-modplay: normalized to -1 dBFS: gain %+.1f dB (master volume %d)\n",
                     gain_db_of(master), master);
    }
    return o.out.empty() ? play(o, image, master) : render(o, image, master);
}
