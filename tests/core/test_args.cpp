// The command-line walker of the demo and the tools: values after an option or joined to it by
// "=", and whole-number values with their messages.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/args.h"

namespace {

// Runs the words through core::Args as a tool would and returns each name with its value in order;
// on the first error it returns only the pairs read so far, with the message left in error.
std::vector<std::pair<std::string, std::string>> read_args(std::vector<std::string> words, std::string& error)
{
    // A program name goes first, as in a real argv, so the words under test follow it.
    words.insert(words.begin(), "tool");
    std::vector<char*> argv;
    // The pointers aim into this function's own copy of words, which lives until after args is
    // gone and is not resized once they are taken.
    for (std::string& w : words) argv.push_back(w.data());
    core::Args args(static_cast<int>(argv.size()), argv.data());
    std::vector<std::pair<std::string, std::string>> got;
    while (args.next()) {
        std::string value;
        // "--flag" plays an option that takes no value, so "--flag=1" must fail.
        if (args.is("--flag")) {
            if (!args.no_value(error)) return got;
        } else if (args.is_option() && !args.value(value, error)) {
            return got;
        }
        // A failing option is never added, so a failure case leaves got empty.
        got.emplace_back(std::string(args.name()), value);
    }
    return got;
}

TEST(Args, ValuesFollowOrAreJoinedByAnEqualsSign)
{
    std::string error;
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // "-o" takes a lone "-" as its value, and a value joined by "=" is kept as written even when
    // it looks like an option.
    EXPECT_EQ(read_args({"--out", "d", "--fps=25", "file", "-", "--flag", "-o", "-", "--out=--x"}, error),
              (Pairs{{"--out", "d"}, {"--fps", "25"}, {"file", ""}, {"-", ""}, {"--flag", ""}, {"-o", "-"},
                     {"--out", "--x"}}));
    EXPECT_TRUE(error.empty());
    // error is not cleared between calls, so each check reads the message of the call just before
    // it.
    read_args({"--out"}, error);
    EXPECT_EQ(error, "--out needs a value");
    read_args({"--flag=1"}, error);
    EXPECT_EQ(error, "--flag takes no value");
}

TEST(Args, AnotherOptionIsNoValue)
{
    // The next argument is taken as the value unless it names an option: then the value is missing.
    struct Case {
        std::vector<std::string> words;
        const char* value;  // what --scale got, or nullptr
        const char* error;
    };
    // Words that name an option, even joined ones like "--out=x", leave the value missing and
    // appear in the message; negative numbers, "-" and "--" are accepted as values.
    for (const Case& c : {Case{{"--scale", "--mute"}, nullptr, "--scale needs a value before --mute"},
                          Case{{"--scale", "-h"}, nullptr, "--scale needs a value before -h"},
                          Case{{"--scale", "-Q"}, nullptr, "--scale needs a value before -Q"},
                          Case{{"--scale", "--out=x"}, nullptr, "--scale needs a value before --out=x"},
                          Case{{"--scale"}, nullptr, "--scale needs a value"},
                          Case{{"--scale", "-6"}, "-6", ""},
                          Case{{"--scale", "-0.5"}, "-0.5", ""},
                          Case{{"--scale", "-.5"}, "-.5", ""},
                          Case{{"--scale", "-"}, "-", ""},
                          Case{{"--scale", "--"}, "--", ""},
                          Case{{"--scale", "3", "--flag"}, "3", ""},
                          Case{{"--scale=--mute"}, "--mute", ""}}) {
        std::string error;
        const auto got = read_args(c.words, error);
        EXPECT_EQ(error, c.error) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
        if (c.value) {
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got[0].second, c.value);
        } else {
            EXPECT_TRUE(got.empty());
        }
    }
}

TEST(Args, WholeNumbersSayWhichOptionAndWhy)
{
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
        const char* error;
    };
    // The range is inclusive at both ends; a sign, a fraction or empty text gets the same message
    // naming the option and the text.
    for (const Case& c : {Case{"25", true, 25, ""}, Case{"1", true, 1, ""}, Case{"1000", true, 1000, ""},
                          Case{"0", false, 0, "--fps 0: must be a whole number from 1 to 1000"},
                          Case{"1001", false, 0, "--fps 1001: must be a whole number from 1 to 1000"},
                          Case{"2.5", false, 0, "--fps 2.5: must be a whole number from 1 to 1000"},
                          Case{"", false, 0, "--fps : must be a whole number from 1 to 1000"},
                          Case{"+5", false, 0, "--fps +5: must be a whole number from 1 to 1000"}}) {
        // v is only checked when the call succeeds.
        int64_t v = -1;
        std::string error;
        EXPECT_EQ(core::whole_number("--fps", c.text, int64_t{1}, int64_t{1000}, v, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    int32_t position = 0;
    // With the bounds at int32_t's full range the expected message has no range part.
    EXPECT_FALSE(core::whole_number("--to", "x", INT32_MIN, INT32_MAX, position, error));
    EXPECT_EQ(error, "--to x: must be a whole number");
}

}  // namespace
