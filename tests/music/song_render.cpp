// Offline render of the music with the engine's audio callback, one tick per callback so that every
// row's first sample is known exactly.
#include "tests/music/song_render.h"

#include <cstdio>
#include <cstdlib>

#include "audio/audio_mode.h"
#include "replayer/replayer.h"
#include "tests/music/module_view.h"

namespace music_test {

namespace {

void write_wav(const char* path, const std::vector<int16_t>& s)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return;
    auto w32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto w16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f), w32(36 + bytes), std::fwrite("WAVEfmt ", 1, 8, f);
    w32(16), w16(1), w16(1), w32(44100), w32(88200), w16(2), w16(16);
    std::fwrite("data", 1, 4, f), w32(bytes);
    std::fwrite(s.data(), 2, s.size(), f);
    std::fclose(f);
}

RenderedSong render()
{
    static std::vector<uint8_t> image = embedded_module();
    RenderedSong song;
    audio::audio_reset();
    audio::select_mode_offline(2);
    replayer::music_load(image.data(), image.size());
    audio::set_tick_rate(54);
    const int tick = audio::samples_per_tick();  // 816
    std::vector<int16_t> buf(static_cast<size_t>(tick));
    // With a buffer of exactly one tick, each callback renders the tick begun by the previous one and
    // starts the next, which begins at the first sample of the following callback.
    audio::audio_callback(nullptr, reinterpret_cast<uint8_t*>(buf.data()), tick * 2);
    song.samples.insert(song.samples.end(), buf.begin(), buf.end());
    song.row_start[0] = 0;
    const size_t limit = 44100 * 240;
    while (song.samples.size() < limit) {
        int32_t pos = replayer::music_position();
        song.row_start.emplace(pos, song.samples.size());
        if (pos > 2999) {
            song.end_position = pos;
            break;
        }
        audio::audio_callback(nullptr, reinterpret_cast<uint8_t*>(buf.data()), tick * 2);
        song.samples.insert(song.samples.end(), buf.begin(), buf.end());
    }
    if (const char* wav = std::getenv("MORLAVEX_MUSIC_WAV")) write_wav(wav, song.samples);
    return song;
}

}  // namespace

const RenderedSong& rendered_song()
{
    static const RenderedSong song = render();
    return song;
}

}  // namespace music_test
