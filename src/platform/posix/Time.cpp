/*
 * Supplies the program's clocks and its sleep. Each function first asks its own replaceable source
 * and uses the system's clock or wait when that source is empty. The sources are read and replaced
 * without a lock, so set them while no other thread is calling in.
 */
#include "platform/Platform.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <sched.h>

namespace platform {
namespace {

// Held in a function's static, so it exists even when first used during another file's static
// initialisation.
std::function<uint32_t()>& TickOverride()
{
    static std::function<uint32_t()> source;
    return source;
}
std::function<uint64_t()>& SystemTimeOverride()
{
    static std::function<uint64_t()> source;
    return source;
}
std::function<int64_t()>& CalendarOverride()
{
    static std::function<int64_t()> source;
    return source;
}
std::function<void(uint32_t)>& SleepOverride()
{
    static std::function<void(uint32_t)> sleeper;
    return sleeper;
}

// Seconds between 1601-01-01 and 1970-01-01.
constexpr uint64_t kFileTimeEpochOffsetSeconds = 11644473600ull;

} // namespace

uint32_t GetTickCount()
{
    if (TickOverride())
        return TickOverride()();
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps to 0 after 2^32 ms, about 49.7 days; unsigned subtraction of two ticks still gives the
    // right span across one wrap.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

uint64_t GetSystemTimeAsFileTime()
{
    if (SystemTimeOverride())
        return SystemTimeOverride()();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Counts 100 ns units since 1601: 1 s and 500 ns after 1970 began gives 116444736010000005.
    return (static_cast<uint64_t>(ts.tv_sec) + kFileTimeEpochOffsetSeconds) * 10000000ull +
           static_cast<uint64_t>(ts.tv_nsec) / 100u;
}

int64_t GetCalendarSeconds()
{
    if (CalendarOverride())
        return CalendarOverride()();
    return static_cast<int64_t>(std::time(nullptr));
}

void SleepMs(uint32_t milliseconds)
{
    if (SleepOverride()) {
        SleepOverride()(milliseconds);
        return;
    }
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // Split because tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    timespec rest{static_cast<time_t>(milliseconds / 1000u), static_cast<long>(milliseconds % 1000u) * 1000000L};
    // A signal cuts the wait short; the rest is waited out.
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

// Passing an empty function to these setters brings the real behaviour back.
void SetTickSourceForTesting(std::function<uint32_t()> source) { TickOverride() = std::move(source); }
void SetSystemTimeSourceForTesting(std::function<uint64_t()> source) { SystemTimeOverride() = std::move(source); }
void SetCalendarSourceForTesting(std::function<int64_t()> source) { CalendarOverride() = std::move(source); }
void SetSleepForTesting(std::function<void(uint32_t)> sleeper) { SleepOverride() = std::move(sleeper); }

} // namespace platform
