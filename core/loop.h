// The main loop: one frame per pass, drawn from the clock and the music position.
#pragma once
#include <cstdint>
#include <span>

#include "core/controls.h"

namespace core {

// What the loop needs from its surroundings each frame; the window and the offline tools each
// fill one. context is handed back to every operation.
struct LoopIo {
    void* context = nullptr;
    void (*drain_events)(void* context, ControlState& controls) = nullptr;  // every queued press
    uint32_t (*ticks)(void* context) = nullptr;                             // like SDL_GetTicks
    int32_t (*music_position)(void* context) = nullptr;
    void (*present)(void* context, std::span<const uint8_t> frame) = nullptr;  // the 320x200 frame
};

// One pass of the loop after the event drain: time and position read once, the frame computed
// and presented. Returns true when the loop should end after this frame.
bool loop_pass(ControlState& controls, uint32_t loop_start_ticks, const LoopIo& io);

// Runs frames until one whose position is above 2999 or after which a quit was requested.
// Returns the number of frames drawn.
int64_t run_main_loop(ControlState& controls, uint32_t loop_start_ticks, const LoopIo& io);

}  // namespace core
