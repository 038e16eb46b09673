// Start-up, the main loop and shutdown of the demo.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>

#include "core/controls.h"

namespace core {

// Pushes "2" and a newline back onto a stream, ahead of anything waiting there,
// so the audio-mode question is answered with mode 2 whatever the user typed.
void push_audio_answer(std::FILE* stream);

// Start-up steps that prepare the engine and need no device: the module loaded and the
// replayer reset, glow and shape animation set up, the blur's division table built,
// the spike-ball mesh converted to native byte order. Called once per process.
void engine_prepare();

// What the loop needs from its surroundings; the window and the offline tools supply their own.
struct LoopIo {
    std::function<void(ControlState&)> drain_events;     // acts on every queued button press
    std::function<uint32_t()> ticks;                     // milliseconds, like SDL_GetTicks
    std::function<int32_t()> music_position;
    std::function<void(std::span<const uint8_t>)> present;  // the finished 320x200 frame
};

// Runs frames until one whose position is above 2999 or after which a quit was requested.
// Returns the number of frames drawn.
int64_t run_main_loop(ControlState& controls, uint32_t loop_start_ticks, const LoopIo& io);

// One pass of the loop after the event drain: time and position read once, the frame
// computed and presented. Returns true when the loop should end after this frame.
bool loop_pass(ControlState& controls, uint32_t loop_start_ticks, const LoopIo& io);

// The whole program: start-up, main loop, shutdown and the exec of the menu program.
int demo_main();

}  // namespace core
