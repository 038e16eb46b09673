// The handheld's hardware as the engine reaches it: the CPU clock register and the OSS master
// volume, through operations the host installs (the handheld's own; none on the desktop, the page
// and the tools, where the clock is only computed and there is no hardware mixer).
#pragma once
#include <cstdint>

namespace core {

// What a host does with the hardware; a null operation means the host has no such device.
struct PlatformHost {
    void* context = nullptr;
    // Reads the master volume (left, right 0..99); false when there is no mixer.
    bool (*read_volume)(void* context, int32_t& left, int32_t& right) = nullptr;
    // Writes the master volume word (mixer_volume_word); false when the mixer cannot be written.
    bool (*write_volume)(void* context, int32_t word) = nullptr;
    // Writes the 16-bit PLL setting into the clock register.
    void (*write_clock)(void* context, uint16_t value) = nullptr;
};

// Installs the host's operations (kept across engine resets); a default PlatformHost removes them.
void platform_install(const PlatformHost& host);

// The 16-bit PLL setting for a clock in MHz: high byte m - 8, low byte 8,
// where m = mhz * 3000000 / 7372800 in unsigned 32-bit arithmetic.
uint16_t cpu_clock_register_value(int32_t mhz);

// Programs the CPU clock: the value is computed, kept, and written where the host has the register.
void set_cpu_clock(int32_t mhz);

// The value last computed by set_cpu_clock (for tests and the desktop); 0 after a reset.
uint16_t last_cpu_clock_value();
void platform_reset();

// The OSS volume word: left in the low byte, right in the next.
int32_t mixer_volume_word(int32_t left, int32_t right);

// Reads the master volume; false when the host has no mixer.
bool mixer_read_volume(int32_t& left, int32_t& right);

// Writes the master volume; false when the host has no mixer or it cannot be written.
bool mixer_write_volume(int32_t left, int32_t right);

// Reverses the byte order of each of `count` 32-bit words in place; nothing when count <= 0.
void byteswap_words(void* block, int32_t count);

}  // namespace core
