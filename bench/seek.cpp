// Seeking with the compiled-in snapshots: the time from a target to its frame (the nearest
// snapshot put back, the frames from there drawn), over 50 targets spread by a fixed random
// sequence across the demo; the slowest is the figure that matters. Also what the snapshots
// weigh, and what making them all takes (the page makes them itself).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "core/offline.h"
#include "core/seek.h"
#include "host/snapshot_data.h"

namespace {

// 50 frames of the demo, the same every run.
std::vector<int64_t> targets(int64_t frames)
{
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int64_t> any(0, frames - 1);
    std::vector<int64_t> t(50);
    for (int64_t& k : t) k = any(random);
    return t;
}

// Each iteration seeks to the next of the 50 targets; the counters give the slowest seek and the
// store's size.
void seek_random_targets(benchmark::State& state)
{
    const core::SnapshotStore& store = host::compiled_snapshots();
    core::OfflineRun run;
    core::offline_start(run);  // the engine as a 50 fps run starts it
    const std::vector<int64_t> t = targets(store.frames());
    size_t next = 0;
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(core::seek_to_frame(store, t[next], run).data());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, ms);
        next = (next + 1) % t.size();
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["store_bytes"] = static_cast<double>(store.data.size());
    state.counters["snapshots"] = static_cast<double>(store.count());
}
BENCHMARK(seek_random_targets)->Unit(benchmark::kMillisecond)->Iterations(50);

// The worst case by construction: the frame just before a snapshot, 99 frames to draw.
void seek_worst_case(benchmark::State& state)
{
    const core::SnapshotStore& store = host::compiled_snapshots();
    core::OfflineRun run;
    core::offline_start(run);
    double slowest = 0;
    int64_t k = core::snapshot_interval - 1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(core::seek_to_frame(store, k, run).data());
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        k = (k + core::snapshot_interval) % (store.frames() - 1);
    }
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(seek_worst_case)->Unit(benchmark::kMillisecond)->Iterations(100);

// Making every snapshot of the demo, as the page does beside what it shows.
void make_all_snapshots(benchmark::State& state)
{
    for (auto _ : state) {
        core::SnapshotPass pass;
        core::snapshot_pass_extend(pass, INT64_MAX, INT64_MAX, false);
        state.counters["store_bytes"] = static_cast<double>(pass.store.data.size());
    }
}
BENCHMARK(make_all_snapshots)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
