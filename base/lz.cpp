// A small LZ77 byte compressor for the engine's snapshots.
#include "base/lz.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace base {

namespace {

constexpr size_t min_match = 4;
constexpr size_t max_distance = 65535;
constexpr int hash_bits = 14;

uint32_t read32(const std::byte* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t hash_of(uint32_t v) { return (v * 2654435761u) >> (32 - hash_bits); }

// A count beyond 14 in a nibble: 15 in the token, then bytes that add up the rest.
void put_length(std::vector<std::byte>& out, size_t rest)
{
    while (rest >= 255) {
        out.push_back(std::byte{255});
        rest -= 255;
    }
    out.push_back(static_cast<std::byte>(rest));
}

void put_sequence(std::vector<std::byte>& out, const std::byte* literals, size_t literal_count, size_t match_length,
                  size_t distance)
{
    const size_t m = match_length == 0 ? 0 : match_length - min_match;
    const uint8_t token = static_cast<uint8_t>((std::min<size_t>(literal_count, 15) << 4) | std::min<size_t>(m, 15));
    out.push_back(static_cast<std::byte>(token));
    if (literal_count >= 15) put_length(out, literal_count - 15);
    out.insert(out.end(), literals, literals + literal_count);
    if (match_length == 0) return;
    out.push_back(static_cast<std::byte>(distance & 0xff));
    out.push_back(static_cast<std::byte>(distance >> 8));
    if (m >= 15) put_length(out, m - 15);
}

// Reads a length continued past its nibble; false when the input ends first.
bool get_length(const std::byte*& p, const std::byte* end, size_t& length)
{
    for (;;) {
        if (p == end) return false;
        const uint8_t b = static_cast<uint8_t>(*p++);
        length += b;
        if (b != 255) return true;
    }
}

}  // namespace

void lz_compress(std::span<const std::byte> in, std::vector<std::byte>& out)
{
    std::array<uint32_t, 1 << hash_bits> last{};  // position + 1 of the last 4 bytes with that hash
    const std::byte* base = in.data();
    const size_t n = in.size();
    size_t anchor = 0;
    size_t i = 0;
    while (n >= min_match && i + min_match <= n) {
        const uint32_t v = read32(base + i);
        uint32_t& slot = last[hash_of(v)];
        const size_t candidate = slot;
        slot = static_cast<uint32_t>(i + 1);
        if (candidate == 0 || i + 1 - candidate > max_distance || read32(base + candidate - 1) != v) {
            ++i;
            continue;
        }
        const size_t from = candidate - 1;
        size_t length = min_match;
        while (i + length < n && base[from + length] == base[i + length]) ++length;
        put_sequence(out, base + anchor, i - anchor, length, i - from);
        // The positions inside the match go into the table too, so that runs find their repeats.
        const size_t end = i + length;
        for (size_t k = i + 1; k + min_match <= n && k < end; k += 2)
            last[hash_of(read32(base + k))] = static_cast<uint32_t>(k + 1);
        i = end;
        anchor = i;
    }
    put_sequence(out, base + anchor, n - anchor, 0, 0);
}

bool lz_decompress(std::span<const std::byte> in, std::span<std::byte> out)
{
    const std::byte* p = in.data();
    const std::byte* end = p + in.size();
    std::byte* o = out.data();
    std::byte* const out_end = o + out.size();
    while (p < end) {
        const uint8_t token = static_cast<uint8_t>(*p++);
        size_t literals = token >> 4;
        if (literals == 15 && !get_length(p, end, literals)) return false;
        if (static_cast<size_t>(end - p) < literals || static_cast<size_t>(out_end - o) < literals) return false;
        std::memcpy(o, p, literals);
        o += literals;
        p += literals;
        if (p == end) return (token & 15) == 0 && o == out_end;  // the last sequence: literals only
        if (end - p < 2) return false;
        const size_t distance = static_cast<uint8_t>(p[0]) | (static_cast<size_t>(static_cast<uint8_t>(p[1])) << 8);
        p += 2;
        size_t length = token & 15;
        if (length == 15 && !get_length(p, end, length)) return false;
        length += min_match;
        if (distance == 0 || static_cast<size_t>(o - out.data()) < distance ||
            static_cast<size_t>(out_end - o) < length)
            return false;
        // A match may overlap the bytes it writes (a run repeats its start every `distance` bytes):
        // copy whole periods, each copy doubling what the next can take without overlap.
        const std::byte* from = o - distance;
        size_t copied = 0;
        while (copied < length) {
            const size_t c = std::min(length - copied, distance + copied);
            std::memcpy(o + copied, from, c);
            copied += c;
        }
        o += length;
    }
    return false;  // empty input: not even the last sequence
}

}  // namespace base
