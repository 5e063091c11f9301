#include "UnitJikantai.h"

#include <algorithm>

namespace nb::records {

namespace {
constexpr int kSpanStart[5] = {0, 360, 480, 1080, 1320};
constexpr int kSpanEnd[5] = {360, 480, 1080, 1320, 1440};

int quarters(int minutes) { return minutes <= 0 ? 0 : (minutes + 14) / 15; }
} // namespace

TBandArray SplitJikantai(int startMinutes, int endMinutes, int /*stepMinutes*/)
{
    const int s0 = startMinutes;
    int end = endMinutes;
    if (end < s0)
        end += 1440;  // across midnight
    if (end == s0)
        return TBandArray{};

    int first = 4;
    for (int k = 0; k < 5; ++k)
        if (s0 >= kSpanStart[k] && s0 < kSpanEnd[k]) {
            first = k;
            break;
        }

    // Walk at most five spans; after the night before midnight comes the night after it, on
    // the next day. Minutes are the time of day of each difference (whole days drop out).
    std::array<int, 5> minutes{};
    int k = first;
    int day = 0;
    int from = s0;
    for (int step = 0; step < 5; ++step) {
        const int spanEnd = day * 1440 + kSpanEnd[k];
        if (end > spanEnd) {
            minutes[k] = (spanEnd - from) % 1440;
            if (++k == 5) {
                k = 0;
                ++day;
            }
            from = day * 1440 + kSpanStart[k];
            continue;
        }
        minutes[k] = ((end - from) % 1440 + 1440) % 1440;
        break;
    }

    // The block of 15 minutes that straddles a boundary counts in the earlier span: move the
    // start's offset within its quarter hour from the next span (never more than it holds).
    const int offset = (s0 % 60) % 15;
    std::array<int, 5> steps{};
    for (int i = 0; i < 5; ++i) {
        if (minutes[i] <= 0)
            continue;
        const int next = i == 4 ? 0 : i + 1;
        if (offset > 0 && minutes[next] > 0) {
            const int mv = std::min(offset, minutes[next]);
            minutes[i] += mv;
            minutes[next] -= mv;
            if (next == 0)
                steps[0] = quarters(minutes[0]);
        }
        steps[i] = quarters(minutes[i]);
    }

    return TBandArray{steps[1] * 15, steps[2] * 15, steps[3] * 15, (steps[4] + steps[0]) * 15};
}

} // namespace nb::records
