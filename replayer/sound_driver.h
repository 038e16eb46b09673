// The sound-driver table: the only way the replayer reaches whatever makes its notes heard.
// A driver (audio/) fills the table when it is installed.
#pragma once
#include <cstdint>

namespace replayer {

// Operations in slot order. A freshly reset table holds harmless do-nothing operations, so a
// replayer that runs without an installed driver never calls through an empty slot.
struct SoundDriver {
    int32_t (*define_sample)(int32_t sample, const int8_t* data, int32_t length, int32_t loop_start,
                             int32_t loop_end, int32_t looped);
    void (*set_period)(int32_t period);
    void (*set_voice_count)(int32_t count);
    void (*close_output)();  // no caller in the demo: shutdown goes through SDL_Quit
    void (*set_offset)(int32_t offset);
    void (*select_voice)(int32_t voice);
    void (*set_panning)(int32_t panning);
    void (*init_output)();
    void (*start_sample)(int32_t sample);
    void (*start_output)();
    void (*set_master_volume)(int32_t volume);
    void (*set_volume)(int32_t volume);
};

// The table with every slot doing nothing (define_sample answers 1).
extern const SoundDriver empty_sound_driver;

extern SoundDriver sound_driver;

// Empties the table.
void sound_driver_reset();

}  // namespace replayer
