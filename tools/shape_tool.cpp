// morlavex-shape: checks a shape record or a clear-text CGM drawing and optionally draws it to a PNG.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/png_writer.h"
#include "shapes/cgm.h"
#include "shapes/raster.h"
#include "shapes/shape.h"
#include "shapes/shape_anim.h"
#include "tools/cli.h"
#include "tools/shape_check.h"
#include "tools/shape_tool.h"

namespace {

const cli::Tool tool{
    "morlavex-shape",
    "Usage: morlavex-shape FILE [--png OUT.png] [--verbose]",
    "Checks a shape record, or a clear-text CGM drawing (its first word BEGMF, in any case), and\n"
    "prints its palette and primitives. What is wrong with it is said on standard error, one line\n"
    "per problem, and the status is then 1 (2 for a mistake in the command line).\n"
    "  --png OUT.png   also draw the shape centred into a 320x200 PNG\n"
    "  --verbose       list the elements of a drawing that were not read, and why\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"};

// Far larger than any shape record (4096 primitives of 255 triangles) or drawing.
constexpr std::size_t max_file_bytes = 16u << 20;

bool is_space(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A CGM drawing starts with the word BEGMF (in any case); anything else is read as a shape record.
bool looks_like_cgm(const std::vector<uint8_t>& bytes)
{
    std::size_t i = 0;
    while (i < bytes.size() && is_space(bytes[i])) ++i;
    static constexpr char word[] = "BEGMF";
    for (std::size_t k = 0; k < 5; ++k, ++i)
        if (i >= bytes.size() || std::toupper(bytes[i]) != word[k]) return false;
    return i == bytes.size() || is_space(bytes[i]);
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
shapes::ShapeTransform fit_transform(const shapes::Shape& shape)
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
    shapes::ShapeTransform tr;
    tr.scale = 90;  // pixels per model unit when there is nothing to fit
    if (min_x > max_x) return tr;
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
    return tr;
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

// Reads the command line; exit_ok to go on, or the status to end with.
int parse_options(int argc, char** argv, std::string& path, std::string& png, bool& verbose, bool& done)
{
    cli::Args args(argc, argv);
    std::string error;
    done = false;
    while (args.next()) {
        if (cli::help_or_version(args, tool)) {
            done = true;
            return cli::exit_ok;
        }
        if (args.is("--verbose")) {
            if (!args.no_value(error)) return cli::usage_error(tool, error);
            verbose = true;
        } else if (args.is("--png")) {
            if (!args.value(png, error)) return cli::usage_error(tool, error);
            if (png.empty()) return cli::usage_error(tool, "--png needs a file name");
        } else if (args.is_option()) {
            return cli::usage_error(tool, "unknown option " + std::string(args.name()));
        } else if (!path.empty()) {
            return cli::usage_error(tool, "more than one file: " + std::string(args.name()));
        } else {
            path = args.name();
        }
    }
    if (path.empty()) return cli::usage_error(tool, "no shape file given");
    return cli::exit_ok;
}

int refuse(const std::string& path, const std::string& why)
{
    std::fprintf(stderr, "morlavex-shape: %s rejected: %s\n", path.c_str(), why.c_str());
    return cli::exit_failure;
}

// One line per problem; a file that is no shape at all has hundreds, so the first few stand for them.
int report_problems(const std::string& path, const std::vector<std::string>& problems)
{
    constexpr std::size_t shown = 20;
    for (std::size_t i = 0; i < problems.size() && i < shown; ++i)
        std::fprintf(stderr, "morlavex-shape: %s: %s\n", path.c_str(), problems[i].c_str());
    if (problems.size() > shown)
        std::fprintf(stderr, "morlavex-shape: %s: and %zu more problems\n", path.c_str(), problems.size() - shown);
    return cli::exit_failure;
}

// Draws the shape through the demo's own rasteriser (outlines as they are listed, closed only
// where the file repeats the first point) into a PNG written under a temporary name.
int write_png(const std::string& png, const shapes::Shape& shape)
{
    std::vector<uint8_t> frame(320 * 200, 0);
    const shapes::ShapeTransform placement = fit_transform(shape);
    shapes::shape_draw(shape, frame, shapes::map_shape_vertex, &placement);
    const auto palette = png_palette(shape, frame);
    const bool direct = cli::write_directly(png);
    const std::string target = direct ? png : cli::temporary_name(png);
    std::string error;
    errno = 0;
    if (!host::write_png_rgb(target, 320, 200, frame, palette, error)) {
        const int cause = errno;
        if (!direct) std::remove(target.c_str());
        return cli::failure(tool, cause != 0 ? cli::system_error("cannot write " + png, cause) : error);
    }
    if (!direct && !cli::rename_into_place(target, png, error)) return cli::failure(tool, error);
    std::printf("wrote %s (%d pixels per model unit)\n", png.c_str(), placement.scale);
    return cli::exit_ok;
}

}  // namespace

int shape_tool_main(int argc, char** argv)
{
    std::string path, png;
    bool verbose = false, done = false;
    if (const int status = parse_options(argc, argv, path, png, verbose, done); status != cli::exit_ok || done)
        return status;

    std::vector<uint8_t> bytes;
    std::string error;
    // An endless input (/dev/zero, a pipe that never ends) stops at the size limit or after a second.
    if (!cli::read_input(path, max_file_bytes, 1.0, bytes, error)) return cli::failure(tool, error);

    const bool cgm = looks_like_cgm(bytes);
    shapes::CgmReport report;
    std::unique_ptr<shapes::Shape> shape =
        cgm ? shapes::shape_parse_cgm(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                      &report)
            : shapes::shape_load(bytes);
    if (verbose)
        for (const std::string& line : report.skipped) std::printf("skipped %s\n", line.c_str());
    if (verbose && report.skipped_count > static_cast<int32_t>(report.skipped.size()))
        std::printf("skipped %d more\n", report.skipped_count - static_cast<int32_t>(report.skipped.size()));
    if (!shape) return refuse(path, shapes::shape_error());
    if (cgm && !report.colour_table) return refuse(path, "the drawing has no colour table (colrtable)");
    if (cgm && report.elements_before_table > 0)
        return refuse(path, std::to_string(report.elements_before_table) +
                                " element(s) come before the colour table (colrtable) and are not read; put "
                                "the colour table first");
    if (shape->primitives.empty()) return refuse(path, "it holds no primitive (nothing to draw)");
    const std::vector<std::string> problems =
        cgm ? tools::cgm_drawing_problems(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                          *shape)
            : tools::shape_record_problems(bytes, *shape);
    if (!problems.empty()) return report_problems(path, problems);
    print_shape(path.c_str(), cgm ? "CGM drawing" : "shape record", *shape);
    return png.empty() ? cli::exit_ok : write_png(png, *shape);
}
