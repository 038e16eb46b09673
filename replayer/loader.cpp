// The MOD loader: reads the header, decodes the patterns in place and registers the samples.
#include <cstring>

#include "audio/sound_driver.h"
#include "replayer/module.h"
#include "replayer/period_table.h"

namespace replayer {

Module module{};

namespace {

// The last sample may loop to the very end of the image, where the mixer would read the byte after
// its loop end. Such a sample is played from this copy, which has a zero byte after it.
constexpr std::size_t max_sample_bytes = 2 * 65535;
int8_t tail_sample_copy[max_sample_bytes + 1];

uint32_t read_u16(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }

}  // namespace

void module_reset() { module = Module{}; }

int32_t note_of_period(int32_t period)
{
    for (int32_t i = 0; i < no_note; ++i)
        if (period_table[0][i] <= period) return i;
    return no_note;
}

void pt_decode_pattern(uint8_t* cell, int32_t channel_count)
{
    for (int32_t k = 0; k < channel_count * 64; ++k, cell += 4) {
        int32_t sample = (cell[0] & 0xF0) + (cell[2] >> 4);
        int32_t period = (cell[0] & 0x0F) * 256 + cell[1];
        int32_t effect = cell[2] & 0x0F;
        cell[0] = static_cast<uint8_t>(sample);
        cell[1] = static_cast<uint8_t>(note_of_period(period));
        cell[2] = static_cast<uint8_t>(effect);
    }
}

int32_t pt_takemod(uint8_t* image, std::size_t size)
{
    Module& m = module;
    m.image = image;
    m.size = size;
    m.channel_count = 0;
    m.last_error = nullptr;
    if (image == nullptr || size < header_size) {
        m.last_error = error_truncated_header;
        return 0;
    }

    std::size_t at = 20;
    m.samples[0] = SampleInfo{};
    for (int32_t i = 1; i <= 31; ++i, at += 30) {
        const uint8_t* h = image + at;
        SampleInfo& s = m.samples[i];
        s.length = static_cast<int32_t>(read_u16(h + 22) * 2);
        s.finetune = h[24] & 0x0F;
        s.volume = h[25] > 64 ? 64 : h[25];
        s.loop_start = static_cast<int32_t>(read_u16(h + 26) * 2);
        s.loop_length = static_cast<int32_t>(read_u16(h + 28) * 2);
    }
    m.song_length = image[950];
    m.restart_position = image[951] > 126 ? 0 : image[951];
    std::memcpy(m.orders, image + 952, 128);
    std::memcpy(m.tag, image + 1080, 4);
    m.tag[4] = '\0';
    at = header_size;

    int32_t channels = 0;
    for (const FormatTag& f : format_tags) {
        if (std::memcmp(f.tag, "STOP", 4) == 0) {
            channels = 0;
            break;
        }
        if (std::memcmp(f.tag, m.tag, 4) == 0) {
            channels = f.channels;
            break;
        }
    }
    if (channels == 0) {
        m.last_error = error_unknown_type;
        return 0;
    }

    // Outside data is checked before anything is decoded: the pattern table holds 128 patterns,
    // the order list 128 entries.
    uint8_t highest = 0;
    for (uint8_t o : m.orders) highest = o > highest ? o : highest;
    if (m.song_length == 0 || m.song_length > 128) {
        m.last_error = error_song_length;
        return 0;
    }
    if (highest > 127) {
        m.last_error = error_order_entry;
        return 0;
    }
    const std::size_t pattern_bytes = static_cast<std::size_t>(channels) * 256;
    if ((size - at) / pattern_bytes < static_cast<std::size_t>(highest) + 1) {
        m.last_error = error_truncated_patterns;
        return 0;
    }
    m.highest_pattern = highest;

    for (int32_t p = 0; p <= highest; ++p, at += pattern_bytes) {
        m.patterns[p] = image + at;
        pt_decode_pattern(image + at, channels);
    }
    for (int32_t p = highest + 1; p < 128; ++p) m.patterns[p] = nullptr;

    for (int32_t i = 1; i <= 31; ++i) {
        SampleInfo& s = m.samples[i];
        if (s.length == 0) continue;
        // A truncated image keeps the part of the sample that is there.
        std::size_t available = size - at;
        if (static_cast<std::size_t>(s.length) > available) s.length = static_cast<int32_t>(available);
        if (s.length == 0) continue;
        int32_t loop_start = s.loop_start;
        int32_t loop_end = s.loop_start + s.loop_length;
        int32_t looped = s.loop_length > 2 ? 1 : 0;
        if (looped && loop_end > s.length) {
            // A loop running past the sample ends with it; one that starts beyond it is dropped.
            loop_end = s.length;
            if (loop_end - loop_start <= 2) looped = 0;
        }
        const int8_t* data = reinterpret_cast<const int8_t*>(image + at);
        if (looped && loop_end == s.length && at + static_cast<std::size_t>(s.length) == size) {
            std::memcpy(tail_sample_copy, data, static_cast<std::size_t>(s.length));
            tail_sample_copy[s.length] = 0;
            data = tail_sample_copy;
        }
        audio::sound_driver.define_sample(i, data, s.length, loop_start, loop_end, looped);
        at += static_cast<std::size_t>(s.length);
    }
    m.channel_count = channels;
    audio::sound_driver.set_voice_count(channels);
    return 1;
}

}  // namespace replayer
