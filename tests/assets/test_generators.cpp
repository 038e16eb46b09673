// Every generator, run again into a fresh directory, writes exactly the bytes that the build
// embedded: the generated content is the same on every run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/catalog.h"

namespace {

// One generator run to check: label names the test case, program is the executable handed to
// execv, args follow the output directory on its command line, and assets lists the names whose
// .bin files the run must write and the catalog must already hold.
struct Family {
    const char* label;
    const char* program;
    std::vector<std::string> args;
    std::vector<const char*> assets;
};

// The same generator may appear several times with a different first argument, and each run is
// checked only against the assets listed for it.
std::vector<Family> families()
{
    return {
        {"basic", GEN_BASIC, {}, {"palette_blue", "palette_bright", "palette_grey", "palette_green", "palette_red",
                                  "palette_white", "palette_sepia", "streak_pattern", "drop_pattern",
                                  "octagon_shape", "winged_shape", "spike_ball_mesh"}},
        {"lettering", GEN_LETTERING, {FONT_REGULAR, FONT_ITALIC},
         {"caption_strips", "glyph_mesh_1", "glyph_mesh_2", "glyph_mesh_3", "glyph_mesh_4", "band_texture_3",
          "scroll_texture"}},
        {"textures", GEN_TEXTURES, {}, {"map_texture", "band_texture_1", "band_texture_2", "anim_texture_frames",
                                        "sequence_sprite_1", "sequence_sprite_2", "sequence_sprite_3",
                                        "gallery_overlay", "panorama_mask"}},
        {"views_objects", GEN_VIEWS, {"objects"}, {"lookup_map_1", "lookup_map_2"}},
        {"views_statue", GEN_VIEWS, {"statue"}, {"lookup_map_3", "lookup_map_4"}},
        {"views_front", GEN_VIEWS, {"front"}, {"lookup_map_5", "lookup_map_6"}},
        {"pictures_photos", GEN_PICTURES, {"photos"}, {"still_image", "gallery_backdrop"}},
        {"pictures_sequence", GEN_PICTURES, {"sequence"}, {"sequence_image_1", "sequence_image_2", "sequence_image_3"}},
        {"pictures_panorama", GEN_PICTURES, {"panorama"}, {"panorama_image"}},
    };
}

// gtest prints a parameter with PrintTo when one is found, so failure messages show the label
// instead of the struct's raw bytes.
void PrintTo(const Family& f, std::ostream* os) { *os << f.label; }

class GeneratorRun : public testing::TestWithParam<Family> {};

TEST_P(GeneratorRun, WritesTheEmbeddedBytesAgain)
{
    const Family& f = GetParam();
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array; dir
    // then copies the name it made.
    char tmpl[] = "/tmp/morlavex-gen-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // Child process: argv is the program, the output directory, then the family's arguments,
    // closed by the null pointer that execv requires.
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(f.program));
        argv.push_back(dir.data());
        for (const std::string& a : f.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(f.program, argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stream flushes the child
        // shares with the parent, and status 127 fails the parent's check below.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << f.program << " failed";
    // A missing file reads as an empty vector, which fails the size assertion unless the embedded
    // asset is itself empty.
    for (const char* name : f.assets) {
        std::string path = dir + "/" + name + ".bin";
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const assets::AssetInfo* a = assets::find_asset(name);
        ASSERT_NE(a, nullptr);
        // The size is asserted before memcmp, so the comparison never reads past the end of bytes.
        ASSERT_EQ(bytes.size(), a->size) << name;
        EXPECT_EQ(std::memcmp(bytes.data(), a->data, a->size), 0) << name << " differs between two runs";
        // Cleanup happens only when every assertion passes; an ASSERT failure returns early and
        // leaves the directory in /tmp, and rmdir fails if the run wrote files not listed in
        // assets.
        std::remove(path.c_str());
    }
    rmdir(dir.c_str());
}

// The test names come from the labels, so the labels must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Families, GeneratorRun, testing::ValuesIn(families()),
                         [](const testing::TestParamInfo<Family>& i) { return std::string(i.param.label); });

}  // namespace
