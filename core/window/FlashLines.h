// Moving the caret in an edit view by offset, line and column, and the short highlight ("flash") of the
// line the caret was moved to. One program-wide list holds the flashed lines; an entry's timer starts on
// the view's first paint after the move, so the highlight lasts the configured focus time on screen.
// Lines and columns are 0-based; offsets and columns count UTF-16 units.
#pragma once

#include "PointerArrayManagerW.h"

#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <memory>

class QTimer;
namespace platform {
class EditDocument;
class EditView;
} // namespace platform

class FlashLineClass {
public:
    FlashLineClass();
    ~FlashLineClass();
    FlashLineClass(const FlashLineClass&) = delete;
    FlashLineClass& operator=(const FlashLineClass&) = delete;

    // Made once, enabled; later calls do nothing.
    void StartTimer();
    // The highlight ends: marked done and taken off the view when it still shows the entry's document
    // (or the entry has none). The entry itself goes at the next search of the list.
    void TimerFired();
    // The line of `position` in the view's document; -1 when it has none.
    int Line() const;

    std::unique_ptr<QTimer> timer;
    QPointer<platform::EditView> view;
    QPointer<platform::EditDocument> document; // null: any document
    uint32_t color = 0x8000;                   // 0x00BBGGRR
    uint32_t textcolor = 0xffffff;
    int64_t position = -1;
    uint8_t done = 0;
    // The view's paint that starts the timer.
    QMetaObject::Connection paintconnection;
};

// The program's flashed lines; removing an entry deletes it.
extern PointerArrayManagerW FlashLineList;

// Removes (deleting them) the entries of the same view and position, then appends the entry; false for
// a null entry. The view shows the entry's line at once.
bool AddFlashLine(PointerArrayManagerW& list, FlashLineClass* entry);
// Remove (deleting them) every entry of the document or view; true when any was removed.
bool RemoveFlashLinesOfDocument(PointerArrayManagerW& list, platform::EditDocument* document);
bool RemoveFlashLinesOfView(PointerArrayManagerW& list, platform::EditView* view);
// The first entry of that view and position (or whose position lies on that line); done entries met on
// the way are removed. Null when there is none or the view has no document.
FlashLineClass* FindFlashLine(PointerArrayManagerW& list, platform::EditView* view, int64_t position);
FlashLineClass* FindFlashLineAtLine(PointerArrayManagerW& list, platform::EditView* view, int line);

// Flags of GoToOffsetWithFlash and GoToLineColumn.
namespace gotoflag {
inline constexpr int32_t Flash = 0x1;    // flash the target line (when the option allows it)
inline constexpr int32_t NoScroll = 0x2; // GoToLineColumn: leave the scroll position alone
} // namespace gotoflag

// Puts the caret at the offset (AdjustCaretOffset) and, with gotoflag::Flash and the "highlight focus
// line" option on, flashes its line. False for a null view or document or an offset outside the text.
bool GoToOffsetWithFlash(platform::EditView* view, int64_t offset, int32_t flags);

// (column, line) of the caret; (0, 0) for a null view.
QPoint GetCaretLineColumn(platform::EditView* view);
// The line's first offset; -1 for a null document or a line outside it.
int64_t GetLineStartOffset(platform::EditDocument* document, int line);
// Keeps an offset that lies between its line's first character and the place after its last one;
// otherwise (inside a line break) moves it to the next line's start. Returns whether it was kept.
bool AdjustCaretOffset(platform::EditDocument* document, int64_t& offset);
// A negative line is the caret's; a column beyond the line's end is its end; a line past the last does
// nothing. Scrolls the caret into view unless gotoflag::NoScroll, and gives the view the focus.
// -1 for a null view, else 0.
int GoToLineColumn(platform::EditView* view, int line, int64_t column, int32_t flags);
// The same with the view's errors caught; true when it did not fail.
bool GoToLineColumnSafe(platform::EditView* view, int line, int64_t column, int32_t flags);
// Makes the line the first one shown; false for a null view or a negative line.
bool ScrollToLineSafe(platform::EditView* view, int line);
// Sets the view's selection again with the caret where it was (a selection whose start is before its end).
void ReselectSelection(platform::EditView* view);
