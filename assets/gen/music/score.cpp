// Score reader: a line-oriented tracker text, checked as it is read so a mistake names its line.
//
//   title NAME
//   sample NN ID VOLUME          slot NN (01..31) holds instrument ID at default volume 0..64
//   order NN NN ...              pattern numbers in play order (several order lines append)
//   pattern NN                   starts pattern NN (numbered 00, 01, ... in sequence)
//   RR | NOTE SS EFF | ... x4    row RR (00..63) of the current pattern; rows left out are empty
//
// A cell is "C#2 05 A02": note C-1..B-3 or ---, sample 01..31 or .., effect and parameter in hex or ....
// Only the effects the replayer is given are accepted: 2, 3, 4, 9, A, C, F, E9 and ED (000 means none).
// '#' starts a comment outside cells (a note name uses '#' only as its second character).
#include "assets/gen/music/score.h"

#include <cctype>
#include <sstream>

namespace music {

namespace {

// Two characters per semitone, so semitone i sits at index 2i, from "C-" to "B-".
constexpr const char* note_letters = "C-C#D-D#E-F-F#G-G#A-A#B-";

// Prefixes "FILE:LINE: ". Being noreturn lets the checks below fall through without returns.
[[noreturn]] void fail(const std::string& file, int line, const std::string& msg)
{
    throw ScoreError(file + ":" + std::to_string(line) + ": " + msg);
}

// Also strips '\r', so lines from CRLF files compare cleanly. An all-blank string gives "".
std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Returns false on empty, and a sign is never accepted, so negative numbers never reach stoi from
// here.
bool all_digits(const std::string& s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Returns -1 for anything but a hex digit of either case.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Strips a comment: a '#' that is not the sharp of a note name (letter before it, digit after it).
std::string strip_comment(const std::string& line)
{
    // Scanning continues past a note's sharp. Example: "C#2 05 ... # lead" keeps "C#2" and cuts at
    // " #".
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '#') continue;
        bool sharp = i > 0 && std::isalpha(static_cast<unsigned char>(line[i - 1])) && i + 1 < line.size() &&
                     std::isdigit(static_cast<unsigned char>(line[i + 1]));
        if (!sharp) return line.substr(0, i);
    }
    return line;
}

void check_effect(const std::string& file, int line, int effect, int param)
{
    // `x` and `y` are the parameter's high and low nibbles.
    int x = param >> 4, y = param & 15;
    switch (effect) {
    case 0x0:
        if (param != 0) fail(file, line, "arpeggio (effect 0 with a parameter) is not used in this module");
        return;
    case 0x2:
    case 0x3:
        // 300 is accepted (portamento keeps sliding), but 200 is rejected. Effect 1 is not listed
        // and ends in the default case.
        if (param == 0 && effect == 0x2) fail(file, line, "portamento 200 does nothing");
        return;
    case 0x4:
    case 0x9:
        return;
    case 0xA:
        // A slide must go only up (x0) or only down (0y). Example: A20 passes, A22 fails.
        if (x != 0 && y != 0) fail(file, line, "volume slide with both nibbles set");
        if (param == 0) fail(file, line, "volume slide A00 does nothing");
        return;
    case 0xC:
        // 64 is 0x40, the highest volume.
        if (param > 64) fail(file, line, "volume above 64 (C40)");
        return;
    case 0xF:
        if (param == 0) fail(file, line, "speed 0 would stop the song");
        return;
    case 0xE:
        if (x == 0x9) {
            if (y == 0) fail(file, line, "retrigger E90 does nothing");
            return;
        }
        if (x == 0xD) return;
        // Only E9 and ED return above, and fail never returns, so nothing reaches the default case
        // from here.
        fail(file, line, "extended effect E" + std::string(1, "0123456789ABCDEF"[x]) + " is not allowed");
    default:
        fail(file, line, "effect " + std::string(1, "0123456789ABCDEF"[effect]) + " is not allowed");
    }
}

Cell parse_cell(const std::string& file, int line, const std::string& text, const Score& score)
{
    std::istringstream in(text);
    std::string note, sample, fx, extra;
    // A cell must hold exactly three tokens: fewer fail the first read, and a fourth fails the
    // `extra` read.
    if (!(in >> note >> sample >> fx) || (in >> extra))
        fail(file, line, "a cell needs note, sample and effect: '" + trim(text) + "'");
    Cell c;
    if (note != "---") {
        c.note = parse_note(note);
        if (c.note < 0) fail(file, line, "note '" + note + "' is not one of C-1 .. B-3");
    }
    if (sample != "..") {
        // Exactly two digits are required, so "5" fails here. "00" passes this test but fails the
        // range check below.
        if (sample.size() != 2 || !all_digits(sample)) fail(file, line, "sample '" + sample + "' is not 01..31");
        c.sample = std::stoi(sample);
        if (c.sample < 1 || c.sample > 31) fail(file, line, "sample '" + sample + "' is not 01..31");
        // Slots must be declared earlier in the file; parse_score rejects sample lines once a
        // pattern has begun.
        if (score.slots[static_cast<size_t>(c.sample)].id.empty())
            fail(file, line, "sample " + sample + " is not defined");
    }
    if (fx != "...") {
        if (fx.size() != 3) fail(file, line, "effect '" + fx + "' is not three hex digits");
        int d[3];
        for (int i = 0; i < 3; ++i)
            if ((d[i] = hex_digit(fx[static_cast<size_t>(i)])) < 0)
                fail(file, line, "effect '" + fx + "' is not three hex digits");
        c.effect = d[0];
        // Example: "A02" gives effect 10 and parameter 2.
        c.param = d[1] * 16 + d[2];
        check_effect(file, line, c.effect, c.param);
    }
    return c;
}

}  // namespace

int parse_note(const std::string& s)
{
    // Example: "C#2" matches semitone 1 in octave 2, giving 24 + 12 + 1 = 37.
    if (s.size() != 3 || s[2] < '1' || s[2] > '3') return -1;
    for (int i = 0; i < 12; ++i)
        if (s[0] == note_letters[2 * i] && s[1] == note_letters[2 * i + 1]) return 24 + 12 * (s[2] - '1') + i;
    return -1;
}

std::string note_name(int note)
{
    if (note < 24 || note > 59) return "---";
    // Inverse of parse_note. Example: 37 gives semitone 1 and octave '2', so "C#2".
    int i = (note - 24) % 12;
    return std::string{note_letters[2 * i], note_letters[2 * i + 1], static_cast<char>('1' + (note - 24) / 12)};
}

Score parse_score(const std::string& text, const std::string& file)
{
    Score score;
    std::istringstream lines(text);
    std::string raw;
    // `current` stays -1 until the first pattern line, which is how rows and late sample lines are
    // caught. `last_row` restarts at each pattern.
    int line = 0, current = -1, last_row = -1;
    // This runs parallel to `orders`, so a bad entry is reported at its own order line.
    std::vector<int> order_lines;
    while (std::getline(lines, raw)) {
        ++line;
        std::string s = trim(strip_comment(raw));
        if (s.empty()) continue;
        std::istringstream in(s);
        std::string word;
        in >> word;
        if (word == "title") {
            // The rest of the line after the word "title" is kept, so a title may contain spaces.
            std::getline(in, score.title);
            score.title = trim(score.title);
            if (score.title.size() > 20) fail(file, line, "title longer than 20 characters");
        } else if (word == "sample") {
            std::string slot, id, vol, extra;
            if (!(in >> slot >> id >> vol) || (in >> extra) || !all_digits(slot) || !all_digits(vol))
                fail(file, line, "expected: sample NN ID VOLUME");
            int n = std::stoi(slot), v = std::stoi(vol);
            if (n < 1 || n > 31) fail(file, line, "sample slot " + slot + " is not 01..31");
            if (v > 64) fail(file, line, "volume " + vol + " is above 64");
            if (!score.slots[static_cast<size_t>(n)].id.empty()) fail(file, line, "sample " + slot + " defined twice");
            if (current >= 0) fail(file, line, "samples must be defined before the patterns");
            score.slots[static_cast<size_t>(n)] = {id, v, line};
        } else if (word == "order") {
            std::string p;
            while (in >> p) {
                // Entries are checked against the pattern count only after the whole file is read,
                // because order lines may come before the patterns.
                if (!all_digits(p)) fail(file, line, "order entry '" + p + "' is not a pattern number");
                score.orders.push_back(std::stoi(p));
                order_lines.push_back(line);
            }
        } else if (word == "pattern") {
            std::string p, extra;
            if (!(in >> p) || (in >> extra) || !all_digits(p)) fail(file, line, "expected: pattern NN");
            // Numbers must run 00, 01, … in sequence, so a pattern's number equals its index in
            // `patterns`.
            if (std::stoi(p) != static_cast<int>(score.patterns.size()))
                fail(file, line,
                     "pattern " + p + " out of sequence (expected " + std::to_string(score.patterns.size()) + ")");
            score.patterns.emplace_back();
            current = static_cast<int>(score.patterns.size()) - 1;
            last_row = -1;
        } else if (all_digits(word)) {
            if (current < 0) fail(file, line, "row outside a pattern");
            int row = std::stoi(word);
            if (row < 0 || row >= rows_per_pattern) fail(file, line, "row " + word + " is not 00..63");
            // Rows must strictly increase. Rows that are left out keep their default empty cells.
            if (row <= last_row) fail(file, line, "row " + word + " out of order");
            last_row = row;
            std::string rest;
            std::getline(in, rest);
            std::vector<std::string> cells;
            // The row number was already read, so only blanks may come before the first bar.
            size_t start = rest.find('|');
            if (start == std::string::npos || trim(rest.substr(0, start)) != "")
                fail(file, line, "expected: RR | cell | cell | cell | cell");
            rest = rest.substr(start + 1);
            // Example: " a | b | c | d |" splits into four cells, and the blank piece after the
            // final bar is dropped. An empty cell between two bars stays in the list and fails in
            // parse_cell.
            for (size_t bar; (bar = rest.find('|')) != std::string::npos; rest = rest.substr(bar + 1))
                cells.push_back(rest.substr(0, bar));
            if (trim(rest) != "") cells.push_back(rest);
            if (cells.size() != channels) fail(file, line, "a row needs exactly 4 cells");
            for (int c = 0; c < channels; ++c)
                score.patterns[static_cast<size_t>(current)].rows[static_cast<size_t>(row)][static_cast<size_t>(c)] =
                    parse_cell(file, line, cells[static_cast<size_t>(c)], score);
        } else {
            fail(file, line, "unknown line '" + word + "'");
        }
    }
    // These checks run once the text is exhausted and report the last line read.
    if (score.patterns.empty()) fail(file, line, "no patterns");
    // At most 128 entries fit the module's order table and its one-byte song length.
    if (score.orders.empty() || score.orders.size() > 128) fail(file, line, "the order list needs 1..128 entries");
    std::vector<bool> used(score.patterns.size(), false);
    for (size_t i = 0; i < score.orders.size(); ++i) {
        int p = score.orders[i];
        if (p >= static_cast<int>(score.patterns.size()))
            fail(file, order_lines[i], "order entry " + std::to_string(p) + " names no pattern");
        used[static_cast<size_t>(p)] = true;
    }
    // Rejecting unplayed patterns also makes the highest order entry the last pattern, which
    // module_writer relies on when it writes every pattern up to that number.
    for (size_t p = 0; p < used.size(); ++p)
        if (!used[p]) fail(file, line, "pattern " + std::to_string(p) + " is never played");
    return score;
}

}  // namespace music
