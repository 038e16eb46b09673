// The engine's run state: every record that a run changes from one frame to the next.
#include "core/run_state.h"

#include <cstring>
#include <vector>

#include "assets/catalog.h"
#include "base/bytes.h"
#include "core/palette_schedule.h"
#include "core/subsystems.h"
#include "replayer/replayer.h"

namespace core {

namespace {

// A place pointers may point into: its first byte and its length.
struct Anchor {
    const std::byte* begin;
    size_t size;
};

template <class T>
Anchor anchor_of(const T& object)
{
    return {reinterpret_cast<const std::byte*>(&object), sizeof object};
}

struct RunStateTables {
    std::vector<base::StateRegion> regions;
    std::vector<Anchor> anchors;  // the regions first, then the assets and the constant tables
    size_t size = 0;
    uint64_t layout = 0;
};

uint64_t fnv1a(uint64_t h, const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

RunStateTables make_tables()
{
    RunStateTables t;
    for (const Subsystem& s : subsystems())
        for (const base::StateRegion& r : s.regions()) t.regions.push_back(r);

    for (const base::StateRegion& r : t.regions) {
        t.anchors.push_back({r.bytes.data(), r.bytes.size()});
        t.size += r.bytes.size();
        t.layout = fnv1a(t.layout ^ 0xcbf29ce484222325ull, r.name, std::strlen(r.name));
        const uint64_t sizes[2] = {r.bytes.size(), r.pointers.size()};
        t.layout = fnv1a(t.layout, sizes, sizeof sizes);
        t.layout = fnv1a(t.layout, r.pointers.data(), r.pointers.size_bytes());
    }
    for (const assets::AssetInfo& a : assets::asset_table)
        t.anchors.push_back({reinterpret_cast<const std::byte*>(a.data), a.size});
    t.anchors.push_back(anchor_of(replayer::sine_wave));
    t.anchors.push_back(anchor_of(replayer::square_wave));
    t.anchors.push_back(anchor_of(base::clamp_ramp));
    t.anchors.push_back(anchor_of(palette_black));
    const uint64_t counts[2] = {assets::asset_count, t.anchors.size()};
    t.layout = fnv1a(t.layout, counts, sizeof counts);
    return t;
}

const RunStateTables& tables()
{
    static const RunStateTables t = make_tables();
    return t;
}

// A pointer as it travels, in 32 bits so that it fits the field on every machine: 0 for null,
// else (anchor + 1) << 24 | offset into the anchor (every anchor is under 16 MiB).
constexpr uint32_t offset_bits = 24;

uint32_t encode(const std::byte* p, bool& known)
{
    known = true;
    if (!p) return 0;
    const std::vector<Anchor>& anchors = tables().anchors;
    for (size_t i = 0; i < anchors.size() && i + 1 < (1u << (32 - offset_bits)); ++i) {
        // One past the end is a place too (an empty range's end).
        const size_t offset = static_cast<size_t>(p - anchors[i].begin);
        if (p >= anchors[i].begin && offset <= anchors[i].size && offset < (1u << offset_bits))
            return static_cast<uint32_t>((i + 1) << offset_bits | offset);
    }
    known = false;
    return 0;
}

bool decode(uint32_t code, const std::byte*& p)
{
    p = nullptr;
    if (code == 0) return true;
    const std::vector<Anchor>& anchors = tables().anchors;
    const size_t index = (code >> offset_bits) - 1;
    const size_t offset = code & ((1u << offset_bits) - 1);
    if (index >= anchors.size() || offset > anchors[index].size) return false;
    p = anchors[index].begin + offset;
    return true;
}

// The code stored in a pointer field: its first four bytes, the rest zero.
void put_code(std::byte* field, uint32_t code)
{
    std::memset(field, 0, sizeof(const std::byte*));
    std::memcpy(field, &code, sizeof code);
}

uint32_t get_code(const std::byte* field)
{
    uint32_t code;
    std::memcpy(&code, field, sizeof code);
    return code;
}

}  // namespace

std::span<const base::StateRegion> run_state_regions() { return tables().regions; }

size_t run_state_size() { return tables().size; }

uint64_t run_state_layout() { return tables().layout; }

void run_state_save(std::span<std::byte> out)
{
    size_t at = 0;
    for (const base::StateRegion& r : tables().regions) {
        std::memcpy(out.data() + at, r.bytes.data(), r.bytes.size());
        at += r.bytes.size();
    }
}

void run_state_load(std::span<const std::byte> in)
{
    size_t at = 0;
    for (const base::StateRegion& r : tables().regions) {
        std::memcpy(r.bytes.data(), in.data() + at, r.bytes.size());
        at += r.bytes.size();
    }
}

namespace {

// Whether a word of a region that no pointer field declares holds an address in the engine's own
// data: a pointer left out of its record's pointer list, which would travel as a raw address and
// mean nothing in another process. Only where addresses are 64 bits wide: there no count, sample
// or pixel run comes near one, while on a 32-bit machine small numbers and addresses overlap.
bool holds_stray_pointer(const base::StateRegion& r, std::span<const std::byte> bytes, uint32_t& offset)
{
    if constexpr (sizeof(void*) < 8) return false;
    const std::vector<Anchor>& anchors = tables().anchors;
    for (uint32_t at = 0; at + sizeof(void*) <= bytes.size(); at += sizeof(void*)) {
        bool declared = false;
        for (uint32_t p : r.pointers) declared |= p == at;
        if (declared) continue;
        const std::byte* p;
        std::memcpy(&p, bytes.data() + at, sizeof p);
        for (const Anchor& a : anchors) {
            if (p >= a.begin && p <= a.begin + a.size) {
                offset = at;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool run_state_export(std::span<std::byte> out, std::string& error)
{
    run_state_save(out);
    size_t at = 0;
    for (const base::StateRegion& r : tables().regions) {
        for (uint32_t offset : r.pointers) {
            std::byte* field = out.data() + at + offset;
            const std::byte* p;
            std::memcpy(&p, field, sizeof p);
            bool known;
            const uint32_t code = encode(p, known);
            if (!known) {
                error = std::string("a pointer of ") + r.name + " at byte " + std::to_string(offset) +
                        " points outside the engine's data";
                return false;
            }
            put_code(field, code);
        }
        uint32_t stray;
        if (holds_stray_pointer(r, out.subspan(at, r.bytes.size()), stray)) {
            error = std::string(r.name) + " holds a pointer at byte " + std::to_string(stray) +
                    " that its region does not declare";
            return false;
        }
        at += r.bytes.size();
    }
    return true;
}

bool run_state_import(std::span<const std::byte> in, std::string& error)
{
    // Every pointer is checked before anything is written, so that a bad state changes nothing.
    if (in.size() < tables().size) {
        error = "the state holds " + std::to_string(in.size()) + " bytes, " + std::to_string(tables().size) +
                " expected";
        return false;
    }
    size_t at = 0;
    for (const base::StateRegion& r : tables().regions) {
        for (uint32_t offset : r.pointers) {
            const std::byte* p;
            if (!decode(get_code(in.data() + at + offset), p)) {
                error = std::string("the pointer of ") + r.name + " at byte " + std::to_string(offset) +
                        " names no place in the engine's data";
                return false;
            }
        }
        at += r.bytes.size();
    }
    run_state_load(in);
    for (const base::StateRegion& r : tables().regions) {
        for (uint32_t offset : r.pointers) {
            const std::byte* p;
            decode(get_code(r.bytes.data() + offset), p);
            std::memcpy(r.bytes.data() + offset, &p, sizeof p);
        }
    }
    return true;
}

}  // namespace core
