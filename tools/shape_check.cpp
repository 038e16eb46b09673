// What morlavex-shape finds wrong in a shape record or a CGM drawing that the readers accepted.
#include "tools/shape_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>

namespace tools {

// --- shape records -------------------------------------------------------------------------------

std::vector<std::string> shape_record_problems(std::span<const uint8_t> record, const shapes::Shape& shape)
{
    std::vector<std::string> problems;
    // The record's own length: count, colours, each primitive's colour, count and triangles, 255.
    std::size_t length = 1 + 3 * static_cast<std::size_t>(shape.palette_count) + 1;
    for (const shapes::ShapePrimitive& p : shape.primitives) length += 2 + 12 * static_cast<std::size_t>(p.triangle_count);
    if (record.size() > length)
        problems.push_back("the record ends with its terminator at byte " + std::to_string(length) + ", but " +
                           std::to_string(record.size() - length) +
                           " more bytes follow: not a shape record, or one with something appended");
    const std::string palette = shape.palette_count == 0
                                    ? "the record has no colours"
                                    : "its palette has colours 1 to " + std::to_string(shape.palette_count);
    for (std::size_t k = 0; k < shape.primitives.size(); ++k) {
        const uint32_t colour = shape.primitives[k].fill_colour & 255u;
        if (colour == 0 || colour > static_cast<uint32_t>(shape.palette_count))
            problems.push_back("primitive " + std::to_string(k + 1) + ": colour " + std::to_string(colour) +
                               " is not in the palette (" + palette + ")");
    }
    return problems;
}

// --- CGM drawings --------------------------------------------------------------------------------

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A word as the messages show it, without the "," or ";" that closes it.
std::string shown(std::string_view word)
{
    if (word.ends_with(';') || word.ends_with(',')) word.remove_suffix(1);
    return std::string(word.substr(0, 40));
}

bool same_word(std::string_view word, std::string_view keyword)
{
    return word.size() == keyword.size() &&
           std::equal(word.begin(), word.end(), keyword.begin(), [](char a, char b) { return upper(a) == upper(b); });
}

// A whitespace-separated word as the reader sees it, where it starts in the text, and its line.
struct Word {
    std::string_view text;
    std::size_t start = 0;
    int32_t line = 1;
    std::size_t end() const { return start + text.size(); }
};

// The decimal integer at the start of `text` (a "+" or "-" sign allowed), saturated to 64 bits,
// and how many characters it took; 0 characters when there is none.
std::pair<int64_t, std::size_t> leading_number(std::string_view text)
{
    std::size_t skip = text.starts_with('+') && text.size() > 1 && text[1] != '-' ? 1 : 0;
    int64_t value = 0;
    const char* first = text.data() + skip;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (end == first) return {0, 0};
    if (ec == std::errc::result_out_of_range)
        value = *first == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return {value, static_cast<std::size_t>(end - text.data())};
}

// What the tool says about one drawing.
class DrawingCheck {
public:
    DrawingCheck(std::string_view text, const shapes::Shape& shape) : text_(text), shape_(shape) {}

    std::vector<std::string> run()
    {
        // Nothing before the colour table is read (the tool refuses a drawing with elements there).
        std::optional<Word> word;
        while ((word = next_word()) && !same_word(word->text, "colrtable")) {
        }
        if (word) colour_table(*word);
        while ((word = next_word())) statement(*word);
        unfilled_polygons();
        return std::move(problems_);
    }

private:
    void say(const Word& where, const std::string& what)
    {
        problems_.push_back("line " + std::to_string(where.line) + ": " + shown(where.text) +
                            (what.starts_with(':') ? "" : " ") + what);
    }

    // The next word from where reading stands, or none at the end of the text.
    std::optional<Word> next_word()
    {
        while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
        if (at_ >= text_.size()) return std::nullopt;
        const std::size_t start = at_;
        while (at_ < text_.size() && !is_blank(text_[at_])) ++at_;
        return Word{text_.substr(start, at_ - start), start, line_at(start)};
    }

    // Lines are counted as reading moves on, which it only does forwards.
    int32_t line_at(std::size_t offset)
    {
        for (; counted_ < offset; ++counted_) line_ += text_[counted_] == '\n';
        return line_;
    }

    // A whole number as the only content of a word, a closing "," or ";" allowed. Otherwise the
    // problem is said (with what the reader takes from the word) and there is no number.
    std::optional<int64_t> whole_number(const Word& keyword, const Word& word)
    {
        std::string_view text = word.text;
        if (text.ends_with(';') || text.ends_with(',')) text.remove_suffix(1);
        return whole_number(keyword, text, shown(text) + ":");
    }

    // The same for a number inside an element; `prefix` leads the message.
    std::optional<int64_t> whole_number(const Word& keyword, std::string_view text, const std::string& prefix)
    {
        const auto [value, used] = leading_number(text);
        if (used > 0 && used == text.size()) return value;
        say(keyword, prefix + " not a whole number" + (used > 0 ? " (read as " + std::to_string(value) + ")" : ""));
        return std::nullopt;
    }

    // A colour component: a whole number from 0 to 255 (beyond, it spills into another component).
    // False at the end of the text.
    bool component(const Word& keyword)
    {
        const std::optional<Word> word = next_word();
        if (!word) return false;
        const std::optional<int64_t> v = whole_number(keyword, *word);
        if (v && (*v < 0 || *v > 255)) say(keyword, shown(word->text) + ": a colour component outside 0 to 255");
        last_component_ends_table_ = word->text.ends_with(';');
        return true;
    }

    // The drawing's first colour table: entries 1, 2, ... of red, green and blue, the last ending in ";".
    void colour_table(const Word& keyword)
    {
        next_word();  // the table's first colour number, which the reader ignores
        for (std::size_t k = 1;; ++k) {
            if (!component(keyword) || !component(keyword) || !component(keyword)) return;
            if (k < defined_.size()) defined_[k] = true;
            if (last_component_ends_table_) return;
        }
    }

    void statement(const Word& keyword)
    {
        const std::string_view k = keyword.text;
        if (same_word(k, "fillcolr") || same_word(k, "linecolr")) {
            if (const std::optional<Word> n = next_word()) use_colour(keyword, *n);
        } else if (same_word(k, "colrtable")) {
            if (const std::optional<Word> n = next_word()) {
                const std::optional<int64_t> number = whole_number(keyword, *n);
                // The reader refuses a number outside 0 to 99 itself.
                if (number && *number >= 0 && *number < static_cast<int64_t>(defined_.size()))
                    defined_[static_cast<std::size_t>(*number)] = true;
            }
            for (int i = 0; i < 3 && component(keyword); ++i) {
            }
        } else if (same_word(k, "backcolr")) {
            for (int i = 0; i < 3 && component(keyword); ++i) {
            }
        } else if (same_word(k, "linewidth") || same_word(k, "edgewidth")) {
            if (const std::optional<Word> w = next_word()) line_width(keyword, *w);
        } else if (same_word(k, "intstyle")) {
            const std::optional<Word> w = next_word();
            if (w && upper(w->text[0]) != 'E' && upper(w->text[0]) != 'S')
                say(keyword, shown(w->text) + ": not read (only EMPTY and SOLID are); the fill stays as it was");
        } else if (same_word(k, "edgevis")) {
            const std::optional<Word> w = next_word();
            if (w && (w->text.size() < 2 || (upper(w->text[1]) != 'N' && upper(w->text[1]) != 'F')))
                say(keyword, shown(w->text) + ": not read (only ON and OFF are); the edges stay as they were");
        } else if (same_word(k, "polygon") || same_word(k, "line") || same_word(k, "rect")) {
            element(keyword);
        }
    }

    void use_colour(const Word& keyword, const Word& word)
    {
        const std::optional<int64_t> n = whole_number(keyword, word);
        // The reader refuses a number outside 0 to 99 itself.
        if (n && *n >= 0 && *n < static_cast<int64_t>(defined_.size()) && !defined_[static_cast<std::size_t>(*n)])
            say(keyword, shown(word.text) + ": colour " + std::to_string(*n) +
                             " is not defined at this point, so it is drawn as colour 0");
    }

    void line_width(const Word& keyword, const Word& word)
    {
        const std::optional<int64_t> w = whole_number(keyword, word);
        if (!w) return;
        // Widths are in fifteenths of a pixel.
        if (*w < 0)
            say(keyword, shown(word.text) + ": a negative width, so no line is drawn");
        else if (*w / 15 > picture_width)
            say(keyword, shown(word.text) + ": " + std::to_string(*w / 15) +
                             " pixels wide, wider than the 320-pixel picture");
    }

    // A point list: "(x,y)" pairs, the first after blanks, the ";" right after the last ")".
    // The reader takes other forms without a word and can read on into the next element.
    void element(const Word& keyword)
    {
        std::size_t p = keyword.end();
        auto blanks = [&] {
            while (p < text_.size() && is_blank(text_[p])) ++p;
        };
        std::vector<shapes::ShapePoint> points;
        int64_t coordinate[2] = {0, 0};
        // A coordinate runs up to the "," or ")" after it; "1e9" is read as 1 and the rest misread.
        auto number = [&](int64_t& value) {
            if (p >= text_.size()) return false;
            const std::size_t end = std::min(text_.find_first_of(",()[]; \t\n\r\v\f", p), text_.size());
            const std::string_view token = text_.substr(p, end - p);
            const std::optional<int64_t> v = whole_number(keyword, token, ": \"" + shown(token) + "\" is");
            if (!v) return false;
            value = *v;
            p = end;
            return true;
        };
        // After a problem reading goes on after the element's ";", as the reader's would not.
        auto resume = [&](const std::string& problem = "", bool show_where = true) {
            const std::string_view rest = text_.substr(p, 12);
            if (p >= text_.size())
                say(keyword, "is cut off by the end of the file");
            else if (!problem.empty())
                say(keyword, ": " + problem +
                                 (show_where ? " at \"" + std::string(rest.substr(0, rest.find('\n'))) + "\"" : ""));
            aligned_ = false;  // the reader may have taken more or fewer elements than are written
            at_ = std::min(text_.find(';', p), text_.size() - 1) + 1;  // on after the element's end
        };
        blanks();
        for (;;) {
            if (p >= text_.size() || text_[p] != '(') return resume("a point \"(x,y)\" is wanted");
            ++p;
            blanks();
            if (!number(coordinate[0])) return resume();
            if (p >= text_.size() || text_[p] != ',') return resume("\",\" is wanted right after x");
            ++p;
            blanks();
            if (!number(coordinate[1])) return resume();
            if (p >= text_.size() || text_[p] != ')') return resume("\")\" is wanted right after y");
            ++p;
            // The reader refuses coordinates beyond 32 bits itself.
            points.push_back({static_cast<int32_t>(coordinate[0]), static_cast<int32_t>(coordinate[1])});
            if (p < text_.size() && text_[p] == ';') break;
            blanks();
            if (p < text_.size() && text_[p] == ';')
                return resume("the \";\" must follow the last \")\" directly, or the reader goes on into the next element",
                              false);
        }
        at_ = p + 1;
        const bool rect = same_word(keyword.text, "rect");
        if (rect && points.size() != 2)
            say(keyword, points.size() < 2 ? "has one corner, so it is not drawn"
                                           : "takes two corners, not " + std::to_string(points.size()) +
                                                 ": those after the second are not read");
        if (rect && points.size() < 2) return;
        if (rect) {
            // The reader's outline of a rectangle, from its first two corners.
            const shapes::ShapePoint a = points[0], b = points[1];
            points = {a, {a.x, b.y}, b, {b.x, a.y}, a};
        }
        elements_.push_back({keyword.line, std::move(points)});
    }

    // Filled polygons that ear clipping could not cut into triangles, and why.
    void unfilled_polygons()
    {
        // Ear clipping worked on the file's coordinates; when the elements read here are the
        // reader's, those are at hand with their lines, else the shape's rescaled ones stand in.
        const bool matched = aligned_ && elements_.size() == shape_.primitives.size();
        for (std::size_t k = 0; k < shape_.primitives.size(); ++k) {
            const shapes::ShapePrimitive& p = shape_.primitives[k];
            if (!(p.kind & shapes::kind_filled) || p.triangle_count > 0) continue;
            const std::string where = (matched ? "line " + std::to_string(elements_[k].line) + ": " : std::string()) +
                                      "primitive " + std::to_string(k + 1);
            problems_.push_back(where + " is not filled: " + why_unfilled(matched ? elements_[k].points : p.points));
        }
    }

    std::string why_unfilled(std::vector<shapes::ShapePoint> outline);

    static constexpr int64_t picture_width = 320;

    std::string_view text_;
    const shapes::Shape& shape_;
    std::size_t at_ = 0;       // where reading stands in the text
    std::size_t counted_ = 0;  // newlines are counted up to here
    int32_t line_ = 1;
    bool last_component_ends_table_ = false;
    std::array<bool, 100> defined_{};     // colour numbers defined so far
    struct Element {
        int32_t line;
        std::vector<shapes::ShapePoint> points;  // as in the file; a rectangle as its outline
    };
    std::vector<Element> elements_;  // each element the reader turned into a primitive
    bool aligned_ = true;            // no element was misread, so elements_ are the reader's primitives
    int64_t crossing_tests_ = 20'000'000; // side pairs the drawing may spend on finding crossings
    std::vector<std::string> problems_;
};

// The sign of (a - o) x (b - o), exactly. The differences of two 16.16 coordinates take up to 33
// bits, so their products need up to 66: each difference is split as hi x 2^17 + lo (lo in
// [0, 2^17)), and the sum of the partial products is carried into a high part (a multiple of
// 2^34) and a low part in [0, 2^34), whose signs then decide. Every partial sum fits in 64 bits on
// every target, 32-bit ones included.
int cross_sign(const shapes::ShapePoint& o, const shapes::ShapePoint& a, const shapes::ShapePoint& b)
{
    struct Split {
        int64_t hi, lo;
    };
    const auto split = [](int64_t v) { return Split{v >> 17, v & ((int64_t{1} << 17) - 1)}; };
    const Split ax = split(int64_t{a.x} - o.x), ay = split(int64_t{a.y} - o.y);
    const Split bx = split(int64_t{b.x} - o.x), by = split(int64_t{b.y} - o.y);
    // ax * by - ay * bx = high x 2^34 + middle x 2^17 + low
    int64_t high = ax.hi * by.hi - ay.hi * bx.hi;
    const int64_t middle = ax.hi * by.lo + ax.lo * by.hi - ay.hi * bx.lo - ay.lo * bx.hi;
    const int64_t low = ax.lo * by.lo - ay.lo * bx.lo;
    const int64_t rest = middle * (int64_t{1} << 17) + low;  // below 2^53 in magnitude
    high += rest >> 34;                                          // floor division: what stays is >= 0
    const int64_t remainder = rest & ((int64_t{1} << 34) - 1);
    if (high != 0) return high > 0 ? 1 : -1;
    return remainder > 0 ? 1 : 0;
}

// p lies within the box of a and b (for a point known to be on their line).
bool within(const shapes::ShapePoint& a, const shapes::ShapePoint& b, const shapes::ShapePoint& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// The sides a-b and c-d meet (crossing or touching).
bool sides_meet(const shapes::ShapePoint& a, const shapes::ShapePoint& b, const shapes::ShapePoint& c,
                const shapes::ShapePoint& d)
{
    const int d1 = cross_sign(c, d, a), d2 = cross_sign(c, d, b);
    const int d3 = cross_sign(a, b, c), d4 = cross_sign(a, b, d);
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) || (d3 == 0 && within(a, b, c)) ||
           (d4 == 0 && within(a, b, d));
}

std::string DrawingCheck::why_unfilled(std::vector<shapes::ShapePoint> outline)
{
    // The closing repeat of the first point is not a corner of the area to fill.
    if (outline.size() > 1 && outline.back() == outline.front()) outline.pop_back();
    const std::size_t n = outline.size();
    if (n < 3) return "a filled polygon needs three corners, it has " + std::to_string(n);
    bool flat = true;
    for (std::size_t i = 2; i < n && flat; ++i) flat = cross_sign(outline[0], outline[1], outline[i]) == 0;
    if (flat) return "its corners lie on one line";
    // Sides i and j that are not neighbours and meet: the outline crosses or touches itself.
    for (std::size_t i = 0; i < n && crossing_tests_ > 0; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            --crossing_tests_;
            if (sides_meet(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n]))
                return "its outline crosses or touches itself (sides " + std::to_string(i + 1) + " and " +
                       std::to_string(j + 1) + ")";
        }
    }
    return "its outline cannot be cut into triangles";
}

}  // namespace

std::vector<std::string> cgm_drawing_problems(std::string_view text, const shapes::Shape& shape)
{
    return DrawingCheck(text, shape).run();
}

}  // namespace tools
