// Seeking: snapshots of the offline run at 50 frames a second, and runs to any frame from them.
#include "core/seek.h"

#include <algorithm>
#include <cstring>

#include "audio/audio_mode.h"
#include "base/lz.h"
#include "core/engine.h"
#include "core/flash_guard.h"
#include "core/frame.h"
#include "core/run_state.h"
#include "core/timeline.h"

namespace core {

namespace {

// What a snapshot holds besides the engine's run state: the run's counters and its last buffer
// (a seek plays the rest of it first).
struct RunCounters {
    // These four counters, with the run's last buffer, are all a snapshot adds to the engine's run
    // state; snapshot_restore copies them back into the OfflineRun field by field and sets its fps
    // itself.
    int64_t frame;
    int64_t callbacks;
    int32_t elapsed_ms;
    int32_t position;
};
// The run's last buffer in bytes; every snapshot is laid out as counters, then this block, then
// the exported run state, and take and restore both depend on that order.
constexpr size_t block_bytes = offline_buffer_samples * sizeof(int16_t);

size_t snapshot_bytes() { return sizeof(RunCounters) + block_bytes + run_state_size(); }

// One buffer for exporting and importing, kept between calls (a snapshot is 700 KB or so).
std::vector<std::byte>& scratch()
{
    // One buffer shared by snapshot_take and snapshot_restore: each call overwrites it, so its
    // contents are only good until the next call.
    static std::vector<std::byte> bytes;
    bytes.resize(snapshot_bytes());
    return bytes;
}

// The bytes written into a compiled-in store: a tag, then the header, the positions, the offsets
// and the snapshots.
constexpr uint32_t store_tag = 0x4d4c5653;  // "SVLM"
// Written and read with a plain memcpy in field order; the layout fingerprint rejects a store made
// by an engine whose regions differ, and complete is stored as 0 or 1.
struct StoreHeader {
    uint32_t tag;
    uint32_t interval;
    uint64_t layout;
    uint64_t positions;
    uint64_t snapshots;
    uint64_t data_bytes;
    uint32_t complete;
    uint32_t reserved;
};

// Advances out past what it wrote; the caller sizes the buffer beforehand, as snapshot_store_write
// does exactly.
template <class T>
void put(std::byte*& out, const T* items, size_t count)
{
    std::memcpy(out, items, count * sizeof(T));
    out += count * sizeof(T);
}

// On a short input nothing is copied and in is left as it was; otherwise the copied bytes are
// dropped from the front of in.
template <class T>
bool take(std::span<const std::byte>& in, T* items, size_t count)
{
    const size_t n = count * sizeof(T);
    if (in.size() < n) return false;
    std::memcpy(items, in.data(), n);
    in = in.subspan(n);
    return true;
}

}  // namespace

bool snapshot_take(const OfflineRun& run, SnapshotStore& store, std::string& error)
{
    std::vector<std::byte>& bytes = scratch();
    const RunCounters counters{run.frame, run.callbacks, run.elapsed_ms, run.position};
    std::memcpy(bytes.data(), &counters, sizeof counters);
    std::memcpy(bytes.data() + sizeof counters, run.block.data(), block_bytes);
    // The export fails before anything is compressed, so a failed snapshot adds nothing to the
    // store.
    if (!run_state_export(std::span(bytes).subspan(sizeof counters + block_bytes), error)) return false;
    base::lz_compress(bytes, store.data);
    // The pass starts offsets at {0}, so snapshot i lies between offsets[i] and offsets[i + 1].
    store.offsets.push_back(store.data.size());
    return true;
}

// With a null error the message goes to a local string and is dropped.
bool snapshot_restore(const SnapshotStore& store, size_t i, OfflineRun& run, std::string* error)
{
    std::string why;
    std::string& message = error ? *error : why;
    // The sound goes on only with the driver and clock of a 50 fps run: mode 2, tick_samples a tick.
    if (i >= store.count()) {
        message = "snapshot " + std::to_string(i) + " is not in the store";
        return false;
    }
    if (audio::audio_mode() != 2 || audio::samples_per_tick() != tick_samples) {
        message = "the engine does not run the sound of a 50 fps run";
        return false;
    }
    std::vector<std::byte>& bytes = scratch();
    if (!base::lz_decompress(store.snapshot(i), bytes) || bytes.size() < sizeof(RunCounters) + block_bytes) {
        message = "snapshot " + std::to_string(i) + " does not unpack";
        return false;
    }
    // The engine's state is imported before the run is touched: on any failure both the run and
    // the engine stay as they were.
    if (!run_state_import(std::span<const std::byte>(bytes).subspan(sizeof(RunCounters) + block_bytes), message))
        return false;
    RunCounters counters;
    std::memcpy(&counters, bytes.data(), sizeof counters);
    std::memcpy(run.block.data(), bytes.data() + sizeof counters, block_bytes);
    run.fps = seek_fps;
    run.frame = counters.frame;
    run.callbacks = counters.callbacks;
    run.elapsed_ms = counters.elapsed_ms;
    run.position = counters.position;
    return true;
}

std::vector<std::byte> snapshot_store_write(const SnapshotStore& store)
{
    const StoreHeader header{store_tag,
                             static_cast<uint32_t>(snapshot_interval),
                             run_state_layout(),
                             store.positions.size(),
                             store.count(),
                             store.data.size(),
                             store.complete ? 1u : 0u,
                             0};
    // Offsets are widened to 64 bits so that the written store has the same layout whatever the
    // width of size_t.
    const std::vector<uint64_t> offsets(store.offsets.begin(), store.offsets.end());
    std::vector<std::byte> out(sizeof header + store.positions.size() * sizeof(int16_t) +
                               offsets.size() * sizeof(uint64_t) + store.data.size());
    std::byte* at = out.data();
    put(at, &header, 1);
    put(at, store.positions.data(), store.positions.size());
    put(at, offsets.data(), offsets.size());
    put(at, store.data.data(), store.data.size());
    return out;
}

// The store is built in a local and moved in only once every check passes, so a bad input leaves
// the caller's store unchanged; the caps on positions and snapshots bound what a corrupt header
// can make it allocate.
bool snapshot_store_read(std::span<const std::byte> in, SnapshotStore& store)
{
    StoreHeader header;
    if (!take(in, &header, 1) || header.tag != store_tag || header.interval != snapshot_interval ||
        header.layout != run_state_layout() || header.positions > 1000000 || header.snapshots > 100000)
        return false;
    SnapshotStore s;
    s.positions.resize(header.positions);
    // One offset more than snapshots: three snapshots need four offsets, from 0 to data_bytes, in
    // non-decreasing order, and the remaining input must be exactly data_bytes long.
    std::vector<uint64_t> offsets(header.snapshots + 1);
    if (!take(in, s.positions.data(), s.positions.size()) || !take(in, offsets.data(), offsets.size()) ||
        in.size() != header.data_bytes || offsets.front() != 0 || offsets.back() != header.data_bytes ||
        !std::is_sorted(offsets.begin(), offsets.end()))
        return false;
    s.offsets.assign(offsets.begin(), offsets.end());
    s.data.assign(in.begin(), in.end());
    s.complete = header.complete != 0;
    s.positions_complete = s.complete;
    store = std::move(s);
    return true;
}

void snapshot_pass_begin(SnapshotPass& pass, std::span<const int16_t> positions)
{
    pass.store.positions.assign(positions.begin(), positions.end());
    pass.store.positions_complete = !pass.store.positions.empty();
    // A budget of 0 only starts the run and takes the snapshot of its first frame; without swap
    // the engine is left holding the pass's state.
    snapshot_pass_extend(pass, -1, 0, false);
}

// With swap, the caller's run state is saved, the pass's parked state loaded, and the caller's put
// back at the end; at most budget_frames frames are drawn, stopping at until_frame, at the run's
// end, or when a snapshot fails.
bool snapshot_pass_extend(SnapshotPass& pass, int64_t until_frame, int64_t budget_frames, bool swap)
{
    SnapshotStore& store = pass.store;
    if (store.complete) return true;
    const size_t size = run_state_size();
    if (swap) {
        pass.host.resize(size);
        run_state_save(pass.host);
    }
    std::string error;
    bool ok = true;
    if (!pass.started) {
        pass.run = OfflineRun{};
        pass.run.fps = seek_fps;
        offline_start(pass.run);
        store.data.clear();
        store.offsets = {0};
        store.complete = false;
        ok = snapshot_take(pass.run, store, error);
        pass.started = true;
    } else {
        run_state_load(pass.parked);
    }
    for (int64_t drawn = 0; ok && drawn < budget_frames && pass.run.frame < until_frame; ++drawn) {
        // The guard sees every frame, as in a whole reduced run, so that each snapshot holds its
        // state there whichever mode a seek is made in.
        const std::span<const uint8_t> pixels = offline_next_frame(pass.run);
        flash_guard(pixels, screen_palette(), pass.run.position, pass.run.elapsed_ms);
        // A position is only pushed for a frame the store has not yet recorded, so positions given
        // to snapshot_pass_begin are not appended again; it is clamped into the int16 range.
        if (pass.run.frame >= store.frames())
            store.positions.push_back(static_cast<int16_t>(std::clamp(pass.run.position, -32768, 32767)));
        if (offline_finished(pass.run)) {
            store.complete = true;
            store.positions_complete = true;
            break;
        }
        // With an interval of 50, snapshots are taken when run.frame is 49, 99 and so on, the
        // settle calls running just before each one.
        if ((pass.run.frame + 1) % snapshot_interval == 0) {
            frame_settle();
            flash_guard_settle();
            ok = snapshot_take(pass.run, store, error);
        }
    }
    // Parked on every call, swap or not, so the next call resumes from this frame.
    pass.parked.resize(size);
    run_state_save(pass.parked);
    if (swap) run_state_load(pass.host);
    return ok;
}

// The first frame whose position has reached the one asked for: positions {0, 0, 1, 1, 2} give
// frame 2 for position 1; past the end, the last frame when all positions are known, else -1.
int64_t frame_at_position(const SnapshotStore& store, int32_t position)
{
    for (size_t k = 0; k < store.positions.size(); ++k)
        if (store.positions[k] >= position) return static_cast<int64_t>(k);
    return store.positions_complete ? store.frames() - 1 : -1;
}

int64_t frame_at_ms(const SnapshotStore& store, int64_t ms)
{
    // A negative time counts as 0; with frames of 20 ms, 45 ms gives frame 2.
    const int64_t k = std::max<int64_t>(0, ms) / seek_frame_ms;
    if (k < store.frames()) return k;
    return store.positions_complete ? store.frames() - 1 : -1;
}

int32_t time_at_position(const SnapshotStore& store, int32_t position)
{
    const int64_t k = frame_at_position(store, position);
    return k < 0 ? -1 : frame_elapsed_ms(k, seek_fps);
}

ShownFrame seek_to_shown_frame(const SnapshotStore& store, int64_t frame, OfflineRun& run, bool reduce_flashing)
{
    if (store.positions_complete) frame = std::min(frame, store.frames() - 1);
    frame = std::max<int64_t>(frame, 0);
    // The nearest snapshot at or before the frame, never beyond the last one taken; an empty store
    // or a failed restore returns an empty ShownFrame.
    const size_t i = std::min(static_cast<size_t>(frame / snapshot_interval), store.count() - 1);
    if (store.count() == 0 || !snapshot_restore(store, i, run)) return {};
    ShownFrame shown;
    // A do-while, so at least one frame is drawn and shown holds pixels even when the snapshot
    // already stands at the frame asked for.
    do {
        shown = {offline_next_frame(run), &screen_palette()};
        if (reduce_flashing) shown = flash_guard(shown.pixels, *shown.palette, run.position, run.elapsed_ms);
    } while (run.frame < frame);
    return shown;
}

std::span<const uint8_t> seek_to_frame(const SnapshotStore& store, int64_t frame, OfflineRun& run)
{
    // The same seek without the flash guard, keeping only the pixels.
    return seek_to_shown_frame(store, frame, run, false).pixels;
}

}  // namespace core
