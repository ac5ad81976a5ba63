// The one clock of both programs, and the Windows time records the ported code keeps. Tests install a
// clock of their own (ScopedClock) so that day numbers, dates and time spans are exact.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <functional>

namespace platform {

// Windows' SYSTEMTIME: calendar fields, month 1-12, day of week 0 (Sunday) to 6.
struct SYSTEMTIME {
    uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0;
    uint16_t wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};
// Windows' FILETIME: 100-nanosecond units since 1601-01-01 UTC, in two halves.
struct FILETIME {
    uint32_t dwLowDateTime = 0, dwHighDateTime = 0;
};

// Local date and time now, from the installed clock or the system's.
QDateTime currentDateTime();

SYSTEMTIME GetLocalTime();  // now, local time
SYSTEMTIME GetSystemTime(); // now, UTC
SYSTEMTIME toSystemTime(const QDateTime& t);
// False for fields out of range (month 13, February 30, ...); the result counts from 1601 like Windows.
bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft);
FILETIME fileTimeFromUnix(int64_t seconds, int64_t nanoseconds);

// Replaces the clock for its lifetime (tests).
class ScopedClock {
public:
    explicit ScopedClock(const QDateTime& fixed);
    explicit ScopedClock(std::function<QDateTime()> source);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
    void set(const QDateTime& t);     // a fixed clock from now on
    void advanceMs(int64_t ms);       // moves a fixed clock on

private:
    std::function<QDateTime()> m_previous;
    QDateTime m_fixed;
};

// Milliseconds on a clock that never goes back (for time spans: a wall clock set back must not stretch
// a wait); the start is arbitrary. Tests replace it with ScopedMonotonicClock.
int64_t monotonicMs();

class ScopedMonotonicClock {
public:
    explicit ScopedMonotonicClock(int64_t startMs = 0);
    ~ScopedMonotonicClock();
    ScopedMonotonicClock(const ScopedMonotonicClock&) = delete;
    ScopedMonotonicClock& operator=(const ScopedMonotonicClock&) = delete;
    void advanceMs(int64_t ms) { m_now += ms; }

private:
    std::function<int64_t()> m_previous;
    int64_t m_now;
};

} // namespace platform
