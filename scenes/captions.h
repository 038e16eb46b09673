// Caption overlays: scheduled strips of lettering that blur in and out.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

void caption_schedule_reset();
void build_division_table();
// Draws every running caption cue into the presented frame.
void caption_step(std::span<uint8_t> frame, int32_t music_position, int32_t elapsed_ms);

}  // namespace scenes
