// The search core: plain searches become escaped expressions, so case, whole words and both directions
// work one way for every search.
#include "text_search.h"

namespace mirex {

// An empty search text records an error and returns before any expression is built.
TSearchPattern::TSearchPattern(const QString& text, const TSearchOptions& options) : options_(options) {
    if (text.isEmpty()) {
        error_ = QStringLiteral("Nie podano szukanego tekstu.");
        return;
    }
    // Plain text is escaped so that characters such as "." or "(" match literally.
    QString pattern = options.RegularExpression ? text : QRegularExpression::escape(text);
    // The non-capturing group makes the word checks enclose the whole expression. "a|b" is checked
    // as one unit, not "a" with a check only before it and "b" with one only after it.
    const QString wordStart = QStringLiteral("(?<![\\w])(?:");
    if (options.WholeWords)
        pattern = wordStart + pattern + QStringLiteral(")(?![\\w])");
    // Unicode properties make \w cover letters such as "ą", so whole-word checks count them as
    // word characters.
    QRegularExpression::PatternOptions po = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.CaseSensitive)
        po |= QRegularExpression::CaseInsensitiveOption;
    // Only user expressions get line-wise ^ and $; escaped plain text holds no anchors.
    if (options.RegularExpression)
        po |= QRegularExpression::MultilineOption;
    re_ = QRegularExpression(pattern, po);
    if (!re_.isValid()) {
        // The offset counts in the user's expression, not in the whole-word wrapper.
        qsizetype offset = re_.patternErrorOffset();
        if (options.WholeWords)
            offset -= wordStart.size();
        // An error inside the closing wrapper would lie past the user's text, so the clamp keeps
        // the 1-based position within that text.
        offset = std::clamp<qsizetype>(offset, 0, text.size());
        error_ = QStringLiteral("Błędne wyrażenie regularne (pozycja %1): %2").arg(offset + 1).arg(re_.errorString());
    }
}

TSearchMatch TSearchPattern::findNext(const QString& text, qsizetype from) const {
    if (!isValid() || from > text.size())
        return {};
    from = std::max<qsizetype>(0, from);
    // Each attempt matches against the whole text starting at offset at, so lookbehinds still see
    // the characters before it. Empty matches are stepped over one character at a time. Example:
    // "x*" on "abx" gives empty matches at 0 and 1, then "x" at 2.
    for (qsizetype at = from; at <= text.size();) {
        const QRegularExpressionMatch m = re_.match(text, at);
        if (!m.hasMatch())
            return {};
        // An empty match finds nothing to show or replace; look on.
        if (m.capturedLength() > 0)
            return {m.capturedStart(), m.capturedLength()};
        at = m.capturedStart() + 1;
    }
    return {};
}

TSearchMatch TSearchPattern::findPrevious(const QString& text, qsizetype before) const {
    if (!isValid())
        return {};
    before = std::clamp<qsizetype>(before, 0, text.size());
    // Matches are found forwards; the last one that starts before `before` and ends by it wins. Long
    // texts go in windows backwards so a match near the caret is found without reading everything.
    TSearchMatch best;
    // Windows grow to 4096, then 16384, then 65536 characters back from before. With before at
    // 10000, the second round already starts at 0 and scans everything. A match that starts before
    // before but ends after it is passed over.
    qsizetype window = 4096;
    qsizetype lo = before;
    while (lo > 0) {
        lo = std::max<qsizetype>(0, before - window);
        for (qsizetype at = lo; at < before;) {
            const TSearchMatch m = findNext(text, at);
            if (!m.found() || m.Start >= before)
                break;
            if (m.Start + m.Length <= before)
                best = m;
            at = m.Start + 1;
        }
        if (best.found())
            return best;
        window *= 4;
    }
    return best;
}

std::vector<TSearchMatch> TSearchPattern::findAll(const QString& text) const {
    std::vector<TSearchMatch> out;
    if (!isValid())
        return out;
    // Global matches never overlap. Empty ones are dropped, as in findNext.
    QRegularExpressionMatchIterator it = re_.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() > 0)
            out.push_back({m.capturedStart(), m.capturedLength()});
    }
    return out;
}

QString TSearchPattern::replacementFor(const QString& text, const TSearchMatch& match,
                                       const QString& replacement) const {
    if (!options_.RegularExpression)
        return replacement;
    // Matches again, anchored at the stored start, to recover the capture groups.
    const QRegularExpressionMatch m = re_.match(text, match.Start, QRegularExpression::NormalMatch,
                                                QRegularExpression::AnchorAtOffsetMatchOption);
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if ((c == u'\\' || c == u'$') && i + 1 < replacement.size()) {
            const QChar n = replacement[i + 1];
            if (n.isDigit()) {
                out += m.captured(n.digitValue());
                ++i;
                continue;
            }
            if (c == u'\\') {
                ++i;
                out += n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n == u'r' ? QChar(u'\r') : n;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString TSearchPattern::replaceAll(const QString& text, const QString& replacement, int* count) const {
    int n = 0;
    QString out;
    qsizetype at = 0;
    for (const TSearchMatch& m : findAll(text)) {
        out += QStringView(text).mid(at, m.Start - at);
        out += replacementFor(text, m, replacement);
        at = m.Start + m.Length;
        ++n;
    }
    if (count)
        *count = n;
    // With no match the original text is returned untouched, and count is set either way when
    // given.
    if (n == 0)
        return text;
    out += QStringView(text).mid(at);
    return out;
}

} // namespace mirex
