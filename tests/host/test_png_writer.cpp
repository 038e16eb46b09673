// The PNG writer's failures: one message of ours with the system's reason, nothing printed by
// libpng itself; and a file that reads back as written.
#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/kit/tool_run.h"
#include "host/png_writer.h"

namespace {

std::vector<uint8_t> grey_palette()
{
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i / 3);
    return palette;
}

// Pixels that do not compress, so the PNG is far larger than stdio's buffer.
std::vector<uint8_t> noise(int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height);
    uint32_t x = 12345;
    for (uint8_t& p : pixels) {
        x = x * 1103515245u + 12345u;
        p = static_cast<uint8_t>(x >> 24);
    }
    return pixels;
}

TEST(PngWriter, FailuresAreOneMessageOfOursWithTheSystemsReason)
{
    const std::string dir = tooltest::fresh_dir("png-writer");
    const std::vector<uint8_t> palette = grey_palette();
    const std::vector<uint8_t> big = noise(320, 240);
    struct Case {
        const char* what;
        std::string path;
        int32_t width, height, scale;
        std::string error;
        int cause;
    };
    const std::vector<Case> cases = {
        // The disk fills while libpng writes its chunks (libpng used to print "Write Error").
        {"full while writing", "/dev/full", 320, 240, 4, "cannot write /dev/full: No space left on device", ENOSPC},
        // A small file fills stdio's buffer only: the disk is found full when it is closed.
        {"full when closed", "/dev/full", 2, 2, 1, "cannot write /dev/full: No space left on device", ENOSPC},
        {"no folder", dir + "/none/a.png", 320, 240, 1,
         "cannot create " + dir + "/none/a.png: No such file or directory", ENOENT},
        {"a folder", dir, 320, 240, 1, "cannot create " + dir + ": Is a directory", EISDIR},
        // libpng refuses the header: its own words, and no system reason.
        {"no width", dir + "/empty.png", 0, 240, 1, "cannot write " + dir + "/empty.png: Invalid IHDR data", 0},
    };
    for (const Case& c : cases) {
        std::string error;
        testing::internal::CaptureStderr();
        errno = 0;
        const bool written = host::write_png_indexed(c.path, c.width, c.height, big, palette, c.scale, error);
        const int cause = errno;
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(written) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(cause, c.cause) << c.what;
        EXPECT_EQ(printed, "") << c.what;
    }
}

TEST(PngWriter, WrittenFilesReadBack)
{
    const std::string dir = tooltest::fresh_dir("png-writer-ok");
    const std::vector<uint8_t> palette = grey_palette();
    const std::vector<uint8_t> pixels = noise(8, 4);
    std::string error;
    ASSERT_TRUE(host::write_png_indexed(dir + "/i.png", 8, 4, pixels, palette, 3, error)) << error;
    ASSERT_TRUE(host::write_png_rgb(dir + "/c.png", 8, 4, pixels, palette, error)) << error;
    for (const char* name : {"i.png", "c.png"}) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir + "/" + name).c_str())) << name;
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << name;
        const int32_t scale = name[0] == 'i' ? 3 : 1;
        ASSERT_EQ(image.width, 8u * scale);
        ASSERT_EQ(image.height, 4u * scale);
        // The grey palette maps each index to its own brightness in every channel.
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x)
                for (uint32_t c = 0; c < 3; ++c)
                    ASSERT_EQ(rgb[(y * image.width + x) * 3 + c], pixels[(y / scale) * 8 + x / scale])
                        << name << " " << x << "," << y;
    }
}

}  // namespace
