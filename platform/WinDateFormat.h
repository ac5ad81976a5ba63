// Windows date and time pictures ("dddd, MMMM d, yyyy", "hh:mm:ss tt") applied with a QLocale, as the
// platform's date and time formatting does. Text in single quotes is copied ('' is one quote); other
// characters stand as they are. A picture with an unclosed quote is invalid.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

namespace platform {

// std::nullopt when the picture is invalid.
std::optional<QString> formatWindowsDate(const QDate& date, const QString& picture, const QLocale& locale = QLocale());
std::optional<QString> formatWindowsTime(const QTime& time, const QString& picture, const QLocale& locale = QLocale());

// The locale's own long date and time forms, as Windows pictures would give them.
QString longDateText(const QDate& date, const QLocale& locale = QLocale());
QString localeTimeText(const QTime& time, const QLocale& locale = QLocale());

} // namespace platform
