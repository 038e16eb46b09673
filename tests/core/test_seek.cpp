// Seeking with snapshots: from any snapshot the run goes on exactly as the run from the start
// (every frame, its palette and every sample), seeks land on the frames a whole run has there,
// and a store survives being written out and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/flash_guard.h"
#include "core/frame.h"
#include "core/offline.h"
#include "core/run_state.h"
#include "core/seek.h"
#include "core/timeline.h"
#include "core/video.h"
#include "tools/snapshot_data.h"

namespace {

uint64_t hash_bytes(uint64_t h, const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// What a frame shows: its pixels and the palette it is shown with.
uint64_t frame_hash(std::span<const uint8_t> frame)
{
    const uint64_t h = hash_bytes(14695981039346656037ull, frame.data(), frame.size());
    return hash_bytes(h, core::screen_palette().data(), 768);
}

struct Sink {
    std::vector<int16_t> samples;
};
void collect(void* context, std::span<const int16_t> block)
{
    auto& sink = *static_cast<Sink*>(context);
    sink.samples.insert(sink.samples.end(), block.begin(), block.end());
}

// The whole demo at 50 frames a second from the start, every frame's hash and position and every
// sample; and the store of snapshots a pass makes of it.
struct Reference {
    std::vector<uint64_t> frames;
    std::vector<int32_t> positions;
    Sink sound;
    core::SnapshotStore store;
};

const Reference& reference()
{
    static const Reference r = [] {
        Reference ref;
        core::OfflineRun run;
        run.context = &ref.sound;
        run.audio_out = collect;
        core::offline_start(run);
        do {
            ref.frames.push_back(frame_hash(core::offline_next_frame(run)));
            ref.positions.push_back(run.position);
        } while (!core::offline_finished(run));
        core::SnapshotPass pass;
        EXPECT_TRUE(core::snapshot_pass_extend(pass, INT64_MAX, INT64_MAX, false));
        ref.store = pass.store;
        return ref;
    }();
    return r;
}

class Seek : public ::testing::Test {
protected:
    // A snapshot goes back into an engine started as a 50 fps run starts (its sound driver and
    // clock in place), here one that has run elsewhere.
    void SetUp() override
    {
        core::OfflineRun run;
        core::offline_start(run);
        core::offline_run_to(run, 1234);
    }
    void TearDown() override { core::engine_reset(); }
};

TEST_F(Seek, ThePassCoversTheWholeDemo)
{
    const Reference& ref = reference();
    ASSERT_TRUE(ref.store.complete);
    ASSERT_EQ(ref.store.frames(), static_cast<int64_t>(ref.frames.size()));
    EXPECT_EQ(ref.store.count(), ref.frames.size() / core::snapshot_interval + 1);
    for (size_t k = 0; k < ref.frames.size(); ++k) ASSERT_EQ(ref.store.positions[k], ref.positions[k]) << k;
    EXPECT_GT(ref.positions.back(), core::last_position);
    // A second apart, compressed: the whole store stays well under the page's 24 MB.
    EXPECT_LT(ref.store.data.size(), 24u << 20);
}

// From every snapshot, taken back in reverse order (so the engine always holds a later run's
// state when one is put back), the frames up to the next snapshot and their sound are the
// reference's, and the engine arrives at the next snapshot's state to the byte: nothing a run
// carries is missing from the snapshots, and what they leave out no later frame reads.
TEST_F(Seek, EverySnapshotGoesOnAsTheWholeRun)
{
    const Reference& ref = reference();
    for (size_t i = ref.store.count(); i-- > 0;) {
        Sink sound;
        core::OfflineRun run;
        run.context = &sound;
        run.audio_out = collect;
        ASSERT_TRUE(core::snapshot_restore(ref.store, i, run)) << "snapshot " << i;
        const int64_t first_sample = core::offline_rendered(run);
        for (int32_t n = 0; n < core::snapshot_interval && !core::offline_finished(run); ++n) {
            const std::span<const uint8_t> pixels = core::offline_next_frame(run);
            const uint64_t h = frame_hash(pixels);
            ASSERT_EQ(h, ref.frames[static_cast<size_t>(run.frame)]) << "snapshot " << i << ", frame " << run.frame;
            // The reduced-flash mode's guard runs on, as in the pass: its state is checked too.
            core::flash_guard(pixels, core::screen_palette(), run.position, run.elapsed_ms);
            ASSERT_EQ(run.position, ref.positions[static_cast<size_t>(run.frame)]);
        }
        ASSERT_EQ(std::memcmp(sound.samples.data(), ref.sound.samples.data() + first_sample,
                              std::min(sound.samples.size(), ref.sound.samples.size() - first_sample) * 2),
                  0)
            << "the sound after snapshot " << i;
        if (i + 1 < ref.store.count()) {
            core::frame_settle();
            core::flash_guard_settle();
            core::SnapshotStore again;
            std::string error;
            ASSERT_TRUE(core::snapshot_take(run, again, error)) << error;
            const std::span<const std::byte> stored = ref.store.snapshot(i + 1);
            EXPECT_TRUE(std::equal(stored.begin(), stored.end(), again.data.begin(), again.data.end()))
                << "the state reached from snapshot " << i;
        }
    }
}

// Seeks to a table of frames, backwards and forwards in a row: each lands on the reference's
// frame, and the sound from its moment on is the reference's.
TEST_F(Seek, SeeksLandOnTheWholeRunsFrames)
{
    const Reference& ref = reference();
    const int64_t last = ref.store.frames() - 1;
    const int64_t targets[] = {0, 49, 10, 5000, 4999, 5001, 100, 99, last - 49, last, 2500, last + 1000};
    for (int64_t target : targets) {
        core::OfflineRun run;
        const uint64_t h = frame_hash(core::seek_to_frame(ref.store, target, run));
        const int64_t k = std::min(target, last);
        ASSERT_EQ(run.frame, k);
        EXPECT_EQ(h, ref.frames[static_cast<size_t>(k)]) << "frame " << k;
        const std::span<const int16_t> rest = core::offline_rest_of_buffer(run);
        const size_t from = static_cast<size_t>(core::sample_at_ms(run.elapsed_ms));
        ASSERT_LE(from + rest.size(), ref.sound.samples.size());
        EXPECT_EQ(std::memcmp(rest.data(), ref.sound.samples.data() + from, rest.size_bytes()), 0) << "frame " << k;
    }
}

TEST_F(Seek, TargetsByPositionAndTime)
{
    const Reference& ref = reference();
    const int64_t at_1800 = core::frame_at_position(ref.store, 1800);
    ASSERT_GE(at_1800, 0);
    EXPECT_GE(ref.positions[static_cast<size_t>(at_1800)], 1800);
    EXPECT_LT(ref.positions[static_cast<size_t>(at_1800 - 1)], 1800);
    EXPECT_EQ(core::frame_at_position(ref.store, 0), 0);
    EXPECT_EQ(core::frame_at_position(ref.store, 99999), ref.store.frames() - 1);
    // Frame k is on screen from k x 20 ms.
    EXPECT_EQ(core::frame_at_ms(ref.store, 0), 0);
    EXPECT_EQ(core::frame_at_ms(ref.store, 19), 0);
    EXPECT_EQ(core::frame_at_ms(ref.store, 83500), 4175);
    EXPECT_EQ(core::frame_at_ms(ref.store, -5), 0);
    EXPECT_EQ(core::frame_at_ms(ref.store, 10'000'000), ref.store.frames() - 1);
    // A position's time is its frame's; unknown while a pass has not reached it yet.
    EXPECT_EQ(core::time_at_position(ref.store, 1800), at_1800 * 20);
    core::SnapshotStore partial;
    partial.positions = {0, 0, 5, 9};
    EXPECT_EQ(core::time_at_position(partial, 5), 40);
    EXPECT_EQ(core::time_at_position(partial, 10), -1);
}

// The store compiled into the programs was made at build time by another process, with every
// address elsewhere: its bytes are the ones this process's pass makes, pointers and all.
TEST_F(Seek, TheCompiledStoreIsThePasssStore)
{
    const Reference& ref = reference();
    const core::SnapshotStore& compiled = tools::compiled_snapshots();
    ASSERT_TRUE(compiled.complete);
    EXPECT_EQ(compiled.positions, ref.store.positions);
    EXPECT_EQ(compiled.offsets, ref.store.offsets);
    EXPECT_TRUE(compiled.data == ref.store.data);
}

TEST_F(Seek, AStoreReadsBackAndRefusesWhatIsNotOne)
{
    const Reference& ref = reference();
    const std::vector<std::byte> bytes = core::snapshot_store_write(ref.store);
    core::SnapshotStore back;
    ASSERT_TRUE(core::snapshot_store_read(bytes, back));
    EXPECT_EQ(back.positions, ref.store.positions);
    EXPECT_EQ(back.offsets, ref.store.offsets);
    EXPECT_TRUE(back.data == ref.store.data);
    EXPECT_TRUE(back.complete);

    std::vector<std::byte> cut(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(core::snapshot_store_read(cut, back));
    std::vector<std::byte> other = bytes;
    other[8] ^= std::byte{1};  // the layout fingerprint of another engine
    EXPECT_FALSE(core::snapshot_store_read(other, back));
    EXPECT_FALSE(core::snapshot_store_read({}, back));
}

}  // namespace
