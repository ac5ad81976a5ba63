// The Selection submenu's text tools; see TextTools.h.
#include "TextTools.h"

#include "StrStoreW.h"
#include "TextConversions.h"
#include "TextToolCore.h"

#include <vector>

namespace texttools {
namespace {

// A CR that is not followed by LF is an ordinary character here.
constexpr texttoolcore::Breaks kBreaks = texttoolcore::Breaks::CrLfOrLf;

// Gives the length of the line break that starts at i under the CR LF or LF rule above, or 0 when
// none starts there. Callers copy that many units or skip them.
qsizetype breakAt(const QString& s, qsizetype i) {
    return texttoolcore::breakAt(s, i, kBreaks);
}

// The noun carries its own leading space, because MakePlural's result is appended straight after
// the digits.
QString counted(int32_t count, const char16_t* noun) {
    return QString::number(count) + MakePlural(noun, count).toQString();
}

// Sets changed by comparing with the input, so a tool that hands back an equal text never replaces
// the selection, whatever its count.
Result finish(const QString& input, QString text, int32_t count, QString notice) {
    Result r;
    r.changed = text != input;
    r.text = std::move(text);
    r.count = count;
    r.notice = std::move(notice);
    return r;
}

// Leaves count at 0, changed false and notice empty, as the header promises for an empty input.
// tooLarge also starts from this.
Result unchanged(const QString& input) {
    Result r;
    r.text = input;
    return r;
}

// Views the QString's own UTF-16 buffer without copying, so the view is only good while s lives
// unchanged.
std::u16string_view wideView(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())};
}

// Qt's non-const data() detaches s first, so the pointer writes into s alone. Used to fill strings
// made with Qt::Uninitialized.
char16_t* writable(QString& s) {
    return reinterpret_cast<char16_t*>(s.data());
}

// Keeps the input as the text, so nothing is replaced, and sets failed so the notice shows in red.
Result tooLarge(const QString& input, QString notice) {
    Result r = unchanged(input);
    r.failed = true;
    r.notice = std::move(notice);
    return r;
}

Result changeCase(const QString& text, bool lower) {
    if (text.isEmpty()) return unchanged(text);
    // Checked before mapping, so an oversized selection fails without building a result.
    if (text.size() > kMaxResultLength)
        return tooLarge(text, QStringLiteral("The selection is too large to change. Select less text and try again."));
    int32_t n = 0;
    QString out = texttoolcore::changeCase(text, !lower, texttoolcore::CaseMapping::UnitForUnit, &n);
    const char* which = lower ? "lowercase." : "uppercase.";
    // Returns the input itself rather than the mapped copy, so changed stays false.
    if (n == 0) return finish(text, text, 0, QStringLiteral("No characters were changed to ") + which);
    return finish(text, std::move(out), n, counted(n, u" character") + " changed to " + which);
}

// Shrinks every run of consecutive line breaks longer than keep to its first keep breaks (in lines: a
// run of empty lines keeps keep - 1 of them, or keep when it opens the text); the count is the number
// of breaks taken out.
Result shrinkBreakRuns(const QString& text, int keep) {
    if (text.isEmpty()) return unchanged(text);
    int32_t removed = 0;
    // keep - 1 and keep are the blank lines kept inside the text and at its opening. With keep 2,
    // "a\n\n\n\nb" keeps its first two breaks, giving "a\n\nb" with removed 2. With keep 1,
    // "a\n\nb" becomes "a\nb" with removed 1.
    QString out = texttoolcore::dropBlankLines(text, kBreaks, texttoolcore::BlankLine::Empty,
                                               texttoolcore::Blank::WideSpace, keep - 1, keep,
                                               texttoolcore::Rejoin::KeepEachBreak, &removed);
    if (removed == 0) return finish(text, text, 0, QStringLiteral("No blank lines removed."));
    return finish(text, out, removed, counted(removed, u" blank line") + " removed.");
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
    // Only measures, also counting the characters it would change into n. The int64_t length can
    // exceed kMaxResultLength without overflowing.
    const int64_t length = EncodedEntitiesLength(source, 0, &n);
    // Tested before the size, so a text without any character to change reports "no characters"
    // rather than failing as too large.
    if (n == 0) return finish(text, text, 0, QStringLiteral("No characters were changed to entities."));
    if (length > kMaxResultLength)
        return tooLarge(text, QStringLiteral("The selection is too large to change to entities. Select less text and try again."));
    // The units are uninitialized, so the writer must fill exactly length units. It gets the same
    // source and offset as the measurement so that it does.
    QString out(qsizetype(length), Qt::Uninitialized);
    WriteEncodedEntities(source, 0, writable(out));
    return finish(text, std::move(out), n, counted(n, u" character") + " changed to entities.");
}

Result encodeAllReferences(const QString& given, platform::LineBreak lineBreak) {
    if (given.isEmpty()) return unchanged(given);
    QString text = given;
    // The text holds breaks as CR LF, so only the other two file forms need rewriting. With LF,
    // "a\r\nb" becomes "a\nb" and so encodes as "&#97;&#10;&#98;".
    if (lineBreak != platform::LineBreak::CrLf)
        text.replace(QLatin1String("\r\n"), lineBreak == platform::LineBreak::Lf ? QStringLiteral("\n") : QStringLiteral("\r"));
    // "&#", the decimal digits and ";" per character: measured first, so a huge selection fails plainly
    // instead of running out of room half-way, and written once into a string of the right size.
    const std::u16string_view source = wideView(text);
    const int64_t length = NumericReferencesLength(source);
    // The failure carries given, not the rewritten copy, so the selection stays exactly as it was.
    if (length > kMaxResultLength)
        return tooLarge(given, QStringLiteral("The selection is too large to change to character references. Select less text and try again."));
    QString out(qsizetype(length), Qt::Uninitialized);
    int32_t n = 0;
    WriteNumericReferences(source, writable(out), &n);
    // n comes from the writer, not the measurement, and finish compares against given rather than
    // the rewritten text.
    return finish(given, std::move(out), n, counted(n, u" character") + " changed to character references.");
}

Result encloseLines(const QString& text, const QString& element, int32_t flags, bool xhtml) {
    if (text.isEmpty()) return unchanged(text);
    // In this mode before stays empty, so each non-empty line only gains the element after it.
    const bool endIn = flags & EncloseEndInEmptyElement;
    QString before, after;
    if (!endIn) {
        before = QStringLiteral("<") + element + QStringLiteral(">");
        after = QStringLiteral("</") + element + QStringLiteral(">");
    } else {
        after = QStringLiteral("<") + element + (xhtml ? QStringLiteral(" />") : QStringLiteral(">"));
    }
    const std::vector<texttoolcore::Line> lines = texttoolcore::splitLines(text, kBreaks);
    QString out;
    // The reserve is exact when every line is non-empty and a little too large otherwise.
    out.reserve(text.size() + qsizetype(lines.size()) * (before.size() + after.size()));
    int32_t enclosed = 0;
    for (const texttoolcore::Line& line : lines) {
        // An empty line gets no tags and no count; only its break is copied below.
        if (line.length > 0) {
            out += before;
            out += QStringView(text).mid(line.start, line.length);
            out += after;
            ++enclosed;
        }
        // Copies the line's own break unchanged. A last line without a break has breakLength 0 and
        // adds nothing.
        out += QStringView(text).mid(line.start + line.length, line.breakLength);
    }
    // The total includes empty lines. "a\r\n\r\nb" has three lines and two enclosed, so the notice
    // starts "2 out of 3".
    const int32_t total = int32_t(lines.size());
    QString notice = QString::number(enclosed) + " out of " + counted(total, u" line") +
                     (endIn ? " affected." : " enclosed.");
    return finish(text, out, enclosed, notice);
}

Result removeTags(const QString& text) {
    if (text.isEmpty()) return unchanged(text);
    // Tags are removed in place in this copy; removeTags returns how many went.
    StrStoreW s(text);
    int32_t n = s.removeTags();
    if (n == 0) return finish(text, text, 0, QStringLiteral("No tags removed."));
    return finish(text, s.toQString(), n, counted(n, u" tag") + " removed.");
}

Result removeLineBreaks(const QString& text) {
    if (text.isEmpty()) return unchanged(text);
    int32_t n = 0;
    // n is the number of breaks turned into spaces.
    QString out = texttoolcore::joinLines(text, kBreaks, u" ", true, &n);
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
        // i + 2 < size makes sure all three units exist before reading them. "a\r\r\nb" becomes
        // "a\r\nb" with n 1, and the pair pass below is then skipped.
        if (text[i] == u'\r' && i + 2 < text.size() && text[i + 1] == u'\r' && text[i + 2] == u'\n') {
            out += QStringLiteral("\r\n");
            i += 3;
            ++n;
        } else {
            out += text[i++];
        }
    }
    if (n == 0) {
        // The first pass copied the whole text, so the pair pass starts from an empty string.
        out.clear();
        for (qsizetype i = 0; i < text.size();) {
            // A lone CR has no length here, so it is copied as an ordinary character.
            qsizetype first = breakAt(text, i);
            if (!first) {
                out += text[i++];
                continue;
            }
            // The first break is kept. A second one directly after it is skipped, so breaks go by
            // pairs, not runs: "a\n\n\nb" becomes "a\n\nb" with n 1.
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
    int32_t changedLines = 0;
    // endsAtLineEnd decides whether white space at the very end of the selection is trimmed too.
    QString out = texttoolcore::trimLines(text, kBreaks, texttoolcore::TrimEnd, texttoolcore::Blank::WideSpace,
                                          endsAtLineEnd, texttoolcore::Rejoin::KeepEachBreak, &changedLines);
    if (changedLines == 0) return finish(text, text, 0, QStringLiteral("No lines changed."));
    // The count reaches Result but not the notice.
    return finish(text, out, changedLines, QStringLiteral("Whitespace characters removed."));
}

Result sortLines(const QString& text, int32_t flags) {
    if (text.isEmpty()) return unchanged(text);
    // Case-insensitive unless flag 1 is set. Flags 3, for example, sort case-sensitively and
    // descending.
    const auto collation = (flags & SortCaseSensitive) ? texttoolcore::Collation::CodeUnits
                                                       : texttoolcore::Collation::CodeUnitsIgnoringCase;
    int32_t n = 0;
    QString out = texttoolcore::sortLines(text, kBreaks, collation, flags & SortDescending, &n);
    // The notice is given even when the order did not change; changed then stays false.
    return finish(text, out, n, counted(n, u" line") + " sorted.");
}

} // namespace texttools
