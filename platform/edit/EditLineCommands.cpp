// Line commands, zoom, folds, line bookmarks and call tips on the Scintilla widget inside a view.
#include "EditLineCommands.h"

#include "EditDocument.h"

#include <algorithm>
#include "EditView.h"
#include "EditWidget.h"

namespace platform {

namespace {
using SB = QsciScintillaBase;
// Index of the margin whose width setSymbolMarginWidth sets.
constexpr int kSymbolMargin = 1;
}  // namespace

void duplicateLine(EditView &view) { scintillaOf(view)->SendScintilla(SB::SCI_LINEDUPLICATE); }

namespace {
void indentLines(QsciScintilla *sci, bool indent)
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    if (sci->hasSelectedText()) {
        sci->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        // A selection that ends at a line's start does not take that line.
        if (indexTo == 0 && lineTo > lineFrom)
            --lineTo;
    } else {
        sci->getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
    }
    // This call and endUndoAction make all the per-line indents one undo step, so a single undo
    // takes back the whole block.
    sci->beginUndoAction();
    for (int line = lineFrom; line <= lineTo; ++line)
        indent ? sci->indent(line) : sci->unindent(line);
    sci->endUndoAction();
}
}  // namespace

void indentSelection(EditView &view) { indentLines(scintillaOf(view), true); }
void unindentSelection(EditView &view) { indentLines(scintillaOf(view), false); }
void zoomIn(EditView &view) { scintillaOf(view)->zoomIn(); }
void zoomOut(EditView &view) { scintillaOf(view)->zoomOut(); }

void toggleAllFolds(EditView &view)
{
    QsciScintilla *sci_ = scintillaOf(view);
    // Styles the whole document, from position 0 to the end (-1), so the lexer has set the fold
    // levels of every line before any folding is done.
    sci_->SendScintilla(SB::SCI_COLOURISE, 0ul, -1L);
    // With false, foldAll works on the top-level folds only and not on their children.
    sci_->foldAll(false);
}

void toggleFoldAt(EditView &view, int line)
{
    QsciScintilla *sci_ = scintillaOf(view);
    sci_->SendScintilla(SB::SCI_COLOURISE, 0ul, -1L);
    sci_->foldLine(line);
}

void toggleLineBookmark(EditView &view, int line)
{
    QsciScintilla *sci_ = scintillaOf(view);
    // Lines outside the document are ignored, so no marker is ever added past the last line.
    if (line < 0 || line >= sci_->lines())
        return;
    if (hasLineBookmark(view, line))
        sci_->markerDelete(line, kLineBookmarkMarker);
    else
        sci_->markerAdd(line, kLineBookmarkMarker);
}

bool hasLineBookmark(const EditView &view, int line)
{
    QsciScintilla *sci_ = scintillaOf(view);
    // markersAtLine returns a bit mask of the markers on the line, and marker 18 is bit 18.
    return (sci_->markersAtLine(line) & (1u << kLineBookmarkMarker)) != 0;
}

int nextLineBookmark(const EditView &view, int line)
{
    QsciScintilla *sci_ = scintillaOf(view);
    // The search starts at line + 1, so a bookmark on `line` itself is never returned.
    return sci_->markerFindNext(line + 1, 1u << kLineBookmarkMarker);
}

int previousLineBookmark(const EditView &view, int line)
{
    QsciScintilla *sci_ = scintillaOf(view);
    return line <= 0 ? -1 : sci_->markerFindPrevious(line - 1, 1u << kLineBookmarkMarker);
}

void clearLineBookmarks(EditView &view) { QsciScintilla *sci_ = scintillaOf(view); sci_->markerDeleteAll(kLineBookmarkMarker); }

void setSymbolMarginWidth(EditView &view, int pixels) { QsciScintilla *sci_ = scintillaOf(view); sci_->setMarginWidth(kSymbolMargin, pixels); }

void showCallTip(EditView &view, int64_t offset, const QString &text)
{
    QsciScintilla *sci_ = scintillaOf(view);
    // Without a document there is no mapping from UTF-16 offsets to editor positions, so nothing
    // is shown. Empty text also shows nothing.
    if (!view.editDocument() || text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    // The editor wants a byte position, so the UTF-16 offset is mapped through the document's
    // positions, and the tip text is passed as UTF-8.
    sci_->SendScintilla(SB::SCI_CALLTIPSHOW, static_cast<unsigned long>(view.editDocument()->positions().positionFromOffset(offset)),
                        utf8.constData());
}

void cancelCallTip(EditView &view) { QsciScintilla *sci_ = scintillaOf(view); sci_->SendScintilla(SB::SCI_CALLTIPCANCEL); }
bool isCallTipActive(const EditView &view) { QsciScintilla *sci_ = scintillaOf(view); return sci_->SendScintilla(SB::SCI_CALLTIPACTIVE) != 0; }
void showCompletionList(EditView &view, int typedLength, const QStringList &items)
{
    QsciScintilla *sci_ = scintillaOf(view);
    const EditDocument *doc = view.editDocument();
    if (!doc || items.isEmpty())
        return;
    const int64_t caret = view.caretOffset();
    const intptr_t to = doc->positions().positionFromOffset(caret);
    // The start is clamped at offset 0, so a typedLength larger than the caret offset can't go
    // negative. For example, caret 3 with typedLength 5 gives from = position of offset 0.
    const intptr_t from = doc->positions().positionFromOffset(std::max<int64_t>(0, caret - typedLength));
    // Items never hold the separator; the list keeps the order given (the caller sorts it).
    constexpr char kSeparator = '\n';
    sci_->SendScintilla(SB::SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>(kSeparator));
    // This and the next call make matching against the typed text ignore case.
    sci_->SendScintilla(SB::SCI_AUTOCSETIGNORECASE, 1ul);
    sci_->SendScintilla(SB::SCI_AUTOCSETCASEINSENSITIVEBEHAVIOUR, static_cast<unsigned long>(SB::SC_CASEINSENSITIVEBEHAVIOUR_IGNORECASE));
    // With the custom order the editor keeps the list as given and does not sort it.
    sci_->SendScintilla(SB::SCI_AUTOCSETORDER, static_cast<unsigned long>(SB::SC_ORDER_CUSTOM));
    // With auto-hide on, the list goes when no item matches the typed text any more.
    sci_->SendScintilla(SB::SCI_AUTOCSETAUTOHIDE, 1ul);
    // With this off, even a single item is shown as a list and is not inserted at once.
    sci_->SendScintilla(SB::SCI_AUTOCSETCHOOSESINGLE, 0ul);
    // With this on, the list is cancelled when the caret moves back before the start of the typed
    // text.
    sci_->SendScintilla(SB::SCI_AUTOCSETCANCELATSTART, 1ul);
    sci_->SendScintilla(SB::SCI_AUTOCSETDROPRESTOFWORD, 0ul);
    // An item holding '\n' would be split into several entries, so such items are dropped.
    QStringList clean;
    for (const QString &item : items)
        if (!item.contains(QLatin1Char(kSeparator)))
            clean << item;
    const QByteArray list = clean.join(QLatin1Char(kSeparator)).toUtf8();
    // The length passed is in bytes (to - from), not UTF-16 units, because the editor counts the
    // typed text in its own UTF-8 positions.
    sci_->SendScintilla(SB::SCI_AUTOCSHOW, static_cast<unsigned long>(to - from), list.constData());
}

bool isCompletionListActive(const EditView &view)
{
    return scintillaOf(view)->SendScintilla(SB::SCI_AUTOCACTIVE) != 0;
}

void acceptCompletion(EditView &view) { scintillaOf(view)->SendScintilla(SB::SCI_AUTOCCOMPLETE); }
void cancelCompletionList(EditView &view) { scintillaOf(view)->SendScintilla(SB::SCI_AUTOCCANCEL); }

int edgeColumn(const EditView &view) { QsciScintilla *sci_ = scintillaOf(view); return sci_->edgeColumn(); }

int64_t offsetAt(const EditView &view, const QPoint &point)
{
    QsciScintilla *sci_ = scintillaOf(view);
    // With no document there is no way to map positions, so offset 0 is returned.
    if (!view.editDocument())
        return 0;
    // Gives the byte position of the character nearest the point; it is then turned into a UTF-16
    // offset.
    const long pos = sci_->SendScintilla(SB::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(point.x()),
                                         static_cast<long>(point.y()));
    return view.editDocument()->positions().offsetFromPosition(pos);
}


}  // namespace platform
