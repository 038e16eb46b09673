// morlavex-modplay: plays or renders any MOD file through the demo's loader, replayer and mixer.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_mode.h"
#include "audio/output_gain.h"
#include "audio/drivers.h"
#include "replayer/sound_driver.h"
#include "replayer/module.h"
#include "replayer/replayer.h"

namespace {

constexpr const char* usage =
    "usage: morlavex-modplay FILE.mod [-o OUT.wav] [--rate 44100|22050] [--seconds N] [--tick-rate N] [--trace]\n";
constexpr int max_seconds = 600;
constexpr long max_file_bytes = 64L << 20;

struct Options {
    const char* file = nullptr;
    const char* out = nullptr;
    int rate = 44100;
    double seconds = 0;  // 0: until the song wraps
    int tick_rate = 54;
    bool trace = false;
};

// Tick bookkeeping, written by the thread that ticks (the caller here, or SDL's audio thread).
struct TickLog {
    long ticks = 0;
    int32_t last_order = -1;
    std::atomic<long> wrap_tick{0};  // the tick on which the order position first went back
    bool trace = false;
    bool print_now = false;          // playing through SDL: print as the ticks happen
    std::vector<std::string> lines;  // rendering: kept until the length is known
};

TickLog tick_log;
std::atomic<bool> interrupted{false};

void on_tick()
{
    TickLog& t = tick_log;
    ++t.ticks;
    const replayer::ReplayerState& s = replayer::replayer_state();
    int32_t order = s.order_position.load(std::memory_order_relaxed);
    int32_t row = s.row.load(std::memory_order_relaxed);
    // The song wraps when it passes its end, or when a jump takes it back to an earlier order.
    bool wrapped = s.song_wraps > 0 || (t.ticks > 1 && s.playing_order < t.last_order);
    if (wrapped && t.wrap_tick.load(std::memory_order_relaxed) == 0)
        t.wrap_tick.store(t.ticks, std::memory_order_relaxed);
    t.last_order = s.playing_order;
    if (t.trace) {
        char line[64];
        std::snprintf(line, sizeof line, "%ld %d %d %d\n", t.ticks, order, row, s.tick);
        if (t.print_now)
            std::fputs(line, stdout);
        else
            t.lines.emplace_back(line);
    }
}

void on_signal(int) { interrupted.store(true); }

bool parse_int(const char* text, int& value)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < -1000000 || v > 1000000) return false;
    value = static_cast<int>(v);
    return true;
}

bool parse_options(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "-o") {
            if (!(o.out = value())) return false;
        } else if (a == "--rate") {
            const char* v = value();
            if (!v || !parse_int(v, o.rate) || (o.rate != 44100 && o.rate != 22050)) return false;
        } else if (a == "--seconds") {
            const char* v = value();
            char* end = nullptr;
            if (!v) return false;
            o.seconds = std::strtod(v, &end);
            if (end == v || *end != '\0' || !(o.seconds > 0) || o.seconds > max_seconds) return false;
        } else if (a == "--tick-rate") {
            const char* v = value();
            if (!v || !parse_int(v, o.tick_rate) || o.tick_rate < 1 || o.tick_rate > 1000) return false;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return false;
        } else if (!o.file) {
            o.file = argv[i];
        } else {
            return false;
        }
    }
    return o.file != nullptr;
}

bool read_file(const char* path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (static_cast<long>(bytes.size()) > max_file_bytes) {
            std::fclose(f);
            error = "file too large for a module";
            return false;
        }
    }
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) error = "read error";
    return ok;
}

void put_u32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> wav_header(std::size_t data_bytes, int rate, int bytes_per_sample)
{
    std::vector<uint8_t> h;
    h.reserve(44);
    auto put_tag = [&](const char* tag) {
        for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(tag[i]));
    };
    put_tag("RIFF");
    put_u32(h, static_cast<uint32_t>(36 + data_bytes));
    put_tag("WAVE");
    put_tag("fmt ");
    put_u32(h, 16);
    put_u16(h, 1);  // PCM
    put_u16(h, 1);  // mono
    put_u32(h, static_cast<uint32_t>(rate));
    put_u32(h, static_cast<uint32_t>(rate * bytes_per_sample));
    put_u16(h, static_cast<uint16_t>(bytes_per_sample));
    put_u16(h, static_cast<uint16_t>(8 * bytes_per_sample));
    put_tag("data");
    put_u32(h, static_cast<uint32_t>(data_bytes));
    return h;
}

// Renders through the audio callback in 2048-sample buffers, exactly as SDL would ask for them.
// The samples go straight to the file (the header's sizes are filled in at the end), so memory
// stays small however long the song plays: a module that never wraps renders the full 10 minutes.
int render(const Options& o)
{
    const int mode = o.rate == 44100 ? 2 : 1;
    const int bytes_per_sample = mode == 2 ? 2 : 1;
    const long samples_per_tick = audio::samples_per_tick();
    const long limit = o.seconds > 0 ? static_cast<long>(o.seconds * o.rate) : static_cast<long>(max_seconds) * o.rate;
    std::vector<uint8_t> buffer(2048 * static_cast<std::size_t>(bytes_per_sample));
    std::FILE* f = std::fopen(o.out, "wb");
    bool ok = f != nullptr;
    if (ok) {
        const std::vector<uint8_t> header = wav_header(0, o.rate, bytes_per_sample);
        ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    }
    long length = limit;
    long written = 0;  // samples
    while (ok && written < length) {
        audio::audio_callback(nullptr, buffer.data(), static_cast<int>(buffer.size()));
        long wrap = tick_log.wrap_tick.load();
        // The wrapping tick started inside this buffer: the song ends where it starts.
        if (o.seconds <= 0 && wrap != 0) length = std::min(length, (wrap - 1) * samples_per_tick);
        const long take = std::clamp<long>(length - written, 0, 2048);
        const std::size_t bytes = static_cast<std::size_t>(take) * static_cast<std::size_t>(bytes_per_sample);
        ok = std::fwrite(buffer.data(), 1, bytes, f) == bytes;
        written += take;
    }
    if (ok) {
        const std::vector<uint8_t> header =
            wav_header(static_cast<std::size_t>(written) * static_cast<std::size_t>(bytes_per_sample), o.rate,
                       bytes_per_sample);
        ok = std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), f) == header.size();
    }
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    if (o.trace) {
        // Ticks that start inside the rendered samples.
        for (std::size_t i = 0; i < tick_log.lines.size(); ++i)
            if (static_cast<long>(i) * samples_per_tick < length) std::fputs(tick_log.lines[i].c_str(), stdout);
    }
    if (!ok) {
        std::fprintf(stderr, "morlavex-modplay: cannot write %s\n", o.out);
        return 1;
    }
    return 0;
}

int play(const Options& o, std::vector<uint8_t>& image)
{
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "morlavex-modplay: cannot start SDL audio: %s\n", SDL_GetError());
        return 1;
    }
    audio::audio_reset();
    audio::set_tick_hook(on_tick);
    if (!audio::select_mode(o.rate == 44100 ? 2 : 1)) {
        std::fprintf(stderr, "morlavex-modplay: cannot open the audio device: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    replayer::music_load(image.data(), image.size());
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    audio::music_start(o.tick_rate);
    const uint32_t start = SDL_GetTicks();
    while (!interrupted.load() && tick_log.wrap_tick.load() == 0) {
        if (o.seconds > 0 && SDL_GetTicks() - start >= static_cast<uint32_t>(o.seconds * 1000)) break;
        if (SDL_GetTicks() - start >= static_cast<uint32_t>(max_seconds) * 1000) break;
        SDL_Delay(20);
    }
    SDL_PauseAudio(1);
    replayer::sound_driver.close_output();
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse_options(argc, argv, o)) {
        std::fputs(usage, stderr);
        return 1;
    }
    std::vector<uint8_t> image;
    std::string error;
    if (!read_file(o.file, image, error)) {
        std::fprintf(stderr, "morlavex-modplay: %s: %s\n", o.file, error.c_str());
        return 2;
    }

    // Check the file with the loader before any device opens (the image is decoded in place, so
    // the check runs on a copy).
    {
        std::vector<uint8_t> probe = image;
        audio::audio_reset();
        if (!replayer::pt_takemod(probe.data(), probe.size())) {
            std::fprintf(stderr, "morlavex-modplay: %s: not a module this player can play (%s)\n", o.file,
                         replayer::module.last_error);
            return 2;
        }
        audio::audio_reset();
    }

    tick_log.trace = o.trace;
    if (!o.out) {
        tick_log.print_now = true;
        return play(o, image);
    }
    audio::audio_reset();
    audio::set_tick_hook(on_tick);
    audio::select_mode_offline(o.rate == 44100 ? 2 : 1);
    replayer::music_load(image.data(), image.size());
    audio::set_tick_rate(o.tick_rate);
    return render(o);
}
