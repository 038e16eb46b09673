// The GP2X as this program uses it: each fact about the device (paths, register offsets, bits,
// modes) behind one small named function, so that a wrong one is one line to correct; and the
// devices opened through them. None of these facts has been checked on a device here.
#pragma once
#include <cstdint>

namespace handheld {

// --- facts --------------------------------------------------------------------------------------
constexpr const char* framebuffer_path() { return "/dev/fb0"; }
constexpr const char* register_block_path() { return "/dev/mem"; }
constexpr const char* sound_path() { return "/dev/dsp"; }
constexpr const char* mixer_path() { return "/dev/sound/mixer"; }
constexpr const char* menu_folder() { return "/usr/gp2x"; }
constexpr const char* menu_program() { return "/usr/gp2x/gp2xmenu"; }

constexpr uint32_t register_block_physical() { return 0xC0000000u; }
constexpr uint32_t register_block_bytes() { return 0x10000u; }
constexpr uint32_t clock_register() { return 0x910; }          // the PLL setting
constexpr uint32_t vblank_register() { return 0x1182; }
constexpr uint16_t vblank_bit() { return 1u << 4; }            // set during the vertical blank
constexpr int32_t vblank_wait_limit_us() { return 25000; }     // more than a 50 Hz refresh

constexpr int32_t screen_width() { return 320; }
constexpr int32_t screen_height() { return 240; }
constexpr int32_t screen_stride_bytes() { return 640; }        // 16-bit RGB 565 pixels
constexpr int32_t frame_first_row() { return 20; }             // the 320x200 frame's place

// A button as SDL's joystick button index, the register holding its pin and the pin's bit; the
// pin reads 0 while the button is held.
struct ButtonPin {
    int32_t button;
    uint32_t reg;
    uint16_t bit;
};
constexpr ButtonPin button_pins[] = {
    {10, 0x1184, 1u << 10},  // left shoulder: CPU clock down
    {11, 0x1184, 1u << 11},  // right shoulder: CPU clock up
    {13, 0x1184, 1u << 13},  // B: quit
    {15, 0x1184, 1u << 15},  // Y: quit
    {16, 0x1186, 1u << 7},   // volume up
    {17, 0x1186, 1u << 6},   // volume down
};

// OSS requests (Linux's soundcard.h, ARM).
constexpr uint32_t dsp_reset() { return 0x00005000; }          // SNDCTL_DSP_RESET
constexpr uint32_t dsp_speed() { return 0xC0045002; }          // SNDCTL_DSP_SPEED
constexpr uint32_t dsp_stereo() { return 0xC0045003; }         // SNDCTL_DSP_STEREO
constexpr uint32_t dsp_setfmt() { return 0xC0045005; }         // SNDCTL_DSP_SETFMT
constexpr uint32_t dsp_setfragment() { return 0xC004500A; }    // SNDCTL_DSP_SETFRAGMENT
constexpr uint32_t dsp_getospace() { return 0x8010500C; }      // SNDCTL_DSP_GETOSPACE
constexpr uint32_t dsp_getodelay() { return 0x80045017; }      // SNDCTL_DSP_GETODELAY
constexpr uint32_t fionread() { return 0x541B; }               // bytes waiting in a pipe
constexpr int32_t format_s16_le() { return 0x10; }             // AFMT_S16_LE
constexpr int32_t fragments() { return 8 << 16 | 11; }         // eight of 2048 bytes
// The volume requests as the demo always made them (channel 4: Linux names it PCM).
constexpr uint32_t mixer_read_volume() { return 0x80044D04; }
constexpr uint32_t mixer_write_volume() { return 0xC0044D04; }

// --- the devices --------------------------------------------------------------------------------

// Where the devices are: their real paths, or (a test build's option) files of the same names in
// a folder: fb0, mem (the register block from its start), dsp, mixer.
void devices_in_folder(const char* folder);

// The register block, mapped; null when it cannot be.
volatile uint16_t* registers_open();
inline uint16_t register_read(volatile uint16_t* regs, uint32_t offset) { return regs[offset >> 1]; }
inline void register_write(volatile uint16_t* regs, uint32_t offset, uint16_t v) { regs[offset >> 1] = v; }

// The framebuffer, mapped as 320x240 565 pixels; null when it cannot be.
uint16_t* framebuffer_open();

// The sound device, set to 44100 Hz signed 16-bit mono; -1 when there is none.
int32_t sound_open();

// The mixer's master volume, the device opened for each call as the firmware's programs do.
bool volume_read(int32_t& left, int32_t& right);
bool volume_write(int32_t word);

// Waits for the start of the next vertical blank, at most vblank_wait_limit_us.
void wait_vblank(volatile uint16_t* regs);

// Changes to the menu's folder and replaces the process with the menu; returns only on failure.
void exec_menu(const char* const* envp);

}  // namespace handheld
