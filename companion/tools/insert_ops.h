// The text insertion operations of the companion's editor: wrap the selection in an element, put
// fixed text around it, insert an entity, turn selected lines into elements, and the anchor insert.
// Each operation is a pure function that computes the text and where the caret or selection goes
// inside it (in offsets of that text), plus one apply step on the editor view, which speaks the same
// UTF-16 offsets.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class EditView;
}

namespace mirex {

// The last insert, which the repeat command makes again.
struct TLastPack {
    uint8_t Kind = 255; // 0 element wrap, 1 lines to elements, 2 entity pattern, 255 nothing yet
    QString Name;       // element, item element or entity name, as the caller gave it
    QString Text;       // attributes, container element or pattern
    uint8_t Option = 0; // end tag (kind 0) or the option byte (kind 1)
    int Mode = 0;       // caret offset (kind 0)
};

constexpr uint8_t kLastInsertWrap = 0;
constexpr uint8_t kLastInsertLines = 1;
constexpr uint8_t kLastInsertEntity = 2;
constexpr uint8_t kLastInsertNone = 255;

extern TLastPack LastInsert;

// What an operation puts in place of the selection, and what it selects afterwards: the range
// [selStart, selStart + selLength) of text, in QString offsets (an empty range is the caret).
struct TInsertion {
    QString text;
    qsizetype selStart = 0;
    qsizetype selLength = 0;
};

// What the operations need to know of the editor.
struct TInsertContext {
    QString selection;           // the selected text, empty when nothing is selected
    int caretColumn = 0;         // column where the insertion starts
    int indentWidth = 4;         // the editor's indent width
    int tabWidth = 4;            // the editor's tab width
    QString eol = QStringLiteral("\r\n"); // the document's line break
};

// Pure forms (they do not touch LastInsert). A line break inside Before and After is written "\n"
// and becomes the document's line break.
TInsertion ComputeWrapSelectionInTag(const TInsertContext &ctx, QString Name, QString Attrs, bool HasEnd,
                                     int CaretBack, bool Lower);
TInsertion ComputeSurroundSelection(const TInsertContext &ctx, const QString &Name, const QString &Before,
                                    const QString &After, bool ReplaceSelection);
TInsertion ComputeInsertEntity(const QString &Name, const QString &Pattern);
TInsertion ComputeLinesToElements(const TInsertContext &ctx, QString Item, QString Container);

// Asks the user for a text (caption, prompt, preset); no value on Cancel.
using TAskText = std::function<std::optional<QString>(const QString &caption, const QString &prompt,
                                                      const QString &preset)>;

// The operations on an editor.
namespace InsertOps {
TInsertContext ContextOf(platform::EditView &editor);
void Apply(platform::EditView &editor, const TInsertion &insertion);

void WrapSelectionInTag(platform::EditView &editor, const QString &Name, const QString &Attrs, bool HasEnd,
                        int CaretBack, bool Lower);
void SurroundSelection(platform::EditView &editor, const QString &Name, const QString &Before, const QString &After,
                       bool ReplaceSelection);
void InsertEntity(platform::EditView &editor, const QString &Name, const QString &Pattern);
void LinesToElements(platform::EditView &editor, const QString &Item, const QString &Container, uint8_t Option);
void InsertAnchor(platform::EditView &editor, const TAskText &ask);
// Repeats LastInsert; false when there is nothing to repeat.
bool RepeatLastInsert(platform::EditView &editor);
} // namespace InsertOps

} // namespace mirex
