// The Selection submenu's text tools; see TextTools.h.
#include "TextTools.h"

#include "StrStoreW.h"
#include "TextConversions.h"
#include "WideText.h"

#include <algorithm>
#include <vector>

namespace texttools {
namespace {

// The length of the line break at i: 2 for CR LF, 1 for LF, 0 for anything else.
qsizetype breakAt(const QString& s, qsizetype i) {
    if (i >= s.size()) return 0;
    if (s[i] == u'\n') return 1;
    if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') return 2;
    return 0;
}

// The form new line breaks take: the text's first one, CR LF when it has none.
QString firstBreak(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i)
        if (qsizetype b = breakAt(s, i)) return s.mid(i, b);
    return QStringLiteral("\r\n");
}

struct Line {
    qsizetype start = 0;
    qsizetype length = 0;   // without the line break
    qsizetype breakLen = 0; // 0 for a last line that ends without one
};

// The lines of a text; a final line break ends the last line and starts no new one.
std::vector<Line> splitLines(const QString& s) {
    std::vector<Line> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size();) {
        if (qsizetype b = breakAt(s, i)) {
            lines.push_back({start, i - start, b});
            i += b;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < s.size()) lines.push_back({start, s.size() - start, 0});
    return lines;
}

QString counted(int32_t count, const char16_t* noun) {
    return QString::number(count) + MakePlural(noun, count).toQString();
}

Result finish(const QString& input, QString text, int32_t count, QString notice) {
    Result r;
    r.changed = text != input;
    r.text = std::move(text);
    r.count = count;
    r.notice = std::move(notice);
    return r;
}

Result unchanged(const QString& input) {
    Result r;
    r.text = input;
    return r;
}

std::u16string_view wideView(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())};
}

char16_t* writable(QString& s) {
    return reinterpret_cast<char16_t*>(s.data());
}

Result tooLarge(const QString& input, QString notice) {
    Result r = unchanged(input);
    r.failed = true;
    r.notice = std::move(notice);
    return r;
}

Result changeCase(const QString& text, bool lower) {
    if (text.isEmpty()) return unchanged(text);
    if (text.size() > kMaxResultLength)
        return tooLarge(text, QStringLiteral("The selection is too large to change. Select less text and try again."));
    QString out = text; // changed in its own copy, made when written to
    const int32_t length = int32_t(out.size());
    const int32_t n = lower ? LowerCaseCounting(writable(out), length) : UpperCaseCounting(writable(out), length);
    const char* which = lower ? "lowercase." : "uppercase.";
    if (n == 0) return finish(text, text, 0, QStringLiteral("No characters were changed to ") + which);
    return finish(text, std::move(out), n, counted(n, u" character") + " changed to " + which);
}

// Shrinks every run of consecutive line breaks longer than keep to its first keep breaks; the count is
// the number of breaks taken out.
Result shrinkBreakRuns(const QString& text, int keep) {
    if (text.isEmpty()) return unchanged(text);
    QString out;
    out.reserve(text.size());
    int32_t removed = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype b = breakAt(text, i);
        if (!b) {
            out += text[i++];
            continue;
        }
        int run = 0;
        while (qsizetype len = breakAt(text, i)) {
            if (run < keep)
                out += QStringView(text).mid(i, len);
            else
                ++removed;
            ++run;
            i += len;
        }
    }
    if (removed == 0) return finish(text, text, 0, QStringLiteral("No blank lines removed."));
    return finish(text, out, removed, counted(removed, u" blank line") + " removed.");
}

bool isTrailingSpace(QChar c) {
    return c != u'\r' && c != u'\n' && platform::isWideSpace(c.unicode());
}

int compareLines(QStringView a, QStringView b, bool caseSensitive) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = a[i].unicode(), cb = b[i].unicode();
        if (ca == cb) continue; // equal units fold equal: only a difference needs folding
        if (!caseSensitive) {
            ca = platform::toLowerWide(ca);
            cb = platform::toLowerWide(cb);
        }
        if (ca != cb) return int(ca) - int(cb);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

Result toLowercase(const QString& text) {
    return changeCase(text, true);
}

Result toUppercase(const QString& text) {
    return changeCase(text, false);
}

Result encodeEntities(const QString& text) {
    if (text.isEmpty()) return unchanged(text);
    // Measured first, then written once into a string of the right size.
    const std::u16string_view source = wideView(text);
    int32_t n = 0;
    const int64_t length = EncodedEntitiesLength(source, 0, &n);
    if (n == 0) return finish(text, text, 0, QStringLiteral("No characters were changed to entities."));
    if (length > kMaxResultLength)
        return tooLarge(text, QStringLiteral("The selection is too large to change to entities. Select less text and try again."));
    QString out(qsizetype(length), Qt::Uninitialized);
    WriteEncodedEntities(source, 0, writable(out));
    return finish(text, std::move(out), n, counted(n, u" character") + " changed to entities.");
}

Result encodeAllReferences(const QString& given, platform::LineBreak lineBreak) {
    if (given.isEmpty()) return unchanged(given);
    QString text = given;
    if (lineBreak != platform::LineBreak::CrLf)
        text.replace(QLatin1String("\r\n"), lineBreak == platform::LineBreak::Lf ? QStringLiteral("\n") : QStringLiteral("\r"));
    // "&#", the decimal digits and ";" per character: measured first, so a huge selection fails plainly
    // instead of running out of room half-way, and written once into a string of the right size.
    const std::u16string_view source = wideView(text);
    const int64_t length = NumericReferencesLength(source);
    if (length > kMaxResultLength)
        return tooLarge(given, QStringLiteral("The selection is too large to change to character references. Select less text and try again."));
    QString out(qsizetype(length), Qt::Uninitialized);
    int32_t n = 0;
    WriteNumericReferences(source, writable(out), &n);
    return finish(given, std::move(out), n, counted(n, u" character") + " changed to character references.");
}

Result encloseLines(const QString& text, const QString& element, int32_t flags, bool xhtml) {
    if (text.isEmpty()) return unchanged(text);
    const bool endIn = flags & EncloseEndInEmptyElement;
    QString before, after;
    if (!endIn) {
        before = QStringLiteral("<") + element + QStringLiteral(">");
        after = QStringLiteral("</") + element + QStringLiteral(">");
    } else {
        after = QStringLiteral("<") + element + (xhtml ? QStringLiteral(" />") : QStringLiteral(">"));
    }
    const std::vector<Line> lines = splitLines(text);
    QString out;
    out.reserve(text.size() + qsizetype(lines.size()) * (before.size() + after.size()));
    int32_t enclosed = 0;
    for (const Line& line : lines) {
        if (line.length > 0) {
            out += before;
            out += QStringView(text).mid(line.start, line.length);
            out += after;
            ++enclosed;
        }
        out += QStringView(text).mid(line.start + line.length, line.breakLen);
    }
    const int32_t total = int32_t(lines.size());
    QString notice = QString::number(enclosed) + " out of " + counted(total, u" line") +
                     (endIn ? " affected." : " enclosed.");
    return finish(text, out, enclosed, notice);
}

Result removeTags(const QString& text) {
    if (text.isEmpty()) return unchanged(text);
    StrStoreW s(text);
    int32_t n = s.removeTags();
    if (n == 0) return finish(text, text, 0, QStringLiteral("No tags removed."));
    return finish(text, s.toQString(), n, counted(n, u" tag") + " removed.");
}

Result removeLineBreaks(const QString& text) {
    if (text.isEmpty()) return unchanged(text);
    QString out;
    out.reserve(text.size());
    int32_t n = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype b = breakAt(text, i);
        if (!b) {
            out += text[i++];
        } else if (i + b == text.size()) {
            out += QStringView(text).mid(i, b); // the final line break stays
            i += b;
        } else {
            out += u' ';
            ++n;
            i += b;
        }
    }
    if (n == 0) return finish(text, text, 0, QStringLiteral("No line breaks removed."));
    return finish(text, out, n, counted(n, u" line break") + " removed (changed to spaces).");
}

Result removeDoubleLineBreaks(const QString& text) {
    if (text.isEmpty()) return unchanged(text);
    // A stray CR before a CR LF shows as a blank line in some programs and as none in others; when there
    // are such, repairing them is all this run does.
    QString out;
    out.reserve(text.size());
    int32_t n = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'\r' && i + 2 < text.size() && text[i + 1] == u'\r' && text[i + 2] == u'\n') {
            out += QStringLiteral("\r\n");
            i += 3;
            ++n;
        } else {
            out += text[i++];
        }
    }
    if (n == 0) {
        out.clear();
        for (qsizetype i = 0; i < text.size();) {
            qsizetype first = breakAt(text, i);
            if (!first) {
                out += text[i++];
                continue;
            }
            out += QStringView(text).mid(i, first);
            if (qsizetype second = breakAt(text, i + first)) {
                i += first + second;
                ++n;
            } else {
                i += first;
            }
        }
    }
    if (n == 0) return finish(text, text, 0, QStringLiteral("No blank lines removed."));
    return finish(text, out, n, counted(n, u" blank line") + " removed.");
}

Result removeExtraBlankLines(const QString& text) {
    return shrinkBreakRuns(text, 2);
}

Result removeAllBlankLines(const QString& text) {
    return shrinkBreakRuns(text, 1);
}

Result removeTrailingWhitespace(const QString& text, bool endsAtLineEnd) {
    if (text.isEmpty()) return unchanged(text);
    QString out;
    out.reserve(text.size());
    int32_t changedLines = 0;
    for (const Line& line : splitLines(text)) {
        qsizetype keep = line.length;
        if (line.breakLen > 0 || endsAtLineEnd)
            while (keep > 0 && isTrailingSpace(text[line.start + keep - 1]))
                --keep;
        if (keep < line.length) ++changedLines;
        out += QStringView(text).mid(line.start, keep);
        out += QStringView(text).mid(line.start + line.length, line.breakLen);
    }
    if (changedLines == 0) return finish(text, text, 0, QStringLiteral("No lines changed."));
    return finish(text, out, changedLines, QStringLiteral("Whitespace characters removed."));
}

Result sortLines(const QString& text, int32_t flags) {
    if (text.isEmpty()) return unchanged(text);
    const bool caseSensitive = flags & SortCaseSensitive;
    const bool descending = flags & SortDescending;
    const std::vector<Line> lines = splitLines(text);
    std::vector<QStringView> views;
    views.reserve(lines.size());
    for (const Line& line : lines)
        views.push_back(QStringView(text).mid(line.start, line.length));
    std::stable_sort(views.begin(), views.end(), [&](QStringView a, QStringView b) {
        int c = compareLines(a, b, caseSensitive);
        return descending ? c > 0 : c < 0;
    });
    const QString lineBreak = firstBreak(text);
    QString out;
    out.reserve(text.size() + qsizetype(lines.size()));
    for (size_t i = 0; i < views.size(); ++i) {
        if (i > 0) out += lineBreak;
        out += views[i];
    }
    if (lines.back().breakLen > 0) out += lineBreak;
    const int32_t n = int32_t(lines.size());
    return finish(text, out, n, counted(n, u" line") + " sorted.");
}

} // namespace texttools
