// Small DSP toolkit for the music generator: noise, filters, periodic additive synthesis, 8-bit output.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace music {

constexpr double pi = 3.14159265358979323846;

// Amiga PAL clock the replayer divides by the period; a note's playback rate is clock / period.
constexpr double period_clock = 3546836.0;

// ProTracker periods of the three playable octaves, finetune 0, C-1 (856) up to B-3 (113).
// The score numbers notes like the replayer: note index 24 is C-1, 59 is B-3.
constexpr int first_note = 24;
constexpr int last_note = 59;
constexpr uint16_t note_periods[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
};

inline uint16_t period_of(int note) { return note_periods[note - first_note]; }
inline double rate_of(int note) { return period_clock / period_of(note); }

// Deterministic noise (xorshift64*), so every build writes the same bytes.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ull;
    }
    // Uniform in [-1, 1).
    double bipolar() { return static_cast<double>(next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
};

// RBJ biquad in direct form I; coefficients may be reset while it runs (swept filters).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void set(double nb0, double nb1, double nb2, double a0, double na1, double na2)
    {
        b0 = nb0 / a0, b1 = nb1 / a0, b2 = nb2 / a0, a1 = na1 / a0, a2 = na2 / a0;
    }
    void lowpass(double f, double rate, double q)
    {
        double w = 2 * pi * std::fmin(f, rate * 0.49) / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
        set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
    }
    void highpass(double f, double rate, double q)
    {
        double w = 2 * pi * std::fmin(f, rate * 0.49) / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
        set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
    }
    void bandpass(double f, double rate, double q)
    {
        double w = 2 * pi * std::fmin(f, rate * 0.49) / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
        set(al, 0, -al, 1 + al, -2 * c, 1 - al);
    }
    double run(double x)
    {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// One partial of a periodic signal: `cycles` whole turns per period, so the period loops seamlessly.
struct Partial {
    int cycles;
    double amp;
    double phase;
};

// One period of `length` samples holding the given partials (inverse FFT when length is a power of two).
std::vector<double> periodic(int length, const std::vector<Partial>& partials);

// Whole cycles of `freq` that fit best into `length` samples at `rate` (at least 1).
inline int cycles_for(double freq, int length, double rate)
{
    int c = static_cast<int>(std::lround(freq * length / rate));
    return c < 1 ? 1 : c;
}

// Even loop length close to `approx` that holds a whole number of cycles of `freq`.
int loop_length_for(double freq, double rate, int approx);

// Gain that scales the peak of `x` to `peak`.
double peak_gain(const std::vector<double>& x, double peak);

// The finished instrument: signed 8-bit data with its loop, in bytes (all even).
struct Sample {
    std::string id;       // name used by the score
    std::string name;     // text written into the sample header (at most 22 characters)
    int ref_note = 48;    // note at which the synthesis rate plays back unchanged
    std::vector<int8_t> data;
    uint32_t loop_start = 0;
    uint32_t loop_length = 0;
};

// Rounds to signed bytes after scaling the peak to `peak` (at most 127).
std::vector<int8_t> to_bytes(const std::vector<double>& x, double peak);

// A one-shot sound: the data followed by a short silent tail that the replayer loops.
Sample one_shot(const std::string& id, const std::string& name, int ref_note, const std::vector<double>& x,
                double peak);

// A sustained sound: `body` holds the attack and then repeats with period `loop` from `loop_start` on;
// the data carries two bytes past the loop so that the byte read at the loop end continues the wave.
Sample looped(const std::string& id, const std::string& name, int ref_note, const std::vector<double>& body,
              int loop_start, int loop, double peak);

}  // namespace music
