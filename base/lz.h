// A small LZ77 byte compressor for the engine's snapshots: fast both ways, no dictionary beyond
// the last 64 KiB, and a decoder that checks every length against both buffers.
//
// Format: a run of sequences. Each starts with a token byte, the literal count in its high four
// bits and the match length less 4 in its low four bits; a nibble of 15 continues in the bytes that
// follow (each adds its value, and a byte of 255 means one more follows). Then the literals, then,
// unless the input ends there, the match's distance back as two bytes, low first (1 to 65535).
// The last sequence has literals only.
#pragma once
#include <cstddef>
#include <span>
#include <vector>

namespace base {

// Appends the compressed form of `in` to `out`.
void lz_compress(std::span<const std::byte> in, std::vector<std::byte>& out);

// Decompresses `in` into `out`, which must be exactly the original's size. False when the input
// is malformed or does not fill `out` exactly.
bool lz_decompress(std::span<const std::byte> in, std::span<std::byte> out);

}  // namespace base
