// The text tools, each one pass over its text (a large page must not take quadratic time).
#include "text_tools.h"

#include "code_pages.h"
#include "TextToolCore.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace mirex {

namespace {

// The one blank test shared by every tool here that trims or looks for blanks: line trimming, tag
// names and the XML head.
bool isBlank(QChar c) { return texttoolcore::isBlank(c, texttoolcore::Blank::UpToSpace); }

// A CR LF, a lone LF and a lone CR all end a line.
constexpr texttoolcore::Breaks kBreaks = texttoolcore::Breaks::Any;

// The lines as views of the text; `endsWithBreak` says whether the last line had a break. The tools
// over whole pages make no string per line.
std::vector<QStringView> lineViews(QStringView text, bool* endsWithBreak) {
    const std::vector<texttoolcore::Line> places = texttoolcore::splitLines(text, kBreaks);
    std::vector<QStringView> lines;
    lines.reserve(places.size());
    for (const texttoolcore::Line& l : places)
        lines.push_back(text.mid(l.start, l.length));
    *endsWithBreak = !places.empty() && places.back().breakLength > 0;
    return lines;
}

// The text split at line breaks of any kind, one string per line.
QStringList splitLines(const QString& text, bool* endsWithBreak) {
    QStringList lines;
    for (QStringView l : lineViews(text, endsWithBreak))
        lines << l.toString();
    return lines;
}

// Lines joined with the text's own line break, ended by one only when the input was.
QString joinLines(const QStringList& lines, const QString& lineBreak, bool endsWithBreak) {
    QString out = lines.join(lineBreak);
    // An empty list stays empty even when a trailing break was asked for, so no lone break is made
    // out of nothing.
    if (endsWithBreak && !lines.isEmpty())
        out += lineBreak;
    return out;
}

// As joinLines, written once into a string of the right size.
QString joinViews(const std::vector<QStringView>& lines, const QString& lineBreak, bool endsWithBreak) {
    // The reserved size counts one break per line, so it also covers the trailing break when
    // endsWithBreak adds it.
    qsizetype size = lineBreak.size() * qsizetype(lines.size());
    for (QStringView l : lines)
        size += l.size();
    QString out;
    out.reserve(size);
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k > 0)
            out += lineBreak;
        out += lines[k];
    }
    if (endsWithBreak && !lines.empty())
        out += lineBreak;
    return out;
}

QStringView trimmedView(QStringView line) {
    qsizetype a = 0, b = line.size();
    while (a < b && isBlank(line[a]))
        ++a;
    while (b > a && isBlank(line[b - 1]))
        --b;
    return line.mid(a, b - a);
}

QString trimmedLine(const QString& line) { return trimmedView(line).toString(); }

bool startsAt(const QString& text, qsizetype at, QLatin1StringView what, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    // True only when all of `what` lies in the text at `at`. Near the text's end, mid gives a
    // shorter view that does not compare equal.
    return QStringView(text).mid(at, what.size()).compare(what, cs) == 0 && at + what.size() <= text.size();
}

// The end (one past) of a special construct starting at `at` ("<!--", "<![", "<?" or "<!"): after its
// closing text, or the text's end when it has none.
qsizetype specialEnd(const QString& text, qsizetype at) {
    QLatin1StringView close(">");
    // "<!--" and "<![" are tried before the plain "<!", which keeps ">" as its close, so a comment
    // is not ended by a ">" inside it.
    if (startsAt(text, at, QLatin1StringView("<!--")))
        close = QLatin1StringView("-->");
    else if (startsAt(text, at, QLatin1StringView("<![")))
        close = QLatin1StringView("]>");
    else if (startsAt(text, at, QLatin1StringView("<?")))
        close = QLatin1StringView("?>");
    // The search for the close starts after the opening: 4 characters for a comment, 2 for the
    // rest. So "<!-->" is not closed by its own dashes: "-->" at 2 lies before 4, and the comment
    // runs to the next "-->" or to the end.
    const qsizetype from = at + (close.size() == 3 ? 4 : 2);
    // Clamping keeps the start in range when a construct begins in the last characters of the
    // text.
    const qsizetype e = text.indexOf(close, std::min(from, text.size()));
    return e < 0 ? text.size() : e + close.size();
}

// The special constructs ("<!" or "<?") of a text, found front to back. Each kind's next place is kept
// until the walk passes it, so a text with many of one kind and none of the other is searched once,
// not once per construct.
class SpecialFinder {
public:
    explicit SpecialFinder(const QString& text) : text_(text) {}
    // The next one at or after `from` (never less than the last call's), -1 when none.
    qsizetype next(qsizetype from) {
        // Both kinds are looked up and the nearer one is returned. A kind that is absent (-1)
        // simply yields to the other.
        const qsizetype a = find(bang_, QLatin1StringView("<!"), from);
        const qsizetype b = find(query_, QLatin1StringView("<?"), from);
        if (a < 0)
            return b;
        if (b < 0)
            return a;
        return std::min(a, b);
    }

private:
    qsizetype find(qsizetype& cached, QLatin1StringView what, qsizetype from) {
        // A cached place is searched again only once the walk has passed it. A -1 is kept for
        // good, since a string absent after one point is absent after any later one.
        if (cached == kUnknown || (cached >= 0 && cached < from))
            cached = text_.indexOf(what, from);
        return cached;
    }
    static constexpr qsizetype kUnknown = -2;
    const QString& text_;
    qsizetype bang_ = kUnknown;
    qsizetype query_ = kUnknown;
};

// One character's simple case mapping (no special casing): ASCII directly, the rest by Qt.
char16_t flipCase(char16_t c, bool upper) {
    // ASCII is mapped by arithmetic; other characters go through QChar's single-unit mapping.
    if (c < 0x80) {
        if (upper)
            return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c;
        return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
    }
    return upper ? QChar(c).toUpper().unicode() : QChar(c).toLower().unicode();
}

} // namespace

QString LineBreakOf(const QString& text, const QString& fallback) {
    return texttoolcore::lineBreakOf(text, kBreaks, fallback);
}

// ---------------------------------------------------------------- case

QString ChangeTextCase(const QString& text, int kind) {
    // Kinds 0 and 1 are full upper and lower case. Kinds 2 and 3 continue to the walk below, and
    // any other kind returns the text unchanged.
    switch (kind) {
    case 0: return texttoolcore::changeCase(text, true, texttoolcore::CaseMapping::Full);
    case 1: return texttoolcore::changeCase(text, false, texttoolcore::CaseMapping::Full);
    case 2:
    case 3: break;
    default: return text;
    }
    // The characters after which a capital letter follows: !?.()]}</\>"'
    const auto capitalAfter = [](char16_t c) {
        switch (c) {
        case u'!': case u'?': case u'.': case u'(': case u')': case u']': case u'}':
        case u'<': case u'/': case u'\\': case u'>': case u'"': case u'\'':
            return true;
        default:
            return false;
        }
    };
    // The text is lowered first, and then single characters are raised in place.
    QString out = texttoolcore::changeCase(text, false, texttoolcore::CaseMapping::Full);
    // Writing through data() gives this copy its own buffer, so the caller's text is not touched.
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    const qsizetype n = out.size();
    bool capital = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (capital)
            p[i] = flipCase(c, true);
        // The flag is set by the character just read and raises only the very next character,
        // whatever it is. With kind 2, "a.b" gives "A.B". Kind 3 also raises the character after
        // each space, so "ala ma" gives "Ala Ma".
        capital = capitalAfter(c) || (kind == 3 && c == u' ');
    }
    return out;
}

QString ChangeTagCase(const QString& text, bool upper) {
    QString out = text;
    const qsizetype n = out.size();
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    const QStringView all(out);
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = all.indexOf(u'<', i);
        if (lt < 0)
            break;
        // Comments and "<?...?>" blocks are passed whole: their "<" and ">" are not tags.
        if (startsAt(out, lt, QLatin1StringView("<!--")) || startsAt(out, lt, QLatin1StringView("<?"))) {
            i = specialEnd(out, lt);
            continue;
        }
        const qsizetype gt = all.indexOf(u'>', lt + 1);
        const qsizetype end = gt < 0 ? n : gt;
        // What the tag is, from the name after the "<" and any blanks: a "!" makes it a
        // declaration, "script" or "style" (in any case) a raw-text element.
        qsizetype nameStart = lt + 1;
        while (nameStart < end && isBlank(QChar(p[nameStart])))
            ++nameStart;
        // A declaration such as "<!DOCTYPE ...>" is passed unchanged, up to and including its ">".
        if (nameStart < end && p[nameStart] == u'!') {
            i = end + 1;
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < end && QChar(p[nameEnd]).isLetterOrNumber())
            ++nameEnd;
        // The name is compared by lowering each character against the lowercase ASCII word, so
        // "SCRIPT" and "Script" both match "script".
        const auto named = [&](QLatin1StringView what) {
            if (nameEnd - nameStart != what.size())
                return false;
            for (qsizetype k = 0; k < what.size(); ++k)
                if (flipCase(p[nameStart + k], false) != char16_t(what[k].unicode()))
                    return false;
            return true;
        };
        // Only double quotes are tracked. Values inside them keep their case: `<A HREF="X.html">`
        // lowered gives `<a href="X.html">`.
        bool quoted = false;
        // The closing ">" is included. An unclosed tag runs to the text's end, and k < n then
        // keeps the index inside the text.
        for (qsizetype k = lt; k <= end && k < n; ++k) {
            const char16_t c = p[k];
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted)
                p[k] = flipCase(c, upper);
        }
        i = end + 1;
        // Script and style contents are code: the next tag looked at is their end tag (a "/>" ending
        // the start tag does not change that).
        static constexpr QLatin1StringView rawText[][2] = {{QLatin1StringView("script"), QLatin1StringView("</script")},
                                                           {QLatin1StringView("style"), QLatin1StringView("</style")}};
        for (const auto& [raw, close] : rawText) {
            if (named(raw)) {
                // The scan jumps to the end tag, so the element's contents keep their case. The
                // end tag is then changed as the next tag, and with no end tag the rest of the
                // text is left as it is.
                const qsizetype e = all.indexOf(close, i, Qt::CaseInsensitive);
                i = e < 0 ? n : e;
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------- lines

QString SortLines(const QString& text, bool ascending) {
    // The core sorts with the locale's collation, ignoring case; descending is passed as the
    // reverse of `ascending`.
    return texttoolcore::sortLines(text, kBreaks, texttoolcore::Collation::LocaleIgnoringCase, !ascending);
}

QString DeleteSpaces(const QString& text) {
    // The result is never longer than the text, so it is written into a buffer of the text's size
    // and cut to length afterwards.
    QString out(text.size(), Qt::Uninitialized);
    QChar* d = out.data();
    qsizetype w = 0;
    // A space is dropped only when the character last written is also a space, so each run of
    // U+0020 shrinks to one. Tabs and other blanks are kept: "a   b" gives "a b".
    for (const QChar c : text)
        if (!(c == u' ' && w > 0 && d[w - 1] == u' '))
            d[w++] = c;
    out.truncate(w);
    return out;
}

QString DeleteEmptyLines(const QString& text) {
    return texttoolcore::dropBlankLines(text, kBreaks, texttoolcore::BlankLine::OnlyBlanks,
                                        texttoolcore::Blank::UpToSpace, 0, 0, texttoolcore::Rejoin::FirstBreak);
}

QString DeleteWhiteSpaces(const QString& text) {
    return texttoolcore::trimLines(text, kBreaks, texttoolcore::TrimStart | texttoolcore::TrimEnd,
                                   texttoolcore::Blank::UpToSpace, true, texttoolcore::Rejoin::FirstBreak);
}

QString RemovePolishLetters(const QString& text, const QString& source, const QString& target) {
    // Characters are paired by position, so the two strings must have the same length. Otherwise,
    // or when the source is empty, the text comes back unchanged.
    if (source.size() != target.size() || source.isEmpty())
        return text;
    // Characters outside the range of the source's are passed without a look into it.
    const auto [lo, hi] = std::minmax_element(source.cbegin(), source.cend());
    const char16_t low = lo->unicode(), high = hi->unicode();
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() < low || c.unicode() > high)
            continue;
        const qsizetype k = source.indexOf(c);
        if (k >= 0)
            c = target[k];
    }
    return out;
}

QString JoinParagraphs(const QString& text) {
    return texttoolcore::joinLines(text, kBreaks, QStringView(), false);
}

QString WrapLines(const QString& text, int maxLength) {
    // A limit of 0 or less wraps nothing.
    if (maxLength <= 0)
        return text;
    const QString lineBreak = LineBreakOf(text);
    bool endsWithBreak = false;
    // The pieces are kept as views of the lines, so no string is made until joinViews writes the
    // result once.
    const std::vector<QStringView> lines = lineViews(text, &endsWithBreak);
    std::vector<QStringView> out;
    out.reserve(lines.size());
    for (const QStringView line : lines) {
        qsizetype start = 0;
        const qsizetype n = line.size();
        auto blank = [&](qsizetype k) { return line[k] == u' ' || line[k] == u'\t'; };
        while (n - start > maxLength) {
            // The last break within the limit: a blank (which becomes the line break) or after a hyphen.
            qsizetype pieceEnd = -1, next = -1;
            // The scan goes back from the limit. A blank at k ends the piece before it and is
            // dropped; a hyphen at k-1 ends the piece after the hyphen. With a limit of 5, "ab
            // cd-efgh" gives "ab", "cd-" and "efgh".
            for (qsizetype k = start + maxLength; k > start && pieceEnd < 0; --k) {
                if (k < n && blank(k))
                    pieceEnd = k, next = k + 1;
                else if (line[k - 1] == u'-')
                    pieceEnd = k, next = k;
            }
            // A word longer than the limit runs to its end.
            for (qsizetype k = start + maxLength; k < n && pieceEnd < 0; ++k) {
                if (blank(k))
                    pieceEnd = k, next = k + 1;
                else if (line[k] == u'-')
                    pieceEnd = k + 1, next = k + 1;
            }
            // A rest with no blank or hyphen at all stays as one line, however long it is.
            if (pieceEnd < 0)
                break;
            // Blanks before the break are cut from the piece. On the other side only the one blank
            // at the break is skipped, so further blanks open the next line.
            while (pieceEnd > start && blank(pieceEnd - 1))
                --pieceEnd;
            out.push_back(line.mid(start, pieceEnd - start));
            start = next;
        }
        out.push_back(line.mid(start));
    }
    return joinViews(out, lineBreak, endsWithBreak);
}

// ---------------------------------------------------------------- tags and attributes

QString StripTags(const QString& text) {
    const QString lineBreak = LineBreakOf(text);
    // Special constructs go, each leaving a line break, and tags go; both in one walk written into one
    // result. A tag runs to the next ">", across the break a special construct left.
    QString kept;
    kept.reserve(text.size());
    bool inTag = false;
    // The inTag flag lives across calls. A tag begun before a special construct therefore
    // continues after it, and the line break left for the construct is swallowed when it falls
    // inside such a tag.
    const auto keep = [&](QStringView piece) {
        for (qsizetype i = 0; i < piece.size();) {
            if (inTag) {
                const qsizetype gt = piece.indexOf(u'>', i);
                if (gt < 0)
                    return;
                inTag = false;
                i = gt + 1;
                continue;
            }
            const qsizetype lt = piece.indexOf(u'<', i);
            // Text outside tags is copied up to the next "<". With no "<" the whole rest is kept,
            // and the piece ends outside any tag.
            kept += piece.sliced(i, (lt < 0 ? piece.size() : lt) - i);
            if (lt < 0)
                return;
            inTag = true;
            i = lt + 1;
        }
    };
    qsizetype at = 0;
    SpecialFinder specials(text);
    // Each construct is replaced by one line break; the text between constructs goes through keep.
    for (qsizetype s = specials.next(0); s >= 0; s = specials.next(at)) {
        keep(QStringView(text).mid(at, s - at));
        keep(lineBreak);
        at = specialEnd(text, s);
    }
    keep(QStringView(text).mid(at));
    // Empty lines go.
    bool endsWithBreak = false;
    std::vector<QStringView> lines = lineViews(kept, &endsWithBreak);
    // Lines that are empty or blank once trimmed are removed, including those left by removed
    // constructs.
    std::erase_if(lines, [](QStringView l) { return trimmedView(l).isEmpty(); });
    // The trailing break follows the original text, not the stripped one, whose last line may have
    // been removed.
    return joinViews(lines, lineBreak, text.endsWith(u'\n') || text.endsWith(u'\r'));
}

namespace {

// `text` holds `a` directly followed by `b`; found by a scan for `a`, which is fast, where a page's
// hundreds of thousands of tags make the general text search's setup count.
bool hasPair(QStringView text, QChar a, QChar b) {
    // A hit on `a` in the last position cannot have a follower, so the loop stops there.
    for (qsizetype k = text.indexOf(a); k >= 0 && k + 1 < text.size(); k = text.indexOf(a, k + 1))
        if (text[k + 1] == b)
            return true;
    return false;
}

// The buffers rebuildTag reuses from tag to tag.
struct TagBuffers {
    std::vector<QStringView> words;
    QString name;
};

// One start tag with attributes rebuilt (step 3 of StripAttributes), written at the end of `out`.
void rebuildTag(QString tag, bool keepListed, const QString& held, TagBuffers& buffers, QString& out) {
    // The tag is normalised so that each attribute becomes one word: no blank after "<", ">" as a
    // word of its own, "/>" kept together, and no blanks around "=".
    if (hasPair(tag, u'<', u' '))
        tag.replace(QLatin1StringView("< "), QLatin1StringView("<"));
    tag.replace(u'>', QStringLiteral(" >"));
    if (hasPair(tag, u'/', u' '))
        tag.replace(QLatin1StringView("/ >"), QLatin1StringView(" />"));
    // This is repeated because replace makes a single pass: "=  x" becomes "= x" after one pass
    // and "=x" after the next.
    while (hasPair(tag, u'=', u' '))
        tag.replace(QLatin1StringView("= "), QLatin1StringView("="));
    while (hasPair(tag, u' ', u'='))
        tag.replace(QLatin1StringView(" ="), QLatin1StringView("="));
    // Split at runs of ASCII blanks (tab, line feed, vertical tab, form feed, carriage return, space);
    // the words are views of the tag, and the kept ones are written out once.
    const auto blank = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    std::vector<QStringView>& words = buffers.words;
    words.clear();
    const QStringView all(tag);
    for (qsizetype k = 0; k < all.size();) {
        while (k < all.size() && blank(all[k]))
            ++k;
        const qsizetype from = k;
        while (k < all.size() && !blank(all[k]))
            ++k;
        if (k > from)
            words.push_back(all.mid(from, k - from));
    }
    if (words.empty()) {
        out += tag;
        return;
    }
    // Words without "=" that come after an attribute follow that attribute's decision. The second
    // half of `title="a b"` is kept or dropped with it. Words before the first attribute, such as
    // the tag name, are always kept.
    bool inAttribute = false;
    bool keeping = true;
    bool first = true;
    QString& name = buffers.name;
    for (size_t w = 0; w + 1 < words.size(); ++w) {
        const QStringView word = words[w];
        if (const qsizetype eq = word.indexOf(u'='); eq >= 0) {
            inAttribute = true;
            name.clear();
            for (QChar c : word.left(eq))
                name += c;
            // The name is lowered and given its "=" so that it is looked for in `held` as "name=".
            // With keepListed false, every attribute is dropped.
            name = std::move(name).toLower();
            name += u'=';
            keeping = keepListed && held.contains(name);
        } else if (!inAttribute) {
            keeping = true;
        }
        if (keeping) {
            if (!first)
                out += u' ';
            out += word;
            first = false;
        }
    }
    // The last word is always ">" or "/>", because ">" was split off above. It is written without
    // a blank before it: `<a href = "x" class="y">` with held "href=" gives `<a href="x">`.
    out += words.back();
}

// Tags rewritten in a piece of text outside special constructs.
void stripPiece(QStringView piece, bool keepListed, const QString& held, TagBuffers& buffers, QString& out) {
    qsizetype i = 0;
    while (i < piece.size()) {
        const qsizetype lt = piece.indexOf(u'<', i);
        if (lt < 0) {
            out += piece.mid(i);
            return;
        }
        out += piece.mid(i, lt - i);
        const qsizetype gt = piece.indexOf(u'>', lt + 1);
        const qsizetype end = gt < 0 ? piece.size() : gt + 1;
        // Only a tag that is rebuilt is copied out of the text: most tags of a page have no attributes.
        const QStringView tag = piece.mid(lt, end - lt);
        // Unclosed tags, tags without "=" and "<!" or "<?" constructs are copied unchanged.
        if (gt < 0 || !tag.contains(u'=') || hasPair(tag, u'<', u'!') || hasPair(tag, u'<', u'?'))
            out += tag;
        else
            rebuildTag(tag.toString(), keepListed, held, buffers, out);
        i = end;
    }
}

} // namespace

QString StripAttributes(const QString& text, bool keepListed, const QString& held) {
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    SpecialFinder specials(text);
    TagBuffers buffers;
    for (qsizetype s = specials.next(0); s >= 0; s = specials.next(at)) {
        stripPiece(QStringView(text).mid(at, s - at), keepListed, held, buffers, out);
        const qsizetype e = specialEnd(text, s);
        // Special constructs are copied exactly as they are, so attributes in comments or
        // processing instructions stay.
        out += QStringView(text).mid(s, e - s);
        at = e;
    }
    stripPiece(QStringView(text).mid(at), keepListed, held, buffers, out);
    return out;
}

// ---------------------------------------------------------------- delimiters

qsizetype MatchingOpenBracket(const QString& text, qsizetype close, QChar open, QChar closing) {
    int depth = 0;
    // The closing bracket at `close` counts as depth 1. In "(a(b))", with close at 5, depth goes
    // 1, 2, 1 and reaches 0 at index 0.
    for (qsizetype i = close; i >= 0; --i) {
        if (text[i] == closing)
            ++depth;
        else if (text[i] == open && --depth == 0)
            return i;
    }
    return -1;
}

TTextRange DelimitedRange(const QString& text, qsizetype caret, QString delimiters, bool inclusive) {
    // Fewer than three delimiters falls back to the default. The first is the opening and the
    // other two are the closings; when those two are equal, a bracket pair is matched.
    if (delimiters.size() < 3)
        delimiters = QStringLiteral("_\"'");
    const QChar d1 = delimiters[0], d2 = delimiters[1], d3 = delimiters[2];
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    qsizetype end = text.size();
    QChar opening = d1;
    // The end is the first closing at or after the caret, or the text's end. In quote mode, the
    // character found is also the opening that is searched for backwards.
    for (qsizetype i = caret; i < text.size(); ++i)
        if (text[i] == d2 || text[i] == d3) {
            end = i;
            if (d2 != d3)
                opening = text[i];
            break;
        }
    qsizetype start = caret;
    if (d2 == d3) {
        const qsizetype open = end < text.size() ? MatchingOpenBracket(text, end, d1, d2) : -1;
        start = open < 0 ? 0 : open + 1;
    } else {
        // In `say "hi" now` with the caret at 6, the end is the quote at 7 and the opening quote
        // is at 4, so the range is 5..7 ("hi"), or 4..8 when inclusive. With no opening found, the
        // range starts at the caret.
        const qsizetype open = caret > 0 ? text.lastIndexOf(opening, caret - 1) : -1;
        start = open < 0 ? caret : open + 1;
    }
    if (inclusive) {
        start = std::max<qsizetype>(0, start - 1);
        end = std::min(text.size(), end + 1);
    }
    // The end is never placed before the start, so a range is never negative.
    return {start, std::max(start, end)};
}

// ---------------------------------------------------------------- comments

TCommentMarkers CommentMarkersFor(const QString& language) {
    // Names are matched in upper case. Any language not listed gets HTML comment markers.
    const QString l = language.toUpper();
    if (l == u"CSS")
        return {{}, QStringLiteral("/*"), QStringLiteral("*/")};
    if (l == u"PHP" || l == u"JAVASCRIPT" || l == u"JS" || l == u"C" || l == u"JAVA")
        return {QStringLiteral("//"), QStringLiteral("/*"), QStringLiteral("*/")};
    if (l == u"SQL")
        return {QStringLiteral("--"), QStringLiteral("/*"), QStringLiteral("*/")};
    if (l == u"PERL" || l == u"PYTHON" || l == u"PROPERTIES" || l == u"APACHE" || l == u"INI")
        return {QStringLiteral("#"), {}, {}};
    if (l == u"VBSCRIPT")
        return {QStringLiteral("'"), {}, {}};
    if (l == u"BATCH")
        return {QStringLiteral("REM "), {}, {}};
    return {{}, QStringLiteral("<!--"), QStringLiteral("-->")};
}

QString ToggleLineComment(const QString& lines, const QString& language) {
    const TCommentMarkers m = CommentMarkersFor(language);
    bool endsWithBreak = false;
    QStringList list = splitLines(lines, &endsWithBreak);
    auto commented = [&](const QString& l) {
        const QString t = trimmedLine(l);
        return m.Line.isEmpty() ? t.startsWith(m.BlockStart) && t.endsWith(m.BlockEnd) : t.startsWith(m.Line.trimmed());
    };
    // Only non-blank lines count, and blank lines are left as they are. If every counted line is
    // commented, all are uncommented; otherwise every counted line gets a comment, even one that
    // already has one.
    bool all = true, any = false;
    for (const QString& l : list)
        if (!trimmedLine(l).isEmpty()) {
            any = true;
            all = all && commented(l);
        }
    if (!any)
        return lines;
    for (QString& l : list) {
        if (trimmedLine(l).isEmpty())
            continue;
        qsizetype indent = 0;
        // The marker goes after the leading spaces and tabs, so indentation is kept.
        while (indent < l.size() && (l[indent] == u' ' || l[indent] == u'\t'))
            ++indent;
        if (all) {
            if (m.Line.isEmpty()) {
                // The last end marker is removed before the first start marker, so the start's
                // position is still right. Then one blank is taken from each side, undoing the
                // blanks that commenting adds.
                l.remove(l.lastIndexOf(m.BlockEnd), m.BlockEnd.size());
                l.remove(l.indexOf(m.BlockStart), m.BlockStart.size());
                if (l.endsWith(u' '))
                    l.chop(1);
                if (l.size() > indent && l[indent] == u' ')
                    l.remove(indent, 1);
            } else {
                const QString mark = m.Line.trimmed();
                l.remove(indent, mark.size());
                // Taken together, the two branches remove the one blank after the marker whenever
                // there is one.
                if (l.size() > indent && l[indent] == u' ' && !m.Line.endsWith(u' '))
                    l.remove(indent, 1);
                else if (m.Line.endsWith(u' ') && l.size() > indent && l[indent] == u' ')
                    l.remove(indent, 1);
            }
        } else if (m.Line.isEmpty()) {
            l = l.left(indent) + m.BlockStart + u' ' + l.mid(indent) + u' ' + m.BlockEnd;
        } else {
            l.insert(indent, m.Line.endsWith(u' ') ? m.Line : m.Line + u' ');
        }
    }
    return joinLines(list, LineBreakOf(lines), endsWithBreak);
}

QString ToggleBlockComment(const QString& text, const QString& language) {
    TCommentMarkers m = CommentMarkersFor(language);
    if (m.BlockStart.isEmpty())
        return ToggleLineComment(text, language);
    const QString t = trimmedLine(text);
    if (t.startsWith(m.BlockStart) && t.endsWith(m.BlockEnd) && t.size() >= m.BlockStart.size() + m.BlockEnd.size()) {
        // Positions are taken in the untrimmed text, so blanks around the comment stay where they
        // are.
        const qsizetype a = text.indexOf(m.BlockStart);
        const qsizetype b = text.lastIndexOf(m.BlockEnd);
        QString inner = text.mid(a + m.BlockStart.size(), b - a - m.BlockStart.size());
        if (inner.startsWith(u' '))
            inner.remove(0, 1);
        if (inner.endsWith(u' '))
            inner.chop(1);
        return text.left(a) + inner + text.mid(b + m.BlockEnd.size());
    }
    return m.BlockStart + u' ' + text + u' ' + m.BlockEnd;
}

// ---------------------------------------------------------------- closing tags

QString AutoCloseTagFor(const QString& textBeforeCaret) {
    // Back to the nearest "<"; a ">" met first means the caret is in text, not in a tag.
    qsizetype lt = -1;
    // The backward walk stops at the first "<" or ">". A ">" met first means the caret stands
    // after a closed tag.
    for (qsizetype i = textBeforeCaret.size() - 1; i >= 0; --i) {
        const QChar c = textBeforeCaret[i];
        if (c == u'<') {
            lt = i;
            break;
        }
        if (c == u'>')
            return {};
    }
    if (lt < 0)
        return {};
    // The unfinished tag is closed with ">", and the loop then removes blanks after "<" and before
    // ">" until none are left.
    QString tag = textBeforeCaret.mid(lt) + u'>';
    for (;;) {
        const qsizetype before = tag.size();
        tag.replace(QLatin1StringView("< "), QLatin1StringView("<"));
        tag.replace(QLatin1StringView(" >"), QLatin1StringView(">"));
        if (tag.size() == before)
            break;
    }
    // Self-closing tags, end tags and "<?" constructs get no end tag.
    if (tag.contains(QLatin1StringView("/>")) || tag.contains(QLatin1StringView("</")) || tag.contains(QLatin1StringView("<?")))
        return {};
    qsizetype stop = -1;
    // The name runs to the first blank or to ">": `<div class="a"` gives "div" and returns
    // "</div>".
    for (qsizetype i = 1; i < tag.size(); ++i)
        if (isBlank(tag[i])) {
            stop = i;
            break;
        }
    if (stop < 0)
        stop = tag.indexOf(u'>');
    const QString name = tag.mid(1, stop - 1).toLower().trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1StringView("!")))
        return {};
    // Void elements take no end tag.
    static const QStringList voids = {
        QStringLiteral("area"), QStringLiteral("base"),  QStringLiteral("br"),    QStringLiteral("col"),
        QStringLiteral("embed"), QStringLiteral("hr"),   QStringLiteral("img"),   QStringLiteral("input"),
        QStringLiteral("link"), QStringLiteral("meta"),  QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr"),  QStringLiteral("basefont"), QStringLiteral("frame"),
        QStringLiteral("isindex")};
    if (voids.contains(name))
        return {};
    // Any other character in the name, such as a quote or "=", means no end tag.
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_' || c == u'.'))
            return {};
    return QStringLiteral("</") + name + u'>';
}

QString AutoCloseSlashFor(const QString& textBeforeCaret) {
    // This gives an answer only right after a typed "<".
    if (!textBeforeCaret.endsWith(u'<'))
        return {};
    // Walk the tags backwards, counting end tags, to the nearest start tag left open.
    QStringList pending;
    // Group 1 is the end tag's "/", group 2 the name and group 3 a self-closing "/".
    static const QRegularExpression tagRe(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9:_.-]*)[^<>]*?(/?)>"));
    QRegularExpressionMatchIterator it = tagRe.globalMatch(textBeforeCaret);
    QStringList open;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2).toLower();
        if (!m.captured(3).isEmpty())
            continue;
        if (m.captured(1).isEmpty()) {
            // Start tags are run through AutoCloseTagFor, without their ">", so void elements
            // never count as open.
            if (AutoCloseTagFor(m.captured(0).chopped(1)).isEmpty())
                continue; // void elements
            open << name;
        } else {
            // An end tag closes the last start tag of its name and every tag opened after it,
            // while an end tag with no open match is ignored. For "<ul><li>a</ul><p>x<" the answer
            // is "p>".
            const qsizetype k = open.lastIndexOf(name);
            if (k >= 0)
                open.erase(open.begin() + k, open.end());
        }
    }
    return open.isEmpty() ? QString() : open.back() + u'>';
}

// ---------------------------------------------------------------- small texts

QString FormatInsertDateTime(const QString& format, const QDateTime& when, bool english) {
    const QLocale locale = english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Polish, QLocale::Poland);
    // The locale's long and short time as Windows gives them (Qt's long form names the time zone).
    const QString longTime = english ? QStringLiteral("h:mm:ss AP") : QStringLiteral("HH:mm:ss");
    const QString shortTime = english ? QStringLiteral("h:mm AP") : QStringLiteral("HH:mm");
    const QDate d = when.date();
    const QTime t = when.time();
    QString out;
    // This gives the length of the run of one letter at i, in either case.
    auto run = [&](qsizetype i) {
        qsizetype k = i;
        while (k < format.size() && format[k].toLower() == format[i].toLower())
            ++k;
        return k - i;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        // A quoted part is copied without its quotes; with no closing quote it runs to the end of
        // the format.
        if (c == u'"' || c == u'\'') {
            const qsizetype e = format.indexOf(c, i + 1);
            out += format.mid(i + 1, (e < 0 ? format.size() : e) - i - 1);
            i = e < 0 ? format.size() : e + 1;
            continue;
        }
        const qsizetype n = run(i);
        // "d" and "dd" give the day's number, "ddd" and "dddd" the short and long day name. At
        // most four letters are used at once, so a fifth starts a new run.
        if (lc == u'd') {
            out += n >= 4   ? locale.dayName(d.dayOfWeek(), QLocale::LongFormat)
                   : n == 3 ? locale.dayName(d.dayOfWeek(), QLocale::ShortFormat)
                   : n == 2 ? QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'))
                            : QString::number(d.day());
            // With day 5, month 3 and 9:07, "dd.mm hh:nn" gives "05.03 09:07". Minutes are "n",
            // because "m" is always the month.
            i += std::min<qsizetype>(n, 4);
        } else if (lc == u'm') {
            out += n >= 4   ? locale.standaloneMonthName(d.month(), QLocale::LongFormat)
                   : n == 3 ? locale.standaloneMonthName(d.month(), QLocale::ShortFormat)
                   : n == 2 ? QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'))
                            : QString::number(d.month());
            i += std::min<qsizetype>(n, 4);
        } else if (lc == u'y') {
            // Three or more "y" give the full year; one or two give its last two digits,
            // zero-padded. The whole run is used.
            out += n >= 3 ? QString::number(d.year()) : QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'));
            i += n;
        } else if (lc == u'h' || lc == u'n' || lc == u's') {
            const int v = lc == u'h' ? t.hour() : lc == u'n' ? t.minute() : t.second();
            out += n >= 2 ? QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')) : QString::number(v);
            i += std::min<qsizetype>(n, 2);
        } else if (lc == u't') {
            // "t" gives the short time and "tt" the long time, in the formats chosen above.
            out += locale.toString(t, n >= 2 ? longTime : shortTime);
            i += std::min<qsizetype>(n, 2);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

int GoToLineTarget(const QString& answer, int lineCount) {
    lineCount = std::max(1, lineCount);
    bool ok = false;
    const int line = answer.trimmed().toInt(&ok);
    // A non-number or a line outside 1..lineCount goes to the last line. A lineCount of 0 or less
    // counts as 1.
    return ok && line >= 1 && line <= lineCount ? line : lineCount;
}

QString SearchTextFromSelection(const QString& selection) {
    const QString t = selection.trimmed();
    // A selection that still spans lines after trimming gives no search text. U+2029 is how Qt's
    // text cursor reports a paragraph break in selected text.
    if (t.contains(u'\n') || t.contains(u'\r') || t.contains(QChar(0x2029)))
        return {};
    return t;
}

QString SizeStatusText(qint64 bytes) {
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    // Kilobytes are bytes / 1024 with two decimals in Polish form: 1536 gives "Rozmiar: 1536 B
    // (1,50 KB)".
    return QStringLiteral("Rozmiar: %1 B (%2 KB)").arg(bytes).arg(polish.toString(double(bytes) / 1024.0, 'f', 2));
}

QString CaretStatusText(int column, int line) { return QStringLiteral("K: %1, W: %2").arg(column).arg(line); }

QString SearchResultLine(const QString& path, int line) { return path + QStringLiteral(" -> Linia: ") + QString::number(line); }

// ---------------------------------------------------------------- code pages

QString RewriteCodePageDeclaration(const QString& text, uint8_t source, uint8_t target) {
    // An empty text, a code page index above cpUtf16 or two equal pages leave the text unchanged.
    if (text.isEmpty() || source > cpUtf16 || target > cpUtf16 || source == target)
        return text;
    const QString targetName = target == cpWin1250 ? QStringLiteral("windows-1250") : CodePageNames().at(target);
    QString sourceNames = QRegularExpression::escape(CodePageNames().at(source));
    // For Windows-1250, several common names for it are matched, and every one of them is
    // rewritten.
    if (source == cpWin1250)
        sourceNames = QStringLiteral("win-1250|windows-1250|cp1250|x-cp1250");
    // The name after "charset=" (meta elements) or in "encoding=" (the XML declaration), quoted or not.
    const QRegularExpression re(QStringLiteral("((?:charset|encoding)\\s*=\\s*[\"']?)(%1)(?![\\w-])").arg(sourceNames),
                                QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Only the name itself, group 2, is replaced. The "charset=" or "encoding=" part and any
        // quote before it are copied as they were.
        out += QStringView(text).mid(at, m.capturedStart(2) - at);
        out += targetName;
        at = m.capturedEnd(2);
    }
    out += QStringView(text).mid(at);
    // An XML declaration at the head opens the text: a signature or blank lines before it go.
    qsizetype head = 0;
    while (head < out.size() && (isBlank(out[head]) || out[head] == QChar(0xFEFF)))
        ++head;
    // Leading blanks and U+FEFF characters are removed only when an XML declaration follows them;
    // otherwise the head of the text stays as it is.
    if (head > 0 && startsAt(out, head, QLatin1StringView("<?xml")))
        out.remove(0, head);
    return out;
}

} // namespace mirex
