// The text tools of the editor's Selection submenu as pure functions: each takes the selected text and
// gives the new text, the count of what it changed and the green notice the window shows. They do all
// the work on the text in one pass, so a tool on a large selection costs one read and one replace of the
// selection in the editor.
//
// Line breaks: CR LF and a lone LF both end a line, so the tools work on documents of either form; a CR
// that is not followed by LF is an ordinary character. New line breaks take the form of the text's first
// one (no tool adds a break to a text that has none).
//
// Every tool on an empty text changes nothing and gives no notice.
#pragma once

#include "EditDocument.h"

#include <QString>
#include <cstdint>

namespace texttools {

struct Result {
    QString text;         // the new text; equal to the input when nothing changed
    int32_t count = 0;    // characters, tags, lines or line breaks changed, as the notice says
    bool changed = false; // whether text differs from the input (the selection is replaced only then)
    QString notice;       // the status notice; empty for an empty input
    bool failed = false;  // the tool could not run (the notice says why; shown in red)
};

// The longest text a tool result may be (UTF-16 units): the foundation's strings hold no more.
inline constexpr int64_t kMaxResultLength = 0x7FFFFFFD;

Result toLowercase(const QString& text);
Result toUppercase(const QString& text);
// "&", "<" and ">" as entity references; double quotes stay.
Result encodeEntities(const QString& text);
// Every character as a decimal character reference, line breaks included; a character beyond U+FFFF is
// one reference. A selection whose references would not fit in kMaxResultLength fails and stays as it is.
// Line breaks (held as CR LF) become the references of the line break the file is written with.
Result encodeAllReferences(const QString& text, platform::LineBreak lineBreak = platform::LineBreak::CrLf);

// Flags of encloseLines.
inline constexpr int32_t EncloseEndInEmptyElement = 1; // end each line in an empty element instead

// Encloses every non-empty line in the element's start and end tags, or (EncloseEndInEmptyElement) ends it
// in the element: "<name />" when xhtml, else "<name>". Empty lines stay as they are and are not counted.
Result encloseLines(const QString& text, const QString& element, int32_t flags, bool xhtml);

Result removeTags(const QString& text);
// Every line break but a final one becomes a space.
Result removeLineBreaks(const QString& text);
// Repairs every CR CR LF into CR LF; only when there is none, each pair of line breaks becomes one.
Result removeDoubleLineBreaks(const QString& text);
// Runs of blank lines shrink to one blank line.
Result removeExtraBlankLines(const QString& text);
// Runs of line breaks shrink to one.
Result removeAllBlankLines(const QString& text);
// White space (not line breaks) before each line break. Before the end of the text too when endsAtLineEnd,
// that is when nothing but a line break or the document's end follows the selection; otherwise the
// white space there belongs to a line that goes on and is kept.
Result removeTrailingWhitespace(const QString& text, bool endsAtLineEnd);

// Flags of sortLines (the four sort commands pass 1, 3, 0 and 2).
inline constexpr int32_t SortCaseSensitive = 1;
inline constexpr int32_t SortDescending = 2;

// Sorts the lines; equal lines keep their order. A final line break stays final.
Result sortLines(const QString& text, int32_t flags);

} // namespace texttools
