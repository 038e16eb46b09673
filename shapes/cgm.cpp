// Import of clear-text CGM drawings (a small set of keywords) into a Shape.
#include "shapes/cgm.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace shapes {

CgmState cgm_state;

void cgm_reset() { cgm_state.colour_map.fill(0); }

bool orientation_test(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t px, int32_t py)
{
    // 64-bit products: drawings spanning up to 65535 units would overflow 32 bits here.
    const int64_t value = (int64_t{py} - ay) * (int64_t{bx} - ax) + (int64_t{ay} - by) * (int64_t{px} - ax);
    return value > 0;
}

namespace {

constexpr int32_t max_palette_entries = shape_palette_size - 1;  // 199 besides entry 0
// Far more than any figure has. Each element costs about 100 bytes of memory besides its points,
// so a file of tiny elements ("line (0,0);") would otherwise take some 13 times its size.
constexpr std::size_t max_elements = 4096;
constexpr std::size_t max_file_bytes = 16u << 20;

// Thrown inside the reader for a file that breaks a limit; caught at the top with its message.
struct Rejected {
    const char* message;
};
// Thrown when a read meets the end of the file: the drawing ends there.
struct EndOfFile {};

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The reads of the format: whitespace-separated words, decimal integers and single characters.
// Every one stops at the end of the text.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::string_view word()
    {
        skip_space();
        if (at_ >= text_.size()) throw EndOfFile{};
        const std::size_t start = at_;
        while (at_ < text_.size() && !is_space(text_[at_])) ++at_;
        return text_.substr(start, at_ - start);
    }

    // A decimal integer after optional whitespace and sign; not an integer here rejects the file.
    int64_t integer(const char* what)
    {
        skip_space();
        if (at_ >= text_.size()) throw EndOfFile{};
        std::size_t p = at_;
        bool negative = false;
        if (text_[p] == '+' || text_[p] == '-') negative = text_[p++] == '-';
        if (p >= text_.size()) throw EndOfFile{};
        if (!is_digit(text_[p])) throw Rejected{what};
        int64_t value = 0;
        while (p < text_.size() && is_digit(text_[p])) {
            value = std::min<int64_t>(value * 10 + (text_[p] - '0'), int64_t{1} << 40);
            ++p;
        }
        at_ = p;
        return negative ? -value : value;
    }

    char character()
    {
        if (at_ >= text_.size()) throw EndOfFile{};
        if (text_[at_] == '\n') ++line_;
        return text_[at_++];
    }

    // The line the reader is on, counted from 1.
    int32_t line() const { return line_; }

    void skip_past(char wanted)
    {
        while (character() != wanted) {
        }
    }

private:
    void skip_space()
    {
        while (at_ < text_.size() && is_space(text_[at_])) line_ += text_[at_++] == '\n';
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int32_t line_ = 1;
};

// The leading decimal integer of a word (optional sign), 0 if it has none; saturated to 32 bits.
int32_t leading_integer(std::string_view word)
{
    std::size_t p = 0;
    bool negative = false;
    if (p < word.size() && (word[p] == '+' || word[p] == '-')) negative = word[p++] == '-';
    int64_t value = 0;
    while (p < word.size() && is_digit(word[p])) {
        value = std::min<int64_t>(value * 10 + (word[p] - '0'), INT32_MAX);
        ++p;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Keywords are compared without regard to case, as clear-text CGM reads them.
bool keyword_is(std::string_view word, std::string_view keyword)
{
    if (word.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (upper(word[i]) != upper(keyword[i])) return false;
    return true;
}

bool is_element(std::string_view word)
{
    return keyword_is(word, "polygon") || keyword_is(word, "line") || keyword_is(word, "rect");
}

// What the reader passes over, told to the caller's report when there is one.
struct Notes {
    CgmReport* report = nullptr;
    bool at_statement = true;  // the next word starts an element

    void skip(int32_t line, std::string_view word, const char* why)
    {
        if (!report) return;
        ++report->skipped_count;
        if (report->skipped.size() >= 1000) return;
        report->skipped.push_back("line " + std::to_string(line) + ": " + std::string(word.substr(0, 40)) + ": " + why);
    }

    // A word no keyword reads: noted when it starts an element. An element ends with ";".
    void pass_over(int32_t line, std::string_view word, const char* why)
    {
        if (at_statement && !word.starts_with(';')) skip(line, word, why);
        at_statement = word.ends_with(';') || word.ends_with('/');
    }
};

uint32_t rgb(int64_t red, int64_t green, int64_t blue)
{
    return static_cast<uint32_t>(red * 65536 + green * 256 + blue);
}

int32_t colour_number(int64_t n)
{
    if (n < 0 || n >= cgm_colour_numbers) throw Rejected{"a colour number lies outside 0 to 99"};
    return static_cast<int32_t>(n);
}

struct Attributes {
    int32_t fill_colour = 1;
    int32_t line_colour = 1;
    int32_t line_width = 1;
    bool filled = true;
    bool edges_visible = true;
};

struct BoundingBox {
    bool empty = true;
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    void add(const ShapePoint& p)
    {
        if (empty) {
            min_x = max_x = p.x;
            min_y = max_y = p.y;
            empty = false;
            return;
        }
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
};

// Reads "(x,y)(x,y)...;" after skipping to the first "(". A ";" right after a ")" ends the list,
// a "(" starts the next point, anything else skips to the next "(".
std::vector<ShapePoint> read_point_list(Reader& in)
{
    std::vector<ShapePoint> points;
    in.skip_past('(');
    for (;;) {
        const int64_t x = in.integer("a point list is malformed");
        in.character();
        const int64_t y = in.integer("a point list is malformed");
        in.character();
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
            throw Rejected{"a coordinate is out of range"};
        if (static_cast<int32_t>(points.size()) >= cgm_max_points)
            throw Rejected{"an element has more than 500 points"};
        points.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
        const char c = in.character();
        if (c == ';') return points;
        if (c != '(') in.skip_past('(');
    }
}

// Point-in-ear tests one drawing may spend on ear clipping. A fair outline of 500 points needs
// well under a million; an outline made so that most candidate ears fail costs up to n^3 tests,
// and a file full of those would keep the reader busy for many minutes.
constexpr int64_t max_ear_tests = 200'000'000;

// Ear clipping of the n working points into primitive.triangles; triangle_count stays 0 when no
// ear can be found in a full pass with no credit left, or when there are fewer than 3 points.
// Each point tested against a candidate ear is taken from ear_tests, the drawing's allowance.
void triangulate(std::vector<ShapePoint> work, ShapePrimitive& primitive, int64_t& ear_tests)
{
    int32_t n = static_cast<int32_t>(work.size());
    primitive.triangle_count = 0;
    primitive.triangles.clear();
    if (n < 3) return;

    // Make the outline run counter-clockwise with y up, judged at its lowest point.
    int32_t v = 0;
    for (int32_t i = 1; i < n; ++i)
        if (work[i].y < work[v].y) v = i;
    const ShapePoint& pv = work[v];
    const ShapePoint& pp = work[(v + n - 1) % n];
    const ShapePoint& pq = work[(v + 1) % n];
    const int64_t turn = (int64_t{pp.y} - pv.y) * (int64_t{pq.x} - pv.x) + (int64_t{pv.y} - pq.y) * (int64_t{pp.x} - pv.x);
    if (turn < 0) std::reverse(work.begin(), work.end());

    std::vector<ShapePoint> triangles;
    triangles.reserve(static_cast<std::size_t>(n - 2) * 3);
    int32_t i = 0;
    int32_t credit = 0;
    while (n > 2) {
        const int32_t ib = (i + 1) % n;
        const int32_t ic = (i + 2) % n;
        const ShapePoint a = work[i], b = work[ib], c = work[ic];
        const int64_t convex = (int64_t{b.y} - c.y) * (int64_t{a.x} - b.x) + (int64_t{a.y} - b.y) * (int64_t{c.x} - b.x);
        if (convex > 0) {
            ear_tests -= n;
            if (ear_tests < 0) throw Rejected{"the drawing's outlines are too costly to fill"};
            bool inside = false;
            for (int32_t k = 0; k < n && !inside; ++k) {
                if (k == i || k == ib || k == ic) continue;
                const ShapePoint& p = work[k];
                inside = orientation_test(a.x, a.y, b.x, b.y, p.x, p.y) &&
                         orientation_test(b.x, b.y, c.x, c.y, p.x, p.y) &&
                         orientation_test(c.x, c.y, a.x, a.y, p.x, p.y);
            }
            if (!inside) {
                triangles.push_back(a);
                triangles.push_back(b);
                triangles.push_back(c);
                work.erase(work.begin() + ib);
                --n;
                ++credit;
            }
        }
        if (i + 1 < n) {
            ++i;
        } else {
            if (--credit < 0) return;  // no ear in a whole pass: the outline stays unfilled
            i = 0;
        }
    }
    primitive.triangles = std::move(triangles);
    primitive.triangle_count = static_cast<int32_t>(primitive.triangles.size() / 3);
}

void add_element(std::string_view keyword, int32_t line, std::vector<ShapePoint> points, const Attributes& attr,
                 Shape& shape, BoundingBox& box, int64_t& ear_tests, Notes& notes)
{
    bool polygon = !keyword_is(keyword, "line");
    if (keyword_is(keyword, "rect")) {
        if (points.size() < 2) {  // a rectangle needs its two corners
            notes.skip(line, keyword, "a rectangle needs two corners");
            return;
        }
        const ShapePoint p0 = points[0], p1 = points[1];
        points = {{p0.x, p0.y}, {p0.x, p1.y}, {p1.x, p1.y}, {p1.x, p0.y}, {p0.x, p0.y}};
    }
    if (shape.primitives.size() >= max_elements) throw Rejected{"the drawing has more than 4096 elements"};
    for (const ShapePoint& p : points) box.add(p);

    ShapePrimitive primitive;
    if (polygon)
        primitive.kind = ((attr.edges_visible && attr.line_width != 0) ? kind_polyline : 0) |
                         (attr.filled ? kind_filled : 0);
    else
        primitive.kind = kind_polyline;
    primitive.line_width = attr.line_width;
    primitive.fill_colour = static_cast<uint32_t>(attr.fill_colour);
    primitive.line_colour = static_cast<uint32_t>(attr.line_colour);
    primitive.point_count = static_cast<int32_t>(points.size());
    primitive.points = points;
    if (primitive.kind & kind_filled) {
        // The closing repeat of the first point is not part of the outline to fill.
        std::vector<ShapePoint> work = points;
        if (!work.empty() && work.back() == work.front()) work.pop_back();
        triangulate(std::move(work), primitive, ear_tests);
        if (primitive.triangle_count == 0)
            notes.skip(line, keyword, "left unfilled: its outline cannot be cut into triangles");
    }
    shape.primitives.push_back(std::move(primitive));
}

// Centres every coordinate on the bounding box and scales the larger half-extent to 65536.
void rescale(Shape& shape, const BoundingBox& box)
{
    if (box.empty) return;
    const int64_t cx = (int64_t{box.min_x} + box.max_x) / 2;
    const int64_t cy = (int64_t{box.min_y} + box.max_y) / 2;
    const int64_t extent_x = int64_t{box.max_x} - box.min_x;
    const int64_t extent_y = int64_t{box.max_y} - box.min_y;
    const int64_t half = extent_x > extent_y ? extent_x / 2 : extent_y / 2;
    if (half <= 0) throw Rejected{"the drawing has no extent"};
    auto scale = [&](ShapePoint& p) {
        const int64_t dx = p.x - cx;
        const int64_t dy = p.y - cy;
        if (dx < -32768 || dx > 32767 || dy < -32768 || dy > 32767)
            throw Rejected{"a point lies more than 32767 units from the centre"};
        p.x = static_cast<int32_t>(dx * 65536 / half);
        p.y = static_cast<int32_t>(dy * 65536 / half);
    };
    for (ShapePrimitive& primitive : shape.primitives) {
        for (ShapePoint& p : primitive.points) scale(p);
        if (primitive.kind & kind_filled)
            for (ShapePoint& p : primitive.triangles) scale(p);
    }
}

void read_colour_table(Reader& in, Shape& shape, Notes& notes)
{
    for (;;) {
        const std::string_view word = in.word();
        const int32_t line = in.line();
        if (keyword_is(word, "colrtable")) break;
        if (notes.at_statement && is_element(word) && notes.report) ++notes.report->elements_before_table;
        notes.pass_over(line, word,
                        is_element(word) ? "comes before the colour table (colrtable), so it is not read"
                                         : "not an element this reader reads");
    }
    if (notes.report) notes.report->colour_table = true;
    in.word();  // the table's first colour number; entries are numbered from 1
    for (int32_t k = 1;; ++k) {
        const int64_t red = in.integer("the colour table is malformed");
        const int64_t green = in.integer("the colour table is malformed");
        const std::string_view blue = in.word();
        if (k > max_palette_entries) throw Rejected{"the drawing has more than 199 colours"};
        shape.palette[k] = rgb(red, green, leading_integer(blue));
        shape.palette_count = k;
        if (k < cgm_colour_numbers) cgm_state.colour_map[k] = k;
        if (blue.ends_with(';')) return;
    }
}

void define_colour(Reader& in, Shape& shape)
{
    const int64_t n = in.integer("a colour definition is malformed");
    const int64_t red = in.integer("a colour definition is malformed");
    const int64_t green = in.integer("a colour definition is malformed");
    const int64_t blue = in.integer("a colour definition is malformed");
    const int32_t number = colour_number(n);
    const uint32_t colour = rgb(red, green, blue);
    for (int32_t entry = shape.palette_count; entry >= 1; --entry) {
        if (shape.palette[entry] == colour) {
            cgm_state.colour_map[number] = entry;
            return;
        }
    }
    if (shape.palette_count >= max_palette_entries) throw Rejected{"the drawing has more than 199 colours"};
    shape.palette[++shape.palette_count] = colour;
    cgm_state.colour_map[number] = shape.palette_count;
}

void read_drawing(Reader& in, Shape& shape, BoundingBox& box, Notes& notes)
{
    try {
        read_colour_table(in, shape, notes);
    } catch (const EndOfFile&) {
        return;
    }
    Attributes attr;
    int64_t ear_tests = max_ear_tests;
    for (;;) {
        std::string_view keyword;
        int32_t line = 0;
        bool inside = false;  // the keyword's arguments are being read
        try {
            keyword = in.word();
            line = in.line();
            inside = true;
            if (keyword_is(keyword, "fillcolr")) {
                attr.fill_colour = cgm_state.colour_map[colour_number(leading_integer(in.word()))];
            } else if (keyword_is(keyword, "linecolr")) {
                attr.line_colour = cgm_state.colour_map[colour_number(leading_integer(in.word()))];
            } else if (keyword_is(keyword, "colrtable")) {
                define_colour(in, shape);
            } else if (keyword_is(keyword, "backcolr")) {
                const int64_t red = in.integer("a background colour is malformed");
                const int64_t green = in.integer("a background colour is malformed");
                const int64_t blue = in.integer("a background colour is malformed");
                shape.background = rgb(red, green, blue);
            } else if (keyword_is(keyword, "linewidth") || keyword_is(keyword, "edgewidth")) {
                attr.line_width = leading_integer(in.word()) / 15;
            } else if (keyword_is(keyword, "intstyle")) {
                const char style = upper(in.word()[0]);
                if (style == 'E') attr.filled = false;
                if (style == 'S') attr.filled = true;
            } else if (keyword_is(keyword, "edgevis")) {
                const std::string_view vis = in.word();
                if (vis.size() > 1 && upper(vis[1]) == 'N') attr.edges_visible = true;
                if (vis.size() > 1 && upper(vis[1]) == 'F') attr.edges_visible = false;
            } else if (is_element(keyword)) {
                const std::string kind(keyword);
                add_element(kind, line, read_point_list(in), attr, shape, box, ear_tests, notes);
            } else {
                // Any other word is passed over; one that starts an element is noted.
                inside = false;
                notes.pass_over(line, keyword, "not an element this reader reads");
                continue;
            }
            notes.at_statement = true;
        } catch (const EndOfFile&) {
            // The drawing ends here; an element or attribute cut off by the end is dropped.
            if (inside) notes.skip(line, keyword, "cut off by the end of the file");
            return;
        }
    }
}

}  // namespace

std::unique_ptr<Shape> shape_parse_cgm(std::string_view text, CgmReport* report)
{
    if (report) *report = CgmReport{};
    Notes notes{report};
    // Each drawing starts from an empty colour map: a colour number it never defines maps to
    // palette entry 0, whatever an earlier drawing defined.
    cgm_reset();
    Reader in(text);
    try {
        if (!keyword_is(in.word(), "BEGMF")) {
            set_shape_error("not a clear-text CGM drawing (it does not start with BEGMF)");
            return nullptr;
        }
        notes.at_statement = false;  // the metafile's name follows, up to its ";"
    } catch (const EndOfFile&) {
        set_shape_error("not a clear-text CGM drawing (it is empty)");
        return nullptr;
    }
    auto shape = std::make_unique<Shape>();
    BoundingBox box;
    try {
        read_drawing(in, *shape, box, notes);
        rescale(*shape, box);
    } catch (const Rejected& rejected) {
        set_shape_error(rejected.message);
        return nullptr;
    }
    set_shape_error("");
    return shape;
}

std::unique_ptr<Shape> shape_load_cgm(const char* path, CgmReport* report)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        set_shape_error("the drawing file cannot be opened");
        return nullptr;
    }
    std::string text;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, got);
        if (text.size() > max_file_bytes) {
            std::fclose(file);
            set_shape_error("the drawing file is larger than 16 MiB");
            return nullptr;
        }
    }
    std::fclose(file);
    return shape_parse_cgm(text, report);
}

}  // namespace shapes
