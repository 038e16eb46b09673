// A second opinion on the module's form: libopenmpt loads it without a complaint and reads the same song.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <string>
#include <vector>

#include "tests/music/module_view.h"

namespace {

void collect(const char* message, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(message ? message : "");
}

int keep_error(int, void*) { return OPENMPT_ERROR_FUNC_RESULT_DEFAULT & ~OPENMPT_ERROR_FUNC_RESULT_LOG; }

}  // namespace

TEST(MusicPeer, LibopenmptLoadsAndPlaysTheModuleWithoutComplaint)
{
    std::vector<uint8_t> image = music_test::embedded_module();
    std::vector<std::string> log;
    int error = 0;
    openmpt_module* mod = openmpt_module_create_from_memory2(image.data(), image.size(), collect, &log, keep_error,
                                                             nullptr, &error, nullptr, nullptr);
    ASSERT_NE(mod, nullptr) << "error " << error;
    EXPECT_EQ(error, 0);
    for (const std::string& line : log) EXPECT_EQ(line.find("arn"), std::string::npos) << line;  // no warning
    EXPECT_STREQ(openmpt_module_get_metadata(mod, "type"), "mod");
    EXPECT_EQ(openmpt_module_get_num_orders(mod), 32);
    EXPECT_EQ(openmpt_module_get_num_patterns(mod), 25);
    EXPECT_EQ(openmpt_module_get_num_channels(mod), 4);
    EXPECT_GE(openmpt_module_get_num_samples(mod), 23);
    // 32 patterns of 64 rows at speed 6 and tempo 136 (54.4 ticks per second): about 226 s.
    EXPECT_NEAR(openmpt_module_get_duration_seconds(mod), 32 * 64 * 6 / 54.4, 1.0);
    // It sounds: a few seconds from the first main section are far from silent.
    openmpt_module_set_position_order_row(mod, 3, 0);
    std::vector<int16_t> pcm(44100 * 2);
    size_t n = openmpt_module_read_mono(mod, 44100, pcm.size(), pcm.data());
    EXPECT_EQ(n, pcm.size());
    double sum = 0;
    for (int16_t v : pcm) sum += static_cast<double>(v) * v;
    EXPECT_GT(sum / static_cast<double>(pcm.size()), 300.0 * 300.0);
    openmpt_module_destroy(mod);
}
