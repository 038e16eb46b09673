// The module replayer: loading, the tick engine and the song position.
#include "replayer/replayer.h"

#include <atomic>

namespace replayer {

namespace {
// The two words behind music_position: written by the thread that ticks the
// replayer, read once per frame by the main thread, without a lock.
std::atomic<int32_t> order_position{0};
std::atomic<int32_t> row{0};
}  // namespace

int32_t music_load(uint8_t*)
{
    // No loader yet: the position stays 0.
    order_position.store(0, std::memory_order_relaxed);
    row.store(0, std::memory_order_relaxed);
    return 0;
}

int32_t music_position()
{
    int32_t o = order_position.load(std::memory_order_relaxed);
    int32_t r = row.load(std::memory_order_relaxed);
    return o * 100 + r;
}

void replayer_reset()
{
    order_position.store(0, std::memory_order_relaxed);
    row.store(0, std::memory_order_relaxed);
}

}  // namespace replayer
