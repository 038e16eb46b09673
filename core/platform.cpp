// The handheld's hardware: CPU clock register, OSS master volume and the menu program.
#include "core/platform.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace core {

namespace {
constexpr unsigned long mixer_read_volume_request = 0x80044D04;   // SOUND_MIXER_READ_VOLUME
constexpr unsigned long mixer_write_volume_request = 0xC0044D04;  // SOUND_MIXER_WRITE_VOLUME
constexpr const char* mixer_device = "/dev/sound/mixer";

struct PlatformState {
    uint16_t last_clock_value = 0;
};
PlatformState state;
}  // namespace

uint16_t cpu_clock_register_value(int32_t mhz)
{
    uint32_t m = static_cast<uint32_t>(mhz) * 3000000u / 7372800u;
    return static_cast<uint16_t>(((m - 8u) << 8) | 8u);
}

void set_cpu_clock(int32_t mhz)
{
    uint16_t value = cpu_clock_register_value(mhz);
    state.last_clock_value = value;
#ifdef MORLAVEX_HANDHELD
    int fd = open("/dev/mem", O_RDWR);
    if (fd < 0) return;
    void* map = mmap(nullptr, 0x10000, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0xC0000000);
    if (map != MAP_FAILED) {
        *reinterpret_cast<volatile uint16_t*>(static_cast<uint8_t*>(map) + 0x910) = value;
        munmap(map, 0x10000);
    }
    close(fd);
#endif
}

uint16_t last_cpu_clock_value() { return state.last_clock_value; }

void platform_reset() { state = PlatformState{}; }

int32_t mixer_volume_word(int32_t left, int32_t right) { return left + (right << 8); }

bool mixer_read_volume(int32_t& left, int32_t& right)
{
    int fd = open(mixer_device, O_RDONLY);
    if (fd < 0) return false;
    int32_t v = 0;
    bool ok = ioctl(fd, mixer_read_volume_request, &v) == 0;
    close(fd);
    if (!ok) return false;
    left = v & 0xFF;
    right = v >> 8;
    return true;
}

bool mixer_write_volume(int32_t left, int32_t right)
{
    int fd = open(mixer_device, O_WRONLY);
    if (fd < 0) return false;
    int32_t v = mixer_volume_word(left, right);
    bool ok = ioctl(fd, mixer_write_volume_request, &v) == 0;
    close(fd);
    return ok;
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

void exec_menu()
{
    if (chdir("/usr/gp2x") != 0) {
        // The exec below fails the same way; nothing else to do.
    }
    execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", static_cast<char*>(nullptr));
}

}  // namespace core
