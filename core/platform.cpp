// The handheld's hardware as the engine reaches it: the clock value, the volume word, and the
// host's operations that carry them to the devices.
#include "core/platform.h"

namespace core {

namespace {
struct PlatformState {
    uint16_t last_clock_value = 0;
};
PlatformState state;
// Installed by the host, outside the engine's state: a reset does not remove it.
PlatformHost host;
}  // namespace

void platform_install(const PlatformHost& h) { host = h; }

uint16_t cpu_clock_register_value(int32_t mhz)
{
    uint32_t m = static_cast<uint32_t>(mhz) * 3000000u / 7372800u;
    return static_cast<uint16_t>(((m - 8u) << 8) | 8u);
}

void set_cpu_clock(int32_t mhz)
{
    const uint16_t value = cpu_clock_register_value(mhz);
    state.last_clock_value = value;
    if (host.write_clock) host.write_clock(host.context, value);
}

uint16_t last_cpu_clock_value() { return state.last_clock_value; }

void platform_reset() { state = PlatformState{}; }

int32_t mixer_volume_word(int32_t left, int32_t right) { return left + (right << 8); }

bool mixer_read_volume(int32_t& left, int32_t& right)
{
    return host.read_volume && host.read_volume(host.context, left, right);
}

bool mixer_write_volume(int32_t left, int32_t right)
{
    return host.write_volume && host.write_volume(host.context, mixer_volume_word(left, right));
}

void byteswap_words(void* block, int32_t count)
{
    uint8_t* p = static_cast<uint8_t*>(block);
    for (int32_t i = 0; i < count; ++i, p += 4) {
        uint8_t b0 = p[0], b1 = p[1];
        p[0] = p[3];
        p[1] = p[2];
        p[2] = b1;
        p[3] = b0;
    }
}

}  // namespace core
