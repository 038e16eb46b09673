// The demo's command line: every option, its values and the mistakes a user makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/options.h"

namespace {

struct Case {
    std::vector<const char*> args;
    core::OptionsResult result;
    // For the non-error results this is empty, which std::string::find matches at position 0, so
    // only usage errors constrain the text.
    const char* error;  // a part of the message, for usage errors
};

core::OptionsResult parse(const std::vector<const char*>& args, core::DemoOptions& o, std::string& error)
{
    // The program name goes first, as on a real command line, and the test's arguments follow it;
    // argc counts it, so an empty case passes 1.
    std::vector<const char*> argv{"morlavex"};
    argv.insert(argv.end(), args.begin(), args.end());
    return core::parse_demo_options(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(DemoOptions, ResultsAndMessages)
{
    using R = core::OptionsResult;
    // "--mute --version" still gives version. "--scale=3x" shows that the equals form is checked
    // like a separate value. Order errors are reported in the kind given: positions, scene names,
    // or times normalised to m:ss.mmm, where 80.5 s is printed as 1:20.500.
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
        {{"--from", "3000"}, R::usage_error, "--from 3000: a position is from 0 to 2999"},
        {{"--from", "-1"}, R::usage_error, "--from -1: must be a time (1:23, 83.5), a position"},
        {{"--to", "nowhere"}, R::usage_error, "--to nowhere: must be a time"},
        {{"--from", "2000", "--to", "1999"}, R::usage_error, "--from position 2000 is after --to position 1999"},
        {{"--from", "gallery", "--to", "lookup"}, R::usage_error, "--from gallery is after --to lookup"},
        {{"--from", "1:30", "--to", "80.5"}, R::usage_error, "--from 1:30.000 is after --to 1:20.500"},
        {{"--mute=yes"}, R::usage_error, "--mute takes no value"},
        {{"--av-offset", "2000"}, R::usage_error, "--av-offset 2000: must be a whole number from -1000 to 1000"},
        {{"--av-offset"}, R::usage_error, "--av-offset needs a value"},
        {{"--reduce-flashing=1"}, R::usage_error, "--reduce-flashing takes no value"},
    };
    for (const Case& c : cases) {
        core::DemoOptions o;
        std::string error;
        // The message names the first argument, or "(none)" for the empty case, so a failing row
        // can be found.
        EXPECT_EQ(parse(c.args, o, error), c.result) << (c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(DemoOptions, ValuesAndSceneNames)
{
    core::DemoOptions o;
    std::string error;
    // This mixes the equals form with separate values, a scene name in mixed case, and a negative
    // --av-offset value, which must be read as a number and not as an unknown option.
    ASSERT_EQ(parse({"--fullscreen", "--scale=2", "--from", "Gallery", "--to", "sequence", "--loop", "--mute",
                     "--paused", "--av-offset", "-40", "--reduce-flashing"},
                    o, error),
              core::OptionsResult::run)
        << error;
    EXPECT_EQ(o.screen, core::ScreenMode::fullscreen);
    EXPECT_EQ(o.scale, 2);
    ASSERT_EQ(o.from.kind, core::Target::Kind::scene);
    // "Gallery" is stored as the lowercase "gallery", so scene names match without regard to case.
    EXPECT_STREQ(o.from.scene->name, "gallery");
    EXPECT_EQ(core::target_end(o.to).position, 2399);  // a scene ends --to at its last position
    EXPECT_TRUE(o.loop && o.mute && o.paused && o.reduce_flashing);
    EXPECT_EQ(o.av_offset_ms, -40);

    core::DemoOptions plain;
    ASSERT_EQ(parse({"--window", "--from", "0", "--to", "2:50"}, plain, error), core::OptionsResult::run);
    EXPECT_EQ(plain.screen, core::ScreenMode::window);
    EXPECT_EQ(plain.from.kind, core::Target::Kind::position);
    EXPECT_EQ(plain.from.position, 0);
    // "2:50" is 2 x 60 + 50 = 170 s, so target_end of a time target gives 170000 ms.
    EXPECT_EQ(core::target_end(plain.to).ms, 170000);
    // Options that are not given keep their defaults: the default offset, and false for every
    // flag.
    EXPECT_EQ(plain.av_offset_ms, core::default_av_offset_ms);
    EXPECT_FALSE(plain.loop || plain.mute || plain.paused || plain.reduce_flashing);
}

TEST(DemoOptions, HelpNamesEveryOptionAndScene)
{
    // Only the presence of each word is checked, not its order or the wording around it.
    const std::string help = core::demo_help_text();
    for (const char* word : {"--fullscreen", "--window", "--scale", "--from", "--to", "--loop", "--mute", "--paused",
                             "--av-offset", "--version", "opening", "gallery", "closing", "Space", "Left", "F11",
                             "F12", "Shift+Left", "0 to 9", "Home", "[ / ]", "--reduce-flashing",
                             "Photosensitivity warning"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

// The spelling of places: a time has a colon, a decimal point or an "s"; a bare number is a
// music position; anything else a scene's name.
TEST(Targets, TimesPositionsAndScenes)
{
    using K = core::Target::Kind;
    struct Case {
        const char* text;
        K kind;  // K::none: refused
        // For a time the value is ms, for a bare number the position, and for a name the first
        // position of the scene's range.
        int64_t value;  // ms, position, or the scene's first position
    };
    // "1:02:03" is 3600 + 120 + 3 = 3723 s. "0.9999" gives 999 ms, so extra digits are cut off.
    // The refused cases need two-digit seconds below 60 after a colon ("1:5", "1:60"), digits
    // after a point ("83."), positions up to 2999, and whole scene names ("gal").
    const Case cases[] = {
        {"83.5", K::time, 83500},      {"83s", K::time, 83000},       {"1:23", K::time, 83000},
        {"1:23.5", K::time, 83500},    {"0:05", K::time, 5000},       {"2:50", K::time, 170000},
        {"0.125", K::time, 125},       {"1:02:03", K::time, 3723000}, {"0.9999", K::time, 999},
        {"1800", K::position, 1800},   {"0", K::position, 0},         {"2999", K::position, 2999},
        {"gallery", K::scene, 1800},   {"FILM-LOOP", K::scene, 2400}, {"Opening", K::scene, 0},
        {"3000", K::none, 0},          {"1:5", K::none, 0},           {"1:60", K::none, 0},
        {"1:2.5", K::none, 0},         {":30", K::none, 0},           {"83.", K::none, 0},
        {"", K::none, 0},              {"-5", K::none, 0},            {"1e3", K::none, 0},
        {"gal", K::none, 0},           {"s", K::none, 0},             {"1:23s", K::time, 83000},
    };
    for (const Case& c : cases) {
        core::Target t;
        std::string why;
        const bool ok = core::parse_target(c.text, t, why);
        // The assertion stops at the first wrong accept or refusal and prints the parser's reason.
        ASSERT_EQ(ok, c.kind != K::none) << '"' << c.text << "\" " << why;
        if (!ok) continue;
        EXPECT_EQ(t.kind, c.kind) << c.text;
        const int64_t value = t.kind == K::time ? t.ms : t.kind == K::position ? t.position : t.scene->range.first;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace
