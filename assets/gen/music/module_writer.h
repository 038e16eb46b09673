// Writes the score and the instrument bank as a 4-channel "M.K." module.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "assets/gen/music/score.h"
#include "assets/gen/music/synth.h"

namespace music {

// Bytes before the sample data: header, order list and tag (1084) plus 1024 per pattern.
size_t module_header_size(const Score& score);

// The module image; `bank[s]` is the sample in slot s (slots without a sample are null).
std::vector<uint8_t> write_module(const Score& score, const std::array<const Sample*, 32>& bank);

}  // namespace music
