// morlavex-shape: checks a shape record or a clear-text CGM drawing and optionally draws it to a PNG.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/png_writer.h"
#include "shapes/cgm.h"
#include "shapes/raster.h"
#include "shapes/shape.h"
#include "shapes/shape_anim.h"

namespace {

constexpr int exit_usage = 1;
constexpr int exit_rejected = 2;

void usage()
{
    std::fprintf(stderr,
                 "usage: morlavex-shape FILE [--png OUT.png]\n"
                 "  FILE is a shape record, or a clear-text CGM drawing (starting with the word BEGMF).\n"
                 "  Prints the palette and the primitives; --png draws the shape centred into a 320x200 PNG.\n");
}

// A CGM drawing starts with the word BEGMF; anything else is read as a shape record.
bool looks_like_cgm(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    char word[6] = {};
    int c = 0;
    while ((c = std::fgetc(file)) != EOF && std::strchr(" \t\r\n\v\f", c) != nullptr) {
    }
    std::size_t n = 0;
    while (c != EOF && n < 5) {
        word[n++] = static_cast<char>(c);
        c = std::fgetc(file);
    }
    std::fclose(file);
    const bool ends_word = c == EOF || std::strchr(" \t\r\n\v\f", c) != nullptr;
    return n == 5 && std::strcmp(word, "BEGMF") == 0 && ends_word;
}

const char* plural(int64_t n) { return n == 1 ? "" : "s"; }

const char* kind_name(uint32_t kind)
{
    switch (kind & 3u) {
    case 0: return "nothing drawn";
    case 1: return "outline";
    case 2: return "filled";
    default: return "filled with outline";
    }
}

void print_shape(const char* path, const char* format, const shapes::Shape& shape)
{
    int64_t triangles = 0;
    for (const auto& p : shape.primitives) triangles += p.triangle_count;
    std::printf("%s: %s, %d colour%s, %zu primitive%s, %lld triangle%s\n", path, format, shape.palette_count,
                plural(shape.palette_count), shape.primitives.size(), plural(static_cast<int64_t>(shape.primitives.size())),
                static_cast<long long>(triangles), plural(triangles));
    std::printf("background %06x\n", shape.background);
    for (int k = 1; k <= shape.palette_count; ++k)
        std::printf("colour %3d  %06x  (%u, %u, %u)\n", k, shape.palette[k], (shape.palette[k] >> 16) & 255u,
                    (shape.palette[k] >> 8) & 255u, shape.palette[k] & 255u);
    int index = 0;
    for (const auto& p : shape.primitives) {
        std::printf("primitive %d: %s", ++index, kind_name(p.kind));
        if (p.kind & shapes::kind_filled)
            std::printf(", fill colour %u, %d triangle%s", p.fill_colour & 255u, p.triangle_count, plural(p.triangle_count));
        if (p.kind & shapes::kind_polyline)
            std::printf(", line colour %u, line width %d", p.line_colour & 255u, p.line_width);
        if (p.point_count > 0) std::printf(", %d point%s", p.point_count, plural(p.point_count));
        std::printf("\n");
    }
}

// Centres the shape's bounding box on the frame and scales it to fill most of it.
void fit_transform(const shapes::Shape& shape)
{
    int64_t min_x = std::numeric_limits<int64_t>::max(), min_y = min_x;
    int64_t max_x = std::numeric_limits<int64_t>::min(), max_y = max_x;
    auto add = [&](const shapes::ShapePoint& p) {
        min_x = std::min<int64_t>(min_x, p.x);
        max_x = std::max<int64_t>(max_x, p.x);
        min_y = std::min<int64_t>(min_y, p.y);
        max_y = std::max<int64_t>(max_y, p.y);
    };
    for (const auto& p : shape.primitives) {
        if (p.kind & shapes::kind_filled)
            for (int i = 0; i < 3 * p.triangle_count && i < static_cast<int>(p.triangles.size()); ++i) add(p.triangles[i]);
        if (p.kind & shapes::kind_polyline)
            for (int i = 0; i < p.point_count && i < static_cast<int>(p.points.size()); ++i) add(p.points[i]);
    }
    shapes::ShapeTransform& tr = shapes::shape_anim.transform;
    tr = {};
    tr.scale = 90;  // pixels per model unit when there is nothing to fit
    if (min_x > max_x) return;
    // Half extents in 16.16; the picture gets 150 pixels either side across and 90 up and down.
    const int64_t half_w = std::max<int64_t>((max_x - min_x) / 2, 1);
    const int64_t half_h = std::max<int64_t>((max_y - min_y) / 2, 1);
    // Mapping multiplies scale by a coordinate in 32 bits: keep that product in range.
    const int64_t reach = std::max({-min_x, max_x, -min_y, max_y, int64_t{1}});
    const int64_t scale = std::clamp<int64_t>(std::min({150 * 65536 / half_w, 90 * 65536 / half_h, INT32_MAX / reach}),
                                              1, 1 << 14);
    tr.scale = static_cast<int32_t>(scale);
    // Move the box centre to the frame centre (quarter pixels; model y points up).
    const int64_t cx = (min_x + max_x) / 2;
    const int64_t cy = (min_y + max_y) / 2;
    tr.offset_x = static_cast<int32_t>(-(scale * cx) / 16384);
    tr.offset_y = static_cast<int32_t>((scale * cy) / 16384);
}

// Palette of the PNG: index 0 shows the background, 1 to palette_count the shape's colours,
// the rest a grey ramp. If a colour the shape draws with looks the same as the background, the
// background is shown in another grey so the figure stays visible.
std::array<uint8_t, 768> png_palette(const shapes::Shape& shape, const std::vector<uint8_t>& pixels)
{
    std::array<uint32_t, 256> rgb{};
    for (int i = 0; i < 256; ++i) rgb[i] = static_cast<uint32_t>(i * 0x010101);
    for (int k = 1; k <= shape.palette_count && k < 256; ++k) rgb[k] = shape.palette[k];
    rgb[0] = shape.background;
    std::array<bool, 256> used{};
    for (uint8_t v : pixels) used[v] = true;
    auto clashes = [&](uint32_t colour) {
        for (int i = 1; i < 256; ++i)
            if (used[i] && rgb[i] == colour) return true;
        return false;
    };
    if (clashes(rgb[0])) {
        for (uint32_t candidate : {0x808080u, 0x404040u, 0xc0c0c0u, 0x204060u, 0xffffffu}) {
            if (!clashes(candidate)) {
                std::printf("background shown as %06x in the PNG (a drawn colour equals %06x)\n", candidate, rgb[0]);
                rgb[0] = candidate;
                break;
            }
        }
    }
    std::array<uint8_t, 768> out{};
    for (int i = 0; i < 256; ++i) {
        out[3 * i] = static_cast<uint8_t>(rgb[i] >> 16);
        out[3 * i + 1] = static_cast<uint8_t>(rgb[i] >> 8);
        out[3 * i + 2] = static_cast<uint8_t>(rgb[i]);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = nullptr;
    const char* png = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage();
            return 0;
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else {
            usage();
            return exit_usage;
        }
    }
    if (!path) {
        usage();
        return exit_usage;
    }

    const bool cgm = looks_like_cgm(path);
    std::unique_ptr<shapes::Shape> shape = cgm ? shapes::shape_load_cgm(path) : shapes::shape_load_file(path);
    if (!shape) {
        std::fprintf(stderr, "morlavex-shape: %s rejected: %s\n", path, shapes::shape_error());
        return exit_rejected;
    }
    print_shape(path, cgm ? "CGM drawing" : "shape record", *shape);

    if (png) {
        std::vector<uint8_t> frame(320 * 200, 0);
        fit_transform(*shape);
        shapes::shape_draw(*shape, frame, shapes::map_shape_vertex);
        const auto palette = png_palette(*shape, frame);
        std::string error;
        if (!core::write_png_rgb(png, 320, 200, frame, palette, error)) {
            std::fprintf(stderr, "morlavex-shape: %s\n", error.c_str());
            return exit_usage;
        }
        std::printf("wrote %s (%d pixels per model unit)\n", png, shapes::shape_anim.transform.scale);
    }
    return 0;
}
