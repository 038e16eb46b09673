// morlavex-assets: lists, exports and previews the compiled-in assets.
//   morlavex-assets --list [--json]  one line per asset: name, format, size, FNV-1a checksum
//   morlavex-assets --export DIR     every asset's bytes as DIR/NAME.bin, the module also as .mod
//   morlavex-assets --png DIR        every picture asset as PNG, plus contact_sheet.png
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/catalog.h"
#include "host/png_writer.h"
#include "render3d/matrix.h"
#include "render3d/mesh.h"
#include "shapes/raster.h"
#include "shapes/shape.h"
#include "tools/cli.h"

namespace {

// The tool's name, its usage line and its help text, passed to every cli call below that prints
// help, a usage error or a failure.
const cli::Tool tool{
    "morlavex-assets",
    "Usage: morlavex-assets --list [--json] | --export DIR | --png DIR",
    "Shows what is compiled into the demo.\n"
    "  --list          name, format, size in bytes and FNV-1a checksum of every asset\n"
    "  --json          with --list: the same as a JSON array of objects, for scripts\n"
    "  --export DIR    every asset's bytes as DIR/NAME.bin, the module also as DIR/module_data.mod\n"
    "  --png DIR       every picture asset as a PNG, and DIR/contact_sheet.png of them all\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"};

// One row of the format table: an asset name that begins with prefix gets the label format.
struct Format {
    const char* prefix;  // asset name prefix
    const char* format;
};

// The labels steer build_previews, which picks a picture by their leading words. So "image
// 320x200, 255 clear" is drawn like any 320x200 image, and both mesh labels start with "mesh". A
// name takes the label of the first row whose prefix it begins with.
const Format formats[] = {
    {"band_texture", "texture band 512x80"},
    {"still_image", "image 320x200"},
    {"gallery_backdrop", "image 320x200"},
    {"gallery_overlay", "image 320x200, 255 clear"},
    {"sequence_image", "image 320x200"},
    {"lookup_map", "lookup map 320x200"},
    {"map_texture", "texture 256x256"},
    {"panorama_image", "wide image 800x200"},
    {"panorama_mask", "wide image 800x200, factor"},
    {"spike_ball_mesh", "mesh, big-endian words"},
    {"glyph_mesh", "mesh"},
    {"octagon_shape", "shape record"},
    {"winged_shape", "shape record"},
    {"sequence_sprite", "sprite 196x120"},
    {"anim_texture_frames", "animated texture 29x256x256"},
    {"scroll_texture", "scroll texture 256x1256"},
    {"streak_pattern", "dust pattern 4x4"},
    {"drop_pattern", "dust pattern 4x6"},
    {"caption_strips", "26 caption strips 320x24"},
    {"palette", "palette"},
    {"module_data", "module"},
};

// Linear scan in table order. For example, a name "palette_title" begins with "palette" and gets
// "palette"; a name matching no prefix gets "bytes".
const char* format_of(const char* name)
{
    for (const Format& f : formats)
        if (std::strncmp(name, f.prefix, std::strlen(f.prefix)) == 0) return f.format;
    return "bytes";
}

// 64-bit FNV-1a with the standard offset basis and prime: each byte is XORed in, then the hash is
// multiplied. An empty asset returns the offset basis unchanged.
uint64_t fnv1a(const uint8_t* p, std::size_t n)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// The bytes under a temporary name, renamed into place once all are written.
bool write_file(const std::string& path, const uint8_t* p, std::size_t n, std::string& error)
{
    // An atomic OutputFile holds the bytes under a temporary name until commit renames them. A
    // failed write takes its message from f.error(), and a failed commit fills error itself.
    cli::OutputFile f;
    if (!f.open(path, cli::OutputFile::atomic, error)) return false;
    if (f.write(p, n)) return f.commit(error);
    error = f.error();
    return false;
}

// ---- RGB pictures -----------------------------------------------------------------------------

struct Rgb {
    // Row-major pixels, three bytes each (red, green, blue), w * h * 3 in all.
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    // The fill byte goes into every channel, so a fill of 24 gives a dark grey background.
    Rgb(int w_, int h_, uint8_t fill = 0) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 3, fill) {}
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        // Points outside the picture are dropped silently, so labels and axes may run past the
        // edges.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* q = &px[(static_cast<size_t>(y) * w + x) * 3];
        q[0] = r;
        q[1] = g;
        q[2] = b;
    }
    void grey(int x, int y, uint8_t v) { set(x, y, v, v, v); }
};

bool write_rgb_file(const std::string& path, const Rgb& img)
{
    // The message is thrown away: write_rgb builds its own text from errno.
    std::string message;  // errno holds the cause, which write_rgb words itself
    return host::write_png_rgb_pixels(path, img.w, img.h, img.px, message);
}

// The PNG under a temporary name, renamed into place once it is whole.
bool write_rgb(const std::string& path, const Rgb& img, std::string& error)
{
    // Paths that cli::write_directly accepts are written in place, with no temporary file and no
    // rename.
    const bool direct = cli::write_directly(path);
    const std::string target = direct ? path : cli::temporary_name(path);
    // errno is cleared first, so a failure that sets no errno is reported as EIO rather than as a
    // stale cause.
    errno = 0;
    if (!write_rgb_file(target, img)) {
        const int cause = errno != 0 ? errno : EIO;
        // Only the temporary copy is removed; a directly written path is left as the writer left
        // it.
        if (!direct) std::remove(target.c_str());
        error = cli::system_error("cannot write " + path, cause);
        return false;
    }
    return direct || cli::rename_into_place(target, path, error);
}

// One byte per pixel, row-major, w bytes to a row; it reads w * h bytes from p.
Rgb grey_picture(const uint8_t* p, int w, int h)
{
    Rgb img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.grey(x, y, p[y * w + x]);
    return img;
}

// A lookup map holds 64000 shade bytes, then one little-endian 16-bit texel index per pixel. Pixel
// i's index is at bytes 64000 + 2i (low) and 64001 + 2i (high).
uint16_t texel_at(const uint8_t* map, int i) { return static_cast<uint16_t>(map[64000 + 2 * i] | (map[64001 + 2 * i] << 8)); }

// ---- Meshes and shapes through the demo's own renderers ------------------------------------------

// A mesh record copied into aligned native words (the spike ball byte-swapped on the way).
std::vector<int32_t> native_words(const assets::AssetInfo& a)
{
    // One word per four bytes; any trailing bytes past a multiple of four are ignored.
    std::vector<int32_t> w(a.size / 4);
    // Only this asset, picked by name, is read big-endian, matching its label in the format table.
    bool big = std::strcmp(a.name, "spike_ball_mesh") == 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const uint8_t* b = a.data + 4 * i;
        // For example, bytes 00 00 01 00 give 256 big-endian, or 65536 little-endian.
        uint32_t u = big ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                         : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
        w[i] = static_cast<int32_t>(u);
    }
    return w;
}

// Four views of a mesh side by side, 640x400: depth bands every unit with a bright contour.
Rgb mesh_views(const assets::AssetInfo& a)
{
    std::vector<int32_t> words = native_words(a);
    // The span views the words' storage in host byte order, so words must stay alive while the
    // mesh is rendered.
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4);
    render3d::Mesh mesh = render3d::mesh_view(bytes);
    bool ball = std::strcmp(a.name, "spike_ball_mesh") == 0;
    std::array<uint8_t, 256> shade{};
    // Entries whose bits 2 to 5 are clear (k mod 64 from 0 to 3) get a bright 250; the others fall
    // with k. For example, k = 10 gives 200 - 20 = 180, and k = 65 gives 250.
    for (int k = 0; k < 256; ++k) shade[k] = (k & 60) == 0 ? 250 : static_cast<uint8_t>(200 - (k & 63) * 2);
    // Four 320x200 views in a 2x2 grid on a background of 24.
    Rgb out(640, 400, 24);
    const float angles[4][2] = {{0.0f, 0.0f}, {0.6f, 0.25f}, {1.3f, -0.35f}, {2.6f, 0.5f}};
    for (int v = 0; v < 4; ++v) {
        // Each view starts from a fresh frame, z-buffer and identity matrix, since the render3d
        // calls share that state from view to view.
        std::vector<uint8_t> frame(64000, 24);
        render3d::zbuffer_clear();
        render3d::matrix_identity();
        // The model is pushed back before it is turned: the spike ball to -19, the others to -8,
        // so each fits its view.
        render3d::matrix_translate(0.0f, 0.0f, ball ? -19.0f : -8.0f);
        render3d::matrix_rotate_y(angles[v][0]);
        render3d::matrix_rotate_x(angles[v][1]);
        render3d::mesh_render(mesh, render3d::current_matrix(), frame, shade);
        // View 0 goes top left, 1 top right, 2 bottom left and 3 bottom right.
        int ox = (v % 2) * 320, oy = (v / 2) * 200;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) out.grey(ox + x, oy + y, frame[y * 320 + x]);
    }
    return out;
}

// 16.16 model units to quarter pixels around the frame's centre, y up, 60 pixels to the unit.
void shape_map(const void*, int32_t x, int32_t y, int32_t& sx, int32_t& sy)
{
    // 60 pixels to the unit times 4 quarter pixels, over 16.16 input. The centre (640, 400) in
    // quarter pixels is (160, 100) in pixels. For example, x = 0x10000 (one unit) gives 640 + 240
    // = 880, which is pixel 220. The 64-bit product keeps large coordinates from overflowing.
    constexpr int64_t shape_scale = 60;
    sx = 640 + static_cast<int32_t>((static_cast<int64_t>(x) * shape_scale * 4) >> 16);
    sy = 400 - static_cast<int32_t>((static_cast<int64_t>(y) * shape_scale * 4) >> 16);
}

Rgb shape_view(const assets::AssetInfo& a)
{
    // The record is parsed from the asset bytes, then drawn into a 320x200 frame through
    // shape_map; the null context goes to shape_map, which ignores it.
    auto shape = shapes::shape_load({a.data, a.size});
    std::vector<uint8_t> frame(64000, 0);
    shapes::shape_draw(*shape, frame, shape_map, nullptr);
    Rgb out(320, 200, 24);
    // Every nonzero pixel the shape covered becomes light grey.
    for (int i = 0; i < 64000; ++i)
        if (frame[i]) out.grey(i % 320, i / 320, 230);
    // Axes through the model's origin.
    for (int x = 0; x < 320; ++x)
        if (!frame[100 * 320 + x]) out.set(x, 100, 90, 40, 40);
    // The axes cross at (160, 100), the point shape_map puts the model's origin at, and are drawn
    // only where the shape left the frame empty.
    for (int y = 0; y < 200; ++y)
        if (!frame[y * 320 + 160]) out.set(160, y, 90, 40, 40);
    return out;
}

// ---- The previews -----------------------------------------------------------------------------

struct Preview {
    // The file's base name: ".png" is added when it is written, and it labels the contact sheet
    // cell.
    std::string file;
    Rgb img;
};

// Each asset is dispatched on its format label, or on its name, to one or more pictures. Assets
// that match no branch, such as the module, get no preview.
std::vector<Preview> build_previews()
{
    std::vector<Preview> out;
    auto add = [&](const std::string& file, Rgb img) { out.push_back({file, std::move(img)}); };
    // The lookup-map previews sample this texture through each pixel's texel index.
    const assets::AssetInfo* texture = assets::find_asset("map_texture");
    for (const assets::AssetInfo& a : assets::asset_table) {
        std::string n = a.name;
        const char* fmt = format_of(a.name);
        // Comparing 13 characters matches "image 320x200" and also the overlay's "image 320x200,
        // 255 clear".
        if (std::strncmp(fmt, "image 320x200", 13) == 0) {
            add(n, grey_picture(a.data, 320, 200));
        } else if (std::strncmp(fmt, "wide image", 10) == 0) {
            add(n, grey_picture(a.data, 800, 200));
        } else if (std::strncmp(fmt, "texture band", 12) == 0) {
            // Twice across, so the wrap shows in the middle.
            Rgb img(1024, 80);
            // Column x reads x % 512, so columns 512 to 1023 repeat the band, and the wrap meets
            // at column 512.
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 1024; ++x) img.grey(x, y, a.data[y * 512 + x % 512]);
            add(n, img);
        } else if (n == "map_texture") {
            // A 2x2 tiling of the 256x256 texture, saved with the suffix "_tiled".
            Rgb img(512, 512);
            for (int y = 0; y < 512; ++y)
                for (int x = 0; x < 512; ++x) img.grey(x, y, a.data[(y % 256) * 256 + x % 256]);
            add(n + "_tiled", img);
        } else if (std::strncmp(fmt, "sprite", 6) == 0) {
            add(n, grey_picture(a.data, 196, 120));
        } else if (n == "scroll_texture") {
            add(n, grey_picture(a.data, 256, 1256));
        } else if (n == "caption_strips") {
            // 26 strips of 24 rows stacked into one 320x624 picture.
            add(n, grey_picture(a.data, 320, 24 * 26));
        } else if (n == "anim_texture_frames") {
            // The loop as a strip at half size, with frame 0 again at the end to show the join.
            Rgb img(128 * 30, 128);
            // Thirty cells show 29 frames of 65536 bytes each; f % 29 makes cell 29 show frame 0
            // again. Reading every second texel of every second row halves 256 to 128.
            for (int f = 0; f < 30; ++f)
                for (int y = 0; y < 128; ++y)
                    for (int x = 0; x < 128; ++x)
                        img.grey(f * 128 + x, y, a.data[(f % 29) * 65536 + (2 * y) * 256 + 2 * x]);
            add(n, img);
        } else if (std::strncmp(fmt, "lookup map", 10) == 0) {
            // One asset gives three pictures: the shade bytes as grey, the texel indices as
            // colour, and the texture seen through the map.
            Rgb shade = grey_picture(a.data, 320, 200), uv(320, 200), tex(320, 200);
            for (int i = 0; i < 64000; ++i) {
                uint16_t t = texel_at(a.data, i);
                int x = i % 320, y = i / 320;
                // Index 0xffff marks a pixel with no texel: dark blue in the uv picture, black in
                // the textured one.
                if (t == 0xffff) {
                    uv.set(x, y, 0, 0, 60);
                    tex.grey(x, y, 0);
                    continue;
                }
                // The low byte of the index becomes red and the high byte green, which is the
                // column and row in the 256x256 texture.
                uv.set(x, y, static_cast<uint8_t>(t & 255), static_cast<uint8_t>(t >> 8), 0);
                int g = a.data[i];
                // The texel is scaled by the shade as a percentage, plus a quarter of the shade,
                // then clamped. For example, texel 200 with shade 80 gives 160 + 20 = 180.
                int v = texture->data[t] * g / 100 + (g >> 2);
                tex.grey(x, y, static_cast<uint8_t>(std::clamp(v, 0, 255)));
            }
            add(n + "_shade", shade);
            add(n + "_uv", uv);
            add(n + "_textured", tex);
        } else if (std::strncmp(fmt, "mesh", 4) == 0) {
            add(n, mesh_views(a));
        } else if (std::strncmp(fmt, "shape", 5) == 0) {
            add(n, shape_view(a));
        } else if (std::strncmp(fmt, "dust", 4) == 0) {
            // Four bytes to a pattern row. Each 'x' byte becomes a 15x15 grey square on a 16-pixel
            // grid, leaving 1-pixel lines of the light background between cells.
            int rows = static_cast<int>(a.size / 4);
            Rgb img(4 * 16, rows * 16, 200);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < 4; ++c)
                    for (int y = 0; y < 15; ++y)
                        for (int x = 0; x < 15; ++x)
                            if (a.data[r * 4 + c] == 'x') img.grey(c * 16 + x, r * 16 + y, 100);
            add(n, img);
        } else if (n.rfind("palette_", 0) == 0) {
            Rgb img(512, 48);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 512; ++x) {
                    const uint8_t* c = a.data + 3 * (x / 2);
                    img.set(x, y, c[0], c[1], c[2]);
                }
            add(n, img);
        }
    }
    return out;
}

// Writes a label in light grey with the build's caption typeface; without the font, nothing.
void draw_label(Rgb& img, const std::string& text, int x, int baseline)
{
    // The FreeType library and face are set up on the first call only. If that fails, face stays
    // null for the whole run and every label is skipped.
    static FT_Library library = nullptr;
    static FT_Face face = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) || FT_New_Face(library, MORLAVEX_LABEL_FONT, 0, &face)) face = nullptr;
        if (face) FT_Set_Pixel_Sizes(face, 0, 15);
    }
    if (!face) return;
    for (char ch : text) {
        // A character that fails to load is skipped without moving the pen.
        if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_RENDER)) continue;
        FT_GlyphSlot g = face->glyph;
        for (unsigned r = 0; r < g->bitmap.rows; ++r)
            for (unsigned c = 0; c < g->bitmap.width; ++c) {
                // The glyph's coverage, 0 to 255, blends each channel toward 210. For example, a
                // channel at 40 becomes 210 at full coverage, or 40 + 170 * 128 / 255 = 125 at
                // coverage 128.
                int a = g->bitmap.buffer[r * g->bitmap.pitch + c];
                int px = x + g->bitmap_left + static_cast<int>(c), py = baseline - g->bitmap_top + static_cast<int>(r);
                if (a == 0 || px < 0 || py < 0 || px >= img.w || py >= img.h) continue;
                uint8_t* q = &img.px[(static_cast<size_t>(py) * img.w + px) * 3];
                for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>(q[k] + (210 - q[k]) * a / 255);
            }
        // The advance is in 26.6 fixed point; shifting by 6 gives whole pixels.
        x += static_cast<int>(g->advance.x >> 6);
    }
}

// Every preview scaled into a cell of a grid, its name below it.
Rgb contact_sheet(const std::vector<Preview>& previews)
{
    // Six columns of 400x250 cells; each cell keeps a 10-pixel margin and an 18-pixel strip for
    // its label.
    const int cell_w = 400, cell_h = 250, cols = 6, pad = 10, label_h = 18;
    // The row count rounds up, so 7 previews need 2 rows.
    int rows = static_cast<int>((previews.size() + cols - 1) / cols);
    Rgb sheet(cols * cell_w, rows * cell_h, 40);
    for (std::size_t k = 0; k < previews.size(); ++k) {
        const Rgb& p = previews[k].img;
        // One scale fits the picture into the cell's space and may enlarge it. For example,
        // 320x200 gets min(380/320, 212/200) = 1.06, which gives 339x212.
        double s = std::min(double(cell_w - 2 * pad) / p.w, double(cell_h - 2 * pad - label_h) / p.h);
        int w = std::max(1, int(p.w * s)), h = std::max(1, int(p.h * s));
        // Centred across the cell, and vertically within the space above the label strip.
        int ox = int(k % cols) * cell_w + (cell_w - w) / 2, oy = int(k / cols) * cell_h + (cell_h - label_h - h) / 2;
        // The label's baseline sits a margin above the bottom of the cell.
        draw_label(sheet, previews[k].file, int(k % cols) * cell_w + pad, int(k / cols + 1) * cell_h - pad);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Box filter over the source pixels the cell pixel covers.
                int x0 = int(x / s), x1 = std::max(x0 + 1, int((x + 1) / s)), y0 = int(y / s),
                    y1 = std::max(y0 + 1, int((y + 1) / s));
                x1 = std::min(x1, p.w);
                y1 = std::min(y1, p.h);
                int sum[3] = {0, 0, 0}, n = 0;
                for (int yy = y0; yy < y1; ++yy)
                    for (int xx = x0; xx < x1; ++xx) {
                        const uint8_t* q = &p.px[(static_cast<size_t>(yy) * p.w + xx) * 3];
                        for (int c = 0; c < 3; ++c) sum[c] += q[c];
                        ++n;
                    }
                // A cell pixel whose range is empty after the clamps keeps the sheet's background.
                if (n) sheet.set(ox + x, oy + y, uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n));
            }
    }
    return sheet;
}

// Quotes the text for JSON, putting a backslash before each double quote and backslash; all other
// characters pass through unchanged.
std::string json_text(const char* text)
{
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') out += '\\';
        out += *c;
    }
    return out + "\"";
}

// Prints one line per asset in table order, either as columns or as JSON objects.
int list(bool json)
{
    if (json) std::printf("[\n");
    std::size_t k = 0;
    for (const assets::AssetInfo& a : assets::asset_table) {
        const uint64_t sum = fnv1a(a.data, a.size);
        if (json)
            std::printf("  {\"name\": %s, \"format\": %s, \"size\": %zu, \"checksum\": \"%016" PRIx64 "\"}%s\n",
                        json_text(a.name).c_str(), json_text(format_of(a.name)).c_str(), a.size, sum,
                        ++k < std::size(assets::asset_table) ? "," : "");
        else
            std::printf("%-20s %-30s %8zu  %016" PRIx64 "\n", a.name, format_of(a.name), a.size, sum);
    }
    if (json) std::printf("]\n");
    // A failed flush of stdout is reported with errno as its cause.
    return std::fflush(stdout) == 0 ? cli::exit_ok : cli::failure(tool, cli::system_error("cannot write the list", errno));
}

// Every asset is written as NAME.bin, stopping at the first failure; files written before it stay.
// The module is written a second time as module_data.mod.
int export_assets(const std::string& dir)
{
    std::string error;
    for (const assets::AssetInfo& a : assets::asset_table)
        if (!write_file(dir + "/" + a.name + ".bin", a.data, a.size, error)) return cli::failure(tool, error);
    const assets::AssetInfo* mod = assets::find_asset("module_data");
    if (mod && !write_file(dir + "/module_data.mod", mod->data, mod->size, error)) return cli::failure(tool, error);
    return cli::exit_ok;
}

// The single pictures go first, then the contact sheet; the count line is printed only once all of
// them are written.
int export_pictures(const std::string& dir)
{
    std::vector<Preview> previews = build_previews();
    std::string error;
    for (const Preview& p : previews)
        if (!write_rgb(dir + "/" + p.file + ".png", p.img, error)) return cli::failure(tool, error);
    if (!write_rgb(dir + "/contact_sheet.png", contact_sheet(previews), error)) return cli::failure(tool, error);
    std::printf("%zu pictures and contact_sheet.png written to %s\n", previews.size(), dir.c_str());
    return cli::exit_ok;
}

}  // namespace

// Exactly one of --list, --export and --png is accepted, and --json may come before or after it.
int main(int argc, char** argv)
{
    cli::Args args(argc, argv);
    std::string command, dir, error;
    bool json = false;
    while (args.next()) {
        if (cli::help_or_version(args, tool)) return cli::exit_ok;
        if (args.is("--json")) {
            if (!args.no_value(error)) return cli::usage_error(tool, error);
            json = true;
            continue;
        }
        if (!args.is("--list") && !args.is("--export") && !args.is("--png"))
            return cli::usage_error(tool, (args.is_option() ? "unknown option " : "unexpected argument ") +
                                              std::string(args.name()));
        // A second command is refused, even the same one repeated.
        if (!command.empty())
            return cli::usage_error(tool, std::string(args.name()) + ": only one of --list, --export and --png");
        command = args.name();
        if (command == "--list") {
            if (!args.no_value(error)) return cli::usage_error(tool, error);
        } else if (!args.value(dir, error)) {
            return cli::usage_error(tool, error);
        } else if (dir.empty()) {
            return cli::usage_error(tool, command + " needs a directory");
        }
    }
    if (command.empty()) return cli::usage_error(tool, "one of --list, --export DIR and --png DIR is needed");
    // Checked after the loop, because --json may come before the command it goes with.
    if (json && command != "--list") return cli::usage_error(tool, "--json goes with --list");
    if (command == "--list") return list(json);
    // The directory, with its parents, is created only for --export and --png.
    if (!cli::make_directories(dir, error)) return cli::failure(tool, error);
    return command == "--export" ? export_assets(dir) : export_pictures(dir);
}
