// The viewing session: what runs of key presses lead to, the end rules, frames drawn for the
// sample heard, and the output clock's arithmetic against a fake device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/keys.h"
#include "core/offline.h"
#include "core/output_clock.h"
#include "core/session.h"
#include "core/timeline.h"
#include "host/snapshot_data.h"

namespace {

using core::Action;

// A host that counts what it is asked to do; its sound is pumped and heard by nobody.
struct FakeHost {
    int64_t presented = 0;
    int64_t restarts = 0;
    int64_t restart_sample = -1;
    int64_t played = 0;
    int32_t volume = -1;
    bool held = false;
};

core::SessionHost host_of(FakeHost& h)
{
    return {
        .context = &h,
        .present = [](void* c, std::span<const uint8_t>, const core::PaletteBytes&) { ++static_cast<FakeHost*>(c)->presented; },
        .sound_hold = [](void* c, bool held) { static_cast<FakeHost*>(c)->held = held; },
        .sound_restart =
            [](void* c, int64_t first, std::span<const int16_t>) {
                auto& h = *static_cast<FakeHost*>(c);
                ++h.restarts;
                h.restart_sample = first;
            },
        .sound_play = [](void* c, std::span<const int16_t> s) { static_cast<FakeHost*>(c)->played += static_cast<int64_t>(s.size()); },
        .controls_changed =
            [](void* c, const core::ControlState& k) { static_cast<FakeHost*>(c)->volume = (k.mixer_left + k.mixer_right) / 2; },
        .host_action = nullptr,
    };
}

class SessionTest : public ::testing::Test {
protected:
    const core::SnapshotStore& store = host::compiled_snapshots();
    FakeHost fake;
    core::Session s;

    void SetUp() override
    {
        ASSERT_TRUE(store.complete);
        core::OfflineRun run;  // the engine as a 50 fps run starts it: driver, clock, module
        core::offline_start(run);
    }
    void TearDown() override { core::engine_reset(); }

    void start(int64_t frame, bool paused)
    {
        s = core::Session{};
        fake = FakeHost{};
        s.store = &store;
        s.host = host_of(fake);
        s.settings.from_frame = frame;
        s.settings.paused = paused;
        core::session_start(s, 0);
    }
    int64_t at(int32_t position) const { return core::frame_at_position(store, position); }
};

struct Press {
    Action action;
    int32_t arg;
};

TEST_F(SessionTest, RunsOfPressesAndWhereTheyLead)
{
    struct Case {
        const char* what;
        int64_t start;
        bool paused;
        std::vector<Press> presses;
        int64_t frame;  // the frame of the 50 fps run shown after them
        bool paused_after;
    };
    const int64_t last = store.frames() - 1;
    const Case cases[] = {
        {"five Rights from the opening: five scenes on", 0, true, {{Action::next_scene, 0}, {Action::next_scene, 0},
         {Action::next_scene, 0}, {Action::next_scene, 0}, {Action::next_scene, 0}}, at(1300), true},
        {"two Rights and a Left from the gallery", at(1800), true,
         {{Action::next_scene, 0}, {Action::next_scene, 0}, {Action::previous_scene, 0}}, at(2200), true},
        {"Left in the opening stays in it", 40, true, {{Action::previous_scene, 0}}, 0, true},
        {"Right in the closing scene goes nowhere", at(2900), true, {{Action::next_scene, 0}}, at(2900), true},
        {"three times 5 s on", 1000, true, {{Action::seconds_forward, 0}, {Action::seconds_forward, 0},
         {Action::seconds_forward, 0}}, 1750, true},
        {"5 s back twice from 2 s: the start", 100, true, {{Action::seconds_back, 0}, {Action::seconds_back, 0}}, 0, true},
        {"four frames on and two back, paused", 500, true, {{Action::frame_forward, 0}, {Action::frame_forward, 0},
         {Action::frame_forward, 0}, {Action::frame_forward, 0}, {Action::frame_back, 0}, {Action::frame_back, 0}}, 502, true},
        {"a frame, then 5 s", 500, true, {{Action::frame_forward, 0}, {Action::seconds_forward, 0}}, 751, true},
        {"frame steps need a pause", 500, false, {{Action::frame_forward, 0}}, -1, false},
        {"Home", 3000, true, {{Action::to_start, 0}}, 0, true},
        {"7: seven tenths in", 10, true, {{Action::to_tenth, 7}}, store.frames() * 7 / 10, true},
        {"past the end: the last frame", last - 10, true, {{Action::seconds_forward, 0}}, last, true},
        {"pause twice: playing", 300, false, {{Action::pause, 0}, {Action::pause, 0}}, -1, false},
        {"pause three times: paused", 300, false, {{Action::pause, 0}, {Action::pause, 0}, {Action::pause, 0}}, 300, true},
        {"paused, then a scene on and playing: the seek's frame first", at(300), true,
         {{Action::next_scene, 0}, {Action::pause, 0}}, at(700), false},
    };
    for (const Case& c : cases) {
        start(c.start, c.paused);
        ASSERT_EQ(s.shown_frame, c.start) << c.what;
        for (const Press& p : c.presses) core::session_press(s, p.action, p.arg);
        ASSERT_TRUE(core::session_frame(s, 1000, s.floor_sample)) << c.what;
        EXPECT_EQ(s.paused, c.paused_after) << c.what;
        EXPECT_EQ(fake.held, c.paused_after) << c.what;
        if (c.frame >= 0)
            EXPECT_EQ(s.shown_frame, c.frame) << c.what;
        else
            EXPECT_EQ(s.shown_frame, -1) << c.what << ": a live frame was drawn";
    }
}

TEST_F(SessionTest, VolumeActsAtOnceAndQuitEndsAfterOneMoreFrame)
{
    start(200, false);
    core::session_press(s, Action::volume_down);
    EXPECT_EQ(fake.volume, 89);  // before any frame
    core::session_press(s, Action::quit);
    core::session_press(s, Action::quit);
    const int64_t presented = fake.presented;
    EXPECT_FALSE(core::session_frame(s, 20, s.floor_sample + 882));
    EXPECT_EQ(fake.presented, presented + 1);
    EXPECT_EQ(s.controls.quit_requests, 2);
    EXPECT_FALSE(core::session_frame(s, 40, s.floor_sample + 1764));  // and stays ended
    EXPECT_EQ(fake.presented, presented + 1);
}

TEST_F(SessionTest, FramesAreDrawnForTheSampleHeardLessTheOffset)
{
    start(1000, false);
    s.settings.av_offset_ms = 30;
    const int64_t first = s.floor_sample;
    ASSERT_EQ(first, 20000 * 441 / 10);  // frame 1000 is at 20 s
    ASSERT_TRUE(core::session_frame(s, 500, first + 44100 / 2));  // half a second heard
    EXPECT_EQ(s.shown_sample, first + 22050 - 1323);              // 30 ms = 1323 samples earlier
    EXPECT_EQ(s.shown_ms, 20000 + 470);
    // The music as heard then: between what the 50 fps run shows a frame before and after.
    EXPECT_GE(s.shown_position, store.positions[1022]);
    EXPECT_LE(s.shown_position, store.positions[1024]);
    EXPECT_GE(fake.played, 22050 - 1323 + s.settings.lead_samples - 2048);  // the sound rendered ahead
    // A larger offset does not take the picture back: it waits for the sound.
    s.settings.av_offset_ms = 300;
    ASSERT_TRUE(core::session_frame(s, 520, first + 44100 / 2 + 882));
    EXPECT_EQ(s.shown_sample, first + 22050 - 1323);
}

// The av-offset keys move 10 ms a press and stop at the command line's limits, -1000 and 1000.
TEST_F(SessionTest, AvOffsetKeysStopAtTheOptionsLimits)
{
    struct Case {
        int32_t from;
        Action key;
        int32_t presses;
        int32_t expected;
    };
    const Case cases[] = {
        {30, Action::av_offset_up, 1, 40},       {30, Action::av_offset_down, 4, -10},
        {30, Action::av_offset_up, 103, 1000},   {990, Action::av_offset_up, 1, 1000},
        {1000, Action::av_offset_up, 1, 1000},   {-990, Action::av_offset_down, 2, -1000},
        {-1000, Action::av_offset_down, 1, -1000}, {-1000, Action::av_offset_up, 1, -990},
    };
    start(200, false);
    for (const Case& c : cases) {
        s.settings.av_offset_ms = c.from;
        for (int32_t i = 0; i < c.presses; ++i) core::session_press(s, c.key);
        EXPECT_EQ(s.settings.av_offset_ms, c.expected) << c.from << ", " << c.presses << " presses";
    }
}

TEST_F(SessionTest, TheEndOrToEndsOrLoops)
{
    // --to 1999 from the gallery: the session ends after the first frame above it; with --loop it
    // starts again at --from.
    for (const bool loop : {false, true}) {
        start(at(1990), false);
        s.settings.to_position = 1999;
        s.settings.loop = loop;
        int64_t heard = s.floor_sample;
        int32_t highest = 0;
        bool on = true;
        for (int32_t frames = 0; on && frames < 1000; ++frames) {
            heard += 735;  // 60 frames a second
            on = core::session_frame(s, frames * 16, heard);
            highest = std::max(highest, s.shown_position);
            if (s.shown_frame == at(1990)) break;  // the loop's seek back
        }
        EXPECT_EQ(highest, 2000) << "the last frame drawn is the first above 1999";
        EXPECT_EQ(on, loop);
        if (loop) {
            EXPECT_EQ(s.shown_frame, at(1990));  // back at --from, exactly
            EXPECT_EQ(fake.restarts, 2);         // the start and the loop's seek
        }
    }
}

// The demo's end: the frame that first shows a position above 2999 is drawn, and is the last.
TEST_F(SessionTest, TheDemoEndsAfterItsFirstFramePast2999)
{
    start(store.frames() - 40, false);
    int64_t heard = s.floor_sample;
    int32_t last_drawn = 0;
    bool on = true;
    for (int32_t frames = 0; on && frames < 200; ++frames) {
        heard += 735;
        on = core::session_frame(s, frames * 16, heard);
        last_drawn = s.shown_position;
        if (on) {
            EXPECT_LE(last_drawn, core::last_position);
        }
    }
    EXPECT_FALSE(on);
    EXPECT_GT(last_drawn, core::last_position);
}

TEST(OutputClock, HeardSampleFromTheDevicesReports)
{
    struct Case {
        const char* what;
        core::DeviceReport report;
        int64_t start, now_us, heard;
    };
    // 44100 Hz, 2048-sample buffers: the device took the buffer ending at 10240 at t = 1 s.
    const core::DeviceReport took{10240, 1000000, true};
    const Case cases[] = {
        {"nothing taken yet: where the sound starts", {0, 0, false}, 7000, 5000000, 7000},
        {"as it takes a buffer, the one before starts", took, 0, 1000000, 10240 - 4096},
        {"10 ms later", took, 0, 1010000, 10240 - 4096 + 441},
        {"46 ms later: the start of the buffer taken", took, 0, 1046440, 10240 - 2048},
        {"the device is late: no further", took, 0, 1200000, 10240 - 2048},
        {"a clock before the report", took, 0, 900000, 10240 - 4096},
        {"never before the sound's start", took, 7000, 1000000, 7000},
    };
    for (const Case& c : cases) {
        core::OutputClock clock;
        clock.start = c.start;
        EXPECT_EQ(core::heard_sample(clock, c.report, c.now_us), c.heard) << c.what;
    }
    EXPECT_EQ(core::wall_sample(44100, 1000, 2000000, 2500000), 1000 + 22050);
    EXPECT_EQ(core::wall_sample(44100, 1000, 2000000, 1000000), 1000);
}

// The refresh a frame waits for, from the frames shown: an eighth of the way towards each
// interval, which counts as 5 to 50 ms; the first frame (and the first after a pause) only starts.
TEST(OutputClock, RefreshFollowsTheFramesShown)
{
    core::RefreshEstimate r{.refresh_us = 16000};
    core::refresh_frame_shown(r, 1000000);
    EXPECT_EQ(r.refresh_us, 16000);
    core::refresh_frame_shown(r, 1000000 + 24000);  // 16000 + 8000 / 8
    EXPECT_EQ(r.refresh_us, 17000);
    core::refresh_frame_shown(r, 1024000 + 1000);   // held to 5 ms: 17000 - 12000 / 8
    EXPECT_EQ(r.refresh_us, 15500);
    core::refresh_frame_shown(r, 1025000 + 900000); // held to 50 ms: 15500 + 34500 / 8
    EXPECT_EQ(r.refresh_us, 19812);
    r.last_us = 0;                                   // a pause
    core::refresh_frame_shown(r, 9000000);
    EXPECT_EQ(r.refresh_us, 19812);
}

// The keys, by the browser's names (the window's are turned into them): letters in either case,
// named keys exactly, the Shift bindings first when Shift is held.
TEST(Keys, KeysAndWhatTheyAskFor)
{
    struct Case {
        const char* key;
        bool shift;
        Action action;
        int32_t arg;
    };
    const Case cases[] = {
        {" ", false, Action::pause, 0},         {"k", false, Action::pause, 0},
        {"K", true, Action::pause, 0},          {"ArrowRight", false, Action::next_scene, 0},
        {"ArrowRight", true, Action::seconds_forward, 0},
        {"ArrowLeft", true, Action::seconds_back, 0},
        {"L", false, Action::seconds_forward, 0}, {"7", false, Action::to_tenth, 7},
        {"Home", false, Action::to_start, 0},   {"home", false, Action::none, 0},
        {"Q", false, Action::quit, 0},          {"F12", false, Action::screenshot, 0},
        {"x", false, Action::none, 0},          {"", false, Action::none, 0},
        {"R", false, Action::reduce_flashing, 0},
    };
    for (const Case& c : cases) {
        int32_t arg = -1;
        EXPECT_EQ(core::action_for_key(c.key, c.shift, arg), c.action) << '"' << c.key << '"';
        EXPECT_EQ(arg, c.arg) << '"' << c.key << '"';
    }
}

// The page's gamepad (the browser's standard mapping) and the handheld's buttons, looked up in the
// one table; the window's pad is tested through SDL's events (tests/desktop/test_window.cpp). The
// help lists the buttons beside the keys.
TEST(Keys, GamepadButtonsAndTheHelp)
{
    using core::PadLayout;
    struct Case {
        PadLayout layout;
        int32_t button;
        Action action;
    };
    const Case cases[] = {
        {PadLayout::standard, 0, Action::pause},           {PadLayout::standard, 9, Action::pause},
        {PadLayout::standard, 1, Action::display},         {PadLayout::standard, 8, Action::display},
        {PadLayout::standard, 4, Action::seconds_back},    {PadLayout::standard, 5, Action::seconds_forward},
        {PadLayout::standard, 12, Action::volume_up},      {PadLayout::standard, 13, Action::volume_down},
        {PadLayout::standard, 14, Action::previous_scene}, {PadLayout::standard, 15, Action::next_scene},
        {PadLayout::standard, 16, Action::quit},           {PadLayout::standard, 2, Action::none},
        {PadLayout::standard, 7, Action::none},            {PadLayout::handheld, 10, Action::clock_down},
        {PadLayout::handheld, 11, Action::clock_up},       {PadLayout::handheld, 13, Action::quit},
        {PadLayout::handheld, 15, Action::quit},           {PadLayout::handheld, 16, Action::volume_up},
        {PadLayout::handheld, 17, Action::volume_down},    {PadLayout::handheld, 12, Action::none},
        {PadLayout::sdl, core::hat_left, Action::previous_scene}, {PadLayout::sdl, 9, Action::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::action_for_button(c.layout, c.button), c.action)
            << "layout " << static_cast<int>(c.layout) << " button " << c.button;
    const std::string help = core::keys_help_text();
    for (const char* line : {"  A, Start ", "  D-pad Left / D-pad Right ", "  LB / RB ", "  B, Select ",
                             "  D-pad Up, 16 / D-pad Down, 17 ", "  11 / 10 ",
                             "  Guide, 13, 15 "})
        EXPECT_NE(help.find(line), std::string::npos) << line << " in\n" << help;
}

// The key lists: the window's names every key; the page's only those that act there, so no
// display key (the page has its control bar), no screenshot and no handheld clock.
TEST(Keys, ThePagesListHasOnlyTheKeysThatActThere)
{
    const std::string window = core::keys_help_text(core::KeyHost::window);
    const std::string page = core::keys_help_text(core::KeyHost::page);
    struct Line {
        const char* keys;
        bool in_page;
    };
    const Line lines[] = {
        {"\n  Space, K ", true}, {"\n  C ", true},         {"\n  F, F11 ", true},     {"\n  Escape, Q ", true},
        {"\n  [ / ] ", true},    {"\n  I ", false},        {"\n  F12 ", false},       {"\n  PageUp / PageDown ", false},
    };
    for (const Line& l : lines) {
        EXPECT_NE(("\n" + window).find(l.keys), std::string::npos) << l.keys << " in\n" << window;
        EXPECT_EQ(("\n" + page).find(l.keys) != std::string::npos, l.in_page) << l.keys << " in\n" << page;
    }
    EXPECT_EQ(core::keys_help_text(), window);
}

}  // namespace
