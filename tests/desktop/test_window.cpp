// The window: its scale on the desktop, and a gamepad's events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/session.h"
#include "desktop/sdl_host.h"

namespace {

TEST(WindowScale, LargestWholeScaleThatFitsUpToThree)
{
    struct Fit {
        int32_t width, height, scale;
    };
    // The cases show 320 x 240 pixels per scale step: 960x720 fits 3, while 959 wide or 639 wide
    // drops a step. A 320x200 desktop still gets 1, the floor.
    for (Fit f : {Fit{1920, 1080, 3}, Fit{1024, 768, 3}, Fit{960, 720, 3}, Fit{959, 720, 2}, Fit{800, 600, 2},
                  Fit{640, 480, 2}, Fit{639, 480, 1}, Fit{320, 200, 1}})
        EXPECT_EQ(desktop::fitting_scale(f.width, f.height), f.scale) << f.width << "x" << f.height;
}

// --scale on a desktop: as asked when it fits, else the largest that does (and said so); without
// it the largest up to 3.
TEST(WindowScale, AskedScaleFitsTheDesktop)
{
    struct Case {
        int32_t asked, width, height, scale;
        bool too_large;
    };
    // 0 asks for the default of up to 3, and larger requests are granted when they fit: 5 on
    // 1920x1200 is 1600x1200. Asking 6 would need 1440 rows, so it gives 5 and flags `too_large`.
    // An unknown 0x0 desktop takes the request as given.
    const Case cases[] = {
        {0, 1280, 1024, 3, false}, {5, 1920, 1200, 5, false}, {6, 1920, 1200, 5, true}, {8, 1280, 1024, 4, true},
        {3, 800, 600, 2, true},    {1, 300, 200, 1, false},   {4, 0, 0, 4, false},       {0, 0, 0, 3, false},
    };
    for (const Case& c : cases) {
        // The flag starts false for each case, so a true value can only come from this call.
        bool too_large = false;
        EXPECT_EQ(desktop::window_scale(c.asked, c.width, c.height, too_large), c.scale) << c.asked << " on " << c.width;
        EXPECT_EQ(too_large, c.too_large) << c.asked << " on " << c.width;
    }
}

}  // namespace

// A gamepad whose events the test makes: each button or d-pad direction pushed into SDL's queue
// and drained as the window does, then what it asked of the session (a queued action, or the
// controls a handheld button changes at once).
TEST(WindowGamepad, ButtonsLandLikeKeys)
{
    // The dummy video driver lets `SDL_Init` succeed without a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    struct Case {
        const char* what;
        Uint8 type;
        Uint8 index;  // button, or hat value
        core::Action action;
        // These are the expected CPU MHz, the volume expected on both mixer channels, and the quit
        // request count after the single event.
        int32_t cpu_mhz, volume, quits;
    };
    using core::Action;
    // Hat up and down move both channels by 10 from 50, and handheld 10 and 11 move the CPU by -10
    // and +10 from 230. Buttons 8, 13 and 15 request a quit. Diagonals, a centred hat and button
    // 12 change nothing.
    const Case cases[] = {
        {"A", SDL_JOYBUTTONDOWN, 0, Action::pause, 230, 50, 0},
        {"Start", SDL_JOYBUTTONDOWN, 7, Action::pause, 230, 50, 0},
        {"B", SDL_JOYBUTTONDOWN, 1, Action::display, 230, 50, 0},
        {"Select", SDL_JOYBUTTONDOWN, 6, Action::display, 230, 50, 0},
        {"LB", SDL_JOYBUTTONDOWN, 4, Action::seconds_back, 230, 50, 0},
        {"RB", SDL_JOYBUTTONDOWN, 5, Action::seconds_forward, 230, 50, 0},
        {"d-pad left", SDL_JOYHATMOTION, SDL_HAT_LEFT, Action::previous_scene, 230, 50, 0},
        {"d-pad right", SDL_JOYHATMOTION, SDL_HAT_RIGHT, Action::next_scene, 230, 50, 0},
        {"d-pad up", SDL_JOYHATMOTION, SDL_HAT_UP, Action::none, 230, 60, 0},
        {"d-pad down", SDL_JOYHATMOTION, SDL_HAT_DOWN, Action::none, 230, 40, 0},
        {"d-pad diagonal", SDL_JOYHATMOTION, SDL_HAT_RIGHTUP, Action::none, 230, 50, 0},
        {"d-pad released", SDL_JOYHATMOTION, SDL_HAT_CENTERED, Action::none, 230, 50, 0},
        {"Guide", SDL_JOYBUTTONDOWN, 8, Action::none, 230, 50, 1},
        {"handheld 10", SDL_JOYBUTTONDOWN, 10, Action::none, 220, 50, 0},
        {"handheld 11", SDL_JOYBUTTONDOWN, 11, Action::none, 240, 50, 0},
        {"handheld 13", SDL_JOYBUTTONDOWN, 13, Action::none, 230, 50, 1},
        {"handheld 15", SDL_JOYBUTTONDOWN, 15, Action::none, 230, 50, 1},
        {"handheld 16", SDL_JOYBUTTONDOWN, 16, Action::none, 230, 60, 0},
        {"handheld 17", SDL_JOYBUTTONDOWN, 17, Action::none, 230, 40, 0},
        {"handheld 12 (none)", SDL_JOYBUTTONDOWN, 12, Action::none, 230, 50, 0},
    };
    for (const Case& c : cases) {
        // A fresh `Session` for each case means the press and quit counts reflect only this one
        // event.
        core::Session s;
        s.controls.cpu_mhz = 230;
        s.controls.mixer_left = s.controls.mixer_right = 50;
        SDL_Event e{};
        e.type = c.type;
        // Hat events carry their direction in `jhat.value`, and button events carry the button
        // index with a pressed state.
        if (c.type == SDL_JOYHATMOTION) {
            e.jhat.hat = 0;
            e.jhat.value = c.index;
        } else {
            e.jbutton.button = c.index;
            e.jbutton.state = SDL_PRESSED;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 0) << c.what;
        // The event goes through the same drain the window uses, not through a direct call to a
        // handler.
        desktop::drain_sdl_events(s);
        if (c.action == Action::none) {
            EXPECT_EQ(s.press_count, 0) << c.what;
        } else {
            ASSERT_EQ(s.press_count, 1) << c.what;
            EXPECT_EQ(s.presses[0].action, c.action) << c.what;
        }
        EXPECT_EQ(s.controls.cpu_mhz, c.cpu_mhz) << c.what;
        EXPECT_EQ(s.controls.mixer_left, c.volume) << c.what;
        EXPECT_EQ(s.controls.mixer_right, c.volume) << c.what;
        EXPECT_EQ(s.controls.quit_requests, c.quits) << c.what;
    }
    // Pairs with the `SDL_Init` above.
    SDL_Quit();
}
