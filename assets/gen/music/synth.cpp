// DSP toolkit of the music generator: periodic synthesis by inverse FFT, sample packing to 8 bits.
#include "assets/gen/music/synth.h"

#include <algorithm>
#include <complex>
#include <stdexcept>

namespace music {

namespace {

bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

// In-place iterative radix-2 FFT; `inverse` uses the positive exponent (no 1/n scaling).
void fft(std::vector<std::complex<double>>& a, bool inverse)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double ang = 2 * pi / static_cast<double>(len) * (inverse ? 1 : -1);
        std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

}  // namespace

std::vector<double> periodic(int length, const std::vector<Partial>& partials)
{
    std::vector<double> out(static_cast<size_t>(length), 0.0);
    if (power_of_two(length)) {
        std::vector<std::complex<double>> bins(static_cast<size_t>(length));
        for (const Partial& p : partials) {
            if (p.cycles <= 0 || p.cycles >= length / 2) continue;
            // sin(wt + phase) = Im(e^{i(wt + phase)}): put amp/2 i^-1 e^{i phase} into bin +c and its conjugate.
            std::complex<double> c = std::polar(p.amp / 2, p.phase - pi / 2);
            bins[static_cast<size_t>(p.cycles)] += c;
            bins[static_cast<size_t>(length - p.cycles)] += std::conj(c);
        }
        fft(bins, true);
        for (int i = 0; i < length; ++i) out[static_cast<size_t>(i)] = bins[static_cast<size_t>(i)].real();
        return out;
    }
    for (const Partial& p : partials) {
        if (p.cycles <= 0 || p.cycles >= length / 2) continue;
        // Rotate a unit phasor sample by sample; over these lengths its magnitude stays at 1 closely enough.
        double w = 2 * pi * p.cycles / length;
        std::complex<double> z = std::polar(1.0, p.phase), step = std::polar(1.0, w);
        for (int i = 0; i < length; ++i) {
            out[static_cast<size_t>(i)] += p.amp * z.imag();
            z *= step;
        }
    }
    return out;
}

int loop_length_for(double freq, double rate, int approx)
{
    int cycles = std::max(1, static_cast<int>(std::lround(approx * freq / rate)));
    int best = 0;
    double best_err = 1e9;
    // The nearest even length to a whole number of cycles, trying a few cycle counts.
    for (int c = std::max(1, cycles - 3); c <= cycles + 3; ++c) {
        double exact = c * rate / freq;
        int even = 2 * static_cast<int>(std::lround(exact / 2));
        double err = std::fabs(even - exact) / exact;
        if (even > 0 && err < best_err) best_err = err, best = even;
    }
    return best;
}

double peak_gain(const std::vector<double>& x, double peak)
{
    double m = 0;
    for (double v : x) m = std::max(m, std::fabs(v));
    return m > 0 ? peak / m : 0.0;
}

std::vector<int8_t> to_bytes(const std::vector<double>& x, double peak)
{
    double g = peak_gain(x, peak);
    std::vector<int8_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        long v = std::lround(x[i] * g);
        out[i] = static_cast<int8_t>(std::clamp(v, -128L, 127L));
    }
    return out;
}

Sample one_shot(const std::string& id, const std::string& name, int ref_note, const std::vector<double>& x,
                double peak)
{
    std::vector<double> body = x;
    if (body.size() % 2) body.push_back(0.0);
    // Fade the last few milliseconds so the sound never ends on a step.
    size_t fade = std::min<size_t>(96, body.size());
    for (size_t i = 0; i < fade; ++i) body[body.size() - 1 - i] *= static_cast<double>(i) / fade;
    Sample s;
    s.id = id, s.name = name, s.ref_note = ref_note;
    s.data = to_bytes(body, peak);
    s.data.insert(s.data.end(), 64, 0);
    // Loop 32 silent bytes inside the tail; the byte after the loop is silent too.
    s.loop_start = static_cast<uint32_t>(body.size() + 16);
    s.loop_length = 32;
    return s;
}

Sample looped(const std::string& id, const std::string& name, int ref_note, const std::vector<double>& body,
              int loop_start, int loop, double peak)
{
    if (loop_start % 2 || loop % 2 || loop <= 2 || body.size() < static_cast<size_t>(loop_start + loop + 2))
        throw std::runtime_error("bad loop for sample " + id);
    std::vector<double> x(body.begin(), body.begin() + loop_start + loop + 2);
    Sample s;
    s.id = id, s.name = name, s.ref_note = ref_note;
    s.data = to_bytes(x, peak);
    s.loop_start = static_cast<uint32_t>(loop_start);
    s.loop_length = static_cast<uint32_t>(loop);
    return s;
}

}  // namespace music
