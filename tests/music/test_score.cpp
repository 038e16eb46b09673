// The score reader: well-formed text becomes cells; each kind of mistake is reported with its line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "assets/gen/music/score.h"

using music::parse_score;
using music::ScoreError;

namespace {

const char* header = "title test\nsample 01 kick 64\nsample 02 bass 40\norder 00\npattern 00\n";

// Returns the message of the ScoreError that parse_score throws, or an empty string when the text
// parses. An empty string makes every later find() return npos, so text that wrongly parses fails
// the check.
std::string error_of(const std::string& text)
{
    try {
        parse_score(text, "s.txt");
    } catch (const ScoreError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// Only rows 00 and 05 are written out. The rows between them still exist and hold empty cells, and
// a trailing # starts a comment.
TEST(MusicScore, ReadsCellsAndLeavesOmittedRowsEmpty)
{
    music::Score s = parse_score(std::string(header) +
                                     "00 | C-3 01 F06 | A#1 02 C20 | --- .. ... | --- .. E93\n"
                                     "05 | --- .. ... | B-3 .. 305 | --- .. ED2 | --- .. ...   # comment\n",
                                 "s.txt");
    ASSERT_EQ(s.patterns.size(), 1u);
    const auto& r0 = s.patterns[0].rows[0];
    // C-1 reads as 24 and each octave adds 12, so C-3 is 24 + 2 * 12 = 48.
    EXPECT_EQ(r0[0].note, 48);
    EXPECT_EQ(r0[0].sample, 1);
    EXPECT_EQ(r0[0].effect, 0xF);
    EXPECT_EQ(r0[0].param, 6);
    // A#1 is ten semitones above C-1, which gives 24 + 10 = 34.
    EXPECT_EQ(r0[1].note, 34);
    EXPECT_EQ(r0[1].param, 0x20);
    EXPECT_EQ(r0[3].note, music::no_note);
    EXPECT_EQ(r0[3].param, 0x93);
    // B-3 is 24 + 24 + 11 = 59. The sample written as ".." reads as 0.
    EXPECT_EQ(s.patterns[0].rows[5][1].note, 59);
    EXPECT_EQ(s.patterns[0].rows[5][1].sample, 0);
    // Row 3 was never written in the text, yet it reads as a cell with no note.
    EXPECT_EQ(s.patterns[0].rows[3][2].note, music::no_note);
    // Slots are indexed by sample number, so "sample 02 bass 40" fills slot 2.
    EXPECT_EQ(s.slots[2].id, "bass");
    EXPECT_EQ(s.slots[2].volume, 40);
    EXPECT_EQ(s.orders, std::vector<int>{0});
}

TEST(MusicScore, NoteNamesCoverThreeOctaves)
{
    EXPECT_EQ(music::parse_note("C-1"), 24);
    EXPECT_EQ(music::parse_note("B-3"), 59);
    EXPECT_EQ(music::parse_note("F#2"), 42);
    // C-4 lies above the three octaves and E#2 is not a note name, so both give -1.
    EXPECT_EQ(music::parse_note("C-4"), -1);
    EXPECT_EQ(music::parse_note("E#2"), -1);
    EXPECT_EQ(music::note_name(42), "F#2");
}

TEST(MusicScore, MistakesAreReportedWithTheirLine)
{
    struct Case {
        const char* row;
        const char* message;
    };
    const Case cases[] = {
        {"00 | C-4 01 ... | --- .. ... | --- .. ... | --- .. ...", "note 'C-4'"},
        {"00 | H-2 01 ... | --- .. ... | --- .. ... | --- .. ...", "note 'H-2'"},
        {"00 | C-2 03 ... | --- .. ... | --- .. ... | --- .. ...", "sample 03 is not defined"},
        {"00 | C-2 32 ... | --- .. ... | --- .. ... | --- .. ...", "not 01..31"},
        {"00 | C-2 01 037 | --- .. ... | --- .. ... | --- .. ...", "arpeggio"},
        {"00 | C-2 01 B00 | --- .. ... | --- .. ... | --- .. ...", "effect B is not allowed"},
        {"00 | C-2 01 D00 | --- .. ... | --- .. ... | --- .. ...", "effect D is not allowed"},
        {"00 | C-2 01 E60 | --- .. ... | --- .. ... | --- .. ...", "E6 is not allowed"},
        {"00 | C-2 01 100 | --- .. ... | --- .. ... | --- .. ...", "effect 1 is not allowed"},
        {"00 | C-2 01 C41 | --- .. ... | --- .. ... | --- .. ...", "volume above 64"},
        {"00 | C-2 01 F00 | --- .. ... | --- .. ... | --- .. ...", "speed 0"},
        {"00 | C-2 01 A12 | --- .. ... | --- .. ... | --- .. ...", "both nibbles"},
        {"00 | C-2 01 ... | --- .. ... | --- .. ...", "exactly 4 cells"},
        {"64 | C-2 01 ... | --- .. ... | --- .. ... | --- .. ...", "row 64"},
        {"00 | C-2 01 XYZ | --- .. ... | --- .. ... | --- .. ...", "hex"},
    };
    for (const Case& c : cases) {
        std::string err = error_of(std::string(header) + "\n" + c.row + "\n");
        EXPECT_NE(err.find("s.txt:7: "), std::string::npos) << c.row << " -> " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.row << " -> " << err;
    }
}

TEST(MusicScore, StructuralMistakes)
{
    EXPECT_NE(error_of(std::string(header) + "03 | --- .. ... | --- .. ... | --- .. ... | --- .. ...\n"
                                             "02 | --- .. ... | --- .. ... | --- .. ... | --- .. ...\n")
                  .find("s.txt:7: row 02 out of order"),
              std::string::npos);
    EXPECT_NE(error_of("sample 01 kick 64\norder 01\npattern 00\n").find("s.txt:2: order entry 1 names no pattern"),
              std::string::npos);
    EXPECT_NE(error_of("sample 01 kick 64\norder 00\npattern 00\npattern 01\n").find("pattern 1 is never played"),
              std::string::npos);
    EXPECT_NE(error_of("sample 01 kick 64\nsample 01 bass 64\n").find("s.txt:2: sample 01 defined twice"),
              std::string::npos);
    // Pattern 01 appears before any pattern 00 has been defined.
    EXPECT_NE(error_of("order 00\npattern 01\n").find("s.txt:2: pattern 01 out of sequence"), std::string::npos);
    EXPECT_NE(error_of("tempo 125\n").find("s.txt:1: unknown line"), std::string::npos);
}

// The score in the repository is what the module is built from; it must read without a mistake.
TEST(MusicScore, RepositoryScoreReads)
{
    // The source directory macro is pasted onto the path as a string literal.
    std::ifstream in(MORLAVEX_SOURCE_DIR "/assets/gen/music/score.txt");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    music::Score s = parse_score(text.str(), "score.txt");
    // 32 order entries play only 25 patterns, so some patterns are played more than once.
    EXPECT_EQ(s.orders.size(), 32u);
    EXPECT_EQ(s.patterns.size(), 25u);
}
