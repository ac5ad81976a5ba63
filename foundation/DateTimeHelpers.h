// Date and time helpers of the main program: a rough day number with which update checks and run
// counters are spaced, today's date and time as texts in the user's locale (Windows pictures), a file's
// last-write time and size for noticing outside changes, and seconds between two moments. All read the
// one platform clock, which tests replace.
#pragma once

#include "Clock.h"
#include "StrStoreW.h"

#include <cstdint>

using platform::FILETIME;
using platform::SYSTEMTIME;

int32_t GetDayNumber();
int32_t GetDayNumberOf(int year, int month, int day); // the same for a given date
int32_t GetCurrentYear();
int32_t GetCurrentMonth();
int32_t GetCurrentDay();

// Today's date with the picture (the locale's long date when null). The text lives in one shared buffer
// of 256 units that the next call overwrites; on failure it holds "error getting date or in date format".
const char16_t* GetDateText(const char16_t* format);
// Now's time the same way; on failure "error getting time or in time format".
const char16_t* GetTimeText(const char16_t* format);
StrStoreW GetDateTimeText(const char16_t* dateFormat, const char16_t* timeFormat);
StrStoreW GetTimeDateText(const char16_t* timeFormat, const char16_t* dateFormat);

// The file's last-write time; size gets the low 32 bits of its size. A file that cannot be opened for
// reading gives a zero time and success false, and leaves size alone.
FILETIME GetFileWriteTime(const char16_t* fileName, uint32_t* size, bool* success);
// The same with the whole size, for callers that compare sizes (a file may pass 4 GB).
FILETIME GetFileWriteTimeAndSize(const char16_t* fileName, uint64_t* size, bool* success);
// second minus first in seconds (100-ns resolution); -1 when either moment is not a valid time.
double SecondsBetween(const SYSTEMTIME& first, const SYSTEMTIME& second);
uint64_t FileTimeToInt64(const FILETIME& ft);
