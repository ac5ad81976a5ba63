// The search core: plain searches become escaped expressions, so case, whole words and both directions
// work one way for every search. Replacing all of a plain text over a whole page finds it with Qt's
// text search where that finds what the expression would (the engine decides the doubtful words).
#include "text_search.h"

#include <algorithm>

namespace mirex {

TSearchPattern::TSearchPattern(const QString& text, const TSearchOptions& options) : text_(text), options_(options) {
    if (text.isEmpty()) {
        error_ = QStringLiteral("Nie podano szukanego tekstu.");
        return;
    }
    QString pattern = options.RegularExpression ? text : QRegularExpression::escape(text);
    const QString wordStart = QStringLiteral("(?<![\\w])(?:");
    if (options.WholeWords)
        pattern = wordStart + pattern + QStringLiteral(")(?![\\w])");
    QRegularExpression::PatternOptions po = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.CaseSensitive)
        po |= QRegularExpression::CaseInsensitiveOption;
    if (options.RegularExpression)
        po |= QRegularExpression::MultilineOption;
    re_ = QRegularExpression(pattern, po);
    if (!re_.isValid()) {
        // The offset counts in the user's expression, not in the whole-word wrapper.
        qsizetype offset = re_.patternErrorOffset();
        if (options.WholeWords)
            offset -= wordStart.size();
        offset = std::clamp<qsizetype>(offset, 0, text.size());
        error_ = QStringLiteral("Błędne wyrażenie regularne (pozycja %1): %2").arg(offset + 1).arg(re_.errorString());
    }
}

TSearchMatch TSearchPattern::findNext(const QString& text, qsizetype from) const {
    if (!isValid() || from > text.size())
        return {};
    from = std::max<qsizetype>(0, from);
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
    QRegularExpressionMatchIterator it = re_.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() > 0)
            out.push_back({m.capturedStart(), m.capturedLength()});
    }
    return out;
}

namespace {

// A replacement with "\1" ... "\9" and "$1" ... "$9" (and "\0" for the whole match) taken from
// `captured`, and "\n", "\t", "\r" and "\\" read as a line break, a tab, a carriage return and a
// backslash.
template <typename Captured>
QString expandReplacement(const QString& replacement, Captured captured) {
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if ((c == u'\\' || c == u'$') && i + 1 < replacement.size()) {
            const QChar n = replacement[i + 1];
            if (n.isDigit()) {
                out += captured(n.digitValue());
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

// The text a search looks for when it is a plain text after all: a plain search, or an expression
// without a character that means anything to the engine. Empty when it is a real expression, or when
// it holds a surrogate (a unit-by-unit search could then start inside a pair).
QString literalOf(const QString& pattern, const TSearchOptions& options) {
    QStringView body(pattern);
    if (options.WholeWords) {
        const QLatin1StringView open("(?<![\\w])(?:"), close(")(?![\\w])");
        if (!body.startsWith(open) || !body.endsWith(close))
            return {};
        body = body.sliced(open.size(), body.size() - open.size() - close.size());
    }
    QString literal;
    literal.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        QChar c = body[i];
        if (c.isSurrogate())
            return {};
        if (options.RegularExpression) {
            if (QStringView(u"\\^$.|?*+()[]{}").contains(c))
                return {};
        } else if (c == u'\\' && i + 1 < body.size()) {
            // The plain text was escaped character by character, a NUL as "\0".
            c = body[++i];
            if (c == u'0')
                c = QChar(u'\0');
            else if (c.isSurrogate())
                return {};
        }
        literal += c;
    }
    return literal;
}

// Whether a character is a word character of the expression engine, for ASCII only: `known` is false
// for the rest, whose classes only the engine decides.
bool asciiWordChar(QChar c, bool* known) {
    *known = c.unicode() < 0x80;
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

QString TSearchPattern::replacementFor(const QString& text, const TSearchMatch& match,
                                       const QString& replacement) const {
    if (!options_.RegularExpression)
        return replacement;
    const QRegularExpressionMatch m = re_.match(text, match.Start, QRegularExpression::NormalMatch,
                                                QRegularExpression::AnchorAtOffsetMatchOption);
    return expandReplacement(replacement, [&](int group) { return m.captured(group); });
}

QString TSearchPattern::replaceAll(const QString& text, const QString& replacement, int* count) const {
    if (count)
        *count = 0;
    if (!isValid())
        return text;
    const QStringView all(text);
    const QString literal = literalOf(re_.pattern(), options_);
    bool caseless = !options_.CaseSensitive;
    for (QChar c : literal)
        caseless = caseless && c.unicode() < 0x80;
    if (!literal.isEmpty() && (options_.CaseSensitive || caseless)) {
        // A plain text: found by Qt's text search, each match written once. Ignoring case, Qt folds the
        // text as the engine does for an ASCII text (letters in either case, and the long s and the
        // Kelvin sign as "s" and "k"); other texts take the engine's own way below.
        const Qt::CaseSensitivity cs = options_.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const qsizetype m = literal.size();
        std::vector<qsizetype> starts;
        for (qsizetype at = all.indexOf(literal, 0, cs); at >= 0; at = all.indexOf(literal, at, cs)) {
            if (options_.WholeWords) {
                bool knownBefore = true, knownAfter = true;
                const bool wordBefore = at > 0 && asciiWordChar(all[at - 1], &knownBefore);
                const bool wordAfter = at + m < all.size() && asciiWordChar(all[at + m], &knownAfter);
                bool whole = !wordBefore && !wordAfter;
                if (!knownBefore || !knownAfter) {
                    // The engine asked about the match and the character on each side of it (a pair
                    // of surrogates whole), not the whole text, which it would check from end to end.
                    qsizetype a = std::max<qsizetype>(0, at - 2), b = std::min(all.size(), at + m + 2);
                    if (a > 0 && all[a].isLowSurrogate())
                        --a;
                    if (b < all.size() && all[b - 1].isHighSurrogate())
                        ++b;
                    const QRegularExpressionMatch r = re_.match(all.sliced(a, b - a), at - a, QRegularExpression::NormalMatch,
                                                                QRegularExpression::AnchorAtOffsetMatchOption);
                    whole = r.hasMatch() && r.capturedStart() == at - a && r.capturedLength() == m;
                }
                if (!whole) {
                    ++at;
                    continue;
                }
            }
            starts.push_back(at);
            at += m;
        }
        if (starts.empty())
            return text;
        // A replacement naming the whole match is made for each match (ignoring case, matches differ).
        bool perMatch = false;
        for (qsizetype i = 0; options_.RegularExpression && i + 1 < replacement.size(); ++i)
            perMatch = perMatch || ((replacement[i] == u'\\' || replacement[i] == u'$') && replacement[i + 1].isDigit() &&
                                    replacement[i + 1].digitValue() == 0);
        QString fixed;
        if (!perMatch)
            fixed = options_.RegularExpression ? expandReplacement(replacement, [](int) { return QString(); }) : replacement;
        QString out;
        out.reserve(text.size() + qsizetype(starts.size()) * std::max<qsizetype>(0, fixed.size() - m));
        qsizetype from = 0;
        for (const qsizetype at : starts) {
            out += all.sliced(from, at - from);
            if (perMatch)
                out += expandReplacement(replacement, [&](int group) { return group == 0 ? all.sliced(at, m).toString() : QString(); });
            else
                out += fixed;
            from = at + m;
        }
        out += all.sliced(from);
        if (count)
            *count = int(starts.size());
        return out;
    }
    // An expression: one pass of the engine over the text, each match's replacement made from that
    // match. Empty matches replace nothing.
    int n = 0;
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = re_.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() == 0)
            continue;
        if (n == 0)
            out.reserve(text.size());
        out += all.sliced(from, m.capturedStart() - from);
        if (options_.RegularExpression)
            out += expandReplacement(replacement, [&](int group) { return m.captured(group); });
        else
            out += replacement;
        from = m.capturedEnd();
        ++n;
    }
    if (count)
        *count = n;
    if (n == 0)
        return text;
    out += all.sliced(from);
    return out;
}

} // namespace mirex
