// The glow: bright pixels bloom into their neighbourhood.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

void glow_setup(int32_t width, int32_t height);

}  // namespace scenes
