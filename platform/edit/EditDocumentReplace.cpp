// EditDocument::replaceRanges: many replacements as one change of the editor, with every mark kept where
// replacing range by range would leave it, and undo and redo that give the marks back.
//
// The ranges go to the editor in groups, each group one change (ranges close together share one, see
// changeGroups), all of them one step of the undo history. A change over many ranges makes the editor
// merge the markers of every line inside it into its first line and collapse the position marks to its
// start; so the marks of the whole span are taken before and put where the range-by-range edit would
// have put them (ReplacePlan). Two steps of our own in the undo history, around the change, do the same
// when it is undone or redone.
#include "EditDocument.h"

#include "EditView.h"
#include "EditWidget.h"
#include "ReplacePlan.h"

#include <QAccessible>

#include <algorithm>
#include <functional>
#include <string>

namespace platform {

using SB = QsciScintillaBase;
using replaceplan::Plan;
using replaceplan::SpanState;


namespace {

// The markers that belong to lines: bookmarks, message lines and the views' flashed lines.
constexpr unsigned kLineMarkers = (1u << (kFlashMarkerFirst + kFlashSlots)) - 1;
// Kept for the last few changes only: each holds a few bytes per replaced range.
constexpr size_t kKeptRecords = 4;

SpanState takeMarkers(QsciScintillaBase *s, const PositionMarks &marks, int fromLine, int toLine, intptr_t from,
                      intptr_t to)
{
    SpanState state;
    for (long line = s->SendScintilla(SB::SCI_MARKERNEXT, fromLine, kLineMarkers); line >= 0 && line <= toLine;
         line = s->SendScintilla(SB::SCI_MARKERNEXT, line + 1, kLineMarkers))
        state.lineMarkers.emplace_back(int(line), unsigned(s->SendScintilla(SB::SCI_MARKERGET, line)) & kLineMarkers);
    state.positionMarks = marks.within(from, to);
    return state;
}

// The line's text, coloured by an indicator.
void fillLine(QsciScintillaBase *s, int indicator, int line)
{
    const intptr_t start = s->SendScintilla(SB::SCI_POSITIONFROMLINE, line);
    const intptr_t end = s->SendScintilla(SB::SCI_GETLINEENDPOSITION, line);
    s->SendScintilla(SB::SCI_SETINDICATORCURRENT, indicator);
    s->SendScintilla(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), static_cast<long>(end - start));
}

// Puts the markers of lines [fromLine, toLine] as the state has them, with the text colour of message lines
// and flashed lines over each marked line's text.
void putMarkers(QsciScintillaBase *s, const SpanState &state, int fromLine, int toLine)
{
    for (long line = s->SendScintilla(SB::SCI_MARKERNEXT, fromLine, kLineMarkers); line >= 0 && line <= toLine;
         line = s->SendScintilla(SB::SCI_MARKERNEXT, line + 1, kLineMarkers)) {
        const unsigned mask = unsigned(s->SendScintilla(SB::SCI_MARKERGET, line)) & kLineMarkers;
        for (int m = 0; m < kFlashMarkerFirst + kFlashSlots; ++m)
            // A line that took the markers of others may hold one marker twice.
            for (int guard = 0; (mask & (1u << m)) && guard < 1000 &&
                                (unsigned(s->SendScintilla(SB::SCI_MARKERGET, line)) & (1u << m));
                 ++guard)
                s->SendScintilla(SB::SCI_MARKERDELETE, line, m);
    }
    const intptr_t from = s->SendScintilla(SB::SCI_POSITIONFROMLINE, fromLine);
    const intptr_t to = s->SendScintilla(SB::SCI_GETLINEENDPOSITION, toLine);
    const auto clear = [&](int indicator) {
        s->SendScintilla(SB::SCI_SETINDICATORCURRENT, indicator);
        s->SendScintilla(SB::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(from), static_cast<long>(to - from));
    };
    for (int k = 0; k < kLineMarkKinds; ++k)
        clear(kLineTextIndicatorFirst + k);
    for (int slot = 0; slot < kFlashSlots; ++slot)
        clear(kFlashTextIndicatorFirst + slot);
    const long lines = s->SendScintilla(SB::SCI_GETLINECOUNT);
    for (const auto &[line, mask] : state.lineMarkers) {
        if (line < 0 || line >= lines)
            continue;
        for (int m = 0; m < kFlashMarkerFirst + kFlashSlots; ++m)
            if (mask & (1u << m))
                s->SendScintilla(SB::SCI_MARKERADD, line, m);
        for (int k = 0; k < kLineMarkKinds; ++k)
            if (mask & (1u << (kLineMarkerFirst + k)))
                fillLine(s, kLineTextIndicatorFirst + k, line);
        for (int slot = 0; slot < kFlashSlots; ++slot)
            if (mask & (1u << (kFlashMarkerFirst + slot)))
                fillLine(s, kFlashTextIndicatorFirst + slot, line);
    }
}


// What a view shows and has selected, in byte positions and document lines.
struct ViewPlace {
    QsciScintillaBase *sci = nullptr;
    intptr_t anchor = 0;
    intptr_t caret = 0;
    int topLine = 0;
    std::vector<int> folded;  // contracted fold headers inside the span
    long wrap = 0;            // the view's wrap mode
};

// The new texts are put in a group of ranges at a time, each group one change of the editor, from the
// last group to the first so that the groups before keep their positions. The editor keeps the old and
// the new text of every change in its undo history, the bytes between two ranges of a group too, and
// about 150 bytes of its own for each change; that history is new memory, which costs most of the time
// of a big replace (its first touch, far more than the copy). So ranges go into one group only when the
// bytes between them cost less than a change of their own would; a group spans at most a piece of about
// kPieceBytes, so that the buffer its new text is made in is the same small one for every group.
constexpr intptr_t kJoinedGap = 64;
constexpr intptr_t kPieceBytes = 64 * 1024;

// The groups, as [first, last) of the plan's ranges, from the last to the first. While an assistive
// technology listens, the editor widget answers every change with a count of the characters before it, a
// pass over the text: then a group takes every range of its piece, however far apart.
std::vector<std::pair<size_t, size_t>> changeGroups(const Plan &plan, bool fewChanges)
{
    const std::vector<replaceplan::Range> &all = plan.ranges();
    const intptr_t joinedGap = fewChanges ? kPieceBytes : kJoinedGap;
    std::vector<std::pair<size_t, size_t>> groups;
    size_t last = all.size();
    while (last > 0) {
        const intptr_t to = all[last - 1].start + all[last - 1].oldBytes;
        size_t first = last - 1;
        while (first > 0 && to - all[first - 1].start <= kPieceBytes &&
               all[first].start - (all[first - 1].start + all[first - 1].oldBytes) <= joinedGap)
            --first;
        groups.emplace_back(first, last);
        last = first;
    }
    return groups;
}

// Whether the UTF-16 line index is cheaper built again after the change than kept through it. The editor
// keeps it right line by line: for every line a change takes away and again for every line it puts in,
// so the lines of every group count twice; building it again counts every line of the text once.
bool wantsIndexRebuilt(QsciScintillaBase *s, const Plan &plan, const std::vector<std::pair<size_t, size_t>> &groups)
{
    const std::vector<replaceplan::Range> &all = plan.ranges();
    long touched = 0;
    for (const auto &[first, last] : groups) {
        long oldLines = all[last - 1].line + all[last - 1].oldBreaks - all[first].line;
        long newLines = oldLines;
        for (size_t i = first; i < last; ++i)
            newLines += all[i].newBreaks - all[i].oldBreaks;
        touched += oldLines + newLines;
    }
    return touched >= 512 && touched >= s->SendScintilla(SB::SCI_GETLINECOUNT);
}

// Whether a change of the span lays out so many lines in a shown view that wraps them that the views are
// better unwrapped for it and wrapped again in their idle time: when it covers most of the text's lines.
bool wantsWrapHeld(QsciScintillaBase *s, const Plan &plan)
{
    const long lines = s->SendScintilla(SB::SCI_GETLINECOUNT);
    const long spanLines = plan.lastOldLine() - plan.firstLine() + 1;
    return spanLines >= 256 && spanLines * 2 >= lines;
}

// A CR and an LF next to each other end one line, so a range that splits such a pair, or makes one, takes
// away or puts in a line other than its own line breaks say. The editor, replacing the range (a deletion,
// then an insertion), then moves or keeps the line starts there as follows; the range is described so that
// the plan's lines come out the same:
// - an LF taken from behind a CR: the CR alone still ends the line, so the line after keeps its marks and
//   starts where the range starts;
// - the CR of a lone CR and an LF after the range coming together: the line that started at the range
//   goes into the one before;
// - text put in between a CR and an LF: one more line;
// - new text that starts with an LF behind a CR, or ends with a CR before an LF: that break makes no line.
// `first` is the range's first old byte, `next` the byte after it, `with` its new text.
void countPairedBreaks(replaceplan::Range &range, bool crBefore, char first, char next, const QByteArray &with)
{
    const bool lfAfter = next == '\n';
    const bool hasOld = range.oldBytes > 0;
    if (crBefore && hasOld && first == '\n') {
        if (!lfAfter) {
            range.line += 1;
            range.oldBreaks -= 1;
            range.atLineStart = true;
            range.behindCr = true;
        }
    } else if (crBefore && hasOld && lfAfter) {
        range.line -= 1;
        range.oldBreaks += 1;
        range.atLineStart = false;
    }
    if (with.isEmpty())
        return;
    if (crBefore && lfAfter)
        range.newBreaks += 1;
    if (crBefore && with.front() == '\n')
        range.newBreaks -= 1;
    if (lfAfter && with.back() == '\r')
        range.newBreaks -= 1;
}

// The UTF-8 of each replacement's text, converted once for a run of equal texts.
class NewTexts {
public:
    NewTexts(const std::vector<EditDocument::Replacement> &replacements,
             std::function<QByteArray(const QString &)> convert)
        : replacements_(replacements), convert_(std::move(convert))
    {
    }
    const QByteArray &of(size_t i)
    {
        if (!converted_ || replacements_[i].text != with_) {
            with_ = replacements_[i].text;
            bytes_ = convert_(with_);
            converted_ = true;
        }
        return bytes_;
    }

private:
    const std::vector<EditDocument::Replacement> &replacements_;
    std::function<QByteArray(const QString &)> convert_;
    bool converted_ = false;
    QString with_;
    QByteArray bytes_;
};

}  // namespace

int EditDocument::replaceRanges(const std::vector<Replacement> &replacements)
{
    if (replacements.empty() || readOnly_)
        return 0;
    QsciScintillaBase *s = sci();
    const intptr_t length = s->SendScintilla(SB::SCI_GETLENGTH);

    // Byte positions and lines of every range, in the text as it is now (the offsets converted in one walk).
    std::vector<replaceplan::Range> ranges;
    ranges.reserve(replacements.size());
    EditPositions::Walk walk(positions_);
    // The text in one piece (as the walk has it already): whether a range holds a line break, and whether
    // it starts a line, is read from its bytes; the editor is asked only for its line.
    const char *textBytes = reinterpret_cast<const char *>(s->SendScintilla(SB::SCI_GETCHARACTERPOINTER));
    intptr_t previousEnd = 0;
    for (const Replacement &r : replacements) {
        replaceplan::Range range;
        range.start = std::max(walk.positionFromOffset(r.offset), previousEnd);
        const intptr_t end = std::max(walk.positionFromOffset(r.offset + r.length), range.start);
        range.oldBytes = end - range.start;
        range.line = int(s->SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(range.start)));
        const char *old = textBytes + range.start;
        if (std::find_if(old, old + range.oldBytes, [](char c) { return c == '\r' || c == '\n'; }) != old + range.oldBytes)
            range.oldBreaks =
                int(s->SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end))) - range.line;
        // A line starts behind an LF, and behind a CR that no LF follows.
        const char before = range.start > 0 ? old[-1] : '\n';
        range.atLineStart = before == '\n' || (before == '\r' && (range.start == length || old[0] != '\n'));
        ranges.push_back(range);
        previousEnd = end;
    }
    const intptr_t spanStart = ranges.front().start;
    const intptr_t spanEnd = ranges.back().start + ranges.back().oldBytes;

    // What each range puts in, and whether its new text starts a line, from the bytes before and after
    // it in the new text (the new text itself is made a piece at a time, below).
    const char *old = reinterpret_cast<const char *>(s->SendScintilla(
        SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(spanStart), static_cast<long>(spanEnd - spanStart)));
    // The replacements' texts with their line breaks held, in UTF-8.
    const auto utf8Held = [this](const QString &with) { return held(with).toUtf8(); };
    const auto byteAt = [s, length](intptr_t p) {
        return p >= 0 && p < length ? char(s->SendScintilla(SB::SCI_GETCHARAT, static_cast<unsigned long>(p))) : '\0';
    };
    bool pairEdges = false;
    {
        NewTexts texts(replacements, utf8Held);
        std::vector<bool> afterCr(ranges.size());  // a CR before: a line starts unless an LF follows
        char before = byteAt(spanStart - 1);
        intptr_t at = spanStart, written = 0;
        for (size_t i = 0; i < ranges.size(); ++i) {
            replaceplan::Range &range = ranges[i];
            if (range.start > at)
                before = old[range.start - 1 - spanStart];
            written += range.start - at;
            const QByteArray &bytes = texts.of(i);
            range.newBytes = bytes.size();
            range.newBreaks = replaceplan::lineBreaksIn(bytes.constData(), bytes.size());
            range.newAtLineStart = spanStart + written == 0 || before == '\n';
            afterCr[i] = !range.newAtLineStart && before == '\r';
            if (!bytes.isEmpty())
                before = bytes.back();
            written += range.newBytes;
            at = range.start + range.oldBytes;
        }
        char next = byteAt(spanEnd);  // the first byte from the new start of the range on
        for (size_t i = ranges.size(); i-- > 0;) {
            replaceplan::Range &range = ranges[i];
            const intptr_t end = range.start + range.oldBytes;
            const intptr_t following = i + 1 < ranges.size() ? ranges[i + 1].start : spanEnd;
            if (following > end)
                next = old[end - spanStart];
            // `next` follows the range as the edit range by range meets it: the later ranges replaced.
            const char prior = range.start > spanStart ? old[range.start - 1 - spanStart] : byteAt(range.start - 1);
            const bool crBefore = prior == '\r';
            if (crBefore || next == '\n') {
                const QByteArray &bytes = texts.of(i);
                pairEdges = pairEdges || crBefore || (!bytes.isEmpty() && bytes.back() == '\r');
                countPairedBreaks(range, crBefore, range.oldBytes > 0 ? old[range.start - spanStart] : '\0', next,
                                  bytes);
            }
            if (range.newBytes > 0)
                next = texts.of(i).front();
            if (afterCr[i])
                range.newAtLineStart = next != '\n';
        }
    }
    auto record = std::make_unique<replaceplan::Record>();
    record->plan = Plan(std::move(ranges));
    record->pairEdges = pairEdges;
    const Plan &plan = record->plan;
    record->before = takeMarkers(s, marks_, plan.firstLine(), plan.lastOldLine(), spanStart, spanEnd);
    const PositionMarks marksBefore = marks_;
    std::vector<ViewPlace> places;
    for (const QPointer<EditView> &v : views_)
        if (v) {
            QsciScintillaBase *vs = v->sci_;
            places.push_back({vs, vs->SendScintilla(SB::SCI_GETANCHOR), vs->SendScintilla(SB::SCI_GETCURRENTPOS),
                              int(vs->SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, vs->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE))),
                              {}, vs->SendScintilla(SB::SCI_GETWRAPMODE)});
            for (long line = vs->SendScintilla(SB::SCI_CONTRACTEDFOLDNEXT, plan.firstLine());
                 line >= 0 && line <= plan.lastOldLine(); line = vs->SendScintilla(SB::SCI_CONTRACTEDFOLDNEXT, line + 1))
                places.back().folded.push_back(int(line));
        }

    record->token = nextReplaceToken_;
    nextReplaceToken_ += 2;
    // Over many lines, building the UTF-16 line index again once the change is made costs less than the
    // editor keeping it right line by line (the position adapter counts without it meanwhile).
    const std::vector<std::pair<size_t, size_t>> groups = changeGroups(plan, QAccessible::isActive());
    const bool rebuildIndex = pairEdges || wantsIndexRebuilt(s, plan, groups);
    if (rebuildIndex)
        s->SendScintilla(SB::SCI_RELEASELINECHARACTERINDEX, SB::SC_LINECHARACTERINDEX_UTF16);
    // A shown view that wraps lines lays out every line of a change over many lines before it returns
    // (about half a second a megabyte); without wrapping during the change, it wraps them again in its
    // idle time, a slice at a time, as after opening.
    const bool holdWrap = wantsWrapHeld(s, plan);
    if (holdWrap)
        for (const ViewPlace &p : places)
            if (p.wrap != SB::SC_WRAP_NONE)
                p.sci->SendScintilla(SB::SCI_SETWRAPMODE, SB::SC_WRAP_NONE);
    s->SendScintilla(SB::SCI_BEGINUNDOACTION);
    s->SendScintilla(SB::SCI_ADDUNDOACTION, record->token, 0L);
    {
        const std::vector<replaceplan::Range> &all = plan.ranges();
        NewTexts texts(replacements, utf8Held);
        std::string piece;
        piece.reserve(size_t(kPieceBytes) + size_t(kPieceBytes) / 2);
        for (const auto &[first, last] : groups) {
            const intptr_t from = all[first].start;
            const intptr_t to = all[last - 1].start + all[last - 1].oldBytes;
            s->SendScintilla(SB::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), static_cast<long>(to));
            if (last - first == 1) {
                const QByteArray &bytes = texts.of(first);
                s->SendScintilla(SB::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
                continue;
            }
            const char *text = reinterpret_cast<const char *>(s->SendScintilla(
                SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), static_cast<long>(to - from)));
            piece.clear();
            intptr_t at = from;
            for (size_t i = first; i < last; ++i) {
                piece.append(text + (at - from), size_t(all[i].start - at));
                const QByteArray &bytes = texts.of(i);
                piece.append(bytes.constData(), size_t(bytes.size()));
                at = all[i].start + all[i].oldBytes;
            }
            s->SendScintilla(SB::SCI_REPLACETARGET, static_cast<unsigned long>(piece.size()), piece.data());
        }
    }
    s->SendScintilla(SB::SCI_ADDUNDOACTION, record->token + 1, 0L);
    s->SendScintilla(SB::SCI_ENDUNDOACTION);
    if (rebuildIndex)
        s->SendScintilla(SB::SCI_ALLOCATELINECHARACTERINDEX, SB::SC_LINECHARACTERINDEX_UTF16);
    if (holdWrap) {
        for (const ViewPlace &p : places)
            if (p.wrap != SB::SC_WRAP_NONE)
                p.sci->SendScintilla(SB::SCI_SETWRAPMODE, p.wrap);
    }

    marks_ = marksBefore;
    marks_.moveEach([&plan](intptr_t p) { return plan.position(p); });
    putMarkers(s, record->before.mapped(plan), plan.firstLine(), plan.lastNewLine());
    record->after = takeMarkers(s, marks_, plan.firstLine(), plan.lastNewLine(), spanStart, plan.spanNewEnd());
    for (const ViewPlace &p : places) {
        // Without this a caret inside the span would end at its start, and a view scrolled into it at its top.
        if (p.anchor >= spanStart || p.caret >= spanStart) {
            p.sci->SendScintilla(SB::SCI_SETCURRENTPOS, static_cast<unsigned long>(plan.caretPosition(p.caret)));
            p.sci->SendScintilla(SB::SCI_SETANCHOR, static_cast<unsigned long>(plan.caretPosition(p.anchor)));
        }
        // The lines the change put in are unfolded; folds the user had inside the span close again once
        // the new text's fold levels are known.
        if (!p.folded.empty()) {
            p.sci->SendScintilla(SB::SCI_COLOURISE, static_cast<unsigned long>(spanStart), -1L);
            for (int header : p.folded) {
                const int line = plan.line(header);
                if ((p.sci->SendScintilla(SB::SCI_GETFOLDLEVEL, line) & SB::SC_FOLDLEVELHEADERFLAG) &&
                    p.sci->SendScintilla(SB::SCI_GETFOLDEXPANDED, line))
                    p.sci->SendScintilla(SB::SCI_FOLDLINE, static_cast<unsigned long>(line),
                                         static_cast<long>(SB::SC_FOLDACTION_CONTRACT));
            }
        }
        // A view that wrapped again counts its display lines anew: it keeps its top line of the text.
        const bool rewrapped = holdWrap && p.wrap != SB::SC_WRAP_NONE;
        if (rewrapped || (p.topLine > plan.firstLine() && p.topLine <= plan.lastOldLine()))
            p.sci->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE,
                                 p.sci->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, plan.line(p.topLine)));
    }

    replaceRecords_.push_back(std::move(record));
    if (replaceRecords_.size() > kKeptRecords)
        replaceRecords_.erase(replaceRecords_.begin());
    // The editor reports leaving the save point only for a change of the text made first in the history;
    // ours comes after the step of our own, so the modified state is told from here.
    onSavePoint(false);
    flushTextChanged(this);
    return static_cast<int>(replacements.size());
}

void EditDocument::onReplaceStep(int token, bool undo)
{
    const auto it = std::find_if(replaceRecords_.begin(), replaceRecords_.end(), [token](const auto &r) {
        return r->token == token || r->token + 1 == token;
    });
    if (it == replaceRecords_.end())
        return;
    replaceplan::Record &r = **it;
    const Plan &plan = r.plan;
    const bool stepBefore = token == r.token;
    QsciScintillaBase *s = sci();
    // Undo meets the step after the change first, with the new text still there; redo the step before.
    const bool first = undo ? !stepBefore : stepBefore;
    if (first) {
        const SpanState now = undo ? takeMarkers(s, marks_, plan.firstLine(), plan.lastNewLine(), plan.spanStart(),
                                                 plan.spanNewEnd())
                                   : takeMarkers(s, marks_, plan.firstLine(), plan.lastOldLine(), plan.spanStart(),
                                                 plan.spanOldEnd());
        // Marks as they were when the change was made come back exactly; marks changed since (a new
        // validation, a bookmark moved) go through the change the way the text does.
        if (undo)
            r.pending = now == r.after ? r.before : now.mapped(plan.inverse());
        else
            r.pending = now == r.before ? r.after : now.mapped(plan);
        r.moved.clear();
        for (const auto &[number, position] : now.positionMarks)
            r.moved.push_back(number);
        return;
    }
    for (int number : r.moved)
        marks_.remove(number);
    for (const auto &[number, position] : r.pending.positionMarks)
        marks_.set(number, position);
    putMarkers(s, r.pending, plan.firstLine(), undo ? plan.lastOldLine() : plan.lastNewLine());
    if (r.pairEdges) {
        s->SendScintilla(SB::SCI_RELEASELINECHARACTERINDEX, SB::SC_LINECHARACTERINDEX_UTF16);
        s->SendScintilla(SB::SCI_ALLOCATELINECHARACTERINDEX, SB::SC_LINECHARACTERINDEX_UTF16);
    }
    r.pending = SpanState();
    r.moved.clear();
}

void EditDocument::forgetReplaceRecords()
{
    replaceRecords_.clear();
}

}  // namespace platform
