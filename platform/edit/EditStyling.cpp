// Styling a document's text ahead of the screen, in slices: after a big page opens, its colours (and fold
// levels) are worked out in pauses of the user's input, and a find that jumps far into text not styled
// that far has the rest styled slice by slice with the window answering, before the view shows it.
// Without this the widget styles everything up to what it paints in one go (about 35 ms a megabyte), and
// with word wrap on it must: a line is wrapped only once the text before it has its styles.
#include "BackgroundFind.h"
#include "EditDocument.h"
#include "EditPositions.h"
#include "EditView.h"
#include "EditWidget.h"

#include <QElapsedTimer>

#include <algorithm>

namespace platform {

namespace {
using SB = QsciScintillaBase;

// Each slice aims at this long: the window answers between two slices. In the background a key that
// comes meanwhile waits for the slice, so those are shorter; while a find waits for them, longer.
constexpr qint64 kBackgroundSliceNs = 4'000'000;
constexpr qint64 kAnsweringSliceNs = 16'000'000;
constexpr long kSmallestSlice = 16 * 1024;
constexpr long kLargestSlice = 8 * 1024 * 1024;
}  // namespace

bool EditWidget::styledThrough(long upTo) const
{
    return SendScintilla(SCI_GETENDSTYLED) >= std::min(upTo, long(SendScintilla(SCI_GETLENGTH)));
}

bool EditWidget::styleSlice(long upTo, bool background)
{
    const qint64 target = background ? kBackgroundSliceNs : kAnsweringSliceNs;
    // The size learnt for the other kind of slice, scaled to this kind's time.
    styleSliceBytes_ = std::clamp(long(double(styleSliceBytes_) * double(target) / double(lastSliceTarget_)),
                                  kSmallestSlice, kLargestSlice);
    lastSliceTarget_ = target;
    const long length = SendScintilla(SCI_GETLENGTH);
    upTo = std::min(upTo, length);
    const long styled = SendScintilla(SCI_GETENDSTYLED);
    if (styled >= upTo)
        return true;
    // From the start of the line, as the widget itself styles (the lexers take up their state there),
    // unless one line is longer than a slice: then on from where the styles end.
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(styled));
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long from = styled - lineStart < styleSliceBytes_ ? lineStart : styled;
    long to = std::min(upTo, from + styleSliceBytes_);
    const long toLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(to));
    if (toLine + 1 < SendScintilla(SCI_GETLINECOUNT)) {
        const long nextLine = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(toLine + 1));
        // A slice ends at a line's end, unless that line alone is longer than the slice.
        if (nextLine - to < styleSliceBytes_)
            to = nextLine;
    } else {
        to = length;
    }
    // Text below the screen: the widget would repaint the whole screen after each slice all the same
    // (and again for each run of styles it is told of), for nothing on it changed.
    const long lastShown = SendScintilla(SCI_DOCLINEFROMVISIBLE,
                                         static_cast<unsigned long>(SendScintilla(SCI_GETFIRSTVISIBLELINE) +
                                                                    SendScintilla(SCI_LINESONSCREEN) + 1));
    const bool belowScreen = from > SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(lastShown));
    const bool wasHeld = viewport()->testAttribute(Qt::WA_UpdatesDisabled);
    if (belowScreen && !wasHeld)
        viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
    QElapsedTimer took;
    took.start();
    SendScintilla(SCI_COLOURISE, static_cast<unsigned long>(from), to);
    // Set straight, not through setUpdatesEnabled, which would ask for the repaint when it ends.
    if (belowScreen && !wasHeld)
        viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
    const qint64 ns = std::max<qint64>(took.nsecsElapsed(), 1);
    styleSliceBytes_ = std::clamp(long(double(styleSliceBytes_) * double(target) / double(ns)), kSmallestSlice,
                                  kLargestSlice);
    const long now = SendScintilla(SCI_GETENDSTYLED);
    // A view with no lexer (or one that styles nothing) never gets further: nothing is to wait for.
    return now >= upTo || now <= styled;
}

void EditWidget::styleAheadSoon()
{
    if (owner_->isWorker())
        return;
    if (!styleAheadTimer_) {
        styleAheadTimer_ = new QTimer(this);
        styleAheadTimer_->setSingleShot(true);
        connect(styleAheadTimer_, &QTimer::timeout, this, &EditWidget::styleAhead);
    }
    // Once the window has shown the page (its own first paints and deferred work run first).
    styleAheadTimer_->start(kStyleAheadAfterMs);
}

void EditWidget::styleAhead()
{

    if (styledThrough(SendScintilla(SCI_GETLENGTH)))
        return;
    // The user's keys, clicks and turns of the wheel go first: styling waits for a pause.
    if (const int wait = inputQuietInMs()) {
        styleAheadTimer_->start(wait);
        return;
    }
    if (!styleSlice(SendScintilla(SCI_GETLENGTH), true))
        styleAheadTimer_->start(0);
}

bool EditView::styleThroughAnswering(int64_t offset, QWidget *window, const searchengine::FindNoticeTexts &texts,
                                     int shownForMs)
{
    if (!document_)
        return true;
    // The match's line and a screen below it: what the view is about to show.
    const long pos = static_cast<long>(document_->positions().positionFromOffset(offset));
    const long line = sci_->SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    const long lines = sci_->SendScintilla(SB::SCI_GETLINECOUNT);
    const long last = std::min(lines - 1, line + sci_->SendScintilla(SB::SCI_LINESONSCREEN) + 1);
    const long upTo = sci_->SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
    if (sci_->styledThrough(upTo))
        return true;
    const QPointer<EditWidget> sci(sci_);
    return searchengine::runSlicesAnswering(
        window, [sci, upTo] { return !sci || sci->styleSlice(upTo, false); }, texts, shownForMs);
}

}  // namespace platform
