// The capture's flash report: the analysis of every frame written, gathered by second.
#include "tools/flash_report.h"

#include <algorithm>

namespace capture {

// Both blocks live on the heap, and the analysis is reset before the first add.
FlashReport::FlashReport() : analysis_(std::make_unique<core::FlashAnalysis>()), cells_(std::make_unique<core::FlashCells>())
{
    core::flash_analysis_reset(*analysis_);
}

// Every frame, written or not, goes through the measurement and the analysis, so the running
// window is the same as in the whole demo; only written frames update seconds_.
void FlashReport::add(std::span<const uint8_t> frame, const core::PaletteBytes& palette, int32_t elapsed_ms,
                      bool written)
{
    core::flash_measure_frame(*cells_, frame, palette);
    const core::FlashCount count = core::flash_add(*analysis_, *cells_, elapsed_ms);
    if (!written) return;
    // For example, 2500 ms falls in second 2. A new entry begins when the second changes, and each
    // entry keeps the largest count of any frame within it.
    const int32_t second = elapsed_ms / 1000;
    if (seconds_.empty() || seconds_.back().second != second) seconds_.push_back({second, 0, 0});
    seconds_.back().general = std::max(seconds_.back().general, count.general);
    seconds_.back().red = std::max(seconds_.back().red, count.red);
}

std::string flashes_text(int32_t transitions)
{
    // Two transitions make one flash: 9 gives "4.5" and 8 gives "4".
    return std::to_string(transitions / 2) + (transitions % 2 ? ".5" : "");
}

namespace {

bool over(const FlashSecond& s) { return s.general > core::flash_limit || s.red > core::flash_limit; }

}  // namespace

std::string flash_summary(const std::vector<FlashSecond>& seconds)
{
    if (seconds.empty()) return "no frames";
    // max_element returns the first of equal elements, so ties name the earliest second.
    const auto worst = std::max_element(seconds.begin(), seconds.end(), [](const FlashSecond& a, const FlashSecond& b) {
        return std::max(a.general, a.red) < std::max(b.general, b.red);
    });
    const auto overs = std::count_if(seconds.begin(), seconds.end(), over);
    return "worst second " + std::to_string(worst->second) + ": " + flashes_text(worst->general) + " general, " +
           flashes_text(worst->red) + " red flashes; " + std::to_string(overs) + " of " +
           std::to_string(seconds.size()) + " seconds over 3";
}

std::string flash_report_text(const std::vector<FlashSecond>& seconds)
{
    std::string text = "second\tgeneral\tred\tover\n";
    for (const FlashSecond& s : seconds)
        text += std::to_string(s.second) + "\t" + flashes_text(s.general) + "\t" + flashes_text(s.red) + "\t" +
                (over(s) ? "1" : "0") + "\n";
    return text + "# " + flash_summary(seconds) + "\n";
}

}  // namespace capture
