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

}  // namespace
