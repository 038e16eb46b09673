// The handheld's hardware: CPU clock register, OSS master volume and the menu program.
#pragma once
#include <cstdint>

namespace core {

// The 16-bit PLL setting for a clock in MHz: high byte m - 8, low byte 8,
// where m = mhz * 3000000 / 7372800 in unsigned 32-bit arithmetic.
uint16_t cpu_clock_register_value(int32_t mhz);

// Programs the CPU clock. The register is written only in the handheld build;
// everywhere else physical address 0xC0000910 may be device memory, so the
// value is computed and nothing is written.
void set_cpu_clock(int32_t mhz);

// The value last computed by set_cpu_clock (for tests and the desktop); 0 after a reset.
uint16_t last_cpu_clock_value();
void platform_reset();

// The OSS volume word: left in the low byte, right in the next.
int32_t mixer_volume_word(int32_t left, int32_t right);

// Reads the master volume from "/dev/sound/mixer"; false when there is no such mixer.
bool mixer_read_volume(int32_t& left, int32_t& right);

// Writes the master volume; false when the mixer cannot be opened.
bool mixer_write_volume(int32_t left, int32_t right);

// Reverses the byte order of each of `count` 32-bit words in place; nothing when count <= 0.
void byteswap_words(void* block, int32_t count);

// Changes to "/usr/gp2x" and replaces the process with the menu program.
// Returns only when that fails.
void exec_menu();

}  // namespace core
