// Generates everything cut from the typeface: the caption strips, the four glyph meshes, the
// inscribed band and the scrolling record.
// Usage: gen_lettering OUTDIR REGULAR_FONT ITALIC_FONT
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/caption_texts.h"
#include "assets/gen/common.h"
#include "assets/gen/relief.h"

using gen::Bytes;

namespace {

// Every failure ends the generator with status 1, so a missing font or a caption that cannot fit
// stops the build.
[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "gen_lettering: %s\n", what.c_str());
    std::exit(1);
}

// Set by FT_Init_FreeType in main before any face is opened.
FT_Library library;

FT_Face open_face(const char* path)
{
    FT_Face face;
    if (FT_New_Face(library, path, 0, &face)) fail(std::string("cannot open font ") + path);
    return face;
}

// ---- Caption strips -----------------------------------------------------------------------------

constexpr int strip_w = 320, strip_h = 24, strip_count = 26;
// The caption table below has one entry per caption text, so the two lists must keep the same
// length.
static_assert(assets::caption_text_count == strip_count);

// A caption's text and where it may stand. The cue places strip column c on frame column
// x + 32 + c and composes padded columns 0 to 319 only, so the lettering must end before
// strip column 287 - x, less the 16 columns that the strongest blur spreads to the right.
struct Caption {
    const char* text;
    int cue_x;      // the x of the cues that show it
    bool centred;   // centred on the frame, else set from the strip's left edge
    bool italic;
    double tracking = 0;  // extra pixels between letters (spaced capitals)
};

// The words are the captions' texts (assets/caption_texts.h); here, where each is set.
const Caption captions[strip_count] = {
    {assets::caption_texts[0], 95, false, false, 4.0},
    {assets::caption_texts[1], 70, false, true},
    {assets::caption_texts[2], 50, false, true},
    {assets::caption_texts[3], -8, true, true},
    {assets::caption_texts[4], -8, true, true},
    {assets::caption_texts[5], -8, true, true},
    {assets::caption_texts[6], -8, true, true},
    {assets::caption_texts[7], 20, false, true},
    {assets::caption_texts[8], 40, false, true},
    {assets::caption_texts[9], 52, false, true},
    {assets::caption_texts[10], -8, true, true},
    {assets::caption_texts[11], -8, true, true},
    {assets::caption_texts[12], -8, true, true},
    {assets::caption_texts[13], -8, true, true},
    {assets::caption_texts[14], -8, true, true},
    {assets::caption_texts[15], -8, true, true},
    {assets::caption_texts[16], -8, true, true},
    {assets::caption_texts[17], -8, true, true},
    {assets::caption_texts[18], -8, true, true},
    {assets::caption_texts[19], -8, true, true},
    {assets::caption_texts[20], -8, true, true},
    {assets::caption_texts[21], -8, true, true},
    {assets::caption_texts[22], -8, true, true},
    {assets::caption_texts[23], -12, true, true},
    {assets::caption_texts[24], 92, false, true},
    {assets::caption_texts[25], 108, false, false, 4.0},
};

// Strip columns the lettering may cover.
void caption_bounds(const Caption& c, int& first, int& last)
{
    // Worked: cue_x 95 allows columns 0 to 287 - 95 - 16 = 176; cue_x -8 allows 0 to 271; cue_x
    // -12 allows 4 to 271.
    first = 0;
    last = std::min(287, 287 - c.cue_x) - 16;
    if (c.cue_x < 0) first = -c.cue_x - 8;  // keep the left end on the frame too
}

// A w x h grid of coverage values in 0..1, row-major.
struct Raster {
    int w, h;
    std::vector<double> v;
};

// Lays out one line at a pixel size; returns its coverage and the advance width.
Raster render_line(FT_Face face, const char* text, int px, double tracking, double& pen_end)
{
    // A width of 0 tells FreeType to use the height for it too.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    // Twice the strip width, so a line set too large still fits whole before the caller measures
    // it and shrinks it.
    Raster r{strip_w * 2, strip_h, std::vector<double>(strip_w * 2 * strip_h, 0)};
    // Lay the line out at a pen origin of 8 columns; the caller shifts the result.
    double pen = 8;
    FT_UInt prev = 0;
    // The baseline is at row 17 of 24, which leaves rows 17 to 23 for descenders.
    const int baseline = 17;
    for (const char* p = text; *p; ++p) {
        FT_UInt gi = FT_Get_Char_Index(face, static_cast<unsigned char>(*p));
        // Kerning applies only between two glyphs the face has; FreeType gives it in 26.6 fixed
        // point, hence the division by 64.
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += k.x / 64.0;
        }
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING)) fail("cannot load a glyph");
        // 20 in 26.6 units is 20/64 pixel of extra weight; the advance below grows by the same
        // amount, so the heavier letters keep their gaps.
        FT_Outline_Embolden(&face->glyph->outline, 20);  // a little weight for the screen
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) fail("cannot render a glyph");
        FT_GlyphSlot g = face->glyph;
        int ox = static_cast<int>(std::floor(pen)) + g->bitmap_left;
        int oy = baseline - g->bitmap_top;
        for (unsigned y = 0; y < g->bitmap.rows; ++y)
            for (unsigned x = 0; x < g->bitmap.width; ++x) {
                int tx = ox + static_cast<int>(x), ty = oy + static_cast<int>(y);
                if (tx < 0 || tx >= r.w || ty < 0 || ty >= r.h) continue;
                double c = g->bitmap.buffer[y * g->bitmap.pitch + x] / 255.0;
                double& d = r.v[ty * r.w + tx];
                // Where glyph bitmaps overlap, coverage adds up to a cap of 1.
                d = std::min(1.0, d + c);
            }
        pen += g->advance.x / 64.0 + 20 / 64.0 + tracking;
        prev = gi;
    }
    pen_end = pen;
    return r;
}

void write_captions(const std::string& out, FT_Face regular, FT_Face italic)
{
    // 26 strips of 320 x 24 bytes, one after another: 7680 bytes each, 199680 in all.
    Bytes strips(strip_w * strip_h * strip_count, 0);
    for (int k = 0; k < strip_count; ++k) {
        const Caption& c = captions[k];
        int first, last;
        caption_bounds(c, first, last);
        FT_Face face = c.italic ? italic : regular;
        int px = c.italic ? 21 : 20;
        Raster r;
        double pen_end = 0;
        int ink0 = 0, ink1 = 0;
        // Sets the line, measures its inked columns, and drops one pixel size at a time until the
        // ink is at least 4 columns narrower than the allowed span or the size reaches 12; italic
        // starts at 21 pixels, regular at 20.
        for (;; --px) {
            r = render_line(face, c.text, px, c.tracking, pen_end);
            // Starting ink0 at r.w and ink1 at -1 gives an inkless line a negative width, so it
            // always fits.
            ink0 = r.w;
            ink1 = -1;
            for (int y = 0; y < r.h; ++y)
                for (int x = 0; x < r.w; ++x)
                    if (r.v[y * r.w + x] > 0) {
                        ink0 = std::min(ink0, x);
                        ink1 = std::max(ink1, x);
                    }
            if (ink1 - ink0 <= last - first - 4 || px <= 12) break;
        }
        // At the 12-pixel floor the line may still be too wide; within the 4 columns of slack it
        // passes, and beyond them the build stops.
        if (ink1 - ink0 > last - first) fail(std::string("caption does not fit: ") + c.text);
        int shift;
        if (c.centred) {
            // Centre on frame column 160: strip column 160 - 32 - x.
            int centre = 160 - 32 - c.cue_x;
            // Worked: cue_x -8 puts the centre at strip column 160 - 32 + 8 = 136, and the ink's
            // midpoint is moved there.
            shift = centre - (ink0 + ink1) / 2;
        } else {
            // Left-set lines start 2 columns inside the first allowed column.
            shift = first + 2 - ink0;
        }
        // The clamp keeps the ink inside first..last; the range is never empty, because the fit
        // check guarantees ink1 - ink0 <= last - first.
        shift = std::clamp(shift, first - ink0, last - ink1);
        for (int y = 0; y < strip_h; ++y)
            for (int x = ink0; x <= ink1; ++x) {
                int sx = x + shift;
                if (sx < 0 || sx >= strip_w) continue;
                // Light lettering with a slight lift of the anti-aliased edge.
                double v = std::pow(r.v[y * r.w + x], 0.8) * 0.94;
                strips[k * strip_w * strip_h + y * strip_w + sx] = gen::to_byte(v);
            }
    }
    gen::write_asset(out, "caption_strips", strips);
}

// ---- Glyph meshes -------------------------------------------------------------------------------

struct P2 {
    double x, y;
};
using Contour = std::vector<P2>;

// Collects the flattened outline as FreeType walks it; last is the current pen point, which the
// curve callbacks need because they are given only control and end points.
struct Flattener {
    std::vector<Contour> contours;
    P2 last{0, 0};
    // Each conic or cubic segment becomes 24 straight edges.
    static constexpr int steps = 24;
};

// Starts a new contour at the move target.
int ft_move(const FT_Vector* to, void* user)
{
    auto* f = static_cast<Flattener*>(user);
    f->contours.emplace_back();
    f->last = {double(to->x), double(to->y)};
    f->contours.back().push_back(f->last);
    return 0;
}
int ft_line(const FT_Vector* to, void* user)
{
    auto* f = static_cast<Flattener*>(user);
    f->last = {double(to->x), double(to->y)};
    f->contours.back().push_back(f->last);
    return 0;
}
int ft_conic(const FT_Vector* c, const FT_Vector* to, void* user)
{
    auto* f = static_cast<Flattener*>(user);
    P2 a = f->last, b{double(c->x), double(c->y)}, e{double(to->x), double(to->y)};
    // Samples the quadratic Bezier from t = 1/24 up to t = 1; the point at t = 0 is the pen point,
    // already stored.
    for (int i = 1; i <= Flattener::steps; ++i) {
        double t = double(i) / Flattener::steps, u = 1 - t;
        f->contours.back().push_back({u * u * a.x + 2 * u * t * b.x + t * t * e.x,
                                      u * u * a.y + 2 * u * t * b.y + t * t * e.y});
    }
    f->last = e;
    return 0;
}
int ft_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* f = static_cast<Flattener*>(user);
    P2 a = f->last, b{double(c1->x), double(c1->y)}, c{double(c2->x), double(c2->y)},
       e{double(to->x), double(to->y)};
    for (int i = 1; i <= Flattener::steps; ++i) {
        double t = double(i) / Flattener::steps, u = 1 - t;
        f->contours.back().push_back(
            {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * e.x,
             u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * e.y});
    }
    f->last = e;
    return 0;
}

// Shoelace formula: positive for a counter-clockwise contour in the y-up coordinates of font
// units.
double signed_area(const Contour& c)
{
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const P2& p = c[i];
        const P2& q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// Positive when a, b, c turn counter-clockwise.
double tri_area(P2 a, P2 b, P2 c) { return ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2; }

// The glyph's contours, outer first and counter-clockwise, holes clockwise.
std::vector<Contour> glyph_contours(FT_Face face, FT_ULong code)
{
    FT_UInt gi = FT_Get_Char_Index(face, code);
    // FT_LOAD_NO_SCALE leaves the outline in unscaled font units; write_glyph fits it to its box
    // later.
    if (!gi || FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE)) fail("the font lacks a glyph mesh letter");
    // Shift and delta of 0 pass the coordinates through unchanged.
    FT_Outline_Funcs funcs{ft_move, ft_line, ft_conic, ft_cubic, 0, 0};
    Flattener fl;
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &fl);
    std::vector<Contour> cs;
    for (Contour& c : fl.contours) {
        // Drop repeated points (the closing point repeats the first).
        Contour d;
        for (const P2& p : c)
            if (d.empty() || std::hypot(p.x - d.back().x, p.y - d.back().y) > 1e-6) d.push_back(p);
        while (d.size() > 1 && std::hypot(d.front().x - d.back().x, d.front().y - d.back().y) < 1e-6)
            d.pop_back();
        if (d.size() >= 3) cs.push_back(d);
    }
    // Sorted by absolute area, largest first; the largest contour is taken as the outer one and
    // the rest as holes.
    std::sort(cs.begin(), cs.end(),
              [](const Contour& a, const Contour& b) { return std::fabs(signed_area(a)) > std::fabs(signed_area(b)); });
    for (size_t i = 0; i < cs.size(); ++i) {
        bool ccw = signed_area(cs[i]) > 0;
        // Reverses each contour whose direction disagrees with its role: counter-clockwise for
        // index 0, clockwise for the others.
        if (ccw != (i == 0)) std::reverse(cs[i].begin(), cs[i].end());
    }
    return cs;
}

// Visvalingam-Whyatt: repeatedly drop the point whose triangle with its neighbours has the least
// area, over all contours together, until `target` points remain.
void simplify(std::vector<Contour>& cs, size_t target)
{
    auto total = [&] {
        size_t n = 0;
        for (auto& c : cs) n += c.size();
        return n;
    };
    while (total() > target) {
        size_t bc = 0, bi = 0;
        double best = 1e300;
        for (size_t k = 0; k < cs.size(); ++k) {
            const Contour& c = cs[k];
            // Contours of 6 points or fewer are never reduced; if every contour is that small
            // before the target is met, the loop fails.
            if (c.size() <= 6) continue;
            for (size_t i = 0; i < c.size(); ++i) {
                double a = std::fabs(tri_area(c[(i + c.size() - 1) % c.size()], c[i], c[(i + 1) % c.size()]));
                if (a < best) {
                    best = a;
                    bc = k;
                    bi = i;
                }
            }
        }
        if (best == 1e300) fail("cannot simplify a glyph outline");
        // One point goes per round, the one with the smallest triangle across all contours; for
        // glyph_mesh_1 the target is 102 / 2 = 51 points.
        cs[bc].erase(cs[bc].begin() + static_cast<long>(bi));
    }
}

bool segments_cross(P2 a, P2 b, P2 c, P2 d)
{
    double d1 = tri_area(a, b, c), d2 = tri_area(a, b, d), d3 = tri_area(c, d, a), d4 = tri_area(c, d, b);
    // Only a proper crossing counts: any zero area, as when the segments share an endpoint or one
    // touches the other, returns false.
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

bool point_in_tri(P2 p, P2 a, P2 b, P2 c)
{
    // True only strictly inside a counter-clockwise triangle; points on its edges do not count.
    return tri_area(a, b, p) > 1e-9 && tri_area(b, c, p) > 1e-9 && tri_area(c, a, p) > 1e-9;
}

// Ear clipping of the outer contour with at most one hole joined to it by a bridge.
// Returns triangles as indices into the concatenated contours, counter-clockwise.
std::vector<std::array<int, 3>> triangulate(const std::vector<Contour>& cs)
{
    std::vector<P2> pts;
    for (auto& c : cs) pts.insert(pts.end(), c.begin(), c.end());
    int n0 = static_cast<int>(cs[0].size());
    std::vector<int> ring;
    // Without a hole, the ring is the outer contour's indices in order.
    if (cs.size() == 1) {
        for (int i = 0; i < n0; ++i) ring.push_back(i);
    } else {
        if (cs.size() > 2) fail("a glyph with more than one hole");
        int n1 = static_cast<int>(cs[1].size());
        // Bridge from the hole's rightmost point to the nearest outer point it can see.
        int h = 0;
        for (int i = 1; i < n1; ++i)
            if (cs[1][i].x > cs[1][h].x) h = i;
        P2 hp = cs[1][h];
        int best = -1;
        double best_d = 1e300;
        for (int o = 0; o < n0; ++o) {
            P2 op = cs[0][o];
            double d = std::hypot(op.x - hp.x, op.y - hp.y);
            // Candidates no nearer than the best so far are skipped before the costly crossing
            // test against every edge.
            if (d >= best_d) continue;
            bool clear = true;
            for (auto& c : cs)
                for (size_t i = 0; i < c.size() && clear; ++i)
                    if (segments_cross(hp, op, c[i], c[(i + 1) % c.size()])) clear = false;
            if (clear) {
                best_d = d;
                best = o;
            }
        }
        if (best < 0) fail("no bridge into a glyph's hole");
        // The ring runs outer 0..best, then round the hole from h back to h, then outer
        // best..n0-1: both bridge ends appear twice, giving n0 + n1 + 2 entries and, after
        // clipping, n0 + n1 triangles.
        for (int i = 0; i <= best; ++i) ring.push_back(i);
        for (int i = 0; i <= n1; ++i) ring.push_back(n0 + (h + i) % n1);
        for (int i = best; i < n0; ++i) ring.push_back(i);
    }
    std::vector<std::array<int, 3>> tris;
    while (ring.size() > 3) {
        int m = static_cast<int>(ring.size());
        int chosen = -1;
        double chosen_score = -1e300;
        for (int i = 0; i < m; ++i) {
            int a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
            P2 pa = pts[a], pb = pts[b], pc = pts[c];
            double area = tri_area(pa, pb, pc);
            // The ring is counter-clockwise, so a zero or negative area marks a reflex or
            // degenerate corner, which cannot be an ear.
            if (area <= 1e-9) continue;
            bool ear = true;
            for (int j = 0; j < m && ear; ++j) {
                int q = ring[j];
                if (q == a || q == b || q == c) continue;
                P2 pq = pts[q];
                auto same = [](P2 u, P2 v) { return u.x == v.x && u.y == v.y; };
                // Points at the same position as a corner, such as the doubled bridge ends, are
                // not counted as lying inside.
                if (same(pq, pa) || same(pq, pb) || same(pq, pc)) continue;
                if (point_in_tri(pq, pa, pb, pc)) ear = false;
            }
            if (!ear) continue;
            // Prefer well-shaped ears: the smallest angle of the triangle.
            double la = std::hypot(pb.x - pc.x, pb.y - pc.y), lb = std::hypot(pa.x - pc.x, pa.y - pc.y),
                   lc = std::hypot(pa.x - pb.x, pa.y - pb.y);
            // Area divided by the square of the longest side: larger for compact triangles and
            // near zero for slivers.
            double score = area / (std::max({la, lb, lc}) * std::max({la, lb, lc}));
            if (score > chosen_score) {
                chosen_score = score;
                chosen = i;
            }
        }
        if (chosen < 0) fail("ear clipping found no ear");
        int a = ring[(chosen + m - 1) % m], b = ring[chosen], c = ring[(chosen + 1) % m];
        tris.push_back({a, b, c});
        ring.erase(ring.begin() + chosen);
    }
    // A ring of m points yields m - 2 triangles; the last three points form the final one.
    tris.push_back({ring[0], ring[1], ring[2]});
    return tris;
}

struct GlyphTarget {
    const char* name;
    FT_ULong code;
    // The counts the finished mesh must have; they are checked before writing.
    int vertices, faces;
    // The outline is stretched to x0..x1 and y0..y1; z1 is the depth of the front face and z0 that
    // of the back.
    double x0, x1, y0, y1, z0, z1;
};

void write_glyph(const std::string& out, FT_Face face, const GlyphTarget& s)
{
    std::vector<Contour> cs = glyph_contours(face, s.code);
    // Front and back each hold one copy of the outline, so the outline keeps half the vertices.
    size_t n = static_cast<size_t>(s.vertices / 2);
    simplify(cs, n);
    // Every edge is tested against every edge, itself and its neighbours included; those share
    // endpoints and so never count as crossing.
    for (auto& c : cs)
        for (size_t i = 0; i < c.size(); ++i)
            for (auto& d : cs)
                for (size_t j = 0; j < d.size(); ++j)
                    if (segments_cross(c[i], c[(i + 1) % c.size()], d[j], d[(j + 1) % d.size()]))
                        fail(std::string(s.name) + ": the simplified outline crosses itself");
    // Fit the outline to the box.
    double bx0 = 1e300, bx1 = -1e300, by0 = 1e300, by1 = -1e300;
    for (auto& c : cs)
        for (auto& p : c) {
            bx0 = std::min(bx0, p.x);
            bx1 = std::max(bx1, p.x);
            by0 = std::min(by0, p.y);
            by1 = std::max(by1, p.y);
        }
    for (auto& c : cs)
        for (auto& p : c) {
            // x and y are stretched separately, so the glyph's proportions follow the target box.
            p.x = s.x0 + (p.x - bx0) * (s.x1 - s.x0) / (bx1 - bx0);
            p.y = s.y0 + (p.y - by0) * (s.y1 - s.y0) / (by1 - by0);
        }
    auto caps = triangulate(cs);
    std::vector<P2> pts;
    std::vector<Contour*> order;
    for (auto& c : cs) pts.insert(pts.end(), c.begin(), c.end());
    int N = static_cast<int>(pts.size());
    std::vector<std::array<int, 3>> faces;
    for (auto [a, b, c] : caps) {
        faces.push_back({a, b, c});                  // front, facing +z
        faces.push_back({N + a, N + c, N + b});      // back, facing -z
    }
    int base = 0;
    for (auto& c : cs) {
        int m = static_cast<int>(c.size());
        for (int i = 0; i < m; ++i) {
            int a = base + i, b = base + (i + 1) % m;
            // Each outline edge a-b joins its back copy as a quad, split into two triangles.
            faces.push_back({a, N + a, N + b});
            faces.push_back({a, N + b, b});
        }
        base += m;
    }
    // Worked for glyph_mesh_1: 51 outline points with one hole give 51 cap triangles, so 102 cap
    // faces plus 2 x 51 side faces = 204.
    if (2 * N != s.vertices || static_cast<int>(faces.size()) != s.faces)
        fail(std::string(s.name) + ": wrong vertex or face count");
    Bytes bytes;
    // Little-endian words here, unlike the spike ball's big-endian ones.
    auto word = [&](int32_t w) {
        uint32_t u = static_cast<uint32_t>(w);
        for (int k = 0; k < 32; k += 8) bytes.push_back(static_cast<uint8_t>(u >> k));
    };
    // 16.16 fixed point: 1.0 becomes 65536.
    auto fixed = [](double v) { return static_cast<int32_t>(std::lround(v * 65536.0)); };
    word(2 * N);
    // Vertices 0..N-1 are the front copy at z1 and N..2N-1 the back copy at z0, matching the face
    // indices above; glyph_mesh_1 comes to 4 + 102 x 12 + 4 + 204 x 12 = 3680 bytes.
    for (double z : {s.z1, s.z0})
        for (const P2& p : pts) {
            word(fixed(p.x));
            word(fixed(p.y));
            word(fixed(z));
        }
    word(static_cast<int32_t>(faces.size()));
    for (auto& f : faces)
        for (int i : f) word(i);
    gen::write_asset(out, s.name, bytes);
}

void write_glyphs(const std::string& out, FT_Face face)
{
    // The gallery hangs glyph 1, 4, 2, 3, 1 from left to right: "exile".
    const GlyphTarget targets[] = {
        {"glyph_mesh_1", 'e', 102, 204, -1.155, 0.856, -0.8, 1.208, 0.008, 0.208},
        {"glyph_mesh_2", 0x131, 24, 44, -0.242, 0.242, -0.786, 0.786, -0.1, 0.1},
        {"glyph_mesh_3", 'l', 60, 116, -0.393, 0.393, -1.04, 1.218, -0.1, 0.1},
        {"glyph_mesh_4", 'x', 70, 136, -0.677, 0.677, -0.788, 0.788, -0.1, 0.1},
    };
    // Code point 0x131 is the Unicode dotless i.
    for (const GlyphTarget& s : targets) write_glyph(out, face, s);
}

// ---- Text set into larger pictures --------------------------------------------------------------

// Coverage of a line of text at a pixel size, on a canvas w wide, its baseline at `baseline`,
// starting at pen x `x0`; letters spread by `tracking` pixels. Returns the pen position at the end.
double set_text(gen::Pic& canvas, FT_Face face, const char* text, int px, double x0, int baseline,
                double tracking, double gain, bool wrap_x)
{
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    double pen = x0;
    FT_UInt prev = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // A tiny UTF-8 decoder for the few non-ASCII marks used here.
        FT_ULong code = *p;
        // Handles two-byte sequences only: the low 5 bits of the lead byte and the low 6 bits of
        // the next byte form the code point.
        if (code >= 0xc0 && p[1]) {
            code = ((code & 0x1f) << 6) | (p[1] & 0x3f);
            ++p;
        }
        FT_UInt gi = FT_Get_Char_Index(face, code);
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += k.x / 64.0;
        }
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING)) fail("cannot load a glyph");
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) fail("cannot render a glyph");
        FT_GlyphSlot g = face->glyph;
        int ox = static_cast<int>(std::lround(pen)) + g->bitmap_left;
        int oy = baseline - g->bitmap_top;
        for (unsigned y = 0; y < g->bitmap.rows; ++y)
            for (unsigned x = 0; x < g->bitmap.width; ++x) {
                int tx = ox + static_cast<int>(x), ty = oy + static_cast<int>(y);
                // Columns past either edge wrap to the other side, so a line longer than the
                // canvas continues from its left edge.
                if (wrap_x) tx = gen::wrap(tx, canvas.w);
                if (tx < 0 || tx >= canvas.w || ty < 0 || ty >= canvas.h) continue;
                // gain scales each glyph's coverage; a gain of 0 leaves the canvas untouched.
                double c = g->bitmap.buffer[y * g->bitmap.pitch + x] / 255.0 * gain;
                canvas.at(tx, ty) = std::min(1.0, canvas.at(tx, ty) + c);
            }
        pen += g->advance.x / 64.0 + tracking;
        prev = gi;
    }
    return pen;
}

double text_width(FT_Face face, const char* text, int px, double tracking)
{
    gen::Pic scratch(8, 8);
    // A baseline of -1000 and a gain of 0 put nothing on the 8 x 8 scratch canvas; only the
    // returned pen position matters.
    return set_text(scratch, face, text, px, 0, -1000, tracking, 0, false);
}

// The closing band: an inscription cut into stone, running all the way round.
void write_inscription_band(const std::string& out, FT_Face face)
{
    const int BW = 512, BH = 80;
    const char* text = "MORLAVEX \xc2\xb7 CIVITAS LAPIDVM \xc2\xb7 ";
    const int px = 34;
    double natural = text_width(face, text, px, 0);
    int letters = 0;
    for (const char* p = text; *p; ++p)
        if ((*p & 0xc0) != 0x80) ++letters;
    // set_text adds the tracking after every letter, the last one included, so the pen ends at
    // exactly 512 and the end of the text meets its start across the wrap.
    double tracking = (BW - natural) / letters;  // spread to exactly one turn of the band
    gen::Pic cut(BW, BH);
    set_text(cut, face, text, px, 0, 54, tracking, 1.0, true);
    gen::Pic soft = gen::blur(cut, 1, true, false, 2);
    gen::Pic height(BW, BH);
    for (int y = 0; y < BH; ++y)
        for (int x = 0; x < BW; ++x) {
            double py = y + 0.5;
            // Height is 3.0 on bare stone and sinks to 0.8 under full coverage, so the letters are
            // cut in.
            double v = 3.0 - 2.2 * soft.at(x, y);
            // Outside rows 9..71 a sine ridge between heights 3.4 and 5.0 forms the border; just
            // inside it lie two flat grooves at 2.2.
            if (py < 9 || py > 71) v = 4.2 + 0.8 * std::sin(py * 0.8);
            if ((py > 9 && py < 11.5) || (py > 68.5 && py < 71)) v = 2.2;
            height.at(x, y) = v;
        }
    gen::Pic alb = gen::stone_albedo(BW, BH, 0.8, 0.38, 333);
    gen::Pic lit = gen::light_relief(height, alb, true, false, 0.3, 1.3);
    // The cut letters are darkened by up to 45 percent on top of the relief shading.
    for (size_t i = 0; i < lit.v.size(); ++i) lit.v[i] *= 1.0 - 0.45 * soft.v[i];
    // The 1st and 99.5th percentiles map to 0.03 and 0.96.
    gen::levels(lit, 0.01, 0.995, 0.03, 0.96);
    gen::write_asset(out, "band_texture_3", gen::to_bytes(lit));
}

// The scroll texture: the record of the city, light lettering on black, read upwards.
void write_scroll(const std::string& out, FT_Face regular, FT_Face italic)
{
    const int SW = 256, SH = 1256;
    gen::Pic page(SW, SH);
    struct Line {
        const char* text;
        int size;
        bool italic;
        int gap;  // rows from the previous baseline
    };
    const Line lines[] = {
        {"THE RECORDS", 28, false, 0},
        {"of the city of stone", 23, true, 36},
        {"", 0, false, 44},
        {"the first wall", 22, true, 36},
        {"the river gate", 22, true, 31},
        {"the hall of bells", 22, true, 31},
        {"the upper town", 22, true, 31},
        {"", 0, false, 44},
        {"the square of figures", 22, true, 36},
        {"the long colonnade", 22, true, 31},
        {"the statue and wreath", 22, true, 31},
        {"the gallery of letters", 22, true, 31},
        {"", 0, false, 44},
        {"the quarry road", 22, true, 36},
        {"the tower of hours", 22, true, 31},
        {"the stair of the dead", 22, true, 31},
        {"the empty theatre", 22, true, 31},
        {"", 0, false, 44},
        {"ALL THAT STANDS", 24, false, 40},
        {"STANDS IN STONE", 24, false, 32},
    };

    // Baselines start at row 300 and move down by each line's gap; the gaps here add up to 671, so
    // the last baseline is row 971.
    int y = 300;
    for (const Line& l : lines) {
        y += l.gap;
        if (!l.text[0]) {
            // An ornamental rule: a line with a lozenge in the middle.
            for (int yy = y - 14; yy <= y - 6; ++yy)
                for (int x = 0; x < SW; ++x) {
                    // Coordinates are measured from the page centre and from row y - 10, the
                    // middle of the 9-row band.
                    double px = x + 0.5 - SW / 2.0, py = yy + 0.5 - (y - 10);
                    double v = 0;
                    // The rule runs from 10 to 80 columns either side of the centre and fades
                    // linearly outward, leaving a gap round the lozenge.
                    if (std::fabs(px) < 80 && std::fabs(px) > 10) v = gen::stroke(py, 0.5) * (1 - std::fabs(px) / 90);
                    double lz = std::fabs(px) / 7 + std::fabs(py) / 4 - 1;
                    // |px|/7 + |py|/4 < 1 is the lozenge, reaching 7 columns and 4 rows from its
                    // centre; the factor 3 softens its edge over a third of that size.
                    v = std::max(v, gen::clamp01(-lz * 3));
                    page.at(x, yy) = std::max(page.at(x, yy), v);
                }
            continue;
        }
        FT_Face face = l.italic ? italic : regular;
        // Italic lines are set almost solid, while capitals are spaced by 2 pixels.
        double tracking = l.italic ? 0.2 : 2.0;
        double w = text_width(face, l.text, l.size, tracking);
        // A line wider than 248 columns fails; narrower lines are centred by the next call.
        if (w > SW - 8) fail(std::string("scroll line too wide: ") + l.text);
        set_text(page, face, l.text, l.size, (SW - w) / 2, y, tracking, 1.0, false);
    }
    // A last baseline beyond row 990 fails, which keeps descenders within the rows copied below.
    if (y > 990) fail("the scroll text runs past row 999");
    // A soft glow under the lettering.
    gen::Pic halo = gen::blur(page, 2, false);
    gen::Bytes b(SW * SH, 0);
    // Only rows 256 to 999 are copied; the rest of the 256 x 1256 texture stays black.
    for (int yy = 256; yy < 1000; ++yy)
        for (int x = 0; x < SW; ++x) {
            // The glow is added at 0.3 under the lettering at 0.95, and the sum is clamped.
            double v = page.at(x, yy) * 0.95 + halo.at(x, yy) * 0.3;
            b[yy * SW + x] = gen::to_byte(gen::clamp01(v));
        }
    gen::write_asset(out, "scroll_texture", b);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: gen_lettering OUTDIR REGULAR_FONT ITALIC_FONT\n");
        return 2;
    }
    // FreeType must be running before open_face, and the faces are freed before the library.
    if (FT_Init_FreeType(&library)) fail("cannot start FreeType");
    FT_Face regular = open_face(argv[2]);
    FT_Face italic = open_face(argv[3]);
    std::string out = argv[1];
    write_captions(out, regular, italic);
    // The glyph meshes and the band use the regular face only.
    write_glyphs(out, regular);
    write_inscription_band(out, regular);
    write_scroll(out, regular, italic);
    FT_Done_Face(regular);
    FT_Done_Face(italic);
    FT_Done_FreeType(library);
    return 0;
}
