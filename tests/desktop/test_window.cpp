// The window: its scale on the desktop.
#include <gtest/gtest.h>

#include "desktop/sdl_host.h"

namespace {

TEST(WindowScale, LargestWholeScaleThatFitsUpToThree)
{
    struct Fit {
        int32_t width, height, scale;
    };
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
    const Case cases[] = {
        {0, 1280, 1024, 3, false}, {5, 1920, 1200, 5, false}, {6, 1920, 1200, 5, true}, {8, 1280, 1024, 4, true},
        {3, 800, 600, 2, true},    {1, 300, 200, 1, false},   {4, 0, 0, 4, false},       {0, 0, 0, 3, false},
    };
    for (const Case& c : cases) {
        bool too_large = false;
        EXPECT_EQ(desktop::window_scale(c.asked, c.width, c.height, too_large), c.scale) << c.asked << " on " << c.width;
        EXPECT_EQ(too_large, c.too_large) << c.asked << " on " << c.width;
    }
}

}  // namespace
