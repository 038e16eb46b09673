// The sound drivers: they fill the replayer's driver table, routing its voice operations to the mixer.
#pragma once
#include <cstdint>

namespace audio {

// "SDL audio" or "Vantrell NoSound Device 2.0c" once installed; empty before.
const char* driver_name();
// "SDL audio error" after the SDL driver failed to open the device; empty before.
const char* driver_error();
void set_driver_error(const char* text);

// Whether a driver has been installed since the last reset.
bool driver_installed();

// Installs the null driver: the mixer's voice operations, nothing rendered. Returns 1.
int32_t null_driver_open();
// Installs the SDL driver's operations for rate without opening any device: the mix reaches
// only the buffers handed to audio_callback by its caller (offline rendering). Returns 1.
int32_t offline_driver_open(int32_t rate);

// The rate the SDL (or offline) driver was opened at; 0 before.
int32_t driver_rate();

// Empties the replayer's table (do-nothing operations), clears both texts and the rate.
void drivers_reset();

}  // namespace audio
