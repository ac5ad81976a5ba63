// How EditDocument::replaceRanges keeps every mark with its text while the editor takes all the
// replacements as ONE change of the span that covers them: the replaced ranges in byte positions and lines,
// where a position or a line's markers go when the ranges are replaced one by one from the last to the
// first (the editor's own rules for a deletion followed by an insertion), and the marks of a span as they
// were before and after, for undo and redo. Internal to the edit layer; no Scintilla in here.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace platform::replaceplan {

// One replaced range, in the text it was replaced in.
struct Range {
    intptr_t start = 0;  // byte position
    intptr_t oldBytes = 0;
    intptr_t newBytes = 0;
    int line = 0;       // the line of `start`
    int oldBreaks = 0;  // line breaks in the replaced text
    int newBreaks = 0;  // and in the text that took its place
    bool atLineStart = false;     // `start` is where its line starts, in the old text
    bool newAtLineStart = false;  // and in the new one
    // The range starts at the LF of a CR LF pair and takes it away: the CR alone goes on ending its line,
    // so `line` is the line after it, the one that then starts at `start`.
    bool behindCr = false;
};

// Line breaks in UTF-8 text as the editor counts them: CR LF, LF and a lone CR are one each.
int lineBreaksIn(const char *text, intptr_t length);

// Sorted, non-overlapping ranges of one text.
class Plan {
public:
    Plan() = default;
    explicit Plan(std::vector<Range> ranges);

    bool empty() const { return ranges_.empty(); }
    const std::vector<Range> &ranges() const { return ranges_; }
    // The byte span that covers every range, before and after, and its lines.
    intptr_t spanStart() const { return ranges_.front().start; }
    intptr_t spanOldEnd() const { return ranges_.back().start + ranges_.back().oldBytes; }
    intptr_t spanNewEnd() const { return spanOldEnd() + bytesBefore_.back(); }
    int firstLine() const { return ranges_.front().line - (ranges_.front().behindCr ? 1 : 0); }
    int lastOldLine() const { return ranges_.back().line + ranges_.back().oldBreaks; }
    int lastNewLine() const { return lastOldLine() + linesBefore_.back(); }

    // Where a byte position goes. Before a range it stays; behind one it moves by the change of length;
    // at or inside one it goes behind the range's new text (deleted to the range's start, then pushed on by
    // the text inserted there).
    intptr_t position(intptr_t p) const;
    // Where a view's caret (or selection end) goes: the editor leaves a caret at the place of an insertion
    // where it is, so one at or inside a range ends in front of its new text.
    intptr_t caretPosition(intptr_t p) const;
    // Where the markers of a line go: lines behind a range move by the lines it adds or takes away, the
    // lines a range removes give their markers to the line it starts on, and that line's markers move down
    // with its text when the new text (holding line breaks) goes in right at its start.
    int line(int l) const;
    // The same replacements undone: the new texts, in the new text, replaced by the old ones.
    Plan inverse() const;

private:
    std::vector<Range> ranges_;
    // Sum of the byte (line) changes of the ranges before range i; one more entry for all of them.
    std::vector<intptr_t> bytesBefore_;
    std::vector<int> linesBefore_;
};

// The marks of a span of lines and bytes: the markers of each line (a mask) and the position marks.
struct SpanState {
    std::vector<std::pair<int, unsigned>> lineMarkers;    // line, markers; by line, each line once
    std::vector<std::pair<int, intptr_t>> positionMarks;  // number, byte position; by number
    bool operator==(const SpanState &) const = default;
    // Every mark moved through a plan (markers that meet on one line are joined).
    SpanState mapped(const Plan &plan) const;
};

// One replaceRanges change, kept for its undo and redo.
struct Record {
    int token = 0;  // our undo step before the change; token + 1 is the one after it
    Plan plan;
    SpanState before;
    SpanState after;
    // Between the first and the last step of an undo or redo: the marks to put back, and the position
    // marks that were in the span when it started (the text's steps move them; they are set anew).
    SpanState pending;
    std::vector<int> moved;
    // A range meets a CR LF pair at its edges: the editor's UTF-16 line index is built again after the
    // change, its undo and its redo, because the editor does not keep it right where it moves a line's start
    // behind an LF put in after a CR.
    bool pairEdges = false;
};

}  // namespace platform::replaceplan
