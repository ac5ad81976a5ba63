// Day numbers, Windows date and time pictures, file times and time spans, on a clock set by the test.
#include "DateTimeHelpers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

using platform::ScopedClock;

namespace {
// Builds a moment in local time from calendar fields; the trailing fields default to zero, so most
// cases name only the date or time they need.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}
QString q(const char16_t* s) { return QString::fromUtf16(s); }

class DateTime : public ::testing::Test {
protected:
    // Month and day names and the default texts for a null picture are US English, so each test
    // fixes the default locale; TearDown also undoes the Polish default one test sets.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};
} // namespace

TEST_F(DateTime, DayNumbers) {
    struct Case {
        int y, m, d;
        int32_t expected;
    };
    // The expected numbers step by 4 from February 28 to March 1 but by 14 from March 1 to March
    // 15, so GetDayNumber is not a plain count of calendar days and each case pins its own value.
    for (const Case& c : {Case{2010, 3, 15, 734239}, Case{2010, 2, 28, 734221}, Case{2010, 3, 1, 734225},
                          Case{2026, 12, 31, 740373}}) {
        // The clock stands at the last second of the day, so the number and the year, month and
        // day read back must still belong to the set date, not the next one.
        ScopedClock clock(at(c.y, c.m, c.d, 23, 59, 59));
        EXPECT_EQ(GetDayNumber(), c.expected) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(GetCurrentYear(), c.y);
        EXPECT_EQ(GetCurrentMonth(), c.m);
        EXPECT_EQ(GetCurrentDay(), c.d);
    }
}

TEST_F(DateTime, DatePictures) {
    ScopedClock clock(at(2010, 3, 5, 13, 5, 9));
    struct Case {
        const char16_t* picture;
        const char* expected;
    };
    // A doubled quote yields one literal quote ('10'), letters inside quotes stay literal (d M y),
    // and a quote left open turns the whole result into the error text rather than a partial date.
    const Case cases[] = {
        {u"dddd, MMMM d, yyyy", "Friday, March 5, 2010"},
        {u"ddd dd MMM yy", "Fri 05 Mar 10"},
        {u"M/d/y", "3/5/10"},
        {u"yyyy-MM-dd", "2010-03-05"},
        {u"'Today is' d", "Today is 5"},
        {u"''yy''", "'10'"},
        {u"'d M y' d", "d M y 5"},
        {u"d 'unclosed", "error getting date or in date format"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(q(GetDateText(c.picture)), QString::fromUtf8(c.expected)) << c.expected;
    EXPECT_EQ(q(GetDateText(nullptr)), "Friday, March 5, 2010"); // the locale's long date
    // A text too long for the shared buffer is an error, not a cut text.
    const QString longPicture = QString(300, QLatin1Char('x'));
    EXPECT_EQ(q(GetDateText(reinterpret_cast<const char16_t*>(longPicture.utf16()))),
              "error getting date or in date format");
}

TEST_F(DateTime, MonthNamesTakeTheFormADateNeeds) {
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    ScopedClock clock(at(2010, 3, 15));
    // With a day in the picture the month takes the form used after a number (marca); standing
    // alone it takes the plain name (marzec).
    EXPECT_EQ(q(GetDateText(u"d MMMM yyyy")), QString::fromUtf8("15 marca 2010"));
    EXPECT_EQ(q(GetDateText(u"MMMM yyyy")), QString::fromUtf8("marzec 2010"));
}

TEST_F(DateTime, TimePicturesAndCombinedTexts) {
    ScopedClock clock(at(2010, 3, 15, 13, 5, 9));
    struct Case {
        const char16_t* picture;
        const char* expected;
    };
    // A single t gives only the first letter of the AM/PM marker, so 13:05 reads as 1 P.
    for (const Case& c : {Case{u"hh:mm:ss tt", "01:05:09 PM"}, Case{u"H:m:s", "13:5:9"}, Case{u"h t", "1 P"},
                          Case{u"HH'h'mm", "13h05"}})
        EXPECT_EQ(q(GetTimeText(c.picture)), QString::fromUtf8(c.expected)) << c.expected;
    EXPECT_EQ(q(GetTimeText(nullptr)), "1:05:09 PM");
    EXPECT_EQ(GetDateTimeText(u"yyyy-MM-dd", u"HH:mm").toQString(), "2010-03-15 13:05");
    EXPECT_EQ(GetTimeDateText(u"HH:mm", u"d.M.").toQString(), "13:05 15.3.");
    // The error text takes the date's place while the time is still formatted and joined after one
    // space.
    EXPECT_EQ(GetDateTimeText(u"'bad", u"HH:mm").toQString(), "error getting date or in date format 13:05");
    // Each call overwrites the shared buffer.
    const char16_t* first = GetDateText(u"yyyy");
    GetDateText(u"MM");
    EXPECT_EQ(q(first), "03");
}

TEST_F(DateTime, FileWriteTime) {
    QTemporaryDir dir;
    const QString path = dir.filePath("page.htm");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    struct timespec times[2] = {{1268658309, 500000000}, {1268658309, 500000000}}; // 2010-03-15 13:05:09.5 UTC
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    uint32_t size = 77;
    bool ok = false;
    FILETIME ft = GetFileWriteTime(reinterpret_cast<const char16_t*>(path.utf16()), &size, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(size, 5u);
    // The value counts 100-nanosecond units since 1601: 1268658309.5 seconds times 10,000,000 is
    // 12686583095000000, plus 116444736000000000 for 1601 to 1970 gives 129131319095000000.
    EXPECT_EQ(FileTimeToInt64(ft), 129131319095000000ull);

    const QString missing = dir.filePath("missing.htm");
    size = 77;
    ft = GetFileWriteTime(reinterpret_cast<const char16_t*>(missing.utf16()), &size, &ok);
    EXPECT_FALSE(ok);
    // A failed lookup returns an all-zero time, sets ok to false and leaves the size at the marker
    // 77 set above.
    EXPECT_EQ(FileTimeToInt64(ft), 0u);
    EXPECT_EQ(size, 77u);
    // Null size and ok pointers are accepted; only the returned time is produced.
    GetFileWriteTime(reinterpret_cast<const char16_t*>(path.utf16()), nullptr, nullptr); // optional outputs
}

// A file past 4 GB (sparse): GetFileWriteTime keeps the low 32 bits of the size as it always has; the whole
// size is there for callers that compare sizes.
TEST_F(DateTime, FileWriteTimeAndWholeSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 2^32 + 7 bytes: the low 32 bits of this size are 7, which GetFileWriteTime must report while
    // GetFileWriteTimeAndSize reports the whole value.
    const qint64 big = (qint64(1) << 32) + 7;
    if (!f.resize(big))
        GTEST_SKIP() << "the temporary folder's file system takes no sparse file over 4 GB";
    f.close();
    const auto* name = reinterpret_cast<const char16_t*>(path.utf16());
    uint64_t whole = 0;
    uint32_t low = 0;
    bool ok = false;
    const FILETIME a = GetFileWriteTimeAndSize(name, &whole, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(whole, uint64_t(big));
    const FILETIME b = GetFileWriteTime(name, &low, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(low, 7u);
    EXPECT_EQ(FileTimeToInt64(a), FileTimeToInt64(b));
}

TEST_F(DateTime, SecondsBetween) {
    using platform::toSystemTime;
    const QDateTime a = at(2010, 2, 28, 23, 59, 59, 0);
    EXPECT_DOUBLE_EQ(SecondsBetween(toSystemTime(a), toSystemTime(a.addMSecs(2500))), 2.5);
    EXPECT_DOUBLE_EQ(SecondsBetween(toSystemTime(a.addMSecs(2500)), toSystemTime(a)), -2.5);
    // February 2010 has 28 days, so one day from February 28 23:59:59 crosses into March and still
    // measures exactly 86400 seconds.
    EXPECT_DOUBLE_EQ(SecondsBetween(toSystemTime(a), toSystemTime(a.addDays(1))), 86400.0);
    SYSTEMTIME bad = toSystemTime(a);
    bad.wMonth = 13;
    // An impossible date on either side, such as month 13 here or February 30 below, gives -1
    // instead of a difference.
    EXPECT_EQ(SecondsBetween(bad, toSystemTime(a)), -1);
    bad = toSystemTime(a);
    bad.wDay = 30; // February 30
    EXPECT_EQ(SecondsBetween(toSystemTime(a), bad), -1);
    // The clock the test set is what the program's moments read.
    ScopedClock clock(a);
    const SYSTEMTIME before = platform::GetLocalTime();
    // advanceMs moves the set clock forward, so two reads of the local time 1250 ms apart give
    // 1.25 seconds.
    clock.advanceMs(1250);
    EXPECT_DOUBLE_EQ(SecondsBetween(before, platform::GetLocalTime()), 1.25);
}
