// The handheld's devices through the program's own system calls.
#include "handheld/device.h"

#include "handheld/runtime/sys.h"

namespace handheld {

namespace {

struct DeviceState {
    const char* folder = nullptr;  // a test build's stand-ins, else null
    char path[256] = {};
};
DeviceState devices;

// The path to open for a device: the real one, or the file of the same last name in the folder.
const char* path_of(const char* real, const char* test_name)
{
    if (!devices.folder) return real;
    int32_t n = 0;
    for (const char* p = devices.folder; *p && n < 200; ++p) devices.path[n++] = *p;
    devices.path[n++] = '/';
    for (const char* p = test_name; *p && n < 255; ++p) devices.path[n++] = *p;
    devices.path[n] = '\0';
    return devices.path;
}

}  // namespace

void devices_in_folder(const char* folder) { devices.folder = folder; }

volatile uint16_t* registers_open()
{
    const int32_t fd = sys::open(path_of(register_block_path(), "mem"), sys::o_rdwr);
    if (sys::failed(fd)) return nullptr;
    // The stand-in file holds the block from its first byte.
    const uint32_t page = devices.folder ? 0 : register_block_physical() / 4096;
    void* map = sys::mmap_pages(register_block_bytes(), sys::prot_read | sys::prot_write, sys::map_shared, fd, page);
    sys::close(fd);  // the mapping stays
    return static_cast<volatile uint16_t*>(map);
}

uint16_t* framebuffer_open()
{
    const int32_t fd = sys::open(path_of(framebuffer_path(), "fb0"), sys::o_rdwr);
    if (sys::failed(fd)) return nullptr;
    void* map = sys::mmap_pages(screen_stride_bytes() * screen_height(), sys::prot_read | sys::prot_write,
                                sys::map_shared, fd, 0);
    sys::close(fd);
    return static_cast<uint16_t*>(map);
}

int32_t sound_open()
{
    const int32_t fd = sys::open(path_of(sound_path(), "dsp"), sys::o_wronly);
    if (sys::failed(fd)) return -1;
    // A stand-in (a file or a pipe) takes none of these; the device takes them all.
    int32_t fragment = fragments(), format = format_s16_le(), stereo = 0, speed = 44100;
    sys::ioctl(fd, dsp_setfragment(), &fragment);
    sys::ioctl(fd, dsp_setfmt(), &format);
    sys::ioctl(fd, dsp_stereo(), &stereo);
    sys::ioctl(fd, dsp_speed(), &speed);
    return fd;
}

bool volume_read(int32_t& left, int32_t& right)
{
    const int32_t fd = sys::open(path_of(mixer_path(), "mixer"), sys::o_rdonly);
    if (sys::failed(fd)) return false;
    int32_t v = 0;
    const bool ok = sys::ioctl(fd, mixer_read_volume(), &v) == 0;
    sys::close(fd);
    if (!ok) return false;
    left = v & 0xFF;
    right = v >> 8;
    return true;
}

bool volume_write(int32_t word)
{
    const int32_t fd = sys::open(path_of(mixer_path(), "mixer"), sys::o_wronly);
    if (sys::failed(fd)) return false;
    const bool ok = sys::ioctl(fd, mixer_write_volume(), &word) == 0;
    sys::close(fd);
    return ok;
}

void wait_vblank(volatile uint16_t* regs)
{
    if (!regs) return;
    const int64_t until = sys::now_us() + vblank_wait_limit_us();
    while ((register_read(regs, vblank_register()) & vblank_bit()) && sys::now_us() < until) {
    }
    while (!(register_read(regs, vblank_register()) & vblank_bit()) && sys::now_us() < until) {
    }
}

void exec_menu(const char* const* envp)
{
    sys::chdir(menu_folder());
    const char* const argv[] = {menu_program(), nullptr};
    sys::execve(menu_program(), argv, envp);
}

}  // namespace handheld
