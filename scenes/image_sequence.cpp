// The image sequence: three pictures with winged-figure trails and blinking sprites.
#include "scenes/image_sequence.h"

#include <algorithm>
#include <cstring>

#include "assets/catalog.h"
#include "base/bytes.h"
#include "base/frame.h"
#include "shapes/shape_anim.h"

namespace scenes {

namespace {

constexpr int32_t stride = base::frame_width;

constexpr const uint8_t* stage_images[3] = {assets::sequence_image_1, assets::sequence_image_2,
                                            assets::sequence_image_3};
constexpr const uint8_t* stage_sprites[3] = {assets::sequence_sprite_1, assets::sequence_sprite_2,
                                             assets::sequence_sprite_3};

}  // namespace

int32_t image_sequence_stage(int32_t p)
{
    if (p <= 2241) return 0;
    if (p <= 2319) return 1;
    return 2;
}

void sprite_add_pixels(std::span<uint8_t> target, const uint8_t* sprite, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x + sprite_width > stride) return;
    if (static_cast<size_t>(y + sprite_height) * stride > target.size()) return;
    uint8_t* const first = target.data() + static_cast<size_t>(y) * stride + x;
    // Rows of 196 bytes and a stride of 320 keep every row on the word alignment of its first.
    if (reinterpret_cast<uintptr_t>(first) % 4 == 0 && reinterpret_cast<uintptr_t>(sprite) % 4 == 0) {
        // Light artwork on black: most words of the sprite are 0 and add nothing.
        for (int32_t r = 0; r < sprite_height; ++r) {
            base::aligned_word* out = reinterpret_cast<base::aligned_word*>(first + r * stride);
            const base::aligned_word* in = reinterpret_cast<const base::aligned_word*>(sprite + r * sprite_width);
            // 49 words a row, seven at a time.
            for (int32_t w = 0; w < sprite_width / 4; w += 7, in += 7, out += 7) {
#pragma GCC unroll 7
                for (int32_t k = 0; k < 7; ++k) {
                    const uint32_t s = in[k];
                    if (s != 0) out[k] = base::add_bytes_saturating(out[k], s);
                }
            }
        }
        return;
    }
    for (int32_t r = 0; r < sprite_height; ++r) {
        uint8_t* out = first + r * stride;
        const uint8_t* in = sprite + r * sprite_width;
        // A sprite pixel of 0 adds nothing, so every pixel can take the saturating add.
        for (int32_t c = 0; c < sprite_width; ++c)
            out[c] = static_cast<uint8_t>(std::min(255, out[c] + in[c]));
    }
}

void sprite_add(std::span<uint8_t> target, int32_t index, int32_t x, int32_t y)
{
    if (index < 0 || index > 2) return;
    sprite_add_pixels(target, stage_sprites[index], x, y);
}

void image_sequence_frame(std::span<uint8_t> work, int32_t p, int32_t e)
{
    const int32_t stage = image_sequence_stage(p);
    std::memcpy(work.data(), stage_images[stage], base::frame_bytes);
    shapes::draw_oriented_shapes(work, e, 8);
    // The sprite blinks with bit 2 of the row: on for rows 4-7, 12-15, ...
    if (((p % 100) & 4) != 0) sprite_add(work, stage, 0, 60);
}

}  // namespace scenes
