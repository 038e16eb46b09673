// Which sample of the sound the listener hears at a given moment, from what a sound device tells.
#include "core/output_clock.h"

#include <algorithm>

namespace core {

int64_t heard_sample(const OutputClock& clock, const DeviceReport& report, int64_t now_us)
{
    if (!report.taken) return clock.start;
    const int64_t since = std::max<int64_t>(0, now_us - report.at_us) * clock.rate / 1000000;
    const int64_t heard = std::min(report.handed - 2 * int64_t{clock.buffer} + since, report.handed - clock.buffer);
    return std::max(heard, clock.start);
}

int64_t wall_sample(int32_t rate, int64_t sample, int64_t at_us, int64_t now_us)
{
    return sample + std::max<int64_t>(0, now_us - at_us) * rate / 1000000;
}

void refresh_frame_shown(RefreshEstimate& estimate, int64_t now_us)
{
    if (estimate.last_us != 0) {
        const int64_t interval = std::clamp<int64_t>(now_us - estimate.last_us, 5000, 50000);
        estimate.refresh_us += (interval - estimate.refresh_us) / 8;
    }
    estimate.last_us = now_us;
}

}  // namespace core
