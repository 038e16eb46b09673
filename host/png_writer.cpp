// PNG files of palette-indexed frames (screenshots, captures, asset previews, drawn shapes).
#include "host/png_writer.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/pixels.h"

namespace host {

namespace {

// libpng reports through these instead of printing to standard error itself: the caller gets one
// message of ours, naming the file and the system's reason when there is one.
struct PngFailure {
    std::string message;  // libpng's words
    int cause = 0;        // errno when libpng gave up, 0 if the system reported nothing
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    failure->cause = errno;
    failure->message = message;
    png_longjmp(png, 1);
}

// Warnings concern what the file's reader will see (none arise from the rows written here).
void on_png_warning(png_structp, png_const_charp) {}

bool fail(const std::string& what, const std::string& path, int cause, const std::string& reason,
          std::string& error)
{
    error = what + " " + path + ": " + (cause != 0 ? std::strerror(cause) : reason);
    errno = cause;  // callers may word the message themselves from the cause
    return false;
}

// color_type: PNG_COLOR_TYPE_PALETTE or _RGB; rows are already in that layout.
bool write_rows(const std::string& path, int32_t width, int32_t height, int color_type,
                const std::vector<uint8_t>& data, std::span<const uint8_t> palette,
                std::string& error)
{
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail("cannot create", path, errno, "cannot be opened", error);
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return fail("cannot write", path, ENOMEM, "", error);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return fail("cannot write", path, failure.cause, failure.message, error);
    }
    png_init_io(png, f);
    errno = 0;  // from here a cause is the system's answer to a write
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            colours[i].red = palette[i * 3];
            colours[i].green = palette[i * 3 + 1];
            colours[i].blue = palette[i * 3 + 2];
        }
        png_set_PLTE(png, info, colours, 256);
    }
    png_write_info(png, info);
    size_t channels = color_type == PNG_COLOR_TYPE_RGB ? 3 : 1;
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, data.data() + static_cast<size_t>(y) * width * channels);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // What stdio still buffered fails here on a full disk.
    errno = 0;
    if (std::fclose(f) != 0) return fail("cannot write", path, errno, "the file cannot be closed", error);
    return true;
}

}  // namespace

bool write_png_indexed(const std::string& path, int32_t width, int32_t height,
                       std::span<const uint8_t> pixels, std::span<const uint8_t> palette,
                       int32_t scale, std::string& error)
{
    if (scale < 1) scale = 1;
    const int32_t w = width * scale, h = height * scale;
    std::vector<uint8_t> data(static_cast<size_t>(w) * h);
    scale_pixels(pixels.data(), width, height, index_colours(), scale, data.data(), static_cast<size_t>(w));
    return write_rows(path, w, h, PNG_COLOR_TYPE_PALETTE, data, palette, error);
}

bool write_png_rgb(const std::string& path, int32_t width, int32_t height,
                   std::span<const uint8_t> pixels, std::span<const uint8_t> palette,
                   std::string& error)
{
    std::vector<uint8_t> data(static_cast<size_t>(width) * height * 3);
    scale_pixels(pixels.data(), width, height, rgb_colours(palette), 1, reinterpret_cast<Rgb*>(data.data()),
                 static_cast<size_t>(width) * 3);
    return write_rows(path, width, height, PNG_COLOR_TYPE_RGB, data, palette, error);
}

bool write_png_rgb_pixels(const std::string& path, int32_t width, int32_t height,
                          std::span<const uint8_t> rgb, std::string& error)
{
    std::vector<uint8_t> data(rgb.begin(), rgb.begin() + static_cast<size_t>(width) * height * 3);
    return write_rows(path, width, height, PNG_COLOR_TYPE_RGB, data, {}, error);
}

std::string next_free_png_name(const std::string& prefix)
{
    for (int n = 1; n < 100000; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%04d.png", n);
        std::string path = prefix + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return path;
    }
    return prefix + "overflow.png";
}

}  // namespace host
