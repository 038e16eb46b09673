// The reduced-flash mode through every way of getting somewhere: a start with --from, seeks, scene
// and second steps, frame steps back and forth and switching the mode, all into the lookup-map
// scene's flashing stretch from 27 to 50 s, compared frame for frame with a whole reduced run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/frame.h"
#include "core/engine.h"
#include "core/flash_guard.h"
#include "core/keys.h"
#include "core/offline.h"
#include "core/session.h"
#include "host/snapshot_data.h"

namespace {

using core::Action;

uint64_t hash_of(std::span<const uint8_t> pixels, const core::PaletteBytes& palette)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : pixels.first(base::frame_bytes)) h = (h ^ b) * 1099511628211ull;
    for (uint8_t b : palette) h = (h ^ b) * 1099511628211ull;
    return h;
}

constexpr int64_t last_frame = 2550;  // 51 s

// Frames 0 to last_frame of a whole run, each as shown in the reduced mode and in the default one.
struct Reference {
    std::vector<uint64_t> reduced;
    std::vector<uint64_t> plain;
    std::vector<int32_t> reduced_mean;
};

const Reference& reference()
{
    static const Reference ref = [] {
        Reference r;
        core::OfflineRun run;
        core::offline_start(run);
        while (run.frame < last_frame) {
            const std::span<const uint8_t> pixels = core::offline_next_frame(run);
            r.plain.push_back(hash_of(pixels, core::screen_palette()));
            const core::ShownFrame shown = core::flash_guard(pixels, core::screen_palette(), run.position, run.elapsed_ms);
            r.reduced.push_back(hash_of(shown.pixels, *shown.palette));
            r.reduced_mean.push_back(core::frame_mean_luminance(shown.pixels, *shown.palette));
        }
        core::engine_reset();
        return r;
    }();
    return ref;
}

struct Shown {
    uint64_t hash = 0;
    int32_t mean = 0;
};

core::SessionHost host_of(Shown& shown)
{
    return {
        .context = &shown,
        .present =
            [](void* c, std::span<const uint8_t> frame, const core::PaletteBytes& palette) {
                auto& s = *static_cast<Shown*>(c);
                s.hash = hash_of(frame, palette);
                s.mean = core::frame_mean_luminance(frame, palette);
            },
    };
}

class ReducedSeek : public ::testing::Test {
protected:
    void SetUp() override { reference(); }
    void TearDown() override
    {
        core::flash_guard_reset();
        core::engine_reset();
    }
};

struct Step {
    Action action;
    int32_t arg;
    int64_t frame;  // the frame of the 50 fps run shown after it
};

TEST_F(ReducedSeek, EveryWayThereShowsWhatTheWholeReducedRunShows)
{
    struct Case {
        const char* what;
        int64_t from;         // --from, as a frame
        bool reduced;         // the mode at the start
        std::vector<Step> steps;  // each followed by one frame of the session, paused
    };
    const Case cases[] = {
        {"--from 0:46.30", 2315, true, {{Action::frame_forward, 0, 2316}, {Action::frame_forward, 0, 2317}}},
        {"frame steps across the white flash at 49.5 s", 2475, true,
         {{Action::frame_forward, 0, 2476}, {Action::frame_back, 0, 2475}, {Action::frame_forward, 0, 2476},
          {Action::frame_back, 0, 2475}, {Action::frame_forward, 0, 2476}, {Action::frame_forward, 0, 2477}}},
        {"back across a snapshot's second", 1801, true,
         {{Action::frame_back, 0, 1800}, {Action::frame_back, 0, 1799}, {Action::frame_forward, 0, 1800}}},
        {"seeks and steps of seconds", 1350, true,
         {{Action::to_frame, 1787, 1787}, {Action::seconds_forward, 0, 2037}, {Action::seconds_back, 0, 1787},
          {Action::to_frame, 2499, 2499}}},
        {"a scene back and on again", 2400, true, {{Action::previous_scene, 0, -1}, {Action::next_scene, 0, -1}}},
        {"the mode switched on while paused, and off again", 2320, false,
         {{Action::reduce_flashing, 0, 2320}, {Action::frame_forward, 0, 2321}, {Action::reduce_flashing, 0, 2321}}},
    };
    const Reference& ref = reference();
    const core::SnapshotStore& store = host::compiled_snapshots();
    ASSERT_TRUE(store.complete);
    for (const Case& c : cases) {
        core::OfflineRun run;  // the engine as a 50 fps run starts it: driver, clock, module
        core::offline_start(run);
        core::Session s;
        Shown shown;
        s.store = &store;
        s.host = host_of(shown);
        s.settings.from_frame = c.from;
        s.settings.paused = true;
        s.settings.reduce_flashing = c.reduced;
        core::session_start(s, 0);
        ASSERT_EQ(s.shown_frame, c.from) << c.what;
        EXPECT_EQ(shown.hash, (c.reduced ? ref.reduced : ref.plain)[static_cast<size_t>(c.from)]) << c.what;
        int32_t mean = shown.mean;
        for (const Step& step : c.steps) {
            core::session_press(s, step.action, step.arg);
            ASSERT_TRUE(core::session_frame(s, 1000, s.floor_sample)) << c.what;
            if (step.frame >= 0) {
                EXPECT_EQ(s.shown_frame, step.frame) << c.what;
            }
            ASSERT_GE(s.shown_frame, 0) << c.what;
            ASSERT_LE(s.shown_frame, last_frame) << c.what;
            const auto k = static_cast<size_t>(s.shown_frame);
            EXPECT_EQ(shown.hash, (s.settings.reduce_flashing ? ref.reduced : ref.plain)[k])
                << c.what << ": frame " << k << (s.settings.reduce_flashing ? " reduced" : " default");
            // Stepping a frame in the reduced mode is never a swap of black and white.
            if (s.settings.reduce_flashing && (step.action == Action::frame_forward || step.action == Action::frame_back)) {
                EXPECT_LT(std::abs(shown.mean - mean), 500'000) << c.what << ": frame " << k;
            }
            mean = shown.mean;
        }
    }
}

}  // namespace
