// The buttons: CPU clock, volume and quit, as the handheld's joystick buttons number them.
#include "core/controls.h"

#include <algorithm>

#include "audio/output_gain.h"
#include "core/platform.h"

namespace core {

// Clock steps 10 MHz within 100..300 (295 up gives 300), volume moves both channels by 10 within
// 0..99 (95 up gives 99), either quit button adds one request, and any other button changes
// nothing.
void apply_button(ControlState& c, int32_t button)
{
    switch (button) {
    case button_clock_down: c.cpu_mhz = std::max(c.cpu_mhz - 10, 100); break;
    case button_clock_up: c.cpu_mhz = std::min(c.cpu_mhz + 10, 300); break;
    case button_quit:
    case button_quit_alt: ++c.quit_requests; break;
    case button_volume_up:
        c.mixer_right = std::min(c.mixer_right + 10, 99);
        c.mixer_left = std::min(c.mixer_left + 10, 99);
        break;
    case button_volume_down:
        c.mixer_right = std::max(c.mixer_right - 10, 0);
        c.mixer_left = std::max(c.mixer_left - 10, 0);
        break;
    default: break;
    }
}

void controls_write(const ControlState& c)
{
    // When there is no hardware mixer, or writing to it fails, the volume goes to the software
    // gain as the channels' mean: 99 and 89 give 94.
    if (!c.hardware_mixer || !mixer_write_volume(c.mixer_left, c.mixer_right))
        audio::set_output_gain((c.mixer_left + c.mixer_right) / 2);
    set_cpu_clock(c.cpu_mhz);
}

void on_button_down(ControlState& c, int32_t button)
{
    apply_button(c, button);
    controls_write(c);
}

void controls_init(ControlState& c)
{
    c = ControlState{};
    // Defaults first; whether the mixer answers decides where every later volume change goes.
    c.hardware_mixer = mixer_read_volume(c.mixer_left, c.mixer_right);
    if (!c.hardware_mixer) audio::set_output_gain(audio::output_gain_max);
}

}  // namespace core
