// Day numbers, date and time texts, file times and time spans.
#include "DateTimeHelpers.h"

#include "WinDateFormat.h"

#include <QFile>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Both shared buffers hold at most 255 units plus the terminating zero; fill never writes a longer
// text into them.
constexpr int kTextBuffer = 256;
char16_t g_dateText[kTextBuffer];
char16_t g_timeText[kTextBuffer];

// Copies the formatted text into buffer with a zero after it and returns buffer. The error text is
// used instead when formatting gave nothing or the text has 256 units or more. The result stays
// valid only until the next call that fills the same buffer.
const char16_t* fill(char16_t* buffer, const std::optional<QString>& text, const char* error) {
    QString s = text && text->size() < kTextBuffer ? *text : QString::fromLatin1(error);
    std::memcpy(buffer, s.utf16(), size_t(s.size()) * sizeof(char16_t));
    buffer[s.size()] = 0;
    return buffer;
}
} // namespace

int32_t GetDayNumberOf(int year, int month, int day) {
    // Years and months are averaged at 365.24 and 30.44 days, so the number rises by one from day
    // to day within a month but may skip a value across a month's end. Example: 15 March 2024
    // gives 739245.76 + 91.32 + 15 + 0.5 = 739352.58, truncated to 739352.
    return int32_t(double(year) * 365.24 + double(month) * 30.44 + double(day) + 0.5);
}

int32_t GetDayNumber() {
    const QDate d = platform::currentDateTime().date();
    return GetDayNumberOf(d.year(), d.month(), d.day());
}

int32_t GetCurrentYear() { return platform::currentDateTime().date().year(); }
int32_t GetCurrentMonth() { return platform::currentDateTime().date().month(); }
int32_t GetCurrentDay() { return platform::currentDateTime().date().day(); }

const char16_t* GetDateText(const char16_t* format) {
    const QDate today = platform::currentDateTime().date();
    // A null picture selects the locale's long date; only the picture path can yield an empty
    // optional.
    std::optional<QString> s = format ? platform::formatWindowsDate(today, QString::fromUtf16(format))
                                      : std::optional<QString>(platform::longDateText(today));
    return fill(g_dateText, s, "error getting date or in date format");
}

const char16_t* GetTimeText(const char16_t* format) {
    const QTime now = platform::currentDateTime().time();
    std::optional<QString> s = format ? platform::formatWindowsTime(now, QString::fromUtf16(format))
                                      : std::optional<QString>(platform::localeTimeText(now));
    return fill(g_timeText, s, "error getting time or in time format");
}

StrStoreW GetDateTimeText(const char16_t* dateFormat, const char16_t* timeFormat) {
    // The date text is copied out of its shared buffer before the time is formatted; one space
    // joins the two parts.
    StrStoreW s(GetDateText(dateFormat));
    s.appendCharacter(u' ');
    s.appendString(GetTimeText(timeFormat));
    return s;
}

StrStoreW GetTimeDateText(const char16_t* timeFormat, const char16_t* dateFormat) {
    StrStoreW s(GetTimeText(timeFormat));
    s.appendCharacter(u' ');
    s.appendString(GetDateText(dateFormat));
    return s;
}

FILETIME GetFileWriteTimeAndSize(const char16_t* fileName, uint64_t* size, bool* success) {
    // Cleared first so every early return below reports failure; size is written only on success.
    if (success)
        *success = false;
    if (!fileName)
        return FILETIME{};
    const QByteArray path = QFile::encodeName(QString::fromUtf16(fileName));
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer; the descriptor is closed
    // right after fstat whether or not fstat worked.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return FILETIME{};
    struct stat sb {};
    const bool ok = ::fstat(fd, &sb) == 0;
    ::close(fd);
    if (!ok)
        return FILETIME{};
    if (size)
        *size = uint64_t(sb.st_size);
    if (success)
        *success = true;
    // The modification time arrives as Unix seconds and nanoseconds and is converted into the
    // FILETIME form.
    return platform::fileTimeFromUnix(sb.st_mtim.tv_sec, sb.st_mtim.tv_nsec);
}

FILETIME GetFileWriteTime(const char16_t* fileName, uint32_t* size, bool* success) {
    uint64_t whole = 0;
    bool read = false;
    const FILETIME stamp = GetFileWriteTimeAndSize(fileName, &whole, &read);
    // Keeps only the low 32 bits: a 5368709120-byte file reports 1073741824.
    if (read && size)
        *size = uint32_t(whole & 0xFFFFFFFFu);
    if (success)
        *success = read;
    return stamp;
}

// Joins the two halves into one count of 100-ns units.
uint64_t FileTimeToInt64(const FILETIME& ft) { return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

double SecondsBetween(const SYSTEMTIME& first, const SYSTEMTIME& second) {
    FILETIME a, b;
    if (!platform::SystemTimeToFileTime(first, a) || !platform::SystemTimeToFileTime(second, b))
        return -1;
    // The unsigned difference read as signed turns an earlier second moment into a negative count.
    // Dividing by 1e7 converts 100-ns units to seconds, so 15000000 units give 1.5.
    return double(int64_t(FileTimeToInt64(b) - FileTimeToInt64(a))) / 1e7;
}
