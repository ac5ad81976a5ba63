// Windows date and time pictures on QLocale's names and AM/PM texts.
#include "WinDateFormat.h"

#include <QRegularExpression>

namespace platform {

namespace {

// Splits a picture into runs of one picture letter, quoted literals and other characters.
template <class Sink> bool walk(const QString& p, const QString& letters, Sink&& sink) {
    // The sink gets a null QChar and a text for copied characters, or a picture letter and its run
    // length with an empty text.
    qsizetype i = 0;
    while (i < p.size()) {
        const QChar c = p[i];
        // Checked before the quoted case so that '' outside quotes yields one quote rather than an
        // empty quoted literal.
        if (c == QLatin1Char('\'') && i + 1 < p.size() && p[i + 1] == QLatin1Char('\'')) {
            sink(QChar(), 0, QStringLiteral("'")); // two quotes stand for one
            i += 2;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            QString lit;
            ++i;
            bool closed = false;
            while (i < p.size()) {
                // Inside a literal a doubled quote adds one quote character; a single quote closes
                // it.
                if (p[i] == QLatin1Char('\'')) {
                    if (i + 1 < p.size() && p[i + 1] == QLatin1Char('\'')) {
                        lit += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                lit += p[i++];
            }
            // For example "d 'of MMMM" never closes its quote, so the whole picture is rejected
            // and callers return nullopt.
            if (!closed)
                return false;
            sink(QChar(), 0, lit);
            continue;
        }
        // With letters "dMyg", "dddd" gives one call ('d', 4) and "MMd" gives ('M', 2) then ('d',
        // 1).
        if (letters.contains(c)) {
            qsizetype n = 1;
            while (i + n < p.size() && p[i + n] == c)
                ++n;
            sink(c, int(n), QString());
            i += n;
            continue;
        }
        // Any other character, including a letter outside the set, is copied on its own.
        sink(QChar(), 0, QString(c));
        ++i;
    }
    return true;
}

// Pads to two digits: 7 gives "07"; values of 100 or more keep all their digits.
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

std::optional<QString> formatWindowsDate(const QDate& date, const QString& picture, const QLocale& locale) {
    // An invalid date gives nullopt, the same result as an invalid picture.
    if (!date.isValid())
        return std::nullopt;
    // Month names take their form for a date (genitive in many languages) when a day stands beside them.
    const bool withDay = picture.contains(QLatin1Char('d'));
    QString out;
    const bool ok = walk(picture, QStringLiteral("dMyg"), [&](QChar c, int n, const QString& lit) {
        if (c.isNull()) {
            out += lit;
            return;
        }
        switch (c.unicode()) {
        case 'd':
            // A run of four or more d gives the full day name.
            if (n == 1) out += QString::number(date.day());
            else if (n == 2) out += two(date.day());
            else if (n == 3) out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            break;
        case 'M':
            if (n == 1) out += QString::number(date.month());
            else if (n == 2) out += two(date.month());
            else if (n == 3) out += locale.monthName(date.month(), QLocale::ShortFormat);
            else out += withDay ? locale.monthName(date.month(), QLocale::LongFormat)
                                : locale.standaloneMonthName(date.month(), QLocale::LongFormat);
            break;
        case 'y':
            // For 2005, "y" gives "5", "yy" gives "05", and three or more y give "2005".
            if (n == 1) out += QString::number(date.year() % 100);
            else if (n == 2) out += two(date.year() % 100);
            else out += QString::number(date.year());
            break;
        case 'g':
            // A g run of any length writes the era once.
            out += date.year() > 0 ? QStringLiteral("A.D.") : QStringLiteral("B.C.");
            break;
        }
    });
    // Text built before the unclosed quote is dropped.
    if (!ok)
        return std::nullopt;
    return out;
}

std::optional<QString> formatWindowsTime(const QTime& time, const QString& picture, const QLocale& locale) {
    if (!time.isValid())
        return std::nullopt;
    QString out;
    const bool ok = walk(picture, QStringLiteral("hHmst"), [&](QChar c, int n, const QString& lit) {
        if (c.isNull()) {
            out += lit;
            return;
        }
        // Hours 0 and 12 both show as 12; hour 13 shows as 1.
        const int h12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
        switch (c.unicode()) {
        // Runs of two or more letters pad to two digits.
        case 'h': out += n == 1 ? QString::number(h12) : two(h12); break;
        case 'H': out += n == 1 ? QString::number(time.hour()) : two(time.hour()); break;
        case 'm': out += n == 1 ? QString::number(time.minute()) : two(time.minute()); break;
        case 's': out += n == 1 ? QString::number(time.second()) : two(time.second()); break;
        case 't': {
            const QString ap = time.hour() < 12 ? locale.amText() : locale.pmText();
            // "t" gives the first character of the AM/PM text, "tt" or longer the whole text.
            out += n == 1 ? ap.left(1) : ap;
            break;
        }
        }
    });
    if (!ok)
        return std::nullopt;
    return out;
}

// Qt's own long date form for the locale, not a Windows picture.
QString longDateText(const QDate& date, const QLocale& locale) { return locale.toString(date, QLocale::LongFormat); }

QString localeTimeText(const QTime& time, const QLocale& locale) {
    // The locale's long time form without the time zone, which Windows' own form does not show.
    QString f = locale.timeFormat(QLocale::LongFormat);
    // White space before each run of t goes with it, so "HH:mm:ss t" becomes "HH:mm:ss"; trimming
    // drops anything left at either end.
    f.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return locale.toString(time, f.trimmed());
}

} // namespace platform
