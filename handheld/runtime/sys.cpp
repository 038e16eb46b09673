// The system calls through the old ARM convention: the call number is the swi's immediate, so no
// register carries it (the kernel of the handheld's stock firmware has no other entry).
#include "handheld/runtime/sys.h"

namespace sys {

namespace {

// The call number is a template argument because the swi instruction takes it as an immediate,
// which must be known when compiling; unused arguments go to the kernel as zero.
template <uint32_t N>
inline intptr_t call(uintptr_t a0 = 0, uintptr_t a1 = 0, uintptr_t a2 = 0, uintptr_t a3 = 0, uintptr_t a4 = 0,
                     uintptr_t a5 = 0)
{
    register uintptr_t r0 asm("r0") = a0;
    register uintptr_t r1 asm("r1") = a1;
    register uintptr_t r2 asm("r2") = a2;
    register uintptr_t r3 asm("r3") = a3;
    register uintptr_t r4 asm("r4") = a4;
    register uintptr_t r5 asm("r5") = a5;
    // r0 is read and written because the kernel leaves the result there; the memory clobber keeps
    // the compiler from caching, across the call, memory the kernel reads or writes through the
    // pointers passed.
    asm volatile("swi %[number]"
                 : "+r"(r0)
                 : [number] "i"(0x900000 + N), "r"(r1), "r"(r2), "r"(r3), "r"(r4), "r"(r5)
                 : "memory");
    return static_cast<intptr_t>(r0);
}

uintptr_t word(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

intptr_t read(int32_t fd, void* buffer, size_t bytes) { return call<call_read>(fd, word(buffer), bytes); }
intptr_t write(int32_t fd, const void* buffer, size_t bytes) { return call<call_write>(fd, word(buffer), bytes); }
int32_t open(const char* path, int32_t flags, int32_t mode) { return call<call_open>(word(path), flags, mode); }
int32_t close(int32_t fd) { return call<call_close>(fd); }
int32_t execve(const char* path, const char* const* argv, const char* const* envp)
{
    return call<call_execve>(word(path), word(argv), word(envp));
}
int32_t chdir(const char* path) { return call<call_chdir>(word(path)); }
int32_t ioctl(int32_t fd, uint32_t request, void* argument) { return call<call_ioctl>(fd, request, word(argument)); }

int64_t now_us()
{
    int32_t tv[2] = {0, 0};  // seconds, microseconds
    call<call_gettimeofday>(word(tv), 0);
    // A timeval of {5, 250000} gives 5250000.
    return static_cast<int64_t>(tv[0]) * 1000000 + tv[1];
}

void* mmap_pages(size_t bytes, int32_t prot, int32_t flags, int32_t fd, uint32_t page_offset)
{
    // Address 0 lets the kernel choose where the mapping goes; mmap2 takes the offset in 4096-byte
    // pages, not bytes.
    const intptr_t r = call<call_mmap2>(0, bytes, prot, flags, fd, page_offset);
    // An address can be above 2^31, so a negative value alone does not mean failure; only -4095 to
    // -1 does.
    return failed(r) ? nullptr : reinterpret_cast<void*>(r);
}

int32_t munmap(void* at, size_t bytes) { return call<call_munmap>(word(at), bytes); }

void sleep_us(int64_t us)
{
    if (us <= 0) return;
    // Seconds and nanoseconds: 1500000 us becomes {1, 500000000}; the nanosecond part stays below
    // 10^9, so it fits in 32 bits.
    int32_t ts[2] = {static_cast<int32_t>(us / 1000000), static_cast<int32_t>(us % 1000000 * 1000)};
    // With no remaining-time pointer, a sleep cut short by a signal is not resumed.
    call<call_nanosleep>(word(ts), 0);
}

void exit(int32_t status)
{
    // The loop lets the compiler see that this function, declared noreturn, never returns.
    for (;;) call<call_exit>(status);
}

void print(int32_t fd, const char* text)
{
    size_t n = 0;
    while (text[n]) ++n;
    write(fd, text, n);
}

}  // namespace sys

extern "C" [[noreturn]] void sys_exit(int32_t status) { sys::exit(status); }
