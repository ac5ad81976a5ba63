// The clock seam and the Windows time record conversions.
#include "Clock.h"

#include <QElapsedTimer>

#include <QTimeZone>

namespace platform {

namespace {
// The installed clock, empty until a ScopedClock sets it; each ScopedClock saves the one before
// and puts it back.
std::function<QDateTime()>& source() {
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime currentDateTime() {
    if (source())
        return source()();
    return QDateTime::currentDateTime();
}

SYSTEMTIME toSystemTime(const QDateTime& t) {
    SYSTEMTIME st;
    const QDate d = t.date();
    const QTime tm = t.time();
    st.wYear = uint16_t(d.year());
    st.wMonth = uint16_t(d.month());
    // QDate counts Monday 1 to Sunday 7; modulo 7 turns Sunday's 7 into SYSTEMTIME's 0 and leaves
    // Monday to Saturday as 1 to 6.
    st.wDayOfWeek = uint16_t(d.dayOfWeek() % 7);
    st.wDay = uint16_t(d.day());
    st.wHour = uint16_t(tm.hour());
    st.wMinute = uint16_t(tm.minute());
    st.wSecond = uint16_t(tm.second());
    st.wMilliseconds = uint16_t(tm.msec());
    return st;
}

SYSTEMTIME GetLocalTime() { return toSystemTime(currentDateTime()); }
SYSTEMTIME GetSystemTime() { return toSystemTime(currentDateTime().toUTC()); }

FILETIME fileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
    constexpr int64_t kEpochDiff = 11644473600LL; // seconds from 1601 to 1970
    // Worked value: seconds 0, nanoseconds 0 gives 11644473600 × 10,000,000 = 116444736000000000
    // units; nanoseconds below 100 are dropped.
    const uint64_t units = uint64_t((seconds + kEpochDiff) * 10000000LL + nanoseconds / 100);
    return FILETIME{uint32_t(units & 0xFFFFFFFFu), uint32_t(units >> 32)};
}

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft) {
    if (st.wYear < 1601 || st.wYear > 30827 || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
        st.wMilliseconds > 999)
        return false;
    // Month and day are checked here: February 30 makes an invalid QDate.
    const QDate d(st.wYear, st.wMonth, st.wDay);
    if (!d.isValid())
        return false;
    const QDateTime t(d, QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds), QTimeZone::utc());
    const int64_t ms = t.toMSecsSinceEpoch();
    // Floor division keeps the nanoseconds non-negative before 1970. For ms = -1500: ms / 1000 is
    // -1 and ms % 1000 is -500, so seconds become -2 and nanoseconds (−500 + 1000) % 1000 ×
    // 1,000,000 = 500,000,000.
    ft = fileTimeFromUnix(ms / 1000 - (ms % 1000 < 0 ? 1 : 0), ((ms % 1000 + 1000) % 1000) * 1000000LL);
    return true;
}

ScopedClock::ScopedClock(const QDateTime& fixed) : m_fixed(fixed) {
    m_previous = source();
    // The lambda reads m_fixed through this, so set and advanceMs change what currentDateTime
    // returns.
    source() = [this] { return m_fixed; };
}

ScopedClock::ScopedClock(std::function<QDateTime()> s) {
    m_previous = source();
    source() = std::move(s);
}

// Nested clocks must end in reverse order, or a later restore brings back a destroyed clock's
// lambda.
ScopedClock::~ScopedClock() { source() = m_previous; }

void ScopedClock::set(const QDateTime& t) {
    m_fixed = t;
    source() = [this] { return m_fixed; };
}

// Only a fixed clock moves; a function source ignores m_fixed until set is called.
void ScopedClock::advanceMs(int64_t ms) { m_fixed = m_fixed.addMSecs(ms); }

namespace {
std::function<int64_t()>& monotonicSource() {
    static std::function<int64_t()> s;
    return s;
}
} // namespace

int64_t monotonicMs() {
    if (monotonicSource())
        return monotonicSource()();
    // Started on the first call that finds no installed source; readings count from then.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

ScopedMonotonicClock::ScopedMonotonicClock(int64_t startMs) : m_now(startMs) {
    m_previous = monotonicSource();
    monotonicSource() = [this] { return m_now; };
}

ScopedMonotonicClock::~ScopedMonotonicClock() { monotonicSource() = m_previous; }

} // namespace platform
