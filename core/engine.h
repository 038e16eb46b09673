// The engine's life: preparing every subsystem, putting them all back, and the start-up sequence
// that the window and the offline tools share. Nothing here touches SDL.
#pragma once
#include <cstdint>

#include "core/controls.h"

namespace core {

constexpr int32_t tick_rate = 54;          // replayer ticks per second the demo asks for
constexpr int32_t tick_sample_rate = 44100;  // the sound's rate in the demo's mode (mode 2)
// Samples a tick at that rate: 44100 / 54 = 816, truncated as the mixer counts them.
constexpr int32_t tick_samples = tick_sample_rate / tick_rate;
constexpr int32_t startup_cpu_mhz = 230;   // the CPU clock set at start-up

// The start-up steps that prepare the engine and need no device: the embedded module loaded and
// the replayer reset, glow and shape animation set up, the caption blur's division table built,
// the spike-ball mesh converted to native byte order, and the tables derived from the assets
// (the panorama mask's runs, the gallery border's runs). A second call before the next
// engine_reset does nothing. The module and the mesh are converted in place once per process, so
// a call after engine_reset prepares the same engine again.
void engine_prepare();

// Every subsystem back to its state at program start: buffers, schedules, latches, palette,
// renderers, shapes, scenes, mixer, drivers, replayer, clock, output gain and the random
// sequence. The conversions engine_prepare made in place stay made.
void engine_reset();

// What start-up needs from its surroundings, in the order it calls them. The window (SDL) and
// the offline tools each fill one; context is handed back to every operation.
struct StartupHost {
    void* context = nullptr;
    // Devices: SDL, joystick, the screen cleared, caption and cursor. False stops start-up.
    bool (*open_devices)(void* context) = nullptr;
    // The controls' start values: the mixer's volume where there is one.
    void (*init_controls)(void* context, ControlState& controls) = nullptr;
    // Installs a sound driver (the demo answers the audio-mode question with 2).
    void (*select_audio)(void* context) = nullptr;
    // Starts the replayer's clock at tick_rate.
    void (*start_clock)(void* context) = nullptr;
    // Lets the clock advance while start-up waits for the first row (a millisecond's sleep).
    void (*wait)(void* context) = nullptr;
    // Milliseconds, as SDL_GetTicks counts them.
    uint32_t (*ticks)(void* context) = nullptr;
};

// The start-up sequence: the engine reset (the schedules' working copies), the CPU clock, the
// host's devices and controls, the sound driver, engine_prepare, the clock started, a wait until
// the module's first row is playing, the loop's start time and the all-black palette. Returns
// false when the host's devices did not open; loop_start_ticks is then left alone.
bool engine_start(const StartupHost& host, ControlState& controls, uint32_t& loop_start_ticks);

}  // namespace core
