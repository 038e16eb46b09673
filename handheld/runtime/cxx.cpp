// What the C++ compiler and library headers expect of a runtime: operator new and delete, the
// library's error exits, static destructors' registration, and the std::string members the
// library would otherwise take from its shared object.
//
// Memory: blocks of 64 KiB and more are mapped one by one and unmapped when deleted (the vectors
// that grow); smaller ones come from an arena that is never given back (start-up objects and
// short strings; about what the program needs once).
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "handheld/runtime/sys.h"

namespace {

constexpr size_t large_block = 64 * 1024;
constexpr size_t arena_bytes = 1024 * 1024;
constexpr size_t header = 8;  // the block's size, keeping the eight-byte alignment

struct ArenaState {
    alignas(8) uint8_t bytes[arena_bytes];
    size_t used = 0;
};
ArenaState arena;

[[noreturn]] void fail(const char* why)
{
    sys::print(2, "morlavex: ");
    sys::print(2, why);
    sys::print(2, "\n");
    sys::exit(134);
}

void* allocate(size_t n)
{
    const size_t total = (n + header + 7) & ~size_t{7};
    uint8_t* block = nullptr;
    if (total >= large_block) {
        block = static_cast<uint8_t*>(sys::mmap_pages((total + 4095) & ~size_t{4095}, sys::prot_read | sys::prot_write,
                                                      sys::map_private | sys::map_anonymous, -1, 0));
        if (!block) fail("out of memory");
    } else {
        if (arena_bytes - arena.used < total) fail("out of memory (the small-object arena)");
        block = arena.bytes + arena.used;
        arena.used += total;
    }
    *reinterpret_cast<size_t*>(block) = total;
    return block + header;
}

void release(void* p)
{
    if (!p) return;
    uint8_t* block = static_cast<uint8_t*>(p) - header;
    const size_t total = *reinterpret_cast<size_t*>(block);
    if (total >= large_block) sys::munmap(block, (total + 4095) & ~size_t{4095});
}

}  // namespace

void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }

namespace std {
void __throw_bad_alloc() { fail("out of memory"); }
void __throw_length_error(const char* what) { fail(what); }
void __throw_logic_error(const char* what) { fail(what); }
void __throw_out_of_range(const char* what) { fail(what); }
void __throw_out_of_range_fmt(const char* what, ...) { fail(what); }
void __throw_invalid_argument(const char* what) { fail(what); }
void __throw_bad_array_new_length() { fail("bad array length"); }

// The string members the headers declare as instantiated in the library.
template class basic_string<char>;
}  // namespace std

extern "C" {
// Static objects live until the process is replaced or exits: nothing to run at the end.
void* __dso_handle = nullptr;
int __aeabi_atexit(void*, void (*)(void*), void*) { return 0; }
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void __cxa_pure_virtual() { fail("pure virtual call"); }
// One thread: nothing to order.
void __sync_synchronize() {}
}
