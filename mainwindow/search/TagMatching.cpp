// Matching tags and end-tag completion on lines of text.
#include "TagMatching.h"

#include "TextConversions.h"

#include <algorithm>

namespace tagmatching {

namespace {

// Only letters, digits and ':' count, so in "<my-tag" the name read is "my".
bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == u':'; }

// The name that starts at `at` (a run of name characters).
QString nameAt(const QString& text, qsizetype at)
{
    // Gives an empty name when `at` is already past the end or on a non-name character, because
    // mid() then takes zero characters.
    qsizetype end = at;
    while (end < text.size() && isNameCharacter(text.at(end)))
        ++end;
    return text.mid(at, end - at);
}

// A tag opening at `lt` (text[lt] == '<'): whether it is an end tag, and its name (empty when "<" is
// not followed by a name).
struct TagHead {
    bool end = false;
    QString name;
    qsizetype nameStart = 0;
};

// nameStart skips the '/' of an end tag. For "</b>" at lt 0: end is true, nameStart is 2 and name
// is "b".
TagHead headAt(const QString& text, qsizetype lt)
{
    TagHead h;
    qsizetype at = lt + 1;
    if (at < text.size() && text.at(at) == u'/') {
        h.end = true;
        ++at;
    }
    h.nameStart = at;
    h.name = nameAt(text, at);
    return h;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Empty when nothing was nested. For depth 2 and name "div" it gives " - skipped 2 contained
// \"div\" " followed by MakePlural's wording for two elements.
QString skipped(int depth, const QString& name)
{
    if (depth <= 0)
        return QString();
    return QStringLiteral(" - skipped %1 contained \"%2\" ").arg(depth).arg(name) +
           MakePlural(u"element", depth).toQString();
}

MatchResult failed(const QString& notice)
{
    MatchResult r;
    r.notice = notice;
    return r;
}

} // namespace

// Finds the tag at or before the caret, then scans forward for its end tag or backward for its
// start tag. Along the way it counts same-named tags nested inside, so the nearest unnested
// partner is the one returned.
MatchResult findMatchingTag(const Lines& lines, int caretLine, int64_t caretCharacter)
{
    if (caretLine < 0 || caretLine >= lines.count)
        return failed(QStringLiteral("Can't find tag to search for."));
    const QString current = lines.line(caretLine);
    // The tag's "<": backwards from the character at the caret (the last one past the line's end).
    qsizetype lt = -1;
    // A caret past the line's end starts at the last character, and an empty line skips the loop.
    // A '<' must be followed by a letter or '/' to count, so "<3", "< " or a '<' ending the line
    // is passed over.
    for (qsizetype i = std::min<qsizetype>(qsizetype(caretCharacter), current.size() - 1); i >= 0; --i) {
        if (current.at(i) != u'<' || i + 1 >= current.size())
            continue;
        const QChar next = current.at(i + 1);
        if (next.isLetter() || next == u'/') {
            lt = i;
            break;
        }
    }
    if (lt < 0)
        return failed(QStringLiteral("Can't find tag to search for."));
    const TagHead tag = headAt(current, lt);

    if (!tag.end) {
        // The ">" that ends the start tag, perhaps on a later line.
        int line = caretLine;
        QString text = current;
        // Searching on from the end of the name gives the first '>' after the tag's name. Any
        // following lines are searched from their start.
        qsizetype gt = text.indexOf(u'>', tag.nameStart + tag.name.size());
        while (gt < 0) {
            if (++line >= lines.count)
                return failed(QStringLiteral("Can't find end of tag to search for - reached end of document."));
            text = lines.line(line);
            gt = text.indexOf(u'>');
        }
        // The last character before the ">" that is not white space, on this line or an earlier one.
        {
            // Steps back over white space and line breaks, but never above the caret line. This
            // way "<br\n  />" is still seen as self-closing.
            int l = line;
            QString t = text;
            qsizetype i = gt - 1;
            while (true) {
                while (i >= 0 && t.at(i).isSpace())
                    --i;
                if (i >= 0 || l <= caretLine)
                    break;
                t = lines.line(--l);
                i = t.size() - 1;
            }
            if (i >= 0 && t.at(i) == u'/')
                return failed(QStringLiteral("This tag has no end tag. It is in the form <") + tag.name +
                              QStringLiteral(" ... />"));
        }
        // depth counts same-named start tags still open after this one. deepest keeps the largest
        // depth reached, for the notice.
        int depth = 0, deepest = 0;
        qsizetype from = gt + 1;
        for (; line < lines.count; ++line, from = 0) {
            // The first pass reuses the line already loaded, because `from` there is gt + 1, at
            // least 1. Every later line starts at 0 and is read afresh.
            if (from == 0)
                text = lines.line(line);
            for (qsizetype i = text.indexOf(u'<', from); i >= 0; i = text.indexOf(u'<', i + 1)) {
                const TagHead h = headAt(text, i);
                // Names compare case-insensitively, so "</DIV>" closes "<div>". Heads with no
                // name, like "<!--", are ignored.
                if (!sameName(h.name, tag.name) || h.name.isEmpty())
                    continue;
                if (!h.end) {
                    deepest = std::max(deepest, ++depth);
                } else if (depth == 0) {
                    MatchResult r;
                    r.found = true;
                    r.line = line;
                    // The character points at the name's first letter, not at the '<'.
                    r.character = h.nameStart;
                    r.notice = QStringLiteral("Found possible matching end tag - </") + tag.name + u'>' +
                               skipped(deepest, tag.name) + u'.';
                    return r;
                } else {
                    --depth;
                }
            }
        }
        return failed(QStringLiteral("Can't find matching </") + tag.name +
                      QStringLiteral("> end tag - reached end of document."));
    }

    // An end tag: backwards from the character before its "<".
    int depth = 0, deepest = 0;
    QString text = current;
    // With the tag at column 0, before is -1 and the caret line is skipped.
    qsizetype before = lt - 1;
    for (int line = caretLine; line >= 0; --line) {
        if (line != caretLine) {
            text = lines.line(line);
            before = text.size() - 1;
        }
        // The loop stops at i == 0 instead of calling lastIndexOf with -1, because a from of -1
        // makes Qt search again from the string's end.
        for (qsizetype i = before < 0 ? -1 : text.lastIndexOf(u'<', before); i >= 0;
             i = i == 0 ? -1 : text.lastIndexOf(u'<', i - 1)) {
            const TagHead h = headAt(text, i);
            if (!sameName(h.name, tag.name) || h.name.isEmpty())
                continue;
            if (h.end) {
                deepest = std::max(deepest, ++depth);
            } else if (depth == 0) {
                MatchResult r;
                r.found = true;
                r.line = line;
                r.character = h.nameStart;
                r.notice = QStringLiteral("Found possible matching start tag - <") + tag.name + u'>' +
                           skipped(deepest, tag.name) + u'.';
                return r;
            } else {
                --depth;
            }
        }
    }
    return failed(QStringLiteral("Can't find matching <") + tag.name +
                  QStringLiteral("> start tag - reached top of document."));
}

// Returns the name of a start tag left open at the end of the text. Both "<div" and "<div class"
// give "div" when known accepts it. Text like "<br /" or "<div>x" gives an empty string.
QString endTagToComplete(const QString& text, const std::function<bool(const QString&)>& known)
{
    qsizetype last = text.size() - 1;
    while (last >= 0 && text.at(last).isSpace())
        --last;
    if (last >= 0 && text.at(last) == u'/')
        return QString();
    // "<!--" ends in '-' and "<a>" ends in '>', so neither offers a completion.
    if (text.endsWith(u'-') || text.endsWith(u'>'))
        return QString();
    const qsizetype lt = text.lastIndexOf(u'<');
    if (lt < 0)
        return QString();
    qsizetype end = lt + 1;
    while (end < text.size() && text.at(end).isLetterOrNumber())
        ++end;
    if (end == lt + 1)
        return QString();
    // The name must run to the end of the text or be followed by white space. "</div" fails
    // earlier, since '/' stops the name at zero length.
    if (end < text.size() && !text.at(end).isSpace())
        return QString();
    const QString name = text.mid(lt + 1, end - lt - 1);
    // With no known callback set, nothing is completed.
    return known && known(name) ? name : QString();
}

} // namespace tagmatching
