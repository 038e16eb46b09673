// Instrument synthesis: each sound is built from oscillators, filtered noise and envelopes, then packed to
// signed 8 bits with its loop. Sustained sounds loop a whole number of cycles of every partial, so the loop
// is seamless; one-shot sounds loop a silent tail.
#include "assets/gen/music/instruments.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

constexpr int note_c3 = 48;  // period 214: 16574 Hz
constexpr int note_a3 = 57;  // period 120: 29557 Hz, for bright cymbals and hats

// Musical pitches the samples are tuned to when played at note C-3.
constexpr double c2_hz = 65.406;
constexpr double c3_hz = 130.813;
constexpr double c4_hz = 261.626;
constexpr double c5_hz = 523.251;
constexpr double c6_hz = 1046.502;

int samples_for(double seconds, double rate) { return static_cast<int>(seconds * rate) & ~1; }

// Magnitude of a Butterworth low-pass of the given order at frequency f.
double lowpass_gain(double f, double cutoff, int order)
{
    return 1.0 / std::sqrt(1.0 + std::pow(f / cutoff, 2 * order));
}

// Raised-cosine rise from 0 at i = 0 to 1 at i = n.
double rise(int i, int n) { return i >= n ? 1.0 : 0.5 - 0.5 * std::cos(pi * i / n); }

// --- drums -------------------------------------------------------------------------------------------------

std::vector<double> kick_wave(double rate, int n, uint64_t seed)
{
    Rng rng(seed);
    Biquad click_lp;
    click_lp.lowpass(3000, rate, 0.7);
    std::vector<double> x(static_cast<size_t>(n));
    double ph = 0;
    for (int i = 0; i < n; ++i) {
        double t = i / rate;
        double f = 44 + 140 * std::exp(-t / 0.026) + 26 * std::exp(-t / 0.11);
        ph += 2 * pi * f / rate;
        double env = (1 - std::exp(-t / 0.0007)) * std::exp(-t / 0.22) * (1 - static_cast<double>(i) / n);
        double body = std::sin(ph) * env;
        double click = click_lp.run(rng.bipolar()) * std::exp(-t / 0.0035) * 0.8;
        x[static_cast<size_t>(i)] = std::tanh(2.2 * (body + click));
    }
    return x;
}

// Six detuned square oscillators, the metallic core of hats and cymbals.
double metal(double t, double scale)
{
    static constexpr double f[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    double s = 0;
    for (double v : f) s += std::sin(2 * pi * v * scale * t) >= 0 ? 1.0 : -1.0;
    return s / 6;
}

std::vector<double> cymbal_wave(double rate, int n, double decay, uint64_t seed)
{
    Rng rng(seed);
    Biquad hp1, hp2, bp;
    hp1.highpass(5200, rate, 0.7);
    hp2.highpass(5200, rate, 0.7);
    bp.bandpass(3800, rate, 0.5);
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double t = i / rate;
        double noise = rng.bipolar();
        double shimmer = hp2.run(hp1.run(0.6 * noise + 0.7 * metal(t, 2.9)));
        double body = bp.run(noise);
        double env_hi = std::exp(-t / (decay * 0.45));
        double env_lo = std::exp(-t / decay);
        double attack = 1 - std::exp(-t / 0.0015);
        double tail = 1 - static_cast<double>(i) / n;
        x[static_cast<size_t>(i)] = attack * tail * (shimmer * env_hi + 0.55 * body * env_lo);
    }
    return x;
}

std::vector<double> hat_wave(double rate, int n, double decay, uint64_t seed)
{
    Rng rng(seed);
    Biquad hp1, hp2, bp;
    hp1.highpass(7000, rate, 0.7);
    hp2.highpass(7000, rate, 0.7);
    bp.bandpass(10500, rate, 1.2);
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double t = i / rate;
        double s = 0.5 * rng.bipolar() + metal(t, 1.7);
        double y = hp2.run(hp1.run(s));
        y = 0.6 * y + 0.6 * bp.run(y);
        double env = (1 - std::exp(-t / 0.0005)) * std::exp(-t / decay) * (1 - static_cast<double>(i) / n);
        x[static_cast<size_t>(i)] = y * env;
    }
    return x;
}

Sample kick()
{
    double r = rate_of(note_c3);
    return one_shot("kick", "kick drum", note_c3, kick_wave(r, samples_for(0.42, r), 11), 126);
}

// Synthesised at the hats' rate: its noise reaches higher, and the images of nearest-sample playback fall
// above most of what is heard.
Sample snare()
{
    double r = rate_of(note_a3);
    int n = samples_for(0.40, r);
    Rng rng(21);
    Biquad hp, lp, body_bp;
    hp.highpass(1400, r, 0.7);
    lp.lowpass(9000, r, 0.7);
    body_bp.bandpass(900, r, 0.8);
    std::vector<double> x(static_cast<size_t>(n));
    double ph1 = 0, ph2 = 0;
    for (int i = 0; i < n; ++i) {
        double t = i / r;
        ph1 += 2 * pi * (178 + 60 * std::exp(-t / 0.01)) / r;
        ph2 += 2 * pi * (331 + 80 * std::exp(-t / 0.01)) / r;
        double tone = (std::sin(ph1) * std::exp(-t / 0.055) + 0.5 * std::sin(ph2) * std::exp(-t / 0.03));
        double nz = rng.bipolar();
        double rattle = lp.run(hp.run(nz)) * std::exp(-t / 0.09);
        double thump = body_bp.run(nz) * std::exp(-t / 0.04);
        double attack = 1 - std::exp(-t / 0.0006);
        x[static_cast<size_t>(i)] = std::tanh(1.6 * attack * (0.75 * tone + 1.1 * rattle + 0.6 * thump));
    }
    return one_shot("snare", "snare drum", note_a3, x, 124);
}

Sample hat_closed()
{
    double r = rate_of(note_a3);
    return one_shot("hat", "closed hat", note_a3, hat_wave(r, samples_for(0.09, r), 0.022, 31), 120);
}

Sample hat_open()
{
    double r = rate_of(note_a3);
    return one_shot("openhat", "open hat", note_a3, hat_wave(r, samples_for(0.5, r), 0.16, 41), 120);
}

Sample crash()
{
    double r = rate_of(note_a3);
    return one_shot("crash", "crash cymbal", note_a3, cymbal_wave(r, samples_for(2.1, r), 0.85, 51), 122);
}

// The kick and a crash in one sound, for accents on the drum channel.
Sample kick_crash()
{
    double r = rate_of(note_a3);
    int n = samples_for(1.7, r);
    std::vector<double> k = kick_wave(r, samples_for(0.42, r), 61);
    std::vector<double> c = cymbal_wave(r, n, 0.75, 62);
    double gk = peak_gain(k, 1.0), gc = peak_gain(c, 0.7);
    for (size_t i = 0; i < c.size(); ++i) c[i] = c[i] * gc + (i < k.size() ? k[i] * gk : 0.0);
    return one_shot("kickcrash", "kick and crash", note_a3, c, 126);
}

// A tuned tom: at note C-3 it sounds C3.
Sample tom()
{
    double r = rate_of(note_c3);
    int n = samples_for(0.6, r);
    Rng rng(81);
    Biquad bp;
    bp.bandpass(600, r, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    double ph = 0;
    for (int i = 0; i < n; ++i) {
        double t = i / r;
        ph += 2 * pi * 130.81 * (1 + 0.45 * std::exp(-t / 0.05)) / r;
        double env = (1 - std::exp(-t / 0.001)) * std::exp(-t / 0.24) * (1 - static_cast<double>(i) / n);
        double body = std::sin(ph) + 0.25 * std::sin(2 * ph + 0.3);
        x[static_cast<size_t>(i)] = std::tanh(1.5 * (body * env + 0.35 * bp.run(rng.bipolar()) * std::exp(-t / 0.03)));
    }
    return one_shot("tom", "tom", note_c3, x, 124);
}

// --- basses ------------------------------------------------------------------------------------------------

std::vector<Partial> saw_partials(int cycles, int length, double rate, double cutoff, int order, double max_hz,
                                  double gain, Rng* phase_rng)
{
    std::vector<Partial> out;
    double f0 = cycles * rate / length;
    for (int h = 1; h * f0 < max_hz && h * cycles < length / 2; ++h) {
        double phase = phase_rng ? 2 * pi * phase_rng->unit() : 0.0;
        out.push_back({h * cycles, gain / h * lowpass_gain(h * f0, cutoff, order), phase});
    }
    return out;
}

// Plucked saw bass with a sub: bright at the attack, settling into a round, dark loop. C-3 sounds C3, so
// the bass plays from C-1 (32.7 Hz) with its octaves inside the three playable octaves.
Sample bass()
{
    double r = rate_of(note_c3);
    int loop = loop_length_for(c3_hz, r, 3800);
    int k = cycles_for(c3_hz, loop, r);
    std::vector<Partial> dark = saw_partials(k, loop, r, 850, 2, 7000, 1.0, nullptr);
    std::vector<Partial> bright = saw_partials(k, loop, r, 4400, 2, 8000, 1.0, nullptr);
    dark.push_back({k, 0.9, 0.0});  // sub sine under the fundamental
    bright.push_back({k, 0.9, 0.0});
    std::vector<double> pd = periodic(loop, dark), pb = periodic(loop, bright);
    int attack = samples_for(0.36, r);
    std::vector<double> x(static_cast<size_t>(attack + loop + 2));
    for (int i = 0; i < static_cast<int>(x.size()); ++i) {
        double t = i / r;
        double fade = i < attack ? 1 - static_cast<double>(i) / attack : 0.0;
        double wb = std::exp(-t / 0.07) * fade;
        double amp = rise(i, samples_for(0.003, r)) * (1 + 0.35 * std::exp(-t / 0.1) * fade);
        size_t j = static_cast<size_t>(i % loop);
        x[static_cast<size_t>(i)] = std::tanh(0.9 * amp * (wb * pb[j] + (1 - wb) * pd[j]));
    }
    return looped("bass", "bass", note_c3, x, attack, loop, 124);
}

// Two slowly beating saws, for the darker parts. C-3 sounds C3.
Sample reese()
{
    double r = rate_of(note_c3);
    int loop = 16574;  // about one second: the beat between the saws repeats exactly
    int k = cycles_for(c3_hz, loop, r);
    // Random partial phases: the saws beat harmonic by harmonic instead of lining up into a spike once a turn.
    Rng rng(97);
    std::vector<Partial> p = saw_partials(k, loop, r, 1800, 2, 8000, 1.0, &rng);
    std::vector<Partial> q = saw_partials(k + 1, loop, r, 1800, 2, 8000, 1.0, &rng);
    p.insert(p.end(), q.begin(), q.end());
    p.push_back({k, 1.0, 0.0});
    std::vector<double> w = periodic(loop, p);
    int attack = 1600;
    std::vector<double> x(static_cast<size_t>(attack + loop + 2));
    for (int i = 0; i < static_cast<int>(x.size()); ++i)
        x[static_cast<size_t>(i)] = std::tanh(0.6 * rise(i, 120) * w[static_cast<size_t>(i % loop)]);
    return looped("reese", "reese bass", note_c3, x, attack, loop, 122);
}

// --- pads and voices ---------------------------------------------------------------------------------------

// A sustained ensemble: several detuned copies of each note (offsets in cycles per loop), each a filtered
// harmonic series shaped by `shape`, rising over `attack_s`.
template <typename Shape>
Sample ensemble(const char* id, const char* name, const std::vector<double>& semitones, double root_hz,
                const std::vector<int>& detune, int loop, double attack_s, double max_hz, uint64_t seed,
                Shape shape)
{
    double r = rate_of(note_c3);
    Rng rng(seed);
    std::vector<Partial> parts;
    for (double st : semitones) {
        double f = root_hz * std::pow(2.0, st / 12.0);
        int c = cycles_for(f, loop, r);
        for (int d : detune) {
            int cc = c + d;
            double f0 = cc * r / loop;
            for (int h = 1; h * f0 < max_hz && h * cc < loop / 2; ++h)
                parts.push_back({h * cc, shape(h, h * f0), 2 * pi * rng.unit()});
        }
    }
    std::vector<double> w = periodic(loop, parts);
    int attack = samples_for(attack_s, r);
    std::vector<double> x(static_cast<size_t>(attack + loop + 2));
    for (int i = 0; i < static_cast<int>(x.size()); ++i)
        x[static_cast<size_t>(i)] = rise(i, attack) * w[static_cast<size_t>(i % loop)];
    return looped(id, name, note_c3, x, attack, loop, 118);
}

double warm_saw(int h, double f) { return 1.0 / h * lowpass_gain(f, 2200, 2); }

Sample pad_minor()
{
    return ensemble("padmin", "minor chord pad", {0, 3, 7, 12}, c4_hz, {-2, 0, 2}, 32768, 0.45, 6000, 91,
                    warm_saw);
}

Sample pad_major()
{
    return ensemble("padmaj", "major chord pad", {0, 4, 7, 12}, c4_hz, {-2, 0, 2}, 32768, 0.45, 6000, 101,
                    warm_saw);
}

// Sus2 chord with an added fifth on top: open, for the wide sections.
Sample pad_open()
{
    return ensemble("padsus", "open chord pad", {0, 2, 7, 14, 19}, c4_hz, {-1, 1}, 32768, 0.6, 5000, 103,
                    [](int h, double f) { return 1.0 / h * lowpass_gain(f, 1100, 2); });
}

Sample strings()
{
    return ensemble("strings", "string ensemble", {0}, c4_hz, {-3, -1, 0, 1, 3}, 32768, 0.32, 7000, 111,
                    [](int h, double f) {
                        double formant = 1 + 0.8 * std::exp(-std::pow((f - 1400) / 500, 2));
                        return 1.0 / h * lowpass_gain(f, 3200, 2) * formant;
                    });
}

Sample choir()
{
    return ensemble("choir", "choir aah", {0}, c4_hz, {-2, -1, 1, 2}, 32768, 0.38, 6000, 121, [](int h, double f) {
        auto bump = [f](double c, double w) { return std::exp(-std::pow((f - c) / w, 2)); };
        double formants = 1.0 * bump(700, 130) + 0.55 * bump(1150, 160) + 0.22 * bump(2700, 260) + 0.03;
        return formants / std::sqrt(h);
    });
}

// --- leads, plucks and bells -------------------------------------------------------------------------------

// A pulse (duty 0.3) lead with a brighter attack. C-3 sounds C5.
Sample lead()
{
    double r = rate_of(note_c3);
    int loop = 16384;
    int c = cycles_for(c5_hz, loop, r);
    auto pulse = [&](double cutoff) {
        std::vector<Partial> p;
        for (int v = 0; v < 2; ++v) {
            int cc = c + v;
            double f0 = cc * r / loop;
            for (int h = 1; h * f0 < 7000; ++h)
                p.push_back({h * cc, 0.7 * std::sin(pi * h * 0.3) / h * lowpass_gain(h * f0, cutoff, 2), pi / 2 + v});
        }
        return periodic(loop, p);
    };
    std::vector<double> dark = pulse(3400), bright = pulse(6500);
    int attack = 4000;
    std::vector<double> x(static_cast<size_t>(attack + loop + 2));
    for (int i = 0; i < static_cast<int>(x.size()); ++i) {
        double wb = i < attack ? std::exp(-i / r / 0.08) * (1 - static_cast<double>(i) / attack) : 0.0;
        size_t j = static_cast<size_t>(i % loop);
        x[static_cast<size_t>(i)] = rise(i, 60) * (wb * bright[j] + (1 - wb) * dark[j]);
    }
    return looped("lead", "pulse lead", note_c3, x, attack, loop, 118);
}

// Three detuned saws. C-3 sounds C5.
Sample saw_lead()
{
    return ensemble("sawlead", "saw lead", {0}, c5_hz, {-1, 0, 1}, 16384, 0.012, 7500, 131,
                    [](int h, double f) { return 1.0 / h * lowpass_gain(f, 3800, 2); });
}

// Struck bell with inharmonic partials (hum, prime, tierce, quint, nominal and upper partials). C-3 sounds C5.
Sample bell()
{
    double r = rate_of(note_c3);
    int n = samples_for(2.6, r);
    struct P {
        double ratio, amp, decay;
    };
    static constexpr P parts[] = {{0.5, 0.45, 1.9}, {1.0, 1.0, 1.4}, {1.2, 0.25, 0.9}, {1.5, 0.22, 0.8},
                                  {2.0, 0.55, 0.7}, {2.74, 0.32, 0.45}, {3.76, 0.2, 0.3}, {5.4, 0.12, 0.18}};
    Rng rng(141);
    std::vector<double> x(static_cast<size_t>(n));
    for (const P& p : parts) {
        // Each partial is a slightly mistuned pair, as in a cast bell, beating once or twice a second.
        for (double split : {1.0, 1.0 + (0.7 + 0.3 * p.ratio) / (c5_hz * p.ratio)}) {
            double f = c5_hz * p.ratio * split, ph = 2 * pi * rng.unit(), a = split == 1.0 ? p.amp : p.amp * 0.45;
            for (int i = 0; i < n; ++i) {
                double t = i / r;
                x[static_cast<size_t>(i)] += a * std::sin(ph + 2 * pi * f * t) * std::exp(-t / p.decay);
            }
        }
    }
    // The strike: a few milliseconds of bright noise.
    Biquad strike;
    strike.highpass(2500, r, 0.7);
    for (int i = 0; i < n && i < 400; ++i)
        x[static_cast<size_t>(i)] += 0.5 * strike.run(rng.bipolar()) * std::exp(-i / r / 0.004);
    for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] *= rise(i, 40) * (1 - static_cast<double>(i) / n);
    return one_shot("bell", "bell", note_c3, x, 122);
}

// Plucked string: harmonics that die faster the higher they are. C-3 sounds C4.
Sample pluck()
{
    double r = rate_of(note_c3);
    int n = samples_for(0.75, r);
    std::vector<double> x(static_cast<size_t>(n));
    for (int h = 1; h * c4_hz < 7000; ++h) {
        double a = std::sin(pi * h * 0.18) / h, d = 2.2 + 1.6 * h, f = h * c4_hz * (1 + 0.0004 * h * h);
        for (int i = 0; i < n; ++i) {
            double t = i / r;
            x[static_cast<size_t>(i)] += a * std::sin(2 * pi * f * t) * std::exp(-t * d);
        }
    }
    for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] *= rise(i, 20) * (1 - static_cast<double>(i) / n);
    return one_shot("pluck", "pluck", note_c3, x, 122);
}

// Glassy chime, high and short. C-3 sounds C6.
Sample chime()
{
    double r = rate_of(note_c3);
    int n = samples_for(1.4, r);
    static constexpr double ratio[4] = {1.0, 2.76, 5.40, 0.5};
    static constexpr double amp[4] = {1.0, 0.45, 0.2, 0.15};
    static constexpr double decay[4] = {0.5, 0.25, 0.12, 0.6};
    std::vector<double> x(static_cast<size_t>(n));
    for (int p = 0; p < 4; ++p) {
        double f = c6_hz * ratio[p];
        if (f > r * 0.45) continue;
        for (int i = 0; i < n; ++i) {
            double t = i / r;
            x[static_cast<size_t>(i)] += amp[p] * std::sin(2 * pi * f * t) * std::exp(-t / decay[p]);
        }
    }
    for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] *= rise(i, 12) * (1 - static_cast<double>(i) / n);
    // Three echoes, three rows apart at the demo's tempo, each quieter and duller than the one before.
    int gap = static_cast<int>(3 * 6 / 54.04 * r);
    std::vector<double> y(x.size() + 3 * static_cast<size_t>(gap), 0.0);
    double gain = 1.0;
    Biquad dull;
    for (int e = 0; e <= 3; ++e, gain *= 0.42) {
        dull.lowpass(6000 - 1500 * e, r, 0.7);
        for (size_t i = 0; i < x.size(); ++i) y[i + static_cast<size_t>(e * gap)] += gain * (e ? dull.run(x[i]) : x[i]);
    }
    return one_shot("chime", "glass chime", note_c3, y, 120);
}

// --- effects -----------------------------------------------------------------------------------------------

// Noise swept upward over 22 rows, loudest at its end: triggered 24 rows before an accent, it leaves
// two rows of silence before the accent lands.
Sample riser()
{
    double r = rate_of(note_c3);
    int n = samples_for(22 * 6 / 54.04, r);
    Rng rng(151);
    Biquad bp;
    std::vector<double> x(static_cast<size_t>(n));
    double ph = 0;
    for (int i = 0; i < n; ++i) {
        double u = static_cast<double>(i) / n;
        double fc = 250 * std::pow(7200.0 / 250, u);
        if (i % 16 == 0) bp.bandpass(fc, r, 1.8);
        ph += 2 * pi * (180 * std::pow(8.0, u)) / r;
        double amp = std::pow(u, 1.6);
        x[static_cast<size_t>(i)] = amp * (bp.run(rng.bipolar()) * 2.2 + 0.2 * std::sin(ph));
    }
    return one_shot("riser", "noise riser", note_c3, x, 118);
}

// Deep falling boom with a noise burst, for section starts.
Sample impact()
{
    double r = rate_of(note_c3);
    int n = samples_for(2.3, r);
    Rng rng(161);
    Biquad lp;
    lp.lowpass(1400, r, 0.7);
    std::vector<double> x(static_cast<size_t>(n));
    double ph = 0;
    for (int i = 0; i < n; ++i) {
        double t = i / r;
        ph += 2 * pi * (32 + 80 * std::exp(-t / 0.12)) / r;
        double boom = std::sin(ph) * std::exp(-t / 0.75);
        double burst = lp.run(rng.bipolar()) * std::exp(-t / 0.22) * 0.6;
        x[static_cast<size_t>(i)] = std::tanh(1.8 * (boom + burst) * rise(i, 30)) * (1 - static_cast<double>(i) / n);
    }
    return one_shot("impact", "impact", note_c3, x, 124);
}

// A crash played backwards over 15 rows: triggered 16 rows before an accent, it swells and stops just
// before the accent's beat.
Sample reverse_cymbal()
{
    double r = rate_of(note_a3);
    int n = samples_for(15 * 6 / 54.04, r);
    std::vector<double> c = cymbal_wave(r, n, 0.6, 171);
    std::reverse(c.begin(), c.end());
    return one_shot("revcym", "reverse cymbal", note_a3, c, 118);
}

}  // namespace

std::vector<Sample> instrument_bank()
{
    return {kick(),   snare(),     hat_closed(), hat_open(), crash(),   kick_crash(), tom(),    bass(),
            reese(),  pad_minor(), pad_major(),  pad_open(), strings(), choir(),      lead(),   saw_lead(),
            bell(),   pluck(),     chime(),      riser(),    impact(),  reverse_cymbal()};
}

Sample air_pad(int bytes)
{
    double r = rate_of(note_c3);
    int loop = 65536;
    while (loop + 2 + 8000 > bytes && loop > 4096) loop /= 2;
    Rng rng(181);
    std::vector<Partial> parts;
    // Breathing noise: every bin of the band with a random amplitude and phase, so it loops exactly.
    for (int c = 1; c < loop / 2; ++c) {
        double f = c * r / loop;
        if (f < 120 || f > 3200) continue;
        double shape = 1 / std::sqrt(f / 120) * lowpass_gain(f, 1500, 2);
        double ray = std::sqrt(-2 * std::log(std::max(1e-9, rng.unit())));
        parts.push_back({c, 0.012 * shape * ray, 2 * pi * rng.unit()});
    }
    // A soft drone on C and G underneath, each note doubled a few cycles apart.
    static constexpr double drone_hz[3] = {c2_hz * 2, c2_hz * 3, c2_hz * 4};
    for (double f : drone_hz)
        for (int d : {-1, 1}) {
            int c = cycles_for(f, loop, r) + d;
            for (int h = 1; h <= 6; ++h) parts.push_back({h * c, 0.35 / (h * h), 2 * pi * rng.unit()});
        }
    std::vector<double> w = periodic(loop, parts);
    int attack = (bytes - loop - 2) & ~1;
    std::vector<double> x(static_cast<size_t>(attack + loop + 2));
    int rise_len = std::min(attack, samples_for(1.2, r));
    for (int i = 0; i < static_cast<int>(x.size()); ++i)
        x[static_cast<size_t>(i)] = rise(i, rise_len) * w[static_cast<size_t>(i % loop)];
    return looped("air", "atmosphere", note_c3, x, attack, loop, 118);
}

}  // namespace music
