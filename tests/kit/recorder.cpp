// A sound driver for tests that records every call the replayer makes, tick by tick.
#include "tests/kit/recorder.h"

#include "audio/audio_mode.h"
#include "audio/drivers.h"
#include "replayer/sound_driver.h"
#include "replayer/replayer.h"

namespace modtest {

namespace {

// Only the recorder set here receives events; while it is null, log drops every call.
Recorder* active = nullptr;
// Stays -1 through music_load, so events sent while loading are stamped -1.
int current_tick = -1;
int current_voice = 0;

// Each event is stamped with the tick being run and the voice chosen by the latest select_voice.
void log(Op op, int value)
{
    if (active) active->events.push_back({current_tick, current_voice, op, value});
}

int32_t rec_define_sample(int32_t s, const int8_t*, int32_t, int32_t, int32_t, int32_t)
{
    log(Op::define_sample, s);
    return 1;
}
void rec_voice_count(int32_t n) { log(Op::set_voice_count, n); }
void rec_select_voice(int32_t v)
{
    current_voice = v;
    log(Op::select_voice, v);
}
void rec_start_sample(int32_t s) { log(Op::start_sample, s); }
void rec_set_period(int32_t p) { log(Op::set_period, p); }
void rec_set_volume(int32_t v) { log(Op::set_volume, v); }
void rec_set_panning(int32_t p) { log(Op::set_panning, p); }
void rec_set_offset(int32_t o) { log(Op::set_offset, o); }

}  // namespace

// The hooks and the tick and voice stamps are set before music_load, so define_sample calls made
// during the load are recorded too.
Recorder::Recorder(const std::vector<uint8_t>& module_image, int ticks) : image(module_image)
{
    audio::audio_reset();
    audio::select_mode_offline(0);
    replayer::SoundDriver& d = replayer::sound_driver;
    d.define_sample = rec_define_sample;
    d.set_voice_count = rec_voice_count;
    d.select_voice = rec_select_voice;
    d.start_sample = rec_start_sample;
    d.set_period = rec_set_period;
    d.set_volume = rec_set_volume;
    d.set_panning = rec_set_panning;
    d.set_offset = rec_set_offset;
    active = this;
    current_tick = -1;
    current_voice = 0;
    loaded = replayer::music_load(image.data(), image.size()) == 1;
    run(ticks);
}

Recorder::~Recorder()
{
    active = nullptr;
    audio::audio_reset();
}

// Ticks are numbered on from ticks_done, so further run calls extend the same log.
void Recorder::run(int ticks)
{
    for (int i = 0; i < ticks; ++i) {
        current_tick = ticks_done;
        replayer::pt_tick();
        ++ticks_done;
    }
}

// Loading events (tick -1) are skipped, and a later event in the same tick overwrites an earlier
// one.
std::vector<int> Recorder::sent(Op op, int voice) const
{
    std::vector<int> out(static_cast<std::size_t>(ticks_done), -1);
    for (const Event& e : events)
        if (e.tick >= 0 && e.op == op && e.voice == voice) out[static_cast<std::size_t>(e.tick)] = e.value;
    return out;
}

// Carries the last value forward over empty ticks: sent {-1, 5, -1, 7} becomes {-1, 5, 5, 7}.
std::vector<int> Recorder::held(Op op, int voice) const
{
    std::vector<int> out = sent(op, voice);
    int last = -1;
    for (int& v : out) {
        if (v == -1)
            v = last;
        else
            last = v;
    }
    return out;
}

}  // namespace modtest
