// Caret moves and flashed lines of the edit views.
#include "FlashLines.h"

#include "EditDocument.h"
#include "EditView.h"
#include "Options.h"
#include "WinColor.h"
#include "WindowHelpers.h"

#include <QList>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {
// This bit of the interface flags4 turns the flashing on; GoToOffsetWithFlash flashes only when it
// is set and the caller also passes gotoflag::Flash.
constexpr uint32_t kFlashTargetLine = 0x400000; // flags4: caret moves may flash the target line
constexpr int kDefaultFocusTime = 500;

bool DeleteFlashLine(void* item)
{
    delete static_cast<FlashLineClass*>(item);
    return true;
}

int FocusTime()
{
    // A missing config, or a time of 0 or less, falls back to 500 ms.
    const int time = theprogram && theprogram->prgconfig ? theprogram->prgconfig->editorfocustime : 0;
    return time > 0 ? time : kDefaultFocusTime;
}

bool ShowsEntryDocument(const FlashLineClass& entry)
{
    // An entry without a document matches whatever the view shows; once the view shows another
    // document, the entry is not drawn there.
    return entry.view && (!entry.document || entry.view->editDocument() == entry.document);
}

// The view shows the newest live entry of its own, or no flashed line.
void RefreshViewFlash(PointerArrayManagerW& list, platform::EditView* view)
{
    if (!view)
        return;
    // Walking from the end finds the newest matching entry first, so the last flash added wins
    // over older ones on the same view.
    for (int32_t i = int32_t(list.slotsInUse()) - 1; i >= 0; --i) {
        auto* entry = list.item<FlashLineClass>(i);
        if (entry && entry->view == view && !entry->done && ShowsEntryDocument(*entry)) {
            view->setFlashColors(platform::colorFromWin(entry->color), platform::colorFromWin(entry->textcolor));
            view->setFlashLine(entry->Line());
            view->repaintText();
            return;
        }
    }
    // The line is cleared only when one is set, so a view without a flash is not repainted.
    if (view->flashLine() >= 0) {
        view->setFlashLine(-1);
        view->repaintText();
    }
}

template <class Match> bool RemoveWhere(PointerArrayManagerW& list, Match match)
{
    bool removed = false;
    // The views are gathered before removal, because removeAt deletes the entry. QPointer turns a
    // destroyed view into null, which RefreshViewFlash ignores.
    QList<QPointer<platform::EditView>> touched;
    for (int32_t i = int32_t(list.slotsInUse()) - 1; i >= 0; --i) {
        auto* entry = list.item<FlashLineClass>(i);
        if (entry && match(*entry)) {
            touched << entry->view;
            list.removeAt(i, true);
            removed = true;
        }
    }
    // Views are refreshed only after all removals, so each shows a remaining entry of its own or
    // none. A view gathered twice is simply refreshed twice.
    for (const auto& view : touched)
        RefreshViewFlash(list, view);
    return removed;
}

// Drops done entries and entries whose view is gone.
void DropDone(PointerArrayManagerW& list)
{
    for (int32_t i = int32_t(list.slotsInUse()) - 1; i >= 0; --i)
        if (auto* entry = list.item<FlashLineClass>(i); entry && (entry->done || !entry->view))
            list.removeAt(i, true);
}
} // namespace

PointerArrayManagerW FlashLineList(DeleteFlashLine);

FlashLineClass::FlashLineClass() = default;

FlashLineClass::~FlashLineClass()
{
    // Without this, a paint after deletion would call StartTimer on a freed entry. The timer, held
    // by the unique_ptr, dies with the entry, so its timeout lambda cannot fire afterwards either.
    QObject::disconnect(paintconnection);
}

int FlashLineClass::Line() const
{
    platform::EditDocument* doc = view ? view->editDocument() : nullptr;
    if (!doc || position < 0)
        return -1;
    return doc->positions().lineCharacterFromOffset(position).line;
}

void FlashLineClass::StartTimer()
{
    if (timer)
        return;
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(FocusTime());
    QObject::connect(timer.get(), &QTimer::timeout, [this] { TimerFired(); });
    timer->start();
}

void FlashLineClass::TimerFired()
{
    // The entry is marked done before the refresh, so RefreshViewFlash skips it and shows an older
    // live entry of the same view, or clears the line.
    done = 1;
    if (!ShowsEntryDocument(*this))
        return;
    try {
        RefreshViewFlash(FlashLineList, view);
    } catch (const std::exception&) {
        // A view that cannot repaint keeps its look; the entry goes at the next search all the same.
    }
}

bool AddFlashLine(PointerArrayManagerW& list, FlashLineClass* entry)
{
    if (!entry)
        return false;
    // Older entries with the same view and position are deleted without a refresh, because the
    // view is refreshed below anyway.
    for (int32_t i = int32_t(list.slotsInUse()) - 1; i >= 0; --i)
        if (auto* old = list.item<FlashLineClass>(i); old && old->view == entry->view && old->position == entry->position)
            list.removeAt(i, true);
    list.addItem(entry);
    if (platform::EditView* view = entry->view) {
        // The highlight is timed from its first paint on screen.
        entry->paintconnection = QObject::connect(view, &platform::EditView::painted, view, [entry] {
            QObject::disconnect(entry->paintconnection);
            entry->StartTimer();
        });
        RefreshViewFlash(list, view);
        // A hidden view may not paint soon, so its timer starts now; a later paint finds
        // StartTimer already done and does nothing.
        if (!view->isVisible())
            entry->StartTimer();
    }
    return true;
}

bool RemoveFlashLinesOfDocument(PointerArrayManagerW& list, platform::EditDocument* document)
{
    return RemoveWhere(list, [document](const FlashLineClass& e) { return e.document == document; });
}

bool RemoveFlashLinesOfView(PointerArrayManagerW& list, platform::EditView* view)
{
    return RemoveWhere(list, [view](const FlashLineClass& e) { return e.view == view; });
}

FlashLineClass* FindFlashLine(PointerArrayManagerW& list, platform::EditView* view, int64_t position)
{
    // Done entries and those of destroyed views are removed first. The search then runs from the
    // front, so the oldest match is returned.
    DropDone(list);
    for (int32_t i = 0; i < int32_t(list.slotsInUse()); ++i)
        if (auto* entry = list.item<FlashLineClass>(i); entry && entry->view == view && entry->position == position)
            return entry;
    return nullptr;
}

FlashLineClass* FindFlashLineAtLine(PointerArrayManagerW& list, platform::EditView* view, int line)
{
    DropDone(list);
    if (!view || !view->editDocument())
        return nullptr;
    for (int32_t i = 0; i < int32_t(list.slotsInUse()); ++i)
        if (auto* entry = list.item<FlashLineClass>(i); entry && entry->view == view && entry->Line() == line)
            return entry;
    return nullptr;
}

bool GoToOffsetWithFlash(platform::EditView* view, int64_t offset, int32_t flags)
{
    platform::EditDocument* document = view ? view->editDocument() : nullptr;
    if (!document || offset < 0 || offset > document->positions().length())
        return false;
    AdjustCaretOffset(document, offset);
    view->setCaretOffset(offset);
    const bool option = theprogram && theprogram->interfaceinfo && (theprogram->interfaceinfo->flags4 & kFlashTargetLine);
    if (!(flags & gotoflag::Flash) || !option)
        return true;
    // From AddFlashLine on, FlashLineList owns the entry. theprogram is non-null here, since the
    // option test passed. Without a config the entry keeps its default color.
    auto* entry = new FlashLineClass;
    entry->view = view;
    entry->document = document;
    entry->position = offset;
    if (theprogram->prgconfig)
        entry->color = theprogram->prgconfig->editorfocuslinebgcolor;
    AddFlashLine(FlashLineList, entry);
    return true;
}

QPoint GetCaretLineColumn(platform::EditView* view)
{
    if (!view || !view->editDocument())
        return {0, 0};
    const platform::LineCharacter lc = view->caretLineCharacter();
    if (lc.line < 0)
        return {0, 0};
    return {int(lc.character), lc.line};
}

int64_t GetLineStartOffset(platform::EditDocument* document, int line)
{
    if (!document || line < 0 || line >= document->lineCount())
        return -1;
    return document->positions().lineStartOffset(line);
}

bool AdjustCaretOffset(platform::EditDocument* document, int64_t& offset)
{
    if (!document)
        return false;
    const platform::EditPositions& positions = document->positions();
    const platform::LineCharacter lc = positions.lineCharacterFromOffset(offset);
    // Example: on a line of length 5, characters 0 to 5 are kept (5 is the place after the last);
    // character 6 lies in the line break and is moved. A negative line is kept as it is.
    if (lc.line < 0 || (lc.character >= 0 && lc.character <= positions.lineLength(lc.line)))
        return true;
    // Inside a line break: the next line's start (or the end of the text).
    const int64_t next = GetLineStartOffset(document, lc.line + 1);
    // The last line has no next start, so the offset goes to the end of the text.
    offset = next >= 0 ? next : positions.length();
    return false;
}

int GoToLineColumn(platform::EditView* view, int line, int64_t column, int32_t flags)
{
    if (!view)
        return -1;
    platform::EditDocument* document = view->editDocument();
    if (!document)
        return 0;
    if (line < 0)
        line = view->caretLineCharacter().line;
    const int64_t start = GetLineStartOffset(document, line);
    if (start < 0)
        return 0;
    int64_t offset = start;
    // Example: column 40 on a line of length 12 gives start + 12; a negative column stays at the
    // line start.
    if (column >= 0)
        offset += std::min(column, document->positions().lineLength(line));
    // Only the Flash bit is passed on. The offset is already within the text, so the result is not
    // needed.
    GoToOffsetWithFlash(view, offset, flags & gotoflag::Flash);
    if (!(flags & gotoflag::NoScroll))
        view->ensureCaretVisible();
    SafeSetFocus(view);
    return 0;
}

bool GoToLineColumnSafe(platform::EditView* view, int line, int64_t column, int32_t flags)
{
    try {
        // GoToLineColumn returns -1 only for a null view, so a null view and a caught exception
        // are the two false cases.
        return GoToLineColumn(view, line, column, flags) >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool ScrollToLineSafe(platform::EditView* view, int line)
{
    if (!view || line < 0)
        return false;
    try {
        view->setFirstVisibleLine(line);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void ReselectSelection(platform::EditView* view)
{
    if (!view)
        return;
    int64_t anchor = 0, caret = 0;
    view->selectionOffsets(anchor, caret);
    // Only a non-empty selection is set again, with anchor and caret in their old order, so the
    // caret stays at its end.
    if (std::min(anchor, caret) < std::max(anchor, caret))
        view->setSelectionOffsets(anchor, caret);
}
