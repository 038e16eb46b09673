// Seeking: snapshots of the offline run at 50 frames a second, every second of the demo, and
// runs to any frame from the nearest snapshot before it. A seek shows exactly the frame, and
// plays exactly the sound, that a recording of the whole demo has there.
//
// Snapshot i holds the run as it stands before frame i x snapshot_interval is drawn (snapshot 0:
// right after start-up), the flash guard's state included: the pass runs the guard over every
// frame, as a whole run in the reduced-flash mode does. A store of them is built by a pass of its own (the browser makes it in
// slices beside the demo it shows) or comes compiled into the program (made at build time, see
// snapshot_store_read).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/flash_guard.h"
#include "core/offline.h"

namespace core {

constexpr int32_t snapshot_interval = 50;  // frames of the 50 fps run: one second

struct SnapshotStore {
    // The position of every frame of the 50 fps run, in order: those the pass has drawn, or all of
    // them from the start where they are compiled in (the page).
    std::vector<int16_t> positions;
    bool positions_complete = false;  // every frame's, the last one above 2999
    // Snapshot i is data[offsets[i] .. offsets[i + 1]) (compressed).
    std::vector<std::byte> data;
    std::vector<size_t> offsets{0};
    // Every snapshot is taken: the pass reached the demo's end.
    bool complete = false;

    size_t count() const { return offsets.size() - 1; }
    std::span<const std::byte> snapshot(size_t i) const { return {data.data() + offsets[i], offsets[i + 1] - offsets[i]}; }
    // The frames known, all of the demo's once positions_complete.
    int64_t frames() const { return static_cast<int64_t>(positions.size()); }
    // Whether a seek to the frame can be made now: the snapshot it starts from is taken.
    bool reaches(int64_t frame) const
    {
        return complete || (frame >= 0 && static_cast<size_t>(frame / snapshot_interval) < count());
    }
};

// Takes a snapshot of the engine and of a 50 fps offline run that has drawn frames 0 .. run.frame
// (run.frame + 1 a multiple of snapshot_interval, or -1 right after start-up) and appends it.
bool snapshot_take(const OfflineRun& run, SnapshotStore& store, std::string& error);

// Puts snapshot i back: the engine's run state, and run's counters and last buffer. The engine
// must have been prepared (engine_prepare) with the sound driver of a 50 fps run in place. On
// failure the engine and run are left as they were and, where given, error says why.
bool snapshot_restore(const SnapshotStore& store, size_t i, OfflineRun& run, std::string* error = nullptr);

// The store as bytes (for compiling it into the program) and back. Reading fails for bytes made
// by an engine of another layout (run_state_layout) or another seek interval.
std::vector<std::byte> snapshot_store_write(const SnapshotStore& store);
bool snapshot_store_read(std::span<const std::byte> bytes, SnapshotStore& store);

// The pass that builds a store: a 50 fps offline run of its own. While it is not running, its
// engine state waits in `parked`, and the engine holds whatever the host runs (the demo shown).
// The store may be given every frame's position beforehand (where they are compiled in).
struct SnapshotPass {
    SnapshotStore store;  // what it has made so far
    OfflineRun run;
    bool started = false;
    std::vector<std::byte> parked;  // the pass's run state while the engine runs something else
    std::vector<std::byte> host;    // the host's run state while the pass runs
};

// Starts the pass if needed and draws its frames until `until_frame` has been drawn, the demo has
// ended, or `budget_frames` frames were drawn in this call; takes the snapshots on the way. When
// `swap` is true the host's run state is put aside first and back afterwards, so that the host's
// own run (the demo being shown) goes on unchanged; without it the engine is left as the pass has
// it. Returns false only when a snapshot could not be taken.
bool snapshot_pass_extend(SnapshotPass& pass, int64_t until_frame, int64_t budget_frames, bool swap);

// The pass of a host that makes its snapshots as it goes (the page, the handheld): every frame's
// position, compiled in (positions.bin), handed to the store, and the pass begun, which leaves the
// engine prepared as a 50 fps run starts it.
void snapshot_pass_begin(SnapshotPass& pass, std::span<const int16_t> positions);

// The frame of the 50 fps run a target stands for: the first frame at or above a music position,
// and for a time the frame on screen then (frame k shows from k x 20 ms), the last frame for
// anything later. -1 while the positions known do not reach it yet.
int64_t frame_at_position(const SnapshotStore& store, int32_t position);
int64_t frame_at_ms(const SnapshotStore& store, int64_t ms);

// The time that frame_at_position's frame shows from; -1 while the positions known do not reach it.
int32_t time_at_position(const SnapshotStore& store, int32_t position);

// A seek: run put at frame `frame` of the 50 fps run (the demo's last frame at most), by restoring
// the nearest snapshot before it and drawing the frames from there; returns that frame. The
// store must reach the frame (store.reaches). An empty span when the snapshot could not be put
// back (a store of another engine, a sound driver not a 50 fps run's): the run is then unchanged.
std::span<const uint8_t> seek_to_frame(const SnapshotStore& store, int64_t frame, OfflineRun& run);

// The same seek as the reduced-flash mode or the default one shows it: with reduce_flashing the
// flash guard (whose state the snapshot put back) sees every frame drawn from the snapshot on, so
// the frame is the one a whole reduced run shows there; without it, the computed frame and the
// screen's palette. Empty pixels (and no palette) when the snapshot could not be put back.
ShownFrame seek_to_shown_frame(const SnapshotStore& store, int64_t frame, OfflineRun& run, bool reduce_flashing);

}  // namespace core
