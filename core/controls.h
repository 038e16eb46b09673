// The buttons: CPU clock, volume and quit, as the handheld's joystick buttons number them.
#pragma once
#include <cstdint>

namespace core {

struct ControlState {
    int32_t cpu_mhz = 230;
    int32_t mixer_left = 99;
    int32_t mixer_right = 99;
    int32_t quit_requests = 0;
    bool hardware_mixer = false;  // an OSS mixer answered at start-up
};

constexpr int32_t button_clock_down = 10;
constexpr int32_t button_clock_up = 11;
constexpr int32_t button_quit = 13;
constexpr int32_t button_quit_alt = 15;
constexpr int32_t button_volume_up = 16;
constexpr int32_t button_volume_down = 17;

// The button's effect on the control values alone (caps and floors included).
void apply_button(ControlState& controls, int32_t button);

// The volume written and the clock set, as after every button: without a hardware mixer the
// volume goes to the software gain.
void controls_write(const ControlState& controls);

// A button-down event: the effect, then the volume written and the clock set, whatever the button.
void on_button_down(ControlState& controls, int32_t button);

// Start-up: the volume as the mixer reports it, or the software gain's full scale.
void controls_init(ControlState& controls);

}  // namespace core
