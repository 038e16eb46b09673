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
    // Optional. After the drain: false draws no frame in this pass (paused, or a frame was just
    // shown otherwise). A requested quit is drawn and ends the loop whatever this answers.
    bool (*frame_due)(void* context) = nullptr;
    // Optional. After each frame, with the frame's position and whether the demo ends after it
    // (past 2999, or a quit): true ends the loop. Without it the loop ends when the demo does.
    bool (*after_frame)(void* context, int32_t position, bool demo_ends) = nullptr;
};

// One pass of the loop after the event drain: time and position read once, the frame computed
// and presented. Returns true when the demo ends after this frame; position is the frame's.
bool loop_pass(ControlState& controls, uint32_t loop_start_ticks, const LoopIo& io, int32_t& position);

// Runs frames until one whose position is above 2999 or after which a quit was requested (or
// until after_frame says so). Returns the number of frames drawn.
int64_t run_main_loop(ControlState& controls, uint32_t loop_start_ticks, const LoopIo& io);

}  // namespace core
