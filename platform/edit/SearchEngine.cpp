// The search engine on QString: compile, find, expand a replacement, list a replace all.
#include "SearchEngine.h"

#include "EditDocumentSearch.h"

#include <QRegularExpressionMatchIterator>
#include <QStringView>

#include <algorithm>
#include <functional>

namespace searchengine {

namespace {

// PCRE2's own switch, put before a regular expression: CR, LF and CR LF all end lines.
constexpr QStringView kLineEnds = u"(*ANYCRLF)";

// The code point that ends just before `at` (a surrogate pair read whole), or 0 at the start.
char32_t codePointBefore(const QString& text, int64_t at)
{
    if (at <= 0)
        return 0;
    const QChar low = text.at(qsizetype(at - 1));
    if (low.isLowSurrogate() && at >= 2 && text.at(qsizetype(at - 2)).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(qsizetype(at - 2)), low);
    return low.unicode();
}

char32_t codePointAt(const QString& text, int64_t at)
{
    if (at < 0 || at >= text.size())
        return 0;
    const QChar high = text.at(qsizetype(at));
    if (high.isHighSurrogate() && at + 1 < text.size() && text.at(qsizetype(at + 1)).isLowSurrogate())
        return QChar::surrogateToUcs4(high, text.at(qsizetype(at + 1)));
    return high.unicode();
}

bool isWordCharacter(char32_t c)
{
    return platform::bytesearch::isWordCharacter(c, platform::bytesearch::WordCharacters::LettersDigitsMarks);
}

bool wholeWordAt(const QString& text, int64_t start, int64_t end, int64_t rangeStart, int64_t rangeEnd)
{
    if (start > rangeStart && isWordCharacter(codePointBefore(text, start)))
        return false;
    if (end < rangeEnd && isWordCharacter(codePointAt(text, end)))
        return false;
    return true;
}

// The offset of the character after the one at `at` (a surrogate pair and a CR LF are one).
int64_t nextCharacter(const QString& text, int64_t at)
{
    if (at + 1 < text.size()) {
        const QChar c = text.at(qsizetype(at));
        const QChar d = text.at(qsizetype(at + 1));
        if ((c.isHighSurrogate() && d.isLowSurrogate()) || (c == u'\r' && d == u'\n'))
            return at + 2;
    }
    return at + 1;
}

QRegularExpressionMatch matchAt(const Pattern& pattern, QStringView subject, int64_t from,
                                QRegularExpression::MatchOptions options)
{
    return pattern.expression.match(subject, qsizetype(from), QRegularExpression::NormalMatch, options);
}

// The match matchAt gives, found in steps that each show the engine only the text up to a bound a window
// ahead of where the step starts. A step whose search touched the bound (a partial match: more text could
// change what it finds) tells where that match began: every place before it failed without reading past
// the bound, so they fail in the whole text too, and the place itself is tried alone with ever larger
// bounds, until its outcome does not depend on the text beyond. A match that never touched its bound is
// the one the whole text gives. The control's stop is looked at before every step.
QRegularExpressionMatch matchInSteps(const Pattern& pattern, QStringView subject, int64_t from,
                                     QRegularExpression::MatchOptions options, FindControl& control)
{
    const int64_t limit = subject.size();
    const int64_t window = std::max<int64_t>(1, control.window);
    const auto step = [&](int64_t at, int64_t bound, QRegularExpression::MatchOptions more) {
        control.steps.fetch_add(1, std::memory_order_relaxed);
        const bool whole = bound >= limit;
        return pattern.expression.match(subject.left(qsizetype(std::min(bound, limit))), qsizetype(at),
                                        whole ? QRegularExpression::NormalMatch
                                              : QRegularExpression::PartialPreferFirstMatch,
                                        options | more);
    };
    int64_t pos = from;
    while (pos <= limit) {
        if (control.stopped())
            return QRegularExpressionMatch();
        QRegularExpressionMatch m = step(pos, pos + window, {});
        if (m.hasMatch() || pos + window >= limit)
            return m;
        if (!m.hasPartialMatch()) {
            // Nothing starts before the bound.
            pos += window;
            continue;
        }
        // The place where the touching match began, tried alone until its outcome is known.
        const int64_t place = std::max<int64_t>(pos, m.capturedStart());
        bool failed = false;
        for (int64_t span = window * 2;; span *= 2) {
            if (control.stopped())
                return QRegularExpressionMatch();
            QRegularExpressionMatch alone = step(place, place + span, QRegularExpression::AnchorAtOffsetMatchOption);
            if (alone.hasMatch())
                return alone;
            if (!alone.hasPartialMatch() || place + span >= limit) {
                failed = true;
                break;
            }
        }
        if (failed) {
            if (place >= limit)
                return QRegularExpressionMatch();
            // On behind the place, a surrogate pair as one character (the engine's own step).
            const qsizetype at = qsizetype(place);
            pos = place + ((subject[at].isHighSurrogate() && place + 1 < limit && subject[at + 1].isLowSurrogate())
                               ? 2
                               : 1);
        }
    }
    return QRegularExpressionMatch();
}

} // namespace

Subject::Subject(QString t)
    : text(std::move(t)),
      matchOptions(QStringView(text).isValidUtf16() ? QRegularExpression::DontCheckSubjectStringMatchOption
                                                    : QRegularExpression::NoMatchOption)
{
}

QString Pattern::errorMessage() const
{
    if (error.isEmpty())
        return QStringLiteral("There is nothing to search for.");
    return QStringLiteral("The regular expression is not valid at character %1: %2.").arg(errorPosition).arg(error);
}

Pattern compile(const QString& text, uint8_t options)
{
    Pattern p;
    p.options = options;
    if (text.isEmpty())
        return p;
    const bool regex = options & RegularExpression;
    QRegularExpression::PatternOptions flags =
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption;
    if (!(options & CaseSensitive))
        flags |= QRegularExpression::CaseInsensitiveOption;
    const QString source = regex ? kLineEnds.toString() + text : QRegularExpression::escape(text);
    p.expression = QRegularExpression(source, flags);
    if (!p.expression.isValid()) {
        p.error = p.expression.errorString();
        const qsizetype at = p.expression.patternErrorOffset() - (regex ? kLineEnds.size() : 0);
        p.errorPosition = int(std::clamp<qsizetype>(at + 1, 1, text.size() + 1));
        return p;
    }
    p.valid = true;
    // An expression without expression characters matches its text literally, as a plain search does: it
    // is found in the editor's bytes too, with no UTF-16 copy of the page.
    if (!regex || isLiteralExpression(text)) {
        p.bytes = platform::bytesearch::searchableBytes(text, options & CaseSensitive);
        p.foldsAscii = !p.bytes.isEmpty() && !(options & CaseSensitive);
    }
    return p;
}

bool isLiteralExpression(QStringView text)
{
    static constexpr QStringView kSpecial = u"\\^$.|?*+()[]{}";
    return std::none_of(text.begin(), text.end(), [](QChar c) { return kSpecial.contains(c); });
}

bool replacementIsLiteral(const Pattern& pattern, QStringView replacement)
{
    return !(pattern.options & RegularExpression) ||
           std::none_of(replacement.begin(), replacement.end(), [](QChar c) { return c == u'\\' || c == u'$'; });
}

Match find(const Pattern& pattern, const QString& text, int64_t from, bool forward, int64_t rangeStart,
           int64_t rangeEnd)
{
    return find(pattern, Subject(text), from, forward, rangeStart, rangeEnd);
}

Match findNonEmpty(const Pattern& pattern, const Subject& subject, int64_t from, bool forward,
                   int64_t rangeStart, int64_t rangeEnd, FindControl* control)
{
    if (forward) {
        for (int64_t at = from; at <= rangeEnd;) {
            Match m = find(pattern, subject, at, true, rangeStart, rangeEnd, control);
            if (!m.found() || m.length > 0)
                return m;
            at = m.start + 1;
        }
        return Match();
    }
    for (int64_t end = from; end >= rangeStart;) {
        Match m = find(pattern, subject, end, false, rangeStart, rangeEnd, control);
        if (!m.found() || m.length > 0)
            return m;
        // Only matches of no length end here: look before this one.
        if (m.start == rangeStart)
            return Match();
        end = m.start - (m.start == end ? 1 : 0);
    }
    return Match();
}

Match find(const Pattern& pattern, const Subject& searched, int64_t from, bool forward, int64_t rangeStart,
           int64_t rangeEnd, FindControl* control)
{
    const QString& text = searched.text;
    Match none;
    if (!pattern.valid)
        return none;
    rangeEnd = std::clamp<int64_t>(rangeEnd, 0, text.size());
    rangeStart = std::clamp<int64_t>(rangeStart, 0, rangeEnd);
    from = std::clamp(from, rangeStart, rangeEnd);
    const bool whole = pattern.options & WholeWords;
    const QRegularExpression::MatchOptions options = searched.matchOptions;
    const auto next = [&](QStringView subject, int64_t at) {
        return control ? matchInSteps(pattern, subject, at, options, *control) : matchAt(pattern, subject, at, options);
    };
    if (forward) {
        const QStringView subject = QStringView(text).left(qsizetype(rangeEnd));
        int64_t pos = from;
        while (pos <= rangeEnd) {
            QRegularExpressionMatch m = next(subject, pos);
            if (!m.hasMatch())
                return none;
            const int64_t s = m.capturedStart(), e = m.capturedEnd();
            // A match of no length right at the start would find the same place again and again.
            const bool stuck = e == s && s == from;
            if (!stuck && (!whole || wholeWordAt(text, s, e, rangeStart, rangeEnd)))
                return Match{s, e - s, std::move(m)};
            if (s >= rangeEnd)
                return none;
            pos = nextCharacter(text, s);
        }
        return none;
    }
    // Backward: the last match that ends at or before `from`; every start is tried, so a match that
    // overlaps an earlier one is still seen.
    const QStringView subject = QStringView(text).left(qsizetype(from));
    Match best;
    int64_t pos = rangeStart;
    while (pos <= from) {
        QRegularExpressionMatch m = next(subject, pos);
        if (!m.hasMatch())
            break;
        const int64_t s = m.capturedStart(), e = m.capturedEnd();
        const bool stuck = e == s && s == from;
        if (!stuck && (!whole || wholeWordAt(text, s, e, rangeStart, rangeEnd)))
            best = Match{s, e - s, std::move(m)};
        if (s >= from)
            break;
        pos = nextCharacter(text, s);
    }
    // A stopped search found nothing: the last match it saw need not be the last there is.
    return control && control->stopped() ? none : best;
}

QString expand(const Pattern& pattern, const QString& replacement, const Match& match)
{
    if (!(pattern.options & RegularExpression))
        return replacement;
    QString out;
    out.reserve(replacement.size());
    const qsizetype n = replacement.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = replacement.at(i);
        const QChar next = i + 1 < n ? replacement.at(i + 1) : QChar();
        if (c == u'\\' && i + 1 < n) {
            ++i;
            if (next.isDigit())
                out += match.groups.captured(next.digitValue());
            else if (next == u'n')
                out += pattern.lineBreak;
            else if (next == u't')
                out += u'\t';
            else if (next == u'r')
                out += u'\r';
            else if (next == u'\\')
                out += u'\\';
            else {
                out += c;
                out += next;
            }
        } else if (c == u'$' && i + 1 < n && next.isDigit()) {
            out += match.groups.captured(next.digitValue());
            ++i;
        } else if (c == u'$' && next == u'$') {
            out += u'$';
            ++i;
        } else if (c == u'$' && next == u'{') {
            const qsizetype close = replacement.indexOf(u'}', i + 2);
            if (close < 0) {
                out += c;
                continue;
            }
            const QString name = replacement.mid(i + 2, close - i - 2);
            bool number = false;
            const int group = name.toInt(&number);
            out += number ? match.groups.captured(group) : match.groups.captured(name);
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<Replacement> replaceAll(const Pattern& pattern, const QString& text, const QString& replacement,
                                    int64_t rangeStart, int64_t rangeEnd)
{
    return replaceAll(pattern, Subject(text), replacement, rangeStart, rangeEnd);
}

std::vector<Replacement> replaceAll(const Pattern& pattern, const Subject& searched, const QString& replacement,
                                    int64_t rangeStart, int64_t rangeEnd)
{
    const QString& text = searched.text;
    std::vector<Replacement> out;
    if (!pattern.valid)
        return out;
    rangeEnd = std::clamp<int64_t>(rangeEnd, 0, text.size());
    rangeStart = std::clamp<int64_t>(rangeStart, 0, rangeEnd);
    const bool whole = pattern.options & WholeWords;
    const bool regex = pattern.options & RegularExpression;
    const QStringView subject = QStringView(text).left(qsizetype(rangeEnd));
    // The iterator steps past a match of no length the way PCRE2 means it to (also over a CR LF).
    QRegularExpressionMatchIterator it = pattern.expression.globalMatch(
        subject, qsizetype(rangeStart), QRegularExpression::NormalMatch, searched.matchOptions);
    while (it.hasNext()) {
        QRegularExpressionMatch m = it.next();
        const int64_t s = m.capturedStart(), e = m.capturedEnd();
        if (whole && !wholeWordAt(text, s, e, rangeStart, rangeEnd))
            continue;
        Replacement r{s, e - s, QString()};
        if (regex)
            r.text = expand(pattern, replacement, Match{s, e - s, std::move(m)});
        else
            r.text = replacement;
        out.push_back(std::move(r));
    }
    return out;
}

ByteRange findBytes(const Pattern& pattern, QByteArrayView utf8, intptr_t from, bool forward, intptr_t rangeStart,
                    intptr_t rangeEnd)
{
    if (!pattern.valid || pattern.bytes.isEmpty())
        return {-1, 0};
    platform::bytesearch::Needle needle;
    needle.bytes = pattern.bytes;
    needle.foldsAscii = pattern.foldsAscii;
    needle.wholeWords = pattern.options & WholeWords;
    const platform::bytesearch::Found found = platform::bytesearch::findOne(needle, utf8, from, forward, rangeStart, rangeEnd);
    return {found.start, found.length};
}

size_t eachByteMatch(const Pattern& pattern, QByteArrayView utf8, intptr_t rangeStart, intptr_t rangeEnd,
                     const std::function<void(intptr_t start, intptr_t length)>& found)
{
    if (!pattern.valid || pattern.bytes.isEmpty())
        return 0;
    platform::bytesearch::Needle needle;
    needle.bytes = pattern.bytes;
    needle.foldsAscii = pattern.foldsAscii;
    needle.wholeWords = pattern.options & WholeWords;
    return platform::bytesearch::eachMatch(needle, utf8, rangeStart, rangeEnd, found);
}

std::vector<ByteRange> findAllBytes(const Pattern& pattern, QByteArrayView utf8, intptr_t rangeStart,
                                    intptr_t rangeEnd)
{
    std::vector<ByteRange> out;
    eachByteMatch(pattern, utf8, rangeStart, rangeEnd, [&out](intptr_t start, intptr_t length) {
        out.push_back({start, length});
    });
    return out;
}

QString applied(const QString& text, const std::vector<Replacement>& replacements)
{
    QString out;
    out.reserve(text.size());
    int64_t at = 0;
    for (const Replacement& r : replacements) {
        out += QStringView(text).mid(qsizetype(at), qsizetype(r.start - at));
        out += r.text;
        at = r.start + r.length;
    }
    out += QStringView(text).mid(qsizetype(at));
    return out;
}

QString wordAt(const QString& text, int64_t offset)
{
    offset = std::clamp<int64_t>(offset, 0, text.size());
    int64_t start = offset;
    while (start > 0 && isWordCharacter(codePointBefore(text, start)))
        start -= codePointBefore(text, start) > 0xFFFF ? 2 : 1;
    int64_t end = offset;
    while (end < text.size() && isWordCharacter(codePointAt(text, end)))
        end += codePointAt(text, end) > 0xFFFF ? 2 : 1;
    return text.mid(qsizetype(start), qsizetype(end - start));
}

} // namespace searchengine
