// Per-tick traces of this replayer and of libxmp on the same module image, for comparisons.
#include "tests/kit/trace.h"

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include "audio/audio_mode.h"
#include "audio/drivers.h"
#include "replayer/sound_driver.h"
#include "replayer/replayer.h"
#include "tests/kit/recorder.h"

namespace modtest {

namespace {

// Holds the last captured (order, row). A tick that captures nothing leaves it unchanged, so that
// tick repeats the previous value.
TraceStep snapshot{};
// Set before each pt_tick and cleared by the first voice selection, so only the first selection in
// a tick may capture.
bool first_voice_of_tick = false;
// The driver's own hook, saved so the wrapper can forward every call and leave playback unchanged.
void (*null_select_voice)(int32_t) = nullptr;

void snapshot_select_voice(int32_t v)
{
    // Captures only while the replayer's tick counter is 0, which is the row's first tick.
    if (first_voice_of_tick && replayer::replayer_state().tick == 0) {
        snapshot = {replayer::replayer_state().order_position.load(), replayer::replayer_state().row.load()};
    }
    first_voice_of_tick = false;
    null_select_voice(v);
}

// libxmp playing the image in its ProTracker mode, mono at 44100 Hz: each(i, info) after each of up
// to `ticks` ticks (fewer where the song ends); nothing where libxmp refuses the image.
template <typename Each>
void xmp_frames(const std::vector<uint8_t>& image, int ticks, Each each)
{
    xmp_context ctx = xmp_create_context();
    std::vector<uint8_t> copy = image;
    if (xmp_load_module_from_memory(ctx, copy.data(), static_cast<long>(copy.size())) != 0) {
        xmp_free_context(ctx);
        return;
    }
    xmp_start_player(ctx, 44100, XMP_FORMAT_MONO);
    xmp_set_player(ctx, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
    for (int i = 0; i < ticks; ++i) {
        // A non-zero return ends the frames early, so `each` may see fewer than `ticks` calls.
        if (xmp_play_frame(ctx) != 0) break;
        xmp_frame_info fi;
        xmp_get_frame_info(ctx, &fi);
        each(i, fi);
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
}

}  // namespace

std::vector<TraceStep> engine_played_trace(const std::vector<uint8_t>& image, int ticks)
{
    // The replayer loads a copy, which leaves the caller's image untouched.
    std::vector<uint8_t> copy = image;
    audio::audio_reset();
    audio::select_mode_offline(0);
    null_select_voice = replayer::sound_driver.select_voice;
    // The hook is installed before loading, so every tick's first voice selection goes through
    // snapshot_select_voice.
    replayer::sound_driver.select_voice = snapshot_select_voice;
    std::vector<TraceStep> out;
    // A module the replayer rejects gives an empty trace.
    if (!replayer::music_load(copy.data(), copy.size())) return out;
    for (int i = 0; i < ticks; ++i) {
        first_voice_of_tick = true;
        replayer::pt_tick();
        // One entry per tick, so at speed 6 each row shows up as six equal entries.
        out.push_back(snapshot);
    }
    audio::audio_reset();
    return out;
}

std::vector<int> engine_position_trace(const std::vector<uint8_t>& image, int ticks)
{
    std::vector<uint8_t> copy = image;
    audio::audio_reset();
    audio::select_mode_offline(0);
    std::vector<int> out;
    if (!replayer::music_load(copy.data(), copy.size())) return out;
    for (int i = 0; i < ticks; ++i) {
        replayer::pt_tick();
        // For example, a position of 305 means order 3, row 5.
        out.push_back(replayer::music_position());
    }
    audio::audio_reset();
    return out;
}

std::vector<TraceStep> xmp_trace(const std::vector<uint8_t>& image, int ticks)
{
    std::vector<TraceStep> out;
    xmp_frames(image, ticks, [&](int, const xmp_frame_info& fi) { out.push_back({fi.pos, fi.row}); });
    return out;
}

std::vector<TraceStep> openmpt_rows(const std::vector<uint8_t>& image, int ms)
{
    std::vector<TraceStep> out;
    openmpt_module* mod = openmpt_module_create_from_memory2(image.data(), image.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    if (mod == nullptr) return out;
    // A repeat count of -1 loops the song, so only `ms` and a zero-length read end the loop.
    openmpt_module_set_repeat_count(mod, -1);
    int16_t pcm[48];
    for (int i = 0; i < ms; ++i) {
        // The position is taken before each read. Reading 48 frames at 48000 Hz advances exactly 1
        // ms.
        const TraceStep now{openmpt_module_get_current_order(mod), openmpt_module_get_current_row(mod)};
        // Repeated positions are collapsed, leaving one entry per row change.
        if (out.empty() || !(out.back() == now)) out.push_back(now);
        if (openmpt_module_read_mono(mod, 48000, 48, pcm) == 0) break;
    }
    openmpt_module_destroy(mod);
    return out;
}

std::vector<VoiceTick> engine_voice_trace(const std::vector<uint8_t>& image, int ticks)
{
    Recorder r(image, ticks);
    // Each call records channel 0 only.
    std::vector<int> periods = r.held(Op::set_period, 0);
    std::vector<int> volumes = r.held(Op::set_volume, 0);
    std::vector<int> offsets = r.sent(Op::set_offset, 0);
    std::vector<int> period_sent = r.sent(Op::set_period, 0);
    std::vector<int> volume_sent = r.sent(Op::set_volume, 0);
    std::vector<VoiceTick> out;
    // ticks_run may be fewer than `ticks`. A negative "sent" value marks a tick where that command
    // was not sent.
    for (int t = 0; t < r.ticks_run(); ++t) {
        std::size_t i = static_cast<std::size_t>(t);
        out.push_back({periods[i], volumes[i], offsets[i] >= 0, period_sent[i] >= 0, volume_sent[i] >= 0});
    }
    return out;
}

std::vector<VoiceTick> xmp_voice_trace(const std::vector<uint8_t>& image, int ticks, unsigned restart_offset)
{
    std::vector<VoiceTick> out;
    unsigned previous = 0;
    xmp_frames(image, ticks, [&](int i, const xmp_frame_info& fi) {
        const xmp_channel_info& c = fi.channel_info[0];
        // A start is a drop in sample position (for example from 5000 to 12), position 0 on the
        // first frame, or a fresh arrival at restart_offset.
        bool started = (i == 0 && c.position == 0) || (i > 0 && c.position < previous) ||
                       (restart_offset != 0 && c.position == restart_offset && previous != restart_offset);
        // Adding 2048 rounds libxmp's period to the nearest multiple of 4096 (856*4096 + 1000
        // gives 856). Period and volume are always marked as sent.
        out.push_back({static_cast<int>((c.period + 2048) / 4096), c.volume, started, true, true});
        previous = c.position;
    });
    return out;
}

}  // namespace modtest
