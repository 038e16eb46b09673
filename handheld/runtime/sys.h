// The few Linux system calls the handheld program makes, in the old ARM convention its kernel
// takes (swi 0x900000 + N, arguments in r0 to r5, the result in r0, -4095 to -1 an error).
#pragma once
#include <cstddef>
#include <cstdint>

namespace sys {

// Call numbers of the kernel's ARM table.
enum Call : uint32_t {
    call_exit = 1,
    call_read = 3,
    call_write = 4,
    call_open = 5,
    call_close = 6,
    call_execve = 11,
    call_chdir = 12,
    call_ioctl = 54,
    call_gettimeofday = 78,
    call_munmap = 91,
    call_nanosleep = 162,
    call_mmap2 = 192,
};

constexpr int32_t o_rdonly = 0, o_wronly = 1, o_rdwr = 2, o_creat = 0100, o_trunc = 01000, o_nonblock = 04000;
constexpr int32_t prot_read = 1, prot_write = 2, map_shared = 1, map_private = 2, map_anonymous = 0x20;

// A result in -4095 .. -1 is an error number.
inline bool failed(intptr_t r) { return static_cast<uintptr_t>(r) >= static_cast<uintptr_t>(-4095); }

intptr_t read(int32_t fd, void* buffer, size_t bytes);
intptr_t write(int32_t fd, const void* buffer, size_t bytes);
int32_t open(const char* path, int32_t flags, int32_t mode = 0);
int32_t close(int32_t fd);
int32_t execve(const char* path, const char* const* argv, const char* const* envp);
int32_t chdir(const char* path);
int32_t ioctl(int32_t fd, uint32_t request, void* argument);
// Microseconds since the epoch, from gettimeofday (Linux 2.4 has no clock_gettime).
int64_t now_us();
// Maps `bytes` at a file offset in 4096-byte pages; null on failure.
void* mmap_pages(size_t bytes, int32_t prot, int32_t flags, int32_t fd, uint32_t page_offset);
int32_t munmap(void* at, size_t bytes);
void sleep_us(int64_t us);
[[noreturn]] void exit(int32_t status);

// Writes a string to a descriptor (messages on standard error).
void print(int32_t fd, const char* text);

}  // namespace sys
