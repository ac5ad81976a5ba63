// The shared line and case tools; see TextToolCore.h. Each is one pass over its text, writing its result
// once: a tool on a whole large page must not take quadratic time.
#include "TextToolCore.h"

#include "WideText.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace texttoolcore {

qsizetype breakAt(QStringView s, qsizetype i, Breaks breaks) {
    if (i >= s.size()) return 0;
    const QChar c = s[i];
    if (c == u'\n') return 1;
    if (c != u'\r') return 0;
    if (i + 1 < s.size() && s[i + 1] == u'\n') return 2;
    return breaks == Breaks::Any ? 1 : 0;
}

std::vector<Line> splitLines(QStringView s, Breaks breaks) {
    // Room made once, for at most one line per break character: a vector grown by doubling would copy
    // its lines and touch twice the memory.
    qsizetype room = 1;
    for (const QChar c : s)
        room += c == u'\n' || (breaks == Breaks::Any && c == u'\r');
    std::vector<Line> lines;
    lines.reserve(size_t(room));
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c != u'\n' && c != u'\r') {
            ++i;
            continue;
        }
        if (const qsizetype b = breakAt(s, i, breaks)) {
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

QString lineBreakOf(QStringView s, Breaks breaks, const QString& fallback) {
    for (qsizetype i = 0; i < s.size(); ++i)
        if (const qsizetype b = breakAt(s, i, breaks)) return s.mid(i, b).toString();
    return fallback;
}

namespace {

bool endsWithBreak(const std::vector<Line>& lines) {
    return !lines.empty() && lines.back().breakLength > 0;
}

// The kept lines of a text put back together as `rejoin` says; `keep(k)` tells whether line k stays and
// `piece(k)` gives what of it is written.
template <typename Keep, typename Piece>
QString rejoinLines(QStringView text, const std::vector<Line>& lines, Breaks breaks, Rejoin rejoin, Keep keep,
                    Piece piece) {
    QString out;
    out.reserve(text.size());
    if (rejoin == Rejoin::KeepEachBreak) {
        for (size_t k = 0; k < lines.size(); ++k) {
            if (!keep(k)) continue;
            out += piece(k);
            out += text.mid(lines[k].start + lines[k].length, lines[k].breakLength);
        }
        return out;
    }
    const QString lineBreak = lineBreakOf(text, breaks);
    bool first = true;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (!keep(k)) continue;
        if (!first) out += lineBreak;
        first = false;
        out += piece(k);
    }
    if (!first && endsWithBreak(lines)) out += lineBreak;
    return out;
}

// One character's simple case mapping for the full mapping's ASCII runs.
char16_t asciiCase(char16_t c, bool upper) {
    if (upper) return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c;
    return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
}

// The whole text with Qt's full mapping. ASCII runs are mapped here, one unit at a time into a result
// made once; each run holding other characters goes to Qt as it stands. Qt maps each code point on its
// own, without context, so the runs put together give what Qt gives for the whole text.
QString fullCase(const QString& text, bool upper) {
    const qsizetype n = text.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
    QString out(n, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    qsizetype w = 0;
    for (qsizetype i = 0; i < n;) {
        if (s[i] < 0x80) {
            d[w++] = asciiCase(s[i++], upper);
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && s[j] >= 0x80)
            ++j;
        QString run(reinterpret_cast<const QChar*>(s + i), j - i);
        run = upper ? std::move(run).toUpper() : std::move(run).toLower();
        // Special casing may lengthen the run: room for it and for the rest of the text.
        if (const qsizetype need = w + run.size() + (n - j); need > out.size()) {
            out.resize(need);
            d = reinterpret_cast<char16_t*>(out.data());
        }
        std::copy_n(reinterpret_cast<const char16_t*>(run.utf16()), run.size(), d + w);
        w += run.size();
        i = j;
    }
    out.resize(w);
    return out;
}

int compareUnits(QStringView a, QStringView b, bool ignoreCase) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = a[i].unicode(), cb = b[i].unicode();
        if (ca == cb) continue; // equal units fold equal: only a difference needs folding
        if (ignoreCase) {
            ca = platform::toLowerWide(ca);
            cb = platform::toLowerWide(cb);
        }
        if (ca != cb) return int(ca) - int(cb);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

// ---- case

int32_t changeCaseInPlace(char16_t* s, qsizetype length, bool upper) {
    // A pair stands for one character beyond U+FFFF: it changes only into another pair, so the length
    // never changes and the pair is never split.
    int32_t n = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t u = s[i];
        if (QChar::isHighSurrogate(u) && i + 1 < length && QChar::isLowSurrogate(s[i + 1])) {
            const char32_t cp = QChar::surrogateToUcs4(u, s[i + 1]);
            const char32_t r = upper ? QChar::toUpper(cp) : QChar::toLower(cp);
            if (r != cp && QChar::requiresSurrogates(r)) {
                s[i] = QChar::highSurrogate(r);
                s[i + 1] = QChar::lowSurrogate(r);
                ++n;
            }
            ++i;
            continue;
        }
        const char16_t c = upper ? platform::toUpperWide(u) : platform::toLowerWide(u);
        if (c != u) {
            s[i] = c;
            ++n;
        }
    }
    return n;
}

QString changeCase(const QString& text, bool upper, CaseMapping mapping, int32_t* changed) {
    if (mapping == CaseMapping::Full) return fullCase(text, upper);
    QString out = text; // changed in its own copy, made when written to
    const int32_t n = out.isEmpty() ? 0 : changeCaseInPlace(reinterpret_cast<char16_t*>(out.data()), out.size(), upper);
    if (changed) *changed = n;
    return n == 0 ? text : out;
}

// ---- sorting

QString sortLines(const QString& text, Breaks breaks, Collation collation, bool descending, int32_t* lineCount) {
    // The lines as places in the text (no copy of each), sorted, then written out once. On a large page
    // much of a tool's time is the fresh memory it first writes to, so the sort keeps to the places, a
    // number for each line and the result.
    const std::vector<Line> places = splitLines(text, breaks);
    if (lineCount) *lineCount = int32_t(places.size());
    if (places.empty()) return text;
    std::vector<QStringView> lines;
    lines.reserve(places.size());
    for (const Line& l : places)
        lines.push_back(QStringView(text).mid(l.start, l.length));
    // Equal lines compare equal, and a page repeats many of its lines: only the distinct ones are sorted,
    // each standing for its copies, which are chained in text order.
    QHash<QStringView, int> distinctOf;
    distinctOf.reserve(qsizetype(lines.size()));
    std::vector<int> firstLine;                  // each distinct line's first place
    std::vector<int> lastLine;                   // and its last place so far
    std::vector<int> nextCopy(lines.size(), -1); // the next place of each line's text, -1 after the last
    for (size_t k = 0; k < lines.size(); ++k) {
        const auto it = distinctOf.constFind(lines[k]);
        if (it == distinctOf.cend()) {
            distinctOf.insert(lines[k], int(firstLine.size()));
            firstLine.push_back(int(k));
            lastLine.push_back(int(k));
        } else {
            int& last = lastLine[size_t(*it)];
            nextCopy[size_t(last)] = int(k);
            last = int(k);
        }
    }
    // Each pair compared as it comes: a comparison stops at the first difference, while a sort key per
    // line spells out every line in full (measured slower on a large page).
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto compare = [&](QStringView a, QStringView b) {
        if (collation == Collation::LocaleIgnoringCase) return collator.compare(a, b);
        return compareUnits(a, b, collation == Collation::CodeUnitsIgnoringCase);
    };
    // The distinct lines sorted with their numbers beside them, not through them: the sort moves its
    // elements in memory order.
    struct Distinct {
        QStringView line;
        int number;
    };
    std::vector<Distinct> order(firstLine.size());
    for (size_t d = 0; d < order.size(); ++d)
        order[d] = {lines[size_t(firstLine[d])], int(d)};
    std::stable_sort(order.begin(), order.end(), [&](const Distinct& a, const Distinct& b) {
        const int c = compare(a.line, b.line);
        return descending ? c > 0 : c < 0;
    });
    // The result written in place, its size known: the lines, the text's line break between them and
    // after the last when the text ended with one.
    const bool endsWithBreak = places.back().breakLength > 0;
    const QString lineBreak = lineBreakOf(text, breaks);
    qsizetype size = lineBreak.size() * qsizetype(lines.size() - (endsWithBreak ? 0 : 1));
    for (QStringView l : lines)
        size += l.size();
    QString out(size, Qt::Uninitialized);
    QChar* w = out.data();
    bool first = true;
    const auto put = [&](int k) {
        if (!first) w = std::copy_n(lineBreak.constData(), lineBreak.size(), w);
        first = false;
        w = std::copy_n(lines[size_t(k)].data(), lines[size_t(k)].size(), w);
    };
    // Different lines that compare equal (as "Ab" and "ab" ignoring case) keep their order in the text,
    // as in a stable sort of all lines.
    std::vector<int> tied;
    for (size_t r = 0; r < order.size();) {
        size_t end = r + 1;
        while (end < order.size() && compare(order[r].line, order[end].line) == 0)
            ++end;
        if (end == r + 1) {
            for (int k = firstLine[size_t(order[r].number)]; k >= 0; k = nextCopy[size_t(k)])
                put(k);
        } else {
            tied.clear();
            for (size_t t = r; t < end; ++t)
                for (int k = firstLine[size_t(order[t].number)]; k >= 0; k = nextCopy[size_t(k)])
                    tied.push_back(k);
            std::sort(tied.begin(), tied.end());
            for (int k : tied)
                put(k);
        }
        r = end;
    }
    if (endsWithBreak) w = std::copy_n(lineBreak.constData(), lineBreak.size(), w);
    Q_ASSERT(w == out.constData() + out.size());
    return out;
}

// ---- blanks

bool isBlank(QChar c, Blank blank) {
    if (blank == Blank::UpToSpace) return c.unicode() <= u' ';
    return c != u'\r' && c != u'\n' && platform::isWideSpace(c.unicode());
}

QString trimLines(const QString& text, Breaks breaks, int ends, Blank blank, bool trimOpenLastLine, Rejoin rejoin,
                  int32_t* changedLines) {
    const std::vector<Line> lines = splitLines(text, breaks);
    int32_t changed = 0;
    std::vector<QStringView> kept(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line& l = lines[k];
        QStringView line = QStringView(text).mid(l.start, l.length);
        if (l.breakLength > 0 || trimOpenLastLine) {
            qsizetype a = 0, b = line.size();
            if (ends & TrimStart)
                while (a < b && isBlank(line[a], blank))
                    ++a;
            if (ends & TrimEnd)
                while (b > a && isBlank(line[b - 1], blank))
                    --b;
            if (b - a < line.size()) ++changed;
            line = line.mid(a, b - a);
        }
        kept[k] = line;
    }
    if (changedLines) *changedLines = changed;
    if (changed == 0 && rejoin == Rejoin::KeepEachBreak) return text;
    return rejoinLines(text, lines, breaks, rejoin, [](size_t) { return true; }, [&](size_t k) { return kept[k]; });
}

QString dropBlankLines(const QString& text, Breaks breaks, BlankLine kind, Blank blank, int keepInRun, int keepAtStart,
                       Rejoin rejoin, int32_t* dropped) {
    const std::vector<Line> lines = splitLines(text, breaks);
    const auto isBlankLine = [&](const Line& l) {
        if (kind == BlankLine::Empty) return l.length == 0;
        for (qsizetype i = l.start; i < l.start + l.length; ++i)
            if (!isBlank(text[i], blank)) return false;
        return true;
    };
    std::vector<char> keep(lines.size(), 1);
    int32_t removed = 0;
    bool atStart = true;
    int run = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (!isBlankLine(lines[k])) {
            atStart = false;
            run = 0;
            continue;
        }
        if (++run > (atStart ? keepAtStart : keepInRun)) {
            keep[k] = 0;
            ++removed;
        }
    }
    if (dropped) *dropped = removed;
    if (removed == 0 && rejoin == Rejoin::KeepEachBreak) return text;
    return rejoinLines(text, lines, breaks, rejoin, [&](size_t k) { return keep[k] != 0; },
                       [&](size_t k) { return QStringView(text).mid(lines[k].start, lines[k].length); });
}

QString joinLines(const QString& text, Breaks breaks, QStringView separator, bool keepFinalBreak, int32_t* joined) {
    QString out;
    out.reserve(text.size());
    int32_t n = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype b = breakAt(text, i, breaks);
        if (!b) {
            out += text[i++];
        } else if (keepFinalBreak && i + b == text.size()) {
            out += QStringView(text).mid(i, b);
            i += b;
        } else {
            out += separator;
            ++n;
            i += b;
        }
    }
    if (joined) *joined = n;
    return n == 0 ? text : out;
}

} // namespace texttoolcore
