// The clock register value, the word byte swap and the audio-answer pushback.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "core/platform.h"

namespace {

struct ClockCase {
    int32_t mhz;
    uint16_t value;
};

TEST(CpuClock, RegisterValueWorkedOutByHand)
{
    // m = mhz x 3000000 / 7372800, truncated; the value is (m - 8) << 8 | 8. 230 MHz: m = 93,
    // 0x55 << 8 | 8; 100 MHz: m = 40; 300 MHz: m = 122; 200 MHz: m = 81.
    for (ClockCase c : {ClockCase{230, 0x5508}, ClockCase{100, 0x2008}, ClockCase{300, 0x7208},
                        ClockCase{200, 0x4908}}) {
        EXPECT_EQ(core::cpu_clock_register_value(c.mhz), c.value) << c.mhz << " MHz";
        core::set_cpu_clock(c.mhz);
        EXPECT_EQ(core::last_cpu_clock_value(), c.value) << c.mhz << " MHz";
    }
}

TEST(ByteswapWords, ReversesEachWordInPlace)
{
    std::array<uint8_t, 9> block{1, 2, 3, 4, 5, 6, 7, 8, 9};
    core::byteswap_words(block.data(), 2);
    EXPECT_EQ(block, (std::array<uint8_t, 9>{4, 3, 2, 1, 8, 7, 6, 5, 9}));
}

TEST(ByteswapWords, ZeroOrNegativeCountLeavesBlock)
{
    for (int32_t count : {0, -1, -1000}) {
        std::array<uint8_t, 8> block{1, 2, 3, 4, 5, 6, 7, 8};
        core::byteswap_words(block.data(), count);
        EXPECT_EQ(block, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8})) << count;
    }
}

TEST(MixerVolume, LeftInLowByteRightInNext)
{
    EXPECT_EQ(core::mixer_volume_word(40, 60), 0x3C28);
    EXPECT_EQ(core::mixer_volume_word(99, 0), 99);
    EXPECT_EQ(core::mixer_volume_word(0, 99), 99 << 8);
}

}  // namespace

namespace {

// A host's hardware as a recording: what the engine asked of it.
struct Recorded {
    uint16_t clock = 0;
    int32_t word = -1;
};

TEST(PlatformHost, OperationsReachTheInstalledHostOnly)
{
    Recorded r;
    core::platform_install(core::PlatformHost{
        .context = &r,
        .read_volume = [](void*, int32_t& l, int32_t& rr) { l = 30, rr = 70; return true; },
        .write_volume = [](void* c, int32_t w) { static_cast<Recorded*>(c)->word = w; return true; },
        .write_clock = [](void* c, uint16_t v) { static_cast<Recorded*>(c)->clock = v; },
    });
    core::set_cpu_clock(200);
    EXPECT_EQ(r.clock, 0x4908);
    int32_t left = 0, right = 0;
    EXPECT_TRUE(core::mixer_read_volume(left, right));
    EXPECT_EQ(left, 30);
    EXPECT_EQ(right, 70);
    EXPECT_TRUE(core::mixer_write_volume(40, 60));
    EXPECT_EQ(r.word, 0x3C28);
    core::platform_reset();  // the engine's reset keeps the host's operations
    core::set_cpu_clock(100);
    EXPECT_EQ(r.clock, 0x2008);

    // Without a host (the desktop, the page, the tools): computed, kept, written nowhere.
    core::platform_install(core::PlatformHost{});
    core::set_cpu_clock(230);
    EXPECT_EQ(r.clock, 0x2008);
    EXPECT_EQ(core::last_cpu_clock_value(), 0x5508);
    EXPECT_FALSE(core::mixer_read_volume(left, right));
    EXPECT_FALSE(core::mixer_write_volume(1, 2));
}

}  // namespace
