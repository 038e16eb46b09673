// Frames of the whole demo, each computed and presented into a 320x240 screen as the demo does it,
// one getpid() marker after each, for counting instructions and cycles per frame.
// Prints "window position" per frame on stdout; the instruction counter logs one line per marker.
// With a third argument "hash" it also prints each presented screen's FNV-1a checksum, for
// comparing the ARM build's frames with the host build's (built from this file as
// bench_frame_budget); the checksum is then counted too, so budgets are measured without it.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/frame.h"
#include "core/timeline.h"

namespace {

// The screen the frames are presented into (static, like the frame buffers, so that its cache
// footprint is the demo's own).
alignas(16) std::array<uint8_t, base::screen_bytes> screen{};

// The group of a frame: its scene window as "first-last_name", the gallery split where the glow
// begins.
std::string window_label(int32_t p)
{
    const core::SceneWindowInfo* info = core::window_at(p);
    if (!info) return "past_the_end";
    int32_t first = info->range.first, last = info->range.last();
    std::string name = info->name;
    if (info->range.contains(core::glow_first_position)) {
        if (p < core::glow_first_position)
            last = core::glow_first_position - 1;
        else
            first = core::glow_first_position, name += "_glow";
    }
    return std::to_string(first) + "-" + std::to_string(last) + "_" + name;
}

uint32_t fnv1a(std::span<const uint8_t> bytes)
{
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

}  // namespace

int main(int argc, char** argv)
{
    // Frame k is drawn at k * step_ms; the position follows the music at 54 ticks per
    // second and 6 ticks per row, 64 rows to an order.
    int32_t step_ms = argc > 1 ? std::atoi(argv[1]) : 20;
    int32_t last_position = argc > 2 ? std::atoi(argv[2]) : 2999;
    const bool hash = argc > 3 && std::strcmp(argv[3], "hash") == 0;
    if (step_ms <= 0) step_ms = 20;

    core::engine_reset();
    core::engine_prepare();
    getpid();  // start-up is counted apart from the frames

    for (int64_t k = 0;; ++k) {
        int64_t elapsed = k * step_ms;
        int64_t rows = elapsed * 9 / 1000;
        int32_t position = static_cast<int32_t>((rows / 64) * 100 + rows % 64);
        if (position > last_position) break;
        const std::span<const uint8_t> frame = core::frame_compute(position, static_cast<int32_t>(elapsed));
        core::present_rows(screen, frame);
        if (hash)
            std::printf("%s %d %08x\n", window_label(position).c_str(), position, fnv1a(screen));
        else
            std::printf("%s %d\n", window_label(position).c_str(), position);
        getpid();
    }
    return 0;
}
