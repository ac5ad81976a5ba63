// The search engine on QString: compile, find, expand a replacement, list a replace all.
#include "SearchEngine.h"

#include "EditPositions.h"

#include <QRegularExpressionMatchIterator>
#include <QStringView>

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace searchengine {

namespace {

// PCRE2's own switch, put before a regular expression: CR, LF and CR LF all end lines.
constexpr QStringView kLineEnds = u"(*ANYCRLF)";

// The code point that ends just before `at` (a surrogate pair read whole), or 0 at the start.
char32_t codePointBefore(const QString& text, int64_t at)
{
    // Returning 0 at the start lets wholeWordAt and wordAt treat the text edge as a non-word
    // character.
    if (at <= 0)
        return 0;
    const QChar low = text.at(qsizetype(at - 1));
    // Only a high-low pair ending at `at` is joined; a lone low surrogate comes back as its own
    // unit. E.g. at = 3 in "a" followed by U+1F600 (units 1 and 2) gives U+1F600.
    if (low.isLowSurrogate() && at >= 2 && text.at(qsizetype(at - 2)).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(qsizetype(at - 2)), low);
    return low.unicode();
}

// Mirrors codePointBefore: 0 outside the text, and an unpaired high surrogate comes back alone.
char32_t codePointAt(const QString& text, int64_t at)
{
    if (at < 0 || at >= text.size())
        return 0;
    const QChar high = text.at(qsizetype(at));
    if (high.isHighSurrogate() && at + 1 < text.size() && text.at(qsizetype(at + 1)).isLowSurrogate())
        return QChar::surrogateToUcs4(high, text.at(qsizetype(at + 1)));
    return high.unicode();
}

// Underscore, letters, digits and non-spacing marks count, so a combining accent does not split a
// word; 0, the value for a text edge, is none of these.
bool isWordCharacter(char32_t c)
{
    return c == U'_' || QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing;
}

// A side that touches the searched range's edge counts as a boundary even when word characters go
// on outside it; e.g. the range [2, 5) of "abcdefg" accepts the match "cde".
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
    // Stepping over a pair whole keeps a restart from landing inside a surrogate pair or between
    // CR and LF; a half pair at the very end steps by 1.
    if (at + 1 < text.size()) {
        const QChar c = text.at(qsizetype(at));
        const QChar d = text.at(qsizetype(at + 1));
        if ((c.isHighSurrogate() && d.isLowSurrogate()) || (c == u'\r' && d == u'\n'))
            return at + 2;
    }
    return at + 1;
}

// --- UTF-8 ---------------------------------------------------------------------------------------

inline unsigned char asciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The code point of the UTF-8 sequence that starts at p, U+FFFD when no valid one does (as reading the
// text as UTF-16 puts it); `length` gets its bytes.
char32_t decodeAt(const unsigned char* p, const unsigned char* end, int& length)
{
    // The byte count comes from characterBytes. A length of 1 on a byte ≥ 0x80 is a stray byte and
    // gives U+FFFD; longer ones strip the lead and continuation markers, e.g. C3 A9 gives (0x03 <<
    // 6) | 0x29 = U+00E9.
    int units = 1;
    length = platform::utf8count::characterBytes(p, end, units);
    switch (length) {
    case 1:
        return p[0] < 0x80 ? char32_t(p[0]) : char32_t(0xFFFD);
    case 2:
        return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3:
        return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    default:
        return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    }
}

// The code point that ends just before byte `at`: the valid sequence that ends there, else U+FFFD (a
// stray byte reads as one). 0 at the start.
char32_t codePointBeforeByte(const unsigned char* text, intptr_t at)
{
    if (at <= 0)
        return 0;
    // Steps back over continuation bytes (10xxxxxx) to a lead byte at most four bytes back; its
    // sequence counts only if it ends exactly at `at`. E.g. C3 A9 with at = 2: k = 1 skips A9,
    // then k = 2 decodes a length of 2 = k, giving U+00E9.
    for (intptr_t k = 1; k <= 4 && k <= at; ++k) {
        const unsigned char* p = text + at - k;
        if ((*p & 0xC0) == 0x80)
            continue;
        int length = 0;
        const char32_t c = decodeAt(p, text + at, length);
        return length == k ? c : char32_t(0xFFFD);
    }
    // Four continuation bytes in a row, or fewer right at the text start, have no lead byte and
    // read as U+FFFD.
    return 0xFFFD;
}

bool wholeWordAtBytes(const unsigned char* text, intptr_t size, intptr_t start, intptr_t end, intptr_t rangeStart,
                      intptr_t rangeEnd)
{
    if (start > rangeStart && isWordCharacter(codePointBeforeByte(text, start)))
        return false;
    // Past the match the sequence is decoded forward, bounded by the whole text rather than the
    // range; at rangeEnd the check is skipped, like the one at rangeStart.
    if (end < rangeEnd) {
        int length = 0;
        if (isWordCharacter(decodeAt(text + end, text + size, length)))
            return false;
    }
    return true;
}

// Only literal text that is valid UTF-16 and holds no U+FFFD is searched as bytes. A caseless
// search is further limited to ASCII without k and s, whose Unicode case folding reaches non-ASCII
// letters (KELVIN SIGN, LONG S) that ASCII lowering can't.
bool searchableAsBytes(const QString& text, uint8_t options)
{
    if ((options & RegularExpression) || !QStringView(text).isValidUtf16() || text.contains(QChar::ReplacementCharacter))
        return false;
    if (options & CaseSensitive)
        return true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == u'k' || u == u'K' || u == u's' || u == u'S')
            return false;
    }
    return true;
}

// The whole view is passed with a start offset rather than a slice, so lookbehind, \b and ^ still
// see the text before `from`.
QRegularExpressionMatch matchAt(const Pattern& pattern, QStringView subject, int64_t from,
                                QRegularExpression::MatchOptions options)
{
    return pattern.expression.match(subject, qsizetype(from), QRegularExpression::NormalMatch, options);
}

} // namespace

// Checking the UTF-16 once here lets every match on valid text skip PCRE2's own check; invalid
// text keeps the check on.
Subject::Subject(QString t)
    : text(std::move(t)),
      matchOptions(QStringView(text).isValidUtf16() ? QRegularExpression::DontCheckSubjectStringMatchOption
                                                    : QRegularExpression::NoMatchOption)
{
}

QString Pattern::errorMessage() const
{
    // An empty error is the state compile leaves for empty text, which is invalid without a
    // message.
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
    // Plain text is escaped so it matches literally; a regular expression is prefixed with
    // (*ANYCRLF), whose length is taken back off the error offset below.
    const QString source = regex ? kLineEnds.toString() + text : QRegularExpression::escape(text);
    p.expression = QRegularExpression(source, flags);
    if (!p.expression.isValid()) {
        p.error = p.expression.errorString();
        const qsizetype at = p.expression.patternErrorOffset() - (regex ? kLineEnds.size() : 0);
        // The position is 1-based and clamped to 1..size+1: with the text "ab(" and a source
        // offset of 13, it is 13 − 10 + 1 = 4, one past the last character.
        p.errorPosition = int(std::clamp<qsizetype>(at + 1, 1, text.size() + 1));
        return p;
    }
    p.valid = true;
    // The byte form is stored lowercased for a caseless search, so findAllBytes only needs to
    // lower the text side.
    if (searchableAsBytes(text, options)) {
        p.bytes = text.toUtf8();
        p.foldsAscii = !(options & CaseSensitive);
        if (p.foldsAscii)
            for (char& c : p.bytes)
                c = char(asciiLower(static_cast<unsigned char>(c)));
    }
    return p;
}

Match find(const Pattern& pattern, const QString& text, int64_t from, bool forward, int64_t rangeStart,
           int64_t rangeEnd)
{
    // Each call builds a Subject and so checks the UTF-16 again; repeated searches can keep one
    // Subject instead.
    return find(pattern, Subject(text), from, forward, rangeStart, rangeEnd);
}

Match find(const Pattern& pattern, const Subject& searched, int64_t from, bool forward, int64_t rangeStart,
           int64_t rangeEnd)
{
    const QString& text = searched.text;
    Match none;
    if (!pattern.valid)
        return none;
    // Clamped in this order so that 0 ≤ rangeStart ≤ from ≤ rangeEnd ≤ size whatever the input;
    // e.g. from = -5 becomes rangeStart.
    rangeEnd = std::clamp<int64_t>(rangeEnd, 0, text.size());
    rangeStart = std::clamp<int64_t>(rangeStart, 0, rangeEnd);
    from = std::clamp(from, rangeStart, rangeEnd);
    const bool whole = pattern.options & WholeWords;
    const QRegularExpression::MatchOptions options = searched.matchOptions;
    if (forward) {
        // The view ends at rangeEnd so no match runs past it, but it starts at 0 so lookbehind
        // sees text before rangeStart.
        const QStringView subject = QStringView(text).left(qsizetype(rangeEnd));
        int64_t pos = from;
        while (pos <= rangeEnd) {
            QRegularExpressionMatch m = matchAt(pattern, subject, pos, options);
            if (!m.hasMatch())
                return none;
            const int64_t s = m.capturedStart(), e = m.capturedEnd();
            // A match of no length right at the start would find the same place again and again.
            const bool stuck = e == s && s == from;
            // A refused match (stuck, or not a whole word) is retried one character after its
            // start, not after its end, so a whole-word match that overlaps it is still found.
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
    // The loop runs forward from rangeStart and keeps the last match taken; e.g. "aa" in "aaa"
    // with from = 3 takes 0..2, then 1..3, and returns 1..3.
    Match best;
    int64_t pos = rangeStart;
    while (pos <= from) {
        QRegularExpressionMatch m = matchAt(pattern, subject, pos, options);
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
    return best;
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
            // Only one digit is read, so \12 is group 1 followed by "2".
            if (next.isDigit())
                out += match.groups.captured(next.digitValue());
            else if (next == u'n')
                out += QStringLiteral("\r\n");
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
            // Without a closing brace the $ is copied and the { is read next as plain text.
            if (close < 0) {
                out += c;
                continue;
            }
            const QString name = replacement.mid(i + 2, close - i - 2);
            bool number = false;
            // The whole name is tried as a number first, so ${12} reaches group 12, which $12
            // cannot.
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
        // A match that is not a whole word is dropped and the iterator goes on after its end, so
        // no start inside it is tried as find would.
        if (whole && !wholeWordAt(text, s, e, rangeStart, rangeEnd))
            continue;
        Replacement r{s, e - s, QString()};
        // Only a regular expression expands references, so only then is a Match built for expand's
        // groups.
        if (regex)
            r.text = expand(pattern, replacement, Match{s, e - s, std::move(m)});
        else
            r.text = replacement;
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<ByteRange> findAllBytes(const Pattern& pattern, QByteArrayView utf8, intptr_t rangeStart,
                                    intptr_t rangeEnd)
{
    // Positions are byte offsets into utf8; matches come back in ascending, non-overlapping order.
    std::vector<ByteRange> out;
    const intptr_t m = pattern.bytes.size();
    // An empty byte form means the pattern is not meant for this search; the check also keeps
    // needle[m - 1] below in bounds.
    if (!pattern.valid || m == 0)
        return out;
    const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
    const intptr_t size = utf8.size();
    rangeEnd = std::clamp<intptr_t>(rangeEnd, 0, size);
    rangeStart = std::clamp<intptr_t>(rangeStart, 0, rangeEnd);
    const auto* needle = reinterpret_cast<const unsigned char*>(pattern.bytes.constData());
    const bool fold = pattern.foldsAscii;
    const bool whole = pattern.options & WholeWords;
    // The needle was lowered in compile, so only the text byte is folded.
    const auto same = [fold](unsigned char a, unsigned char lowerNeedle) {
        return (fold ? asciiLower(a) : a) == lowerNeedle;
    };
    // Matches never overlap: a candidate before the end of the last match is passed over; so is one that
    // is no whole word, though it stops nothing behind it.
    intptr_t nextFree = rangeStart;
    const auto candidate = [&](intptr_t at) {
        if (at < nextFree)
            return;
        for (intptr_t i = 0; i < m; ++i)
            if (!same(text[at + i], needle[i]))
                return;
        if (!whole || wholeWordAtBytes(text, size, at, at + m, rangeStart, rangeEnd))
            out.push_back({at, m});
        // nextFree moves past every byte match, whole word or not.
        nextFree = at + m;
    };
    intptr_t pos = rangeStart;
#ifdef __SSE2__
    // Sixteen places at a time: only those where the first and the last byte fit are compared whole (an
    // ASCII letter of a caseless search is matched with its case bit set).
    const auto caseBit = [fold](unsigned char c) { return char(fold && c >= 'a' && c <= 'z' ? 0x20 : 0); };
    // With fold, a letter of the needle gets 0x20 set on the text side: 'A' (0x41) | 0x20 = 'a'
    // (0x61). Only A–Z land on a–z this way, and candidate still checks every hit byte by byte.
    const __m128i first = _mm_set1_epi8(char(needle[0]));
    const __m128i lastByte = _mm_set1_epi8(char(needle[m - 1]));
    const __m128i firstBit = _mm_set1_epi8(caseBit(needle[0]));
    const __m128i lastBit = _mm_set1_epi8(caseBit(needle[m - 1]));
    // The second load reads up to byte pos + m + 14, so a block runs only while pos + 15 + m ≤
    // rangeEnd; e.g. m = 3 and rangeEnd = 40 run blocks at 0 and 16 and leave 32 onward to the
    // loop below.
    for (; pos + 15 + m <= rangeEnd; pos += 16) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos)), firstBit);
        const __m128i b =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos + m - 1)), lastBit);
        // Bit i is set where byte pos + i equals the first needle byte and byte pos + i + m − 1
        // equals the last.
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastByte))));
        while (mask) {
            candidate(pos + std::countr_zero(mask));
            // Clearing the lowest bit visits the places in ascending order, which candidate's
            // nextFree test relies on.
            mask &= mask - 1;
        }
    }
#endif
    // The tail, or the whole range without SSE2, is tried one place at a time.
    for (; pos + m <= rangeEnd; ++pos)
        candidate(pos);
    return out;
}

// Replacements must come in ascending, non-overlapping order with offsets into `text`, as
// replaceAll gives them; the gaps between them are copied.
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
    // Each step covers a whole code point, two units above U+FFFF, so the word never splits a
    // surrogate pair; e.g. "a_b c" at offset 1 gives "a_b".
    while (start > 0 && isWordCharacter(codePointBefore(text, start)))
        start -= codePointBefore(text, start) > 0xFFFF ? 2 : 1;
    int64_t end = offset;
    while (end < text.size() && isWordCharacter(codePointAt(text, end)))
        end += codePointAt(text, end) > 0xFFFF ? 2 : 1;
    return text.mid(qsizetype(start), qsizetype(end - start));
}

} // namespace searchengine
