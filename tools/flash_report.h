// The capture's flash report: for every second of the frames written, the most general and red
// flashes in any one-second period that ends within it, and the worst second.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/flash_analysis.h"
#include "core/video.h"

namespace capture {

// One second of the report, in transitions (two make a flash).
struct FlashSecond {
    int32_t second;
    int32_t general;
    int32_t red;
};

class FlashReport {
public:
    FlashReport();
    // The next frame computed: the 320x200 frame as shown, its palette and its time, and whether
    // it is written. Every frame from the demo's start is analysed, so that the seconds of a
    // capture from --from read as they do in the whole demo; only the written ones are reported.
    void add(std::span<const uint8_t> frame, const core::PaletteBytes& palette, int32_t elapsed_ms, bool written);
    const std::vector<FlashSecond>& seconds() const { return seconds_; }

private:
    std::unique_ptr<core::FlashAnalysis> analysis_;  // large: kept off the stack
    std::unique_ptr<core::FlashCells> cells_;
    std::vector<FlashSecond> seconds_;
};

// "4.5": transitions as flashes.
std::string flashes_text(int32_t transitions);

// The report as TSV: a header, a line per second (second, general, red, over: 1 when either kind
// holds more than three flashes), and a closing comment naming the worst second (the most flashes
// of either kind, the earliest of equals) and how many seconds are over.
std::string flash_report_text(const std::vector<FlashSecond>& seconds);

// The closing comment's words, for standard error.
std::string flash_summary(const std::vector<FlashSecond>& seconds);

}  // namespace capture
