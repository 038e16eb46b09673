// The panorama's mask pass through runs against the pass that tests every pixel.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "assets/catalog.h"
#include "scenes/panorama.h"

namespace {

constexpr int32_t frame_bytes = 320 * 200;

std::vector<uint8_t> random_frame(std::mt19937& rng)
{
    std::vector<uint8_t> frame(frame_bytes);
    for (uint8_t& v : frame) v = static_cast<uint8_t>(rng());
    return frame;
}

// Every offset of the real mask, including those whose rows run on into the next mask row.
TEST(PanoramaMaskRuns, MatchThePlainPassAtEveryOffsetOfTheMask)
{
    scenes::PanoramaMaskRuns runs;
    ASSERT_TRUE(scenes::panorama_mask_prepare(runs, assets::panorama_mask));
    std::mt19937 rng(5);
    for (int32_t offset = 0; offset < scenes::panorama_width; ++offset) {
        const std::vector<uint8_t> frame = random_frame(rng);
        std::vector<uint8_t> want = frame, got = frame;
        scenes::panorama_mask_pass(want, assets::panorama_mask, offset);
        scenes::panorama_mask_pass_runs(got, runs, offset);
        ASSERT_TRUE(got == want) << "offset " << offset;
    }
}

// Masks made of runs of every kind and length, single bytes of each kind, and the values next to
// the ends of the range (1 and 254 are partial, 0 and 255 are not).
TEST(PanoramaMaskRuns, MatchThePlainPassOnMadeUpMasks)
{
    std::mt19937 rng(9);
    for (int32_t trial = 0; trial < 6; ++trial) {
        std::vector<uint8_t> mask(scenes::panorama_mask_bytes);
        const uint8_t values[] = {0, 255, 1, 254, 128, 0, 255};
        for (std::size_t p = 0; p < mask.size();) {
            const std::size_t length = trial == 0 ? 1 : 1 + rng() % (trial * 90);
            const uint8_t v = values[rng() % std::size(values)];
            for (std::size_t k = 0; k < length && p < mask.size(); ++k, ++p)
                mask[p] = v == 128 ? static_cast<uint8_t>(1 + rng() % 254) : v;
        }
        scenes::PanoramaMaskRuns runs;
        if (!scenes::panorama_mask_prepare(runs, mask.data())) {
            // Only a mask of more runs than the table holds may be refused.
            EXPECT_EQ(trial, 0);
            EXPECT_EQ(runs.mask, nullptr);
            continue;
        }
        for (int32_t offset : {0, 1, 2, 3, 479, 480, 481, 797, 799}) {
            const std::vector<uint8_t> frame = random_frame(rng);
            std::vector<uint8_t> want = frame, got = frame;
            scenes::panorama_mask_pass(want, mask.data(), offset);
            scenes::panorama_mask_pass_runs(got, runs, offset);
            ASSERT_TRUE(got == want) << "trial " << trial << ", offset " << offset;
        }
    }
}

// A mask of one kind throughout is one run; a mask that changes kind at every byte is refused.
TEST(PanoramaMaskRuns, CountsRunsAndRefusesTooMany)
{
    scenes::PanoramaMaskRuns runs;
    std::vector<uint8_t> mask(scenes::panorama_mask_bytes, 255);
    ASSERT_TRUE(scenes::panorama_mask_prepare(runs, mask.data()));
    EXPECT_EQ(runs.count, 1);
    mask[800] = 0;
    mask[801] = 7;
    ASSERT_TRUE(scenes::panorama_mask_prepare(runs, mask.data()));
    EXPECT_EQ(runs.count, 4);
    for (std::size_t p = 0; p < mask.size(); ++p) mask[p] = p % 2 ? 0 : 255;
    EXPECT_FALSE(scenes::panorama_mask_prepare(runs, mask.data()));
    EXPECT_EQ(runs.mask, nullptr);
}

}  // namespace
