// Commands of an edit view that work on lines and on what the view shows: duplicating and indenting
// lines, zoom, folds, unnumbered line bookmarks, call tips, completion lists, the edge column and the offset under a
// point. Free functions over EditView, so that the view's own header stays as it is.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform {

class EditView;

// Unnumbered line bookmarks (toggled per line), shown in the symbol margin.
constexpr int kLineBookmarkMarker = 18;

// Duplicates the caret's line below it.
void duplicateLine(EditView &view);
// Indents or unindents every line the selection touches (the caret's line without one), one undo step.
void indentSelection(EditView &view);
void unindentSelection(EditView &view);
void zoomIn(EditView &view);
void zoomOut(EditView &view);
// Toggles every fold (all folded when the first is open), and the fold of one line's block.
void toggleAllFolds(EditView &view);
void toggleFoldAt(EditView &view, int line);
void toggleLineBookmark(EditView &view, int line);
bool hasLineBookmark(const EditView &view, int line);
// The next bookmarked line after `line`, or the previous before it; -1 when there is none.
int nextLineBookmark(const EditView &view, int line);
int previousLineBookmark(const EditView &view, int line);
void clearLineBookmarks(EditView &view);
// Width of the symbol margin in pixels (0 hides it).
void setSymbolMarginWidth(EditView &view, int pixels);
// A call tip at a UTF-16 offset (lines separated by "\n"), and taking it away.
void showCallTip(EditView &view, int64_t offset, const QString &text);
void cancelCallTip(EditView &view);
bool isCallTipActive(const EditView &view);
// A completion list at the caret: items (shown in the order given) for the typedLength characters
// (UTF-16) before the caret, which the chosen item replaces. The list follows further typing, goes when
// nothing in it fits any more, and is chosen with Return or Tab (acceptCompletion), dismissed with Esc.
void showCompletionList(EditView &view, int typedLength, const QStringList &items);
bool isCompletionListActive(const EditView &view);
void acceptCompletion(EditView &view);
void cancelCompletionList(EditView &view);
// The long-line edge column.
int edgeColumn(const EditView &view);
// The UTF-16 offset of the character nearest a point of the text area.
int64_t offsetAt(const EditView &view, const QPoint &point);

}  // namespace platform
