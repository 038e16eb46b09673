// The program's icon for desktops: the first sequence sprite's emblem on a disc, in the sepia
// palette, as PNG files of the usual icon sizes, and the 64x64 one as raw RGBA bytes too, which
// the window compiles in. Made from the generated assets at build time.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int sprite_width = 196;
constexpr int sprite_height = 120;
constexpr int sizes[] = {16, 32, 48, 64, 128, 256};

// Reads exactly size bytes and exits with status 1 if the file is missing or short; the sprite
// must hold 196 x 120 = 23520 bytes and the palette 768.
std::vector<unsigned char> read_file(const std::string& path, size_t size)
{
    std::vector<unsigned char> bytes(size);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(bytes.data(), 1, size, f) != size) {
        std::fprintf(stderr, "gen_icon: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(f);
    return bytes;
}

bool write_png(const std::string& path, int size, const std::vector<unsigned char>& rgba)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to this setjmp; the branch then frees the structures,
    // closes the file and returns false.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each row is size x 4 bytes of RGBA.
    for (int y = 0; y < size; ++y) png_write_row(png, rgba.data() + static_cast<size_t>(y) * size * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_icon ASSET_DIR OUT_DIR\n");
        return 2;
    }
    const std::string assets = argv[1], out = argv[2];
    const std::vector<unsigned char> sprite = read_file(assets + "/sequence_sprite_1.bin", sprite_width * sprite_height);
    const std::vector<unsigned char> palette = read_file(assets + "/palette_sepia.bin", 768);

    // The emblem: the square around the sprite's lit pixels.
    int x0 = sprite_width, y0 = sprite_height, x1 = 0, y1 = 0;
    // Pixels brighter than 16 count as lit; x1 and y1 end one past the last lit column and row.
    for (int y = 0; y < sprite_height; ++y)
        for (int x = 0; x < sprite_width; ++x)
            if (sprite[y * sprite_width + x] > 16) {
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
    // half is half the box's longer side plus 2 pixels of margin, so the disc shows a square of
    // side 2 x half centred on the emblem.
    const double half = std::max(x1 - x0, y1 - y0) / 2.0 + 2.0;

    // Brightness at a point of the emblem, bilinear between the sprite's pixels.
    auto sample = [&](double x, double y) {
        // Pixel k's centre lies at k + 0.5, hence the shift; ix and iy stop at the second-to-last
        // pixel so that ix + 1 stays inside, e.g. x = 195 gives ix = 194 and fx = 1.
        x = std::clamp(x - 0.5, 0.0, sprite_width - 1.0);
        y = std::clamp(y - 0.5, 0.0, sprite_height - 1.0);
        const int ix = std::min(static_cast<int>(x), sprite_width - 2), iy = std::min(static_cast<int>(y), sprite_height - 2);
        const double fx = x - ix, fy = y - iy;
        auto at = [&](int px, int py) { return static_cast<double>(sprite[py * sprite_width + px]); };
        return (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) + (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
    };

    for (int size : sizes) {
        std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
        constexpr int sub = 4;  // supersamples per axis
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                double light = 0, cover = 0;
                for (int sy = 0; sy < sub; ++sy) {
                    for (int sx = 0; sx < sub; ++sx) {
                        // u and v run from -1 to 1 across the icon, and each of the 4 x 4 samples
                        // sits at the centre of its sub-cell.
                        const double u = ((x + (sx + 0.5) / sub) / size) * 2 - 1;
                        const double v = ((y + (sy + 0.5) / sub) / size) * 2 - 1;
                        if (u * u + v * v > 1) continue;  // outside the disc: transparent
                        cover += 1;
                        light += sample(cx + u * half, cy + v * half);
                    }
                }
                // The level is the mean sample brightness times 0.9 plus 40: a mean of 0 gives 40,
                // and a mean of 255 gives 269.5, capped at 255. A pixel with no sample inside the
                // disc takes level 0.
                const double area = sub * sub;
                // A faint floor of brightness, so the disc reads on dark and light panels alike.
                const int level = cover > 0 ? static_cast<int>(std::lround(std::min(255.0, 40 + light / cover * 0.9))) : 0;
                unsigned char* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
                p[0] = palette[level * 3];
                p[1] = palette[level * 3 + 1];
                p[2] = palette[level * 3 + 2];
                // Alpha is the share of the 16 samples that fall inside the disc: 8 inside gives
                // lround(127.5) = 128.
                p[3] = static_cast<unsigned char>(std::lround(255.0 * cover / area));
            }
        }
        const std::string path = out + "/morlavex-" + std::to_string(size) + ".png";
        if (!write_png(path, size, rgba)) {
            std::fprintf(stderr, "gen_icon: cannot write %s\n", path.c_str());
            return 1;
        }
        // Only the 64 x 64 icon is also written raw: 64 x 64 x 4 = 16384 bytes.
        if (size == 64) {
            const std::string raw = out + "/morlavex-64.rgba";
            std::FILE* f = std::fopen(raw.c_str(), "wb");
            if (!f || std::fwrite(rgba.data(), 1, rgba.size(), f) != rgba.size() || std::fclose(f) != 0) {
                std::fprintf(stderr, "gen_icon: cannot write %s\n", raw.c_str());
                return 1;
            }
        }
    }
    return 0;
}
