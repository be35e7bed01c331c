// The subtitle timeline: a line's segments shown one after the other on the
// steady clock. Each segment's time counts from the tick that showed it, so a
// stalled game never skips more than one segment per tick. The segment that
// is showing when the line's end passes is never cut short. A pause stops
// the clock of the line: the time it lasted is added to the ends still ahead.

#include "subtitles/subtitle_runtime.h"

#include <limits>
#include <type_traits>

namespace {

using Clock = SubtitleRuntime::Clock;
static_assert(std::is_same_v<Clock::duration, std::chrono::nanoseconds>);

// `instant` + `length` on the signed 64-bit counts, held at the ends of the
// range rather than overflowing: a line started near the end of time still ends.
Clock::time_point after(Clock::time_point instant, std::chrono::nanoseconds length) {
    std::int64_t sum;
    if (__builtin_add_overflow(instant.time_since_epoch().count(), length.count(), &sum))
        sum = length.count() < 0 ? std::numeric_limits<std::int64_t>::min()
                                 : std::numeric_limits<std::int64_t>::max();
    return Clock::time_point(std::chrono::nanoseconds(sum));
}

// `later` - `earlier`, held at the largest count rather than overflowing.
std::chrono::nanoseconds timeBetween(Clock::time_point earlier, Clock::time_point later) {
    std::int64_t difference;
    if (__builtin_sub_overflow(later.time_since_epoch().count(), earlier.time_since_epoch().count(),
                               &difference))
        difference = std::numeric_limits<std::int64_t>::max();
    return std::chrono::nanoseconds(difference);
}

}  // namespace

std::chrono::nanoseconds SubtitleRuntime::toNanoseconds(double seconds) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // The store rounds the product to double: x87 code would otherwise
    // truncate the wider product and, say, give 0.3 s as 299999999 ns.
    volatile double product = seconds * 1e9;
    const double count = product;
    if (!(count >= -kLimit && count < kLimit)) return std::chrono::nanoseconds::min();
    return std::chrono::nanoseconds(static_cast<std::int64_t>(count));
}

std::chrono::nanoseconds SubtitleRuntime::lengthOf(const SubtitleSegment& segment) const {
    return segment.duration > 0 ? toNanoseconds(segment.duration) : lineDuration;
}

bool SubtitleRuntime::begin(const std::vector<SubtitleSegment>& newSegments, std::chrono::nanoseconds total,
                            Clock::time_point now) {
    segments = newSegments;
    index = 0;
    playing = !segments.empty();
    lineDuration = total;
    if (!playing) return false;
    text = segments.front().text;
    if (isPaused) stoppedAt = now;
    return true;
}

void SubtitleRuntime::start(const std::vector<SubtitleSegment>& newSegments, std::chrono::nanoseconds total) {
    if (!begin(newSegments, total, Clock::now())) return;
    segmentEnd = after(Clock::now(), lengthOf(segments.front()));
    lineEnd = after(Clock::now(), total);
}

void SubtitleRuntime::start(const std::vector<SubtitleSegment>& newSegments, std::chrono::nanoseconds total,
                            Clock::time_point now) {
    if (!begin(newSegments, total, now)) return;
    segmentEnd = after(now, lengthOf(segments.front()));
    lineEnd = after(now, total);
}

void SubtitleRuntime::pause(Clock::time_point now) {
    if (isPaused) return;
    isPaused = true;
    stoppedAt = now;
}

void SubtitleRuntime::resume(Clock::time_point now) {
    if (!isPaused) return;
    isPaused = false;
    if (!playing || now <= stoppedAt) return;
    // An end that had already come when the time stopped stays where it is:
    // the first tick after the resume acts on it as a tick at the pause would have.
    if (segmentEnd > stoppedAt) segmentEnd = after(now, timeBetween(stoppedAt, segmentEnd));
    if (lineEnd > stoppedAt) lineEnd = after(now, timeBetween(stoppedAt, lineEnd));
}

void SubtitleRuntime::advance(Clock::time_point now) {
    ++index;
    if (index >= segments.size()) {
        reset();
        return;
    }
    text = segments[index].text;
    segmentEnd = after(now, lengthOf(segments[index]));
}

void SubtitleRuntime::update(Clock::time_point now) {
    if (!playing || segments.empty() || isPaused) return;
    if (now < segmentEnd) return;
    if (now < lineEnd)
        advance(now);
    else
        reset();
}

void SubtitleRuntime::reset() {
    segmentEnd = Clock::time_point::min();
    lineEnd = Clock::time_point::min();
    text.clear();
    segments.clear();
    index = 0;
    playing = false;
}
