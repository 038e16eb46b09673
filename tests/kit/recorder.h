// A sound driver for tests that records every call the replayer makes, tick by tick.
#pragma once
#include <cstdint>
#include <vector>

namespace modtest {

enum class Op { define_sample, set_voice_count, select_voice, start_sample, set_period, set_volume, set_panning, set_offset };

struct Event {
    int tick;  // index of the pt_tick call (0 = the first), -1 while loading
    int voice;
    Op op;
    int value;
};

// Installs the recording driver (after resetting every audio and replayer state), loads a copy of
// image (kept alive by the recorder) and runs ticks ticks. Returns false if the load failed.
struct Recorder {
    std::vector<uint8_t> image;
    std::vector<Event> events;
    bool loaded = false;

    explicit Recorder(const std::vector<uint8_t>& module_image, int ticks = 0);
    ~Recorder();
    void run(int ticks);

    // Per tick for a voice: the last value sent in that tick by op, or -1 if none.
    std::vector<int> sent(Op op, int voice) const;
    // Per tick for a voice: the value in force after that tick (the last one sent so far, or -1).
    std::vector<int> held(Op op, int voice) const;
    int ticks_run() const { return ticks_done; }

private:
    int ticks_done = 0;
};

}  // namespace modtest
