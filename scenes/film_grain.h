// Film grain: a scratch, specks and a blotch darkened into every frame.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

void apply_film_grain(std::span<uint8_t> frame, int32_t t);

}  // namespace scenes
