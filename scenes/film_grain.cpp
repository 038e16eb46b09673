// Film grain: a scratch, specks and a blotch darkened into every frame.
#include "scenes/film_grain.h"

#include <algorithm>

namespace scenes {

// Not drawn yet: the frame stays black.
void apply_film_grain(std::span<uint8_t>, int32_t) {}

}  // namespace scenes
