// The SDL audio output: the mode selection that opens the device, and the clocks SDL runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "audio/audio_mode.h"
#include "audio/drivers.h"
#include "audio/mixer.h"
#include "host/sdl_audio.h"
#include "replayer/replayer.h"
#include "replayer/sound_driver.h"
#include "tests/kit/mod_builder.h"

namespace {

// One pattern with a note every four rows.
std::vector<uint8_t> song()
{
    modtest::Builder b;
    b.samples[1] = modtest::square_sample(64);
    for (int r = 0; r < 64; r += 4) b.at(0, r, 0) = modtest::Cell{1, 214 + r, 0, 0};
    b.order({0});
    return b.build();
}

class ModeSelection : public ::testing::Test {
protected:
    // SDL's dummy audio driver: a device that opens everywhere and plays nothing.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override
    {
        audio::audio_reset();
        SDL_Quit();
    }
    // The mode asked for, from a clean start.
    int32_t answer(int32_t mode)
    {
        audio::audio_reset();
        return host::select_mode(mode);
    }
};

TEST_F(ModeSelection, AnswerZeroInstallsTheNullDriver)
{
    EXPECT_EQ(answer(0), 1);
    EXPECT_EQ(audio::audio_mode(), 0);
    EXPECT_TRUE(audio::driver_installed());
    EXPECT_STREQ(audio::driver_name(), "Vantrell NoSound Device 2.0c");
    EXPECT_EQ(audio::mixer_state().master_volume, 64);
    EXPECT_EQ(audio::mixer_state().mixing_rate, 44100);  // the null driver does not initialise the mixer
}

TEST_F(ModeSelection, UnknownAnswerFallsBackToTheNullDriver)
{
    EXPECT_EQ(answer(7), 0);
    EXPECT_EQ(audio::audio_mode(), 0);
    EXPECT_TRUE(audio::driver_installed());
    EXPECT_STREQ(audio::driver_name(), "Vantrell NoSound Device 2.0c");
}

TEST_F(ModeSelection, AnswerTwoOpensTheSdlDeviceAt44100)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    EXPECT_EQ(answer(2), 1);
    EXPECT_EQ(audio::audio_mode(), 2);
    EXPECT_STREQ(audio::driver_name(), "SDL audio");
    EXPECT_EQ(audio::driver_rate(), 44100);
    EXPECT_EQ(audio::mixer_state().mixing_rate, 44100);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);  // music_start unpauses it
    replayer::sound_driver.close_output();
}

TEST_F(ModeSelection, AnswerOneOpensTheSdlDeviceAt22050)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    EXPECT_EQ(answer(1), 1);
    EXPECT_EQ(audio::audio_mode(), 1);
    EXPECT_EQ(audio::mixer_state().mixing_rate, 22050);
    replayer::sound_driver.close_output();
}

TEST_F(ModeSelection, DeviceThatFailsToOpenFallsBackToTheNullDriver)
{
    // An audio driver that does not exist: the device cannot open.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(answer(2), 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_STREQ(audio::driver_error(), "SDL audio error");
    EXPECT_EQ(audio::audio_mode(), 0);
    EXPECT_STREQ(audio::driver_name(), "Vantrell NoSound Device 2.0c");
}

// The clock as the demo starts it: SDL's audio thread (or timer) runs the replayer and the main
// thread sees music_position grow.
class LiveClock : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override
    {
        SDL_Quit();
        audio::audio_reset();
    }
    std::vector<uint8_t> image = song();

    // Polls the position as the main thread reads it until it shows a row from 3 to 63 of the
    // first pattern, or 10 s pass (at 54 ticks a second and 6 ticks a row, 9 rows a second play).
    // At the first tick a read may catch the row counter in passing (-36 or 64); rows of the
    // first pattern read one after another never go back.
    void expect_rows_advance()
    {
        std::vector<int32_t> rows;
        int32_t p = replayer::music_position();
        const uint32_t start = SDL_GetTicks();
        while (!(p >= 3 && p <= 63) && SDL_GetTicks() - start < 10000) {
            SDL_Delay(1);
            p = replayer::music_position();
            if (p >= 0 && p <= 63) rows.push_back(p);
        }
        ASSERT_TRUE(p >= 3 && p <= 63) << "row 3 not reached within 10 s; last read " << p;
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i], rows[i - 1]) << "read " << i;
    }
};

TEST_F(LiveClock, SdlAudioThreadAdvancesThePosition)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_TIMER), 0) << SDL_GetError();
    ASSERT_EQ(host::select_mode(2), 1);
    ASSERT_EQ(replayer::music_load(image.data(), image.size()), 1);
    EXPECT_EQ(replayer::music_position(), -37);
    host::music_start(54);
    expect_rows_advance();
    SDL_PauseAudio(1);
    replayer::sound_driver.close_output();
}

TEST_F(LiveClock, NullModeTimerAdvancesThePosition)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0) << SDL_GetError();
    ASSERT_EQ(host::select_mode(0), 1);
    ASSERT_EQ(replayer::music_load(image.data(), image.size()), 1);
    EXPECT_EQ(replayer::music_position(), -37);
    host::music_start(54);
    expect_rows_advance();
    SDL_SetTimer(0, nullptr);
}

}  // namespace
