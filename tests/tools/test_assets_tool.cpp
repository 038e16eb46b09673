// morlavex-assets end to end: the list (also as JSON), the export (bytes unchanged, the module also
// as .mod, directories made with their parents), the previews, and its command-line cases.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "assets/catalog.h"
#include "tests/kit/tool_run.h"

namespace {

// Path of the built tool as the test kit resolves it. Each test runs it as a child process and
// checks its status and output.
const std::string tool = tooltest::tool_path("morlavex-assets");

// The plain list has one line per catalog entry.
TEST(AssetsTool, ListsEveryAssetAlsoAsJson)
{
    const tooltest::Result list = tooltest::run(tool, {"--list"});
    ASSERT_EQ(list.status, 0);
    std::istringstream lines(list.out);
    std::string line;
    std::size_t count = 0;
    while (std::getline(lines, line)) ++count;
    EXPECT_EQ(count, std::size(assets::asset_table));
    // The pattern needs a newline before caption_strips, so it is not the first line. It also pins
    // the format: padding, the size 199680, two spaces, then a 16-hex-digit checksum.
    EXPECT_TRUE(std::regex_search(list.out, std::regex("\ncaption_strips +.* 199680  [0-9a-f]{16}\n")));

    const tooltest::Result json = tooltest::run(tool, {"--list", "--json"});
    ASSERT_EQ(json.status, 0);
    // Each JSON object is matched on its own: the name must be in the catalog with the same size.
    // Its checksum must appear in the plain list, so both outputs report the same checksum.
    const std::regex entry(R"re(\{"name": "([a-z0-9_]+)", "format": "[^"]+", "size": ([0-9]+), "checksum": "([0-9a-f]{16})"\})re");
    std::size_t entries = 0;
    for (auto it = std::sregex_iterator(json.out.begin(), json.out.end(), entry); it != std::sregex_iterator(); ++it) {
        const assets::AssetInfo* a = assets::find_asset((*it)[1].str().c_str());
        ASSERT_NE(a, nullptr) << (*it)[1];
        EXPECT_EQ(std::stoull((*it)[2].str()), a->size);
        // The same checksum as the plain list's line of that asset.
        EXPECT_NE(list.out.find((*it)[3].str()), std::string::npos);
        ++entries;
    }
    EXPECT_EQ(entries, std::size(assets::asset_table));
    // The whole JSON output is one array, ending with a newline after the closing bracket.
    EXPECT_EQ(json.out.front(), '[');
    EXPECT_EQ(json.out.substr(json.out.size() - 2), "]\n");
}

TEST(AssetsTool, ExportsTheBytesIntoNewDirectories)
{
    // The export path lies three levels below a fresh directory, so the tool must create the
    // missing parents.
    const std::string dir = tooltest::fresh_dir("assets-export") + "/a/b/c";
    const tooltest::Result r = tooltest::run(tool, {"--export", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const assets::AssetInfo& a : assets::asset_table) {
        const std::vector<unsigned char> bytes = tooltest::read_file(dir + "/" + a.name + ".bin");
        ASSERT_EQ(bytes.size(), a.size) << a.name;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), a.data)) << a.name;
    }
    // The module is written a second time as .mod, byte for byte the same as its .bin.
    EXPECT_EQ(tooltest::read_file(dir + "/module_data.mod"), tooltest::read_file(dir + "/module_data.bin"));
    // No name in the export directory may start with a dot.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

// Only the eight-byte PNG signature is checked, for the contact sheet and a sample of previews.
TEST(AssetsTool, PreviewsArePngsWithAContactSheet)
{
    const std::string dir = tooltest::fresh_dir("assets-png") + "/png";
    ASSERT_EQ(tooltest::run(tool, {"--png", dir}).status, 0);
    for (const char* file : {"contact_sheet", "lookup_map_3_uv", "lookup_map_3_textured", "glyph_mesh_1",
                             "winged_shape", "palette_red", "anim_texture_frames"}) {
        const std::vector<unsigned char> b = tooltest::read_file(dir + "/" + file + ".png");
        ASSERT_GT(b.size(), 8u) << file;
        EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 8),
                  (std::vector<unsigned char>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}))
            << file;
    }
}

// Each case gives arguments, the exit status and a text the output must contain. The cases use 0
// for help, version and a good list, 2 for usage errors, and 1 when a directory cannot be made.
TEST(AssetsTool, CommandLineCases)
{
    const std::string dir = tooltest::fresh_dir("assets-cases");
    // A plain file, so that making dir/plain/x below it must fail.
    tooltest::write_file(dir + "/plain", {1});
    tooltest::check_cases(tool, {
                                    {{"--help"}, 0, "Usage: morlavex-assets --list [--json]"},
                                    {{"--version"}, 0, "morlavex-assets " MORLAVEX_VERSION},
                                    {{}, 2, "one of --list, --export DIR and --png DIR is needed"},
                                    {{"--bogus"}, 2, "unknown option --bogus"},
                                    {{"--export"}, 2, "--export needs a value"},
                                    {{"--list", "--export", dir}, 2, "--export: only one of --list, --export and --png"},
                                    {{"--export", dir, "--json"}, 2, "--json goes with --list"},
                                    {{"--list=all"}, 2, "--list takes no value"},
                                    {{"--export", dir + "/plain/x"}, 1, "cannot create " + dir + "/plain/x: "},
                                    {{"--list", "--json"}, 0, "\"name\": \"module_data\""},
                                });
}

}  // namespace
