// A piece of a subsystem's run state seen as bytes, so that a snapshot of the whole engine can be
// taken and put back: each subsystem names the records a run changes from frame to frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace base {

struct StateRegion {
    const char* name;
    std::span<std::byte> bytes;
    // Byte offsets within `bytes` of the pointer fields. Every such pointer is null or points into
    // the engine's own data (a state record, a compiled-in asset, a constant table), so that a
    // snapshot that leaves the process can store it as a place in that data instead of an address.
    std::span<const uint32_t> pointers = {};
};

// A record is registered whole, and only a record that is nothing but its bytes can be: no owner
// (a vector, a string, a unique_ptr) whose copy would share or leak what it owns. A field that
// breaks this stops the build here instead of leaving the snapshots quietly incomplete.
template <class T>
std::span<std::byte> bytes_of(T& record)
{
    static_assert(std::is_trivially_copyable_v<T>, "a state region must be copyable as bytes");
    return {reinterpret_cast<std::byte*>(&record), sizeof record};
}

}  // namespace base
