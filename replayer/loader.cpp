// The MOD loader: reads the header, decodes the patterns in place and registers the samples.
#include <cstring>

#include "replayer/module.h"
#include "replayer/period_table.h"
#include "replayer/sound_driver.h"

namespace replayer {

Module module{};

namespace {

// Where the parts of the 31-sample header lie in the image.
constexpr std::size_t sample_headers_at = 20;   // after the title
constexpr std::size_t sample_header_bytes = 30;  // 22 bytes of name, then the values below
constexpr std::size_t sample_length_at = 22;    // within a sample header: u16 words
constexpr std::size_t sample_finetune_at = 24;
constexpr std::size_t sample_volume_at = 25;
constexpr std::size_t sample_loop_start_at = 26;  // u16 words
constexpr std::size_t sample_loop_length_at = 28; // u16 words
constexpr std::size_t song_length_at = 950;
constexpr std::size_t restart_at = 951;
constexpr std::size_t orders_at = 952;
constexpr std::size_t tag_at = 1080;
static_assert(sample_headers_at + 31 * sample_header_bytes == song_length_at);
static_assert(tag_at + 4 == header_size);  // the patterns follow the tag

// The last sample may loop to the very end of the image, where the mixer would read the byte after
// its loop end. Such a sample is played from this copy, which has a zero byte after it.
constexpr std::size_t max_sample_bytes = 2 * 65535;
struct LoaderState {
    int8_t tail_sample_copy[max_sample_bytes + 1];
};
LoaderState state;

uint32_t read_u16(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }

void read_header(Module& m, const uint8_t* image)
{
    m.samples[0] = SampleInfo{};
    for (int32_t i = 1; i <= 31; ++i) {
        const uint8_t* h = image + sample_headers_at + static_cast<std::size_t>(i - 1) * sample_header_bytes;
        SampleInfo& s = m.samples[i];
        s.length = static_cast<int32_t>(read_u16(h + sample_length_at) * 2);
        s.finetune = h[sample_finetune_at] & 0x0F;
        s.volume = h[sample_volume_at] > 64 ? 64 : h[sample_volume_at];
        s.loop_start = static_cast<int32_t>(read_u16(h + sample_loop_start_at) * 2);
        s.loop_length = static_cast<int32_t>(read_u16(h + sample_loop_length_at) * 2);
    }
    m.song_length = image[song_length_at];
    m.restart_position = image[restart_at] > 126 ? 0 : image[restart_at];
    std::memcpy(m.orders, image + orders_at, 128);
    std::memcpy(m.tag, image + tag_at, 4);
    m.tag[4] = '\0';
}

// The channel count of the tag, 0 when format_tags does not hold it.
int32_t channels_of_tag(const char* tag)
{
    for (const FormatTag& f : format_tags) {
        if (std::memcmp(f.tag, "STOP", 4) == 0) return 0;
        if (std::memcmp(f.tag, tag, 4) == 0) return f.channels;
    }
    return 0;
}

// Outside data is checked before anything is decoded: the pattern table holds 128 patterns, the
// order list 128 entries, and the image must hold every pattern the order list names.
const char* check_limits(Module& m, std::size_t size, int32_t channels)
{
    uint8_t highest = 0;
    for (uint8_t o : m.orders) highest = o > highest ? o : highest;
    if (m.song_length == 0 || m.song_length > 128) return error_song_length;
    if (highest > 127) return error_order_entry;
    const std::size_t pattern_bytes = static_cast<std::size_t>(channels) * 256;
    if ((size - header_size) / pattern_bytes < static_cast<std::size_t>(highest) + 1) return error_truncated_patterns;
    m.highest_pattern = highest;
    return nullptr;
}

// Registers every sample that has data with the driver; at is where the first sample starts.
void register_samples(Module& m, uint8_t* image, std::size_t size, std::size_t at)
{
    for (int32_t i = 1; i <= 31; ++i) {
        SampleInfo& s = m.samples[i];
        if (s.length == 0) continue;
        // A truncated image keeps the part of the sample that is there.
        const std::size_t available = size - at;
        if (static_cast<std::size_t>(s.length) > available) s.length = static_cast<int32_t>(available);
        if (s.length == 0) continue;
        const int32_t loop_start = s.loop_start;
        int32_t loop_end = s.loop_start + s.loop_length;
        int32_t looped = s.loop_length > 2 ? 1 : 0;
        if (looped && loop_end > s.length) {
            // A loop running past the sample ends with it; one that starts beyond it is dropped.
            loop_end = s.length;
            if (loop_end - loop_start <= 2) looped = 0;
        }
        const int8_t* data = reinterpret_cast<const int8_t*>(image + at);
        if (looped && loop_end == s.length && at + static_cast<std::size_t>(s.length) == size) {
            std::memcpy(state.tail_sample_copy, data, static_cast<std::size_t>(s.length));
            state.tail_sample_copy[s.length] = 0;
            data = state.tail_sample_copy;
        }
        sound_driver.define_sample(i, data, s.length, loop_start, loop_end, looped);
        at += static_cast<std::size_t>(s.length);
    }
}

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

int32_t take_module(uint8_t* image, std::size_t size, bool patterns_decoded)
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
    read_header(m, image);
    const int32_t channels = channels_of_tag(m.tag);
    if (channels == 0) {
        m.last_error = error_unknown_type;
        return 0;
    }
    if (const char* error = check_limits(m, size, channels)) {
        m.last_error = error;
        return 0;
    }

    const std::size_t pattern_bytes = static_cast<std::size_t>(channels) * 256;
    std::size_t at = header_size;
    for (int32_t p = 0; p <= m.highest_pattern; ++p, at += pattern_bytes) {
        m.patterns[p] = image + at;
        if (!patterns_decoded) pt_decode_pattern(image + at, channels);
    }
    for (int32_t p = m.highest_pattern + 1; p < 128; ++p) m.patterns[p] = nullptr;

    register_samples(m, image, size, at);
    m.channel_count = channels;
    sound_driver.set_voice_count(channels);
    return 1;
}

int32_t pt_takemod(uint8_t* image, std::size_t size) { return take_module(image, size, false); }

}  // namespace replayer
