// Seeking with snapshots: from any snapshot the run goes on exactly as the run from the start
// (every frame, its palette and every sample), seeks land on the frames a whole run has there,
// and a store survives being written out and read back.
#include <gtest/gtest.h>

#include <array>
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
#include "host/snapshot_data.h"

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

// The first region in which the engine's run state differs from snapshot i's, put back for the
// comparison and the engine's own state restored afterwards; "" when they are equal.
std::string region_differing_from(const core::SnapshotStore& store, size_t i)
{
    std::vector<std::byte> live(core::run_state_size()), stored(core::run_state_size());
    core::run_state_save(live);
    core::OfflineRun scratch_run;
    if (!core::snapshot_restore(store, i, scratch_run)) return "(the snapshot does not go back)";
    core::run_state_save(stored);
    core::run_state_load(live);
    size_t at = 0;
    for (const base::StateRegion& r : core::run_state_regions()) {
        if (std::memcmp(live.data() + at, stored.data() + at, r.bytes.size()) != 0) return r.name;
        at += r.bytes.size();
    }
    return "";
}

// From every snapshot, taken back in reverse order (so the engine always holds a later run's
// state when one is put back), the frames up to the next snapshot and their sound are the
// reference's, and the engine arrives at the next snapshot's state to the byte: nothing a run
// carries is missing from the snapshots, and what they leave out no later frame reads. A failure
// names the first region that differs where the next snapshot is taken; where none does, a record
// the frames read is missing from the subsystem table.
TEST_F(Seek, EverySnapshotGoesOnAsTheWholeRun)
{
    const Reference& ref = reference();
    for (size_t i = ref.store.count(); i-- > 0;) {
        Sink sound;
        core::OfflineRun run;
        run.context = &sound;
        run.audio_out = collect;
        std::string error;
        ASSERT_TRUE(core::snapshot_restore(ref.store, i, run, &error)) << "snapshot " << i << ": " << error;
        const int64_t first_sample = core::offline_rendered(run);
        int64_t wrong_frame = -1;
        for (int32_t n = 0; n < core::snapshot_interval && !core::offline_finished(run); ++n) {
            const std::span<const uint8_t> pixels = core::offline_next_frame(run);
            const uint64_t h = frame_hash(pixels);
            // The reduced-flash mode's guard runs on, as in the pass: its state is checked too.
            core::flash_guard(pixels, core::screen_palette(), run.position, run.elapsed_ms);
            if (wrong_frame < 0 && (h != ref.frames[static_cast<size_t>(run.frame)] ||
                                    run.position != ref.positions[static_cast<size_t>(run.frame)]))
                wrong_frame = run.frame;
        }
        const bool sound_equal =
            std::memcmp(sound.samples.data(), ref.sound.samples.data() + first_sample,
                        std::min(sound.samples.size(), ref.sound.samples.size() - first_sample) * 2) == 0;
        if (i + 1 < ref.store.count()) {
            core::frame_settle();
            core::flash_guard_settle();
            core::SnapshotStore again;
            ASSERT_TRUE(core::snapshot_take(run, again, error)) << error;
            const std::span<const std::byte> stored = ref.store.snapshot(i + 1);
            const bool state_equal = std::equal(stored.begin(), stored.end(), again.data.begin(), again.data.end());
            if (!state_equal || wrong_frame >= 0 || !sound_equal) {
                const std::string region = region_differing_from(ref.store, i + 1);
                ADD_FAILURE() << "after snapshot " << i << (wrong_frame >= 0 ? ", from frame " + std::to_string(wrong_frame) : "")
                              << (sound_equal ? "" : ", the sound") << ": "
                              << (region.empty() ? "no registered region differs at the next snapshot"
                                                 : "region \"" + region + "\" differs at the next snapshot");
                return;
            }
        } else {
            ASSERT_LT(wrong_frame, 0) << "after the last snapshot, from frame " << wrong_frame;
            ASSERT_TRUE(sound_equal) << "the sound after the last snapshot";
        }
    }
}

// Export refuses a pointer its region does not declare and import one that names no place, each
// naming the region; a refused import leaves the engine's state as it was.
TEST_F(Seek, ExportAndImportRefuseUnregisteredPointers)
{
    std::vector<std::byte> out(core::run_state_size());
    std::string error;
    ASSERT_TRUE(core::run_state_export(out, error)) << error;

    if constexpr (sizeof(void*) == 8) {
        // An address in the engine's data kept where the frame buffers declare no pointer.
        std::array<std::byte, 8> before;
        std::memcpy(before.data(), core::buffers.work.data() + 64, 8);
        const uint8_t* stray = core::buffers.scratch.data() + 5;
        std::memcpy(core::buffers.work.data() + 64, &stray, sizeof stray);
        EXPECT_FALSE(core::run_state_export(out, error));
        EXPECT_NE(error.find("frame buffers"), std::string::npos) << error;
        EXPECT_NE(error.find("byte 64"), std::string::npos) << error;
        std::memcpy(core::buffers.work.data() + 64, before.data(), 8);
        ASSERT_TRUE(core::run_state_export(out, error)) << error;
    }

    // A declared pointer field whose stored place is beyond every place the engine knows.
    size_t at = 0;
    const base::StateRegion* with_pointer = nullptr;
    for (const base::StateRegion& r : core::run_state_regions()) {
        if (!r.pointers.empty()) {
            with_pointer = &r;
            break;
        }
        at += r.bytes.size();
    }
    ASSERT_NE(with_pointer, nullptr);
    std::vector<std::byte> bad = out;
    const uint32_t nowhere = 0xff000000u;
    std::memcpy(bad.data() + at + with_pointer->pointers[0], &nowhere, sizeof nowhere);
    std::vector<std::byte> before(core::run_state_size()), after(core::run_state_size());
    core::run_state_save(before);
    error.clear();
    EXPECT_FALSE(core::run_state_import(bad, error));
    EXPECT_NE(error.find(with_pointer->name), std::string::npos) << error;
    core::run_state_save(after);
    EXPECT_TRUE(before == after);
    EXPECT_FALSE(core::run_state_import(std::span(out).first(out.size() - 1), error));
    EXPECT_TRUE(core::run_state_import(out, error)) << error;
}

// A seek whose snapshot cannot go back (no 50 fps sound driver in place) reports it with an
// empty frame and leaves the run as it was.
TEST_F(Seek, ASeekThatCannotRestoreSaysSo)
{
    const Reference& ref = reference();
    core::engine_reset();
    core::engine_prepare();
    core::OfflineRun run;
    run.frame = 77;
    EXPECT_TRUE(core::seek_to_frame(ref.store, 100, run).empty());
    EXPECT_EQ(run.frame, 77);
    std::string error;
    EXPECT_FALSE(core::snapshot_restore(ref.store, 2, run, &error));
    EXPECT_FALSE(error.empty());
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
    const core::SnapshotStore& compiled = host::compiled_snapshots();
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
