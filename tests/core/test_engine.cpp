// Start-up through a scripted host: the order of its calls, the wait for the first row, the black
// palette, devices that do not open; and an engine reset that brings back the same engine.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/catalog.h"
#include "audio/audio_mode.h"
#include "base/random.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/palette_schedule.h"
#include "core/platform.h"
#include "core/video.h"
#include "render3d/mesh.h"
#include "replayer/replayer.h"
#include "scenes/captions.h"
#include "shapes/shape_anim.h"

namespace {

// A host that writes down every call start-up makes, with what the engine looked like then.
struct ScriptedHost {
    bool devices_open = true;
    int32_t idle_waits = 0;          // waits that let no audio run before the first buffer is rendered
    bool first_tick_at_start = false;  // the clock's start already plays the first tick
    uint32_t now = 5000;

    std::vector<std::string> calls;
    uint16_t clock_at_open = 0;
    int32_t palette_entry_0_at_open = 0;
    int32_t caption_cue_0_at_open = 0;
    int32_t position_at_select_audio = 0;
    int32_t position_at_start_clock = 0;
    std::vector<int32_t> positions_at_waits;
    std::vector<core::PaletteBytes> uploads;

    void render_one_buffer()
    {
        std::array<int16_t, 2048> block{};
        audio::audio_callback(nullptr, reinterpret_cast<uint8_t*>(block.data()), sizeof block);
    }

    core::StartupHost host()
    {
        core::StartupHost h;
        h.context = this;
        h.open_devices = [](void* c) {
            ScriptedHost& s = *static_cast<ScriptedHost*>(c);
            s.calls.push_back("open_devices");
            s.clock_at_open = core::last_cpu_clock_value();
            s.palette_entry_0_at_open = core::palette_schedule()[0].start_ms;
            s.caption_cue_0_at_open = scenes::caption_schedule()[0].start_ms;
            return s.devices_open;
        };
        h.init_controls = [](void* c, core::ControlState& controls) {
            static_cast<ScriptedHost*>(c)->calls.push_back("init_controls");
            controls.mixer_left = 40;
            controls.mixer_right = 60;
        };
        h.select_audio = [](void* c) {
            ScriptedHost& s = *static_cast<ScriptedHost*>(c);
            s.calls.push_back("select_audio");
            s.position_at_select_audio = replayer::music_position();
            audio::select_mode_offline(2);
        };
        h.start_clock = [](void* c) {
            ScriptedHost& s = *static_cast<ScriptedHost*>(c);
            s.calls.push_back("start_clock");
            s.position_at_start_clock = replayer::music_position();
            audio::set_tick_rate(core::tick_rate);
            if (s.first_tick_at_start) s.render_one_buffer();
        };
        h.wait = [](void* c) {
            ScriptedHost& s = *static_cast<ScriptedHost*>(c);
            s.calls.push_back("wait");
            s.positions_at_waits.push_back(replayer::music_position());
            if (static_cast<int32_t>(s.positions_at_waits.size()) > s.idle_waits) s.render_one_buffer();
            if (s.positions_at_waits.size() > 1000) throw std::runtime_error("the start-up wait does not end");
        };
        h.ticks = [](void* c) {
            ScriptedHost& s = *static_cast<ScriptedHost*>(c);
            s.calls.push_back("ticks");
            return s.now;
        };
        return h;
    }
};

// The palette uploads reach the host through the forward hook, which has no context.
ScriptedHost* active_host = nullptr;
void forward_upload(int32_t first, int32_t count, const uint8_t* rgb)
{
    ASSERT_EQ(first, 0);
    ASSERT_EQ(count, 256);
    active_host->calls.push_back("palette");
    core::PaletteBytes p;
    std::copy(rgb, rgb + 768, p.begin());
    active_host->uploads.push_back(p);
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Leave traces of an earlier run that start-up must clear away.
        core::engine_reset();
        core::palette_schedule()[0].start_ms = 1234;
        scenes::caption_schedule()[0].start_ms = 1234;
        core::set_cpu_clock(100);
        const core::PaletteBytes white = [] {
            core::PaletteBytes p;
            p.fill(255);
            return p;
        }();
        core::upload_palette(0, 256, white.data());
        active_host = &scripted;
        core::set_palette_forward(forward_upload);
    }
    void TearDown() override
    {
        core::set_palette_forward(nullptr);
        active_host = nullptr;
        core::engine_reset();
    }
    ScriptedHost scripted;
    core::ControlState controls;
    uint32_t loop_start_ticks = 777;
};

TEST_F(Startup, CallsTheHostInOrderAndEndsOnABlackPalette)
{
    scripted.idle_waits = 3;
    ASSERT_TRUE(core::engine_start(scripted.host(), controls, loop_start_ticks));
    const std::vector<std::string> expected = {"open_devices", "init_controls", "select_audio", "start_clock",
                                               "wait",         "wait",          "wait",         "wait",
                                               "ticks",        "palette"};
    EXPECT_EQ(scripted.calls, expected);
    // The schedules were copied afresh and the clock set to 230 MHz before the devices opened.
    EXPECT_EQ(scripted.palette_entry_0_at_open, -1);
    EXPECT_EQ(scripted.caption_cue_0_at_open, -1);
    EXPECT_EQ(scripted.clock_at_open, 0x5508);
    // The module is loaded after the sound driver is chosen and before the clock starts.
    EXPECT_EQ(scripted.position_at_select_audio, 0);
    EXPECT_EQ(scripted.position_at_start_clock, -37);
    // The host's controls are kept; the loop starts at the host's clock.
    EXPECT_EQ(controls.mixer_left, 40);
    EXPECT_EQ(controls.mixer_right, 60);
    EXPECT_EQ(loop_start_ticks, 5000u);
    // The last upload, after the start time was taken, is the all-black palette.
    ASSERT_EQ(scripted.uploads.size(), 1u);
    EXPECT_EQ(scripted.uploads[0], core::PaletteBytes{});
    EXPECT_EQ(core::screen_palette(), core::PaletteBytes{});
}

TEST_F(Startup, WaitsWhileTheReplayerIsBeforeItsFirstRowAndNoLonger)
{
    struct Case {
        int32_t idle_waits;
        bool first_tick_at_start;
        size_t waits;
    };
    // -37 (before the first row) reads as far above 100 unsigned; the first tick makes it 0.
    const Case cases[] = {{0, false, 1}, {5, false, 6}, {0, true, 0}};
    for (const Case& c : cases) {
        ScriptedHost s;
        s.idle_waits = c.idle_waits;
        s.first_tick_at_start = c.first_tick_at_start;
        active_host = &s;
        uint32_t start = 0;
        ASSERT_TRUE(core::engine_start(s.host(), controls, start));
        ASSERT_EQ(s.positions_at_waits.size(), c.waits) << c.idle_waits << " idle waits";
        for (int32_t p : s.positions_at_waits) EXPECT_EQ(p, -37);
        EXPECT_EQ(replayer::music_position(), 0);
    }
    active_host = &scripted;
}

TEST_F(Startup, DevicesThatDoNotOpenStopIt)
{
    scripted.devices_open = false;
    EXPECT_FALSE(core::engine_start(scripted.host(), controls, loop_start_ticks));
    EXPECT_EQ(scripted.calls, std::vector<std::string>{"open_devices"});
    EXPECT_EQ(loop_start_ticks, 777u);
    EXPECT_EQ(replayer::music_position(), 0);  // no module was loaded
    EXPECT_EQ(controls.mixer_left, core::ControlState{}.mixer_left);
}

// What a prepared engine is made of: the mesh as the renderer reads it, the replayer's first
// seconds of sound, the trail offsets, and frames drawn in the windows that use the module's
// position, the mesh and the shapes.
struct EngineSnapshot {
    int32_t spike_ball_vertices = 0, spike_ball_faces = 0;
    std::vector<int16_t> sound;
    std::vector<int32_t> trail_offsets;
    std::vector<std::vector<uint8_t>> frames;
    bool operator==(const EngineSnapshot&) const = default;
};

EngineSnapshot prepare_and_draw()
{
    core::engine_reset();
    audio::select_mode_offline(2);
    core::engine_prepare();
    audio::set_tick_rate(core::tick_rate);
    EngineSnapshot s;
    const render3d::Mesh ball = render3d::mesh_view({assets::spike_ball_mesh, assets::spike_ball_mesh_size});
    s.spike_ball_vertices = ball.vertex_count;
    s.spike_ball_faces = ball.face_count;
    std::array<int16_t, 2048> block{};
    for (int32_t k = 0; k < 30; ++k) {
        audio::audio_callback(nullptr, reinterpret_cast<uint8_t*>(block.data()), sizeof block);
        s.sound.insert(s.sound.end(), block.begin(), block.end());
    }
    for (int32_t i = 0; i < 16; ++i) {
        s.trail_offsets.push_back(shapes::shape_anim.trail_offset_x[i]);
        s.trail_offsets.push_back(shapes::shape_anim.trail_offset_y[i]);
    }
    for (auto [p, e] : {std::pair{950, 9620}, std::pair{1150, 12000}, std::pair{1900, 40000}, std::pair{2300, 50000}}) {
        const std::span<const uint8_t> f = core::frame_compute(p, e);
        s.frames.emplace_back(f.begin(), f.begin() + 64000);
    }
    return s;
}

TEST(EngineLife, ResetAndPrepareAgainGiveTheSameEngine)
{
    // The module's patterns and the mesh's words are converted in place by the first preparation
    // only: converting them again would scramble the patterns and turn the mesh back to big-endian.
    const EngineSnapshot once = prepare_and_draw();
    EXPECT_EQ(once.spike_ball_vertices, 192);
    EXPECT_EQ(once.spike_ball_faces, 380);
    const EngineSnapshot again = prepare_and_draw();
    EXPECT_EQ(again.spike_ball_vertices, 192);
    EXPECT_EQ(again.spike_ball_faces, 380);
    EXPECT_TRUE(again.sound == once.sound);
    EXPECT_EQ(again.trail_offsets, once.trail_offsets);
    for (size_t k = 0; k < once.frames.size(); ++k) EXPECT_TRUE(again.frames[k] == once.frames[k]) << "frame " << k;
    core::engine_reset();
}

TEST(EngineLife, ASecondPreparationBeforeAResetChangesNothing)
{
    core::engine_reset();
    core::engine_prepare();
    replayer::pt_tick();  // the music moves on: position 0
    core::engine_prepare();
    EXPECT_EQ(replayer::music_position(), 0);  // the module was not loaded and reset again
    // Preparing draws 96 numbers of the shared sequence (glibc's unseeded rand()); the second
    // preparation drew none, so the next is the 97th, 855636226 as glibc draws it.
    EXPECT_EQ(base::random_next(), 855636226);
    core::engine_reset();
}

TEST(EngineLife, PreparationDrawsTheSharedSequenceInItsOrder)
{
    // glibc's unseeded rand(): numbers 1 to 64 make the replayer's random waveform, 65 to 96 the
    // trail offsets. Number 1 is 1804289383 (mod 511 - 256 = 249), numbers 65 and 66 are
    // 572660336 and 1159126505 (mod 200: 136 and 105), 67 and 68 are 805750846 and 1632621729
    // (mod 200: 46 and 129).
    base::random_seed(99);  // whatever ran before, the reset starts the sequence afresh
    core::engine_reset();
    core::engine_prepare();
    EXPECT_EQ(replayer::replayer_state().random_wave[0], 249);
    EXPECT_EQ(shapes::shape_anim.trail_offset_x[0], 136 - 300);
    EXPECT_EQ(shapes::shape_anim.trail_offset_y[0], 105 - 300);
    EXPECT_EQ(shapes::shape_anim.trail_offset_x[1], (46 + 540) % 800 - 300);
    EXPECT_EQ(shapes::shape_anim.trail_offset_y[1], (129 + 150) % 800 - 300);
    core::engine_reset();
}

}  // namespace
