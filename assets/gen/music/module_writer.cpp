// Module writer: big-endian sample headers in words, the order list (restart byte 127), "M.K." and
// each pattern cell as ProTracker stores it (period from the finetune-0 table).
#include "assets/gen/music/module_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace music {

namespace {

// Writes the low 16 bits of `v` big-endian and drops anything higher. The caller's 131070-byte
// limit keeps sample lengths within 65535 words.
void put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v);
}

// Copies at most `width` characters and writes nothing past the string. Shorter text stays
// zero-padded by the zero-filled buffer, and a string of exactly `width` characters gets no
// terminator.
void put_text(std::vector<uint8_t>& out, size_t at, const std::string& s, size_t width)
{
    for (size_t i = 0; i < width && i < s.size(); ++i) out[at + i] = static_cast<uint8_t>(s[i]);
}

}  // namespace

// `orders` must be non-empty, which parse_score ensures. Example: orders {0, 2, 1} give highest 2,
// so 1084 + 3 * 4 * 64 * 4 = 4156 bytes.
size_t module_header_size(const Score& score)
{
    int highest = *std::max_element(score.orders.begin(), score.orders.end());
    return 1084 + static_cast<size_t>(highest + 1) * channels * rows_per_pattern * 4;
}

std::vector<uint8_t> write_module(const Score& score, const std::array<const Sample*, 32>& bank)
{
    std::vector<uint8_t> out(module_header_size(score), 0);
    put_text(out, 0, score.title, 20);
    for (int s = 1; s <= 31; ++s) {
        const Sample* smp = bank[static_cast<size_t>(s)];
        if (!smp) continue;
        // Lengths and loops are stored in 16-bit words, so every byte count must be even. 131070
        // bytes is 65535 words.
        if (smp->data.size() % 2 || smp->loop_start % 2 || smp->loop_length % 2 || smp->data.size() > 131070 ||
            smp->loop_start + smp->loop_length > smp->data.size())
            throw std::runtime_error("sample " + smp->id + " does not fit the module's format");
        // Slot 1's 30-byte header starts at 20 and slot 31's at 920, so the last one ends at 950,
        // where the song length byte goes.
        size_t h = 20 + 30 * static_cast<size_t>(s - 1);
        put_text(out, h, smp->name, 22);
        put16(out, h + 22, static_cast<uint32_t>(smp->data.size() / 2));
        out[h + 24] = 0;  // finetune: every sample is tuned in its data
        // The default volume comes from the score's slot, not from the Sample.
        out[h + 25] = static_cast<uint8_t>(score.slots[static_cast<size_t>(s)].volume);
        put16(out, h + 26, smp->loop_start / 2);
        put16(out, h + 28, smp->loop_length / 2);
    }
    out[950] = static_cast<uint8_t>(score.orders.size());
    out[951] = 127;
    // The order table occupies 952..1079. Entries past the song length stay zero.
    for (size_t i = 0; i < score.orders.size(); ++i) out[952 + i] = static_cast<uint8_t>(score.orders[i]);
    put_text(out, 1080, "M.K.", 4);
    int highest = *std::max_element(score.orders.begin(), score.orders.end());
    // parse_score makes every pattern appear in the order list, so `highest` is the last pattern
    // and indexing `patterns` stays in range.
    for (int p = 0; p <= highest; ++p)
        for (int r = 0; r < rows_per_pattern; ++r)
            for (int c = 0; c < channels; ++c) {
                const auto& row = score.patterns[static_cast<size_t>(p)].rows[static_cast<size_t>(r)];
                const Cell& cell = row[static_cast<size_t>(c)];
                uint32_t period = cell.note == no_note ? 0 : period_of(cell.note);
                // Example: pattern 1, row 2, channel 3 lands at 1084 + ((64 + 2) * 4 + 3) * 4 =
                // 2152.
                size_t at = 1084 + ((static_cast<size_t>(p) * rows_per_pattern + static_cast<size_t>(r)) * channels +
                                    static_cast<size_t>(c)) * 4;
                // The sample number is split into nibbles: the high nibble goes atop byte 0, the
                // low nibble atop byte 2. Example: C-1 (period 0x358) with sample 5 and no effect
                // gives 03 58 50 00.
                out[at] = static_cast<uint8_t>((cell.sample & 0xF0) | (period >> 8));
                out[at + 1] = static_cast<uint8_t>(period);
                out[at + 2] = static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | cell.effect);
                out[at + 3] = static_cast<uint8_t>(cell.param);
            }
    // Data follows in slot order, so it matches the lengths in the headers. Null slots have zero
    // length and add no bytes.
    for (int s = 1; s <= 31; ++s)
        if (const Sample* smp = bank[static_cast<size_t>(s)])
            for (int8_t b : smp->data) out.push_back(static_cast<uint8_t>(b));
    return out;
}

}  // namespace music
