// The demo's command line: every option, its values and the mistakes a user makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/options.h"

namespace {

struct Case {
    std::vector<const char*> args;
    core::OptionsResult result;
    const char* error;  // a part of the message, for usage errors
};

core::OptionsResult parse(const std::vector<const char*>& args, core::DemoOptions& o, std::string& error)
{
    std::vector<const char*> argv{"morlavex"};
    argv.insert(argv.end(), args.begin(), args.end());
    return core::parse_demo_options(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(DemoOptions, ResultsAndMessages)
{
    using R = core::OptionsResult;
    const Case cases[] = {
        {{}, R::run, ""},
        {{"--help"}, R::help, ""},
        {{"-h"}, R::help, ""},
        {{"--mute", "--version"}, R::version, ""},
        {{"--bogus"}, R::usage_error, "unknown option --bogus"},
        {{"-x"}, R::usage_error, "unknown option -x"},
        {{"--scale"}, R::usage_error, "--scale needs a value"},
        {{"--scale", "0"}, R::usage_error, "--scale 0: must be a whole number from 1 to 8"},
        {{"--scale=3x"}, R::usage_error, "--scale 3x"},
        {{"--from", "3000"}, R::usage_error, "--from 3000: must be a position from 0 to 2999 or a scene name"},
        {{"--from", "-1"}, R::usage_error, "--from -1"},
        {{"--to", "nowhere"}, R::usage_error, "--to nowhere"},
        {{"--from", "2000", "--to", "1999"}, R::usage_error, "--from 2000 is after --to 1999"},
        {{"--mute=yes"}, R::usage_error, "--mute takes no value"},
        {{"--reduce-flashing=1"}, R::usage_error, "--reduce-flashing takes no value"},
    };
    for (const Case& c : cases) {
        core::DemoOptions o;
        std::string error;
        EXPECT_EQ(parse(c.args, o, error), c.result) << (c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(DemoOptions, ValuesAndSceneNames)
{
    core::DemoOptions o;
    std::string error;
    ASSERT_EQ(parse({"--fullscreen", "--scale=2", "--from", "gallery", "--to", "sequence", "--loop", "--mute",
                     "--paused", "--reduce-flashing"},
                    o, error),
              core::OptionsResult::run)
        << error;
    EXPECT_EQ(o.screen, core::ScreenMode::fullscreen);
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.from, 1800);  // a scene's first position for --from
    EXPECT_EQ(o.to, 2399);    // and its last for --to
    EXPECT_TRUE(o.loop && o.mute && o.paused && o.reduce_flashing);

    core::DemoOptions plain;
    ASSERT_EQ(parse({"--window", "--from", "0", "--to", "2999"}, plain, error), core::OptionsResult::run);
    EXPECT_EQ(plain.screen, core::ScreenMode::window);
    EXPECT_EQ(plain.from, 0);
    EXPECT_EQ(plain.to, 2999);
    EXPECT_FALSE(plain.loop || plain.mute || plain.paused || plain.reduce_flashing);
}

TEST(DemoOptions, HelpNamesEveryOptionAndScene)
{
    const std::string help = core::demo_help_text();
    for (const char* word : {"--fullscreen", "--window", "--scale", "--from", "--to", "--loop", "--mute", "--paused",
                             "--reduce-flashing", "--version", "opening", "gallery", "closing", "Space", "Left", "F11",
                             "F12", "Photosensitivity warning"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
