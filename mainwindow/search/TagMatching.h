// The matching tag of the tag at the caret, and the end tag that completes a start tag just typed, as
// functions on the document's lines. Markup is read only as far as these two need: names are runs of
// letters, digits and ":" compared without case; comments, scripts and quoted values are not special.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace tagmatching {

// The document as lines without their line breaks.
struct Lines {
    int count = 0;
    std::function<QString(int)> line;
};

struct MatchResult {
    bool found = false;
    // Where the caret goes: the first character of the matching tag's name.
    int line = -1;
    int64_t character = -1;
    // The notice to show (green when found, red otherwise).
    QString notice;
};

// The tag at or before the caret on the caret's line, and its partner, counting nested elements of the
// same name on the way.
MatchResult findMatchingTag(const Lines& lines, int caretLine, int64_t caretCharacter);

// The element name whose end tag completes the text of a line before a ">" just typed, or empty when
// none should be inserted (an empty-element form, a comment end, a processing instruction, "</p>", a
// name `known` refuses).
QString endTagToComplete(const QString& lineBeforeGreaterThan, const std::function<bool(const QString&)>& known);

} // namespace tagmatching
