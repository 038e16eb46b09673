// Second opinions from other players: libopenmpt loads the module without a complaint and reads the same
// song; libxmp plays it to the same levels as the engine.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/music/module_view.h"
#include "tests/music/song_render.h"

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
    for (const std::string& line : log) ADD_FAILURE() << "libopenmpt: " << line;
    const char* warnings = openmpt_module_get_metadata(mod, "warnings");
    EXPECT_STREQ(warnings, "");
    openmpt_free_string(warnings);
    const char* type = openmpt_module_get_metadata(mod, "type");
    EXPECT_STREQ(type, "mod");
    openmpt_free_string(type);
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

namespace {

// A peer's render against the engine's, quarter pattern by quarter pattern (16 rows) over the
// first 30 orders: row_start holds where the peer's render reached each position. Every level
// must match within 1.5 dB once the overall gain (the mean difference) is set aside.
void expect_same_levels(const std::vector<int16_t>& pcm, std::map<int, size_t>& row_start, const char* peer)
{
    const auto& ours = music_test::rendered_song();
    auto level = [](const std::vector<int16_t>& s, size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
        return 10 * std::log10(std::max(sum / static_cast<double>(to - from), 1.0));
    };
    std::vector<double> diff;
    for (int order = 0; order < 30; ++order)
        for (int row = 0; row < 64; row += 16) {
            int a = order * 100 + row, b = row + 16 < 64 ? a + 16 : (order + 1) * 100;
            ASSERT_TRUE(row_start.count(a) && row_start.count(b)) << peer << " skipped position " << a;
            ASSERT_LT(row_start[a], row_start[b]) << peer << " reached position " << b << " before " << a;
            diff.push_back(level(ours.samples, ours.row_start.at(a), ours.row_start.at(b)) -
                           level(pcm, row_start[a], row_start[b]));
        }
    double mean = 0;
    for (double d : diff) mean += d / static_cast<double>(diff.size());
    for (size_t i = 0; i < diff.size(); ++i)
        EXPECT_NEAR(diff[i], mean, 1.5) << peer << ", quarter " << i % 4 << " of order " << i / 4;
}

}  // namespace

// libxmp, playing the module as ProTracker would, hears the same song: the level of every quarter
// pattern (16 rows) matches the engine's render within 1.5 dB once the overall gain is set aside.
TEST(MusicPeer, LibxmpHearsTheSameLevelsQuarterByQuarter)
{
    std::vector<uint8_t> image = music_test::embedded_module();
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(ctx, image.data(), static_cast<long>(image.size())), 0);
    ASSERT_EQ(xmp_start_player(ctx, 44100, XMP_FORMAT_MONO), 0);
    xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
    xmp_set_player(ctx, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
    std::vector<int16_t> pcm;
    std::map<int, size_t> row_start;
    xmp_frame_info fi;
    while (xmp_play_frame(ctx) == 0) {
        xmp_get_frame_info(ctx, &fi);
        if (fi.loop_count > 0 || fi.pos >= 30) break;
        row_start.emplace(fi.pos * 100 + fi.row, pcm.size());
        const int16_t* b = static_cast<const int16_t*>(fi.buffer);
        pcm.insert(pcm.end(), b, b + fi.buffer_size / 2);
    }
    row_start.emplace(3000, pcm.size());
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);

    expect_same_levels(pcm, row_start, "libxmp");
}

// libopenmpt, with its own mixer and its own reading of the effects, hears the same song too: the
// level of every quarter pattern matches the engine's render within 1.5 dB once the overall gain
// is set aside, and it reaches every quarter in the same order.
TEST(MusicPeer, LibopenmptHearsTheSameLevelsQuarterByQuarter)
{
    std::vector<uint8_t> image = music_test::embedded_module();
    openmpt_module* mod = openmpt_module_create_from_memory2(image.data(), image.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mod, nullptr);
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    std::vector<int16_t> pcm;
    std::map<int, size_t> row_start;
    int16_t chunk[32];
    for (;;) {
        const int order = openmpt_module_get_current_order(mod);
        if (order >= 30) break;
        row_start.emplace(order * 100 + openmpt_module_get_current_row(mod), pcm.size());
        const size_t n = openmpt_module_read_mono(mod, 44100, std::size(chunk), chunk);
        if (n == 0) break;
        pcm.insert(pcm.end(), chunk, chunk + n);
    }
    row_start.emplace(3000, pcm.size());
    openmpt_module_destroy(mod);

    expect_same_levels(pcm, row_start, "libopenmpt");
}
