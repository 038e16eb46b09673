// The sound-driver table through which the replayer reaches the mixer, and the drivers that fill it.
#pragma once
#include <cstdint>

namespace audio {

// Operations in slot order. A freshly reset table holds harmless do-nothing operations, so a
// replayer that runs without an installed driver never calls through an empty slot.
struct SoundDriver {
    int32_t (*define_sample)(int32_t sample, const int8_t* data, int32_t length, int32_t loop_start,
                             int32_t loop_end, int32_t looped);
    void (*stop_output)();
    void (*set_period)(int32_t period);
    void (*set_voice_count)(int32_t count);
    void (*close_output)();
    void (*set_offset)(int32_t offset);
    void (*select_voice)(int32_t voice);
    void (*set_panning)(int32_t panning);
    void (*init_output)();
    void (*start_sample)(int32_t sample);
    void (*start_output)();
    void (*set_master_volume)(int32_t volume);
    void (*set_volume)(int32_t volume);
};

extern SoundDriver sound_driver;
// "SDL audio" or "Vantrell NoSound Device 2.0c" once installed; empty before.
extern const char* driver_name;
// "SDL audio error" after the SDL driver failed to open the device; empty before.
extern const char* driver_error;

// Whether a driver has been installed since the last reset.
bool driver_installed();

// Opens the SDL audio device (paused) at rate: signed 16-bit mono at 44100 and above, unsigned
// 8-bit mono below, 2048-sample buffers, audio_callback as callback. 1 on success; on failure
// nothing is installed and driver_error is set.
int32_t sdl_driver_open(int32_t rate);
// Installs the null driver: the mixer's voice operations, nothing rendered. Returns 1.
int32_t null_driver_open();
// Installs the SDL driver's operations for rate without opening any device: the mix reaches
// only the buffers handed to audio_callback by its caller (offline rendering). Returns 1.
int32_t offline_driver_open(int32_t rate);

// The rate the SDL (or offline) driver was opened at; 0 before.
int32_t driver_rate();

// Empties the table (do-nothing operations), clears both texts and the rate.
void sound_driver_reset();

}  // namespace audio
