// UTF-16 offsets and (line, character) pairs <-> Scintilla UTF-8 byte positions.
#include "EditPositions.h"

#include "EditDocument.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {

namespace {
// Lines longer than this get checkpoints every kCheckpointStride bytes.
constexpr intptr_t kLongLineBytes = 8192;
// The distance in bytes between checkpoints. Each checkpoint sits at the last character boundary
// at or before a multiple of this stride.
constexpr intptr_t kCheckpointStride = 2048;

// A UTF-8 continuation byte has the form 10xxxxxx.
inline bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

namespace utf8count {
// Returns how many bytes the UTF-8 character at p takes and sets `units` to its UTF-16 length: 2
// for a four-byte character, otherwise 1. A malformed, truncated, overlong, surrogate or
// out-of-range sequence counts as one byte of one unit, so a walk always moves forward. For
// example, F0 9F 98 80 returns 4 with units 2.
int characterBytes(const unsigned char *p, const unsigned char *end, int &units)
{
    const unsigned char c = p[0];
    units = 1;
    if (c < 0x80)
        return 1;
    const ptrdiff_t avail = end - p;
    // Leads C0 and C1 are left out because they could only encode an overlong form.
    if (c >= 0xC2 && c <= 0xDF) {
        if (avail >= 2 && isContinuation(p[1]))
            return 2;
        return 1;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (avail < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
            return 1;
        if (c == 0xE0 && p[1] < 0xA0)
            return 1;  // overlong
        if (c == 0xED && p[1] >= 0xA0)
            return 1;  // a surrogate half written as UTF-8
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (avail < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 1;
        // F0 with a second byte below 0x90 is overlong, and F4 with 0x90 or more would lie past
        // U+10FFFF.
        if (c == 0xF0 && p[1] < 0x90)
            return 1;
        if (c == 0xF4 && p[1] >= 0x90)
            return 1;
        units = 2;
        return 4;
    }
    // Stray continuation bytes and the leads F5 to FF land here.
    return 1;
}
}  // namespace utf8count

namespace {
// Walks the bytes [0, n) of `text`, stopping before the character that would pass byteLimit or unitLimit.
void walkBytes(const unsigned char *text, intptr_t n, intptr_t byteLimit, int64_t unitLimit, intptr_t &bytes,
               int64_t &units)
{
    const unsigned char *end = text + n;
    // The walk goes on from the incoming bytes/units, so callers can start it from a checkpoint or
    // an anchor and not only from 0.
    intptr_t b = bytes;
    int64_t u = units;
    // byteLimit is cut to n, so a limit past the buffer stops at its end.
    const intptr_t stop = std::min(byteLimit, n);
    while (b < stop && u < unitLimit) {
        // Runs of ASCII are the common case: sixteen (or eight) bytes at a time.
#ifdef __SSE2__
        if (stop - b >= 16 && unitLimit - u >= 16 &&
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + b))) == 0) {
            b += 16;
            u += 16;
            continue;
        }
#endif
        if (stop - b >= 8 && unitLimit - u >= 8) {
            uint64_t word;
            // memcpy avoids an unaligned load; the mask tests the high bit of each of the eight
            // bytes.
            std::memcpy(&word, text + b, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                b += 8;
                u += 8;
                continue;
            }
        }
        int cu = 1;
        const int len = utf8count::characterBytes(text + b, end, cu);
        // Stops before a character that would cross either limit. A byteLimit inside a multi-byte
        // character stops at that character's start. A unitLimit that would split a surrogate pair
        // stops before the pair: with one unit left before a four-byte character, nothing is
        // added.
        if (b + len > stop || u + cu > unitLimit)
            break;
        b += len;
        u += cu;
    }
    bytes = b;
    units = u;
}

const unsigned char *rangePointer(QsciScintillaBase *sci, intptr_t start, intptr_t length)
{
    // An empty range gives null. Callers then either test for null or pass n = 0, so the loop
    // never reads it.
    if (length <= 0)
        return nullptr;
    return reinterpret_cast<const unsigned char *>(
        sci->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start),
                           static_cast<long>(length)));
}

// Whether the editor keeps the UTF-16 line index: always, but for the moment a big replacement takes.
bool hasLineIndex(QsciScintillaBase *sci)
{
    return (sci->SendScintilla(QsciScintillaBase::SCI_GETLINECHARACTERINDEX) &
            QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16) != 0;
}
}  // namespace

// Only lines of kLongLineBytes or more get checkpoints. Those of one line are cached, keyed by
// line number and text version, and rebuilt when either changes. For a 10000-byte line of ASCII
// the checkpoints are (0,0), (2048,2048), (4096,4096), (6144,6144) and (8192,8192).
const std::vector<EditPositions::Checkpoint> *EditPositions::checkpointsFor(QsciScintillaBase *sci, int line,
                                                                            intptr_t lineStart,
                                                                            intptr_t lineBytes) const
{
    if (lineBytes < kLongLineBytes)
        return nullptr;
    if (cachedLine_ == line && cachedVersion_ == document_.textVersion())
        return &checkpoints_;
    // The cache is emptied before the pointer is fetched. If the pointer is null, cachedLine_ and
    // cachedVersion_ are left unchanged, so the empty vector is not returned as that line's
    // checkpoints.
    checkpoints_.clear();
    const unsigned char *text = rangePointer(sci, lineStart, lineBytes);
    if (!text)
        return nullptr;
    intptr_t bytes = 0;
    int64_t units = 0;
    checkpoints_.push_back({0, 0});
    for (intptr_t next = kCheckpointStride; next < lineBytes; next += kCheckpointStride) {
        // Each walk goes on from the previous checkpoint, so building the checkpoints reads the
        // line once.
        walkBytes(text, lineBytes, next, INT64_MAX, bytes, units);
        checkpoints_.push_back({bytes, units});
    }
    cachedLine_ = line;
    cachedVersion_ = document_.textVersion();
    return &checkpoints_;
}

void EditPositions::walkLine(QsciScintillaBase *sci, int line, intptr_t lineStart, intptr_t lineBytes,
                             intptr_t byteLimit, int64_t unitLimit, intptr_t &bytesOut, int64_t &unitsOut) const
{
    bytesOut = 0;
    unitsOut = 0;
    if (lineBytes <= 0)
        return;
    // A checkpoint lets the walk start near the limit instead of at the line's start.
    if (const auto *cps = checkpointsFor(sci, line, lineStart, lineBytes)) {
        // The last checkpoint not past either limit.
        auto it = std::upper_bound(cps->begin(), cps->end(), std::make_pair(byteLimit, unitLimit),
                                   [](const std::pair<intptr_t, int64_t> &lim, const Checkpoint &c) {
                                       // Checkpoints grow in both bytes and units, so this
                                       // predicate splits the vector cleanly. upper_bound finds
                                       // the first checkpoint past either limit, and the one
                                       // before it is the last within both. The first, (0,0), is
                                       // past no non-negative limit.
                                       return c.bytes > lim.first || c.units > lim.second;
                                   });
        if (it != cps->begin()) {
            --it;
            bytesOut = it->bytes;
            unitsOut = it->units;
        }
    }
    const unsigned char *text = rangePointer(sci, lineStart, lineBytes);
    if (!text)
        return;
    // Walks the rest of the way from the checkpoint, or from 0 when there is none.
    walkBytes(text, lineBytes, byteLimit, unitLimit, bytesOut, unitsOut);
}

int64_t EditPositions::length() const
{
    QsciScintillaBase *sci = document_.sci();
    const int lines = static_cast<int>(sci->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    const int last = lines - 1;
    // Length is the UTF-16 start of the last line plus the units from that line's start to the end
    // of the document.
    return lineStartOffset(last) + unitsBetween(sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, last),
                                                sci->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
}

int64_t EditPositions::lineStartOffset(int line) const
{
    QsciScintillaBase *sci = document_.sci();
    const int lines = static_cast<int>(sci->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    if (line < 0 || line >= lines)
        return -1;
    // With the UTF-16 line index the editor gives the line's offset directly.
    if (hasLineIndex(sci))
        return sci->SendScintilla(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                  static_cast<long>(QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16));
    // Without the index (only while a big replacement is being made) the units are counted from the start.
    const intptr_t bytes = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    intptr_t walked = 0;
    int64_t units = 0;
    // Counts every unit from the start of the document to this line, so the cost grows with the
    // line's position.
    walkBytes(rangePointer(sci, 0, bytes), bytes, bytes, INT64_MAX, walked, units);
    return units;
}

int64_t EditPositions::lineLength(int line) const
{
    QsciScintillaBase *sci = document_.sci();
    const int lines = static_cast<int>(sci->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    if (line < 0 || line >= lines)
        return -1;
    // The range stops at the line-end position, so line-break characters are not counted.
    return unitsBetween(sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line),
                        sci->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line));
}

int64_t EditPositions::unitsBetween(intptr_t from, intptr_t to) const
{
    QsciScintillaBase *sci = document_.sci();
    const intptr_t len = sci->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    from = std::clamp<intptr_t>(from, 0, len);
    to = std::clamp<intptr_t>(to, 0, len);
    if (to <= from)
        return 0;
    const int lineFrom = static_cast<int>(sci->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, from));
    const int lineTo = static_cast<int>(sci->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, to));
    // Across lines, both ends are turned into offsets and subtracted, which uses the line index or
    // checkpoints. Within one line, the bytes between are walked directly.
    if (lineFrom != lineTo)
        return offsetFromPosition(to) - offsetFromPosition(from);
    const unsigned char *text = rangePointer(sci, from, to - from);
    intptr_t bytes = 0;
    int64_t units = 0;
    walkBytes(text, to - from, to - from, INT64_MAX, bytes, units);
    return units;
}

int64_t EditPositions::offsetFromPosition(intptr_t position) const
{
    QsciScintillaBase *sci = document_.sci();
    const intptr_t len = sci->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    position = std::clamp<intptr_t>(position, 0, len);
    const int line = static_cast<int>(sci->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    const intptr_t lineStart = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const intptr_t lineEnd = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1);
    // When the next line's start is not past this one's, this is taken as the last line, which
    // runs to the end of the document. Line-break bytes are part of lineBytes here.
    const intptr_t lineBytes = (lineEnd > lineStart ? lineEnd : len) - lineStart;
    intptr_t bytes;
    int64_t units;
    // The byte limit is the position counted from the line's start, and the units reached are
    // added to the line's start offset. A position inside a multi-byte character maps to that
    // character's start.
    walkLine(sci, line, lineStart, lineBytes, position - lineStart, INT64_MAX, bytes, units);
    return lineStartOffset(line) + units;
}

intptr_t EditPositions::positionFromOffset(int64_t offset) const
{
    QsciScintillaBase *sci = document_.sci();
    // Offsets of 0 or less all map to position 0.
    if (offset <= 0)
        return 0;
    if (!hasLineIndex(sci)) {
        const intptr_t len = sci->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        intptr_t bytes = 0;
        int64_t units = 0;
        // Without the index the whole document is walked from the start, up to the offset.
        walkBytes(rangePointer(sci, 0, len), len, len, offset, bytes, units);
        return bytes;
    }
    const int line = static_cast<int>(sci->SendScintilla(QsciScintillaBase::SCI_LINEFROMINDEXPOSITION,
                                                         static_cast<unsigned long>(offset),
                                                         static_cast<long>(QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16)));
    const intptr_t len = sci->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const intptr_t lineStart = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    intptr_t lineEnd = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1);
    if (lineEnd <= lineStart)
        lineEnd = len;
    intptr_t bytes;
    int64_t units;
    // The unit limit is the offset counted from the line's start. If the offset lies past the
    // line, the walk stops at the line's last byte.
    walkLine(sci, line, lineStart, lineEnd - lineStart, lineEnd - lineStart, offset - lineStartOffset(line), bytes,
             units);
    return lineStart + bytes;
}

intptr_t EditPositions::positionFromLineCharacter(int line, int64_t character) const
{
    QsciScintillaBase *sci = document_.sci();
    const int lines = static_cast<int>(sci->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    if (line < 0 || line >= lines)
        return -1;
    const intptr_t lineStart = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const intptr_t lineEnd = sci->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    // A character of 0 or less maps to the line's start.
    if (character <= 0)
        return lineStart;
    intptr_t bytes;
    int64_t units;
    // The byte limit is the line end before its break, so a character past the line's length maps
    // to the end of its text. For example, on "abc\n", character 10 gives lineStart + 3.
    walkLine(sci, line, lineStart, lineEnd - lineStart, lineEnd - lineStart, character, bytes, units);
    return lineStart + bytes;
}

LineCharacter EditPositions::lineCharacterFromPosition(intptr_t position) const
{
    QsciScintillaBase *sci = document_.sci();
    const intptr_t len = sci->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    position = std::clamp<intptr_t>(position, 0, len);
    const int line = static_cast<int>(sci->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    const intptr_t lineStart = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const intptr_t lineEnd = sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1);
    const intptr_t lineBytes = (lineEnd > lineStart ? lineEnd : len) - lineStart;
    intptr_t bytes;
    int64_t units;
    walkLine(sci, line, lineStart, lineBytes, position - lineStart, INT64_MAX, bytes, units);
    return {line, units};
}

int64_t EditPositions::offsetFromLineCharacter(int line, int64_t character) const
{
    // The -1 for a line outside the document is passed on unchanged.
    const intptr_t pos = positionFromLineCharacter(line, character);
    if (pos < 0)
        return -1;
    return offsetFromPosition(pos);
}

namespace {
// Values this close behind the last one are walked to through the bytes between (line breaks count as
// the units they are, as in the editor's line index); farther ones start again from their line's start.
constexpr intptr_t kWalkOnBytes = 4096;
}  // namespace

// A cursor for a run of conversions that mostly go forward. It keeps an anchor (bytes_, units_)
// and walks on from it when the next value is close ahead. The text pointer and length are taken
// once, here, so edits made after construction are not seen by the Walk.
EditPositions::Walk::Walk(const EditPositions &positions)
    : positions_(positions), sci_(positions.document_.sci()),
      // One pointer for the whole walk (the editor's gap moved once, not once a line).
      text_(reinterpret_cast<const unsigned char *>(sci_->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER))),
      length_(sci_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
{
}

int64_t EditPositions::Walk::offsetFromPosition(intptr_t position)
{
    using SB = QsciScintillaBase;
    position = std::clamp<intptr_t>(position, 0, length_);
    // A value is far when there is no anchor yet, when it lies behind the anchor, or when it is
    // more than kWalkOnBytes ahead.
    const bool far = !anchored_ || position < bytes_ || position - bytes_ > kWalkOnBytes;
    if (far && !hasLineIndex(sci_)) {
        // Without the line index the walk goes on from where it is, or from the start.
        if (!anchored_ || position < bytes_)
            bytes_ = 0, units_ = 0;
        anchored_ = true;
    } else if (far) {
        const int line = static_cast<int>(sci_->SendScintilla(SB::SCI_LINEFROMPOSITION, position));
        const intptr_t lineStart = sci_->SendScintilla(SB::SCI_POSITIONFROMLINE, line);
        // Farther on in the same long line the walk goes on from where it is.
        if (!anchored_ || position < bytes_ || lineStart > bytes_) {
            bytes_ = lineStart;
            units_ = positions_.lineStartOffset(line);
            anchored_ = true;
        }
    }
    // Walks up to the position. A position inside a multi-byte character stops at that character's
    // start.
    walkBytes(text_, length_, position, INT64_MAX, bytes_, units_);
    return units_;
}

intptr_t EditPositions::Walk::positionFromOffset(int64_t offset)
{
    using SB = QsciScintillaBase;
    if (offset <= 0)
        return 0;
    // The same test as offsetFromPosition, measured in UTF-16 units instead of bytes.
    const bool far = !anchored_ || offset < units_ || offset - units_ > kWalkOnBytes;
    if (far && !hasLineIndex(sci_)) {
        if (!anchored_ || offset < units_)
            bytes_ = 0, units_ = 0;
        anchored_ = true;
    } else if (far) {
        const int line = static_cast<int>(sci_->SendScintilla(SB::SCI_LINEFROMINDEXPOSITION,
                                                             static_cast<unsigned long>(offset),
                                                             static_cast<long>(SB::SC_LINECHARACTERINDEX_UTF16)));
        const int64_t lineStart = positions_.lineStartOffset(line);
        if (!anchored_ || offset < units_ || lineStart > units_) {
            bytes_ = sci_->SendScintilla(SB::SCI_POSITIONFROMLINE, line);
            units_ = lineStart;
            anchored_ = true;
        }
    }
    // Only the unit limit stops this walk; the byte limit is the whole text.
    walkBytes(text_, length_, length_, offset, bytes_, units_);
    return bytes_;
}

LineCharacter EditPositions::lineCharacterFromOffset(int64_t offset) const
{
    // Goes through the byte position, so an offset that splits a surrogate pair maps to the pair's
    // start.
    return lineCharacterFromPosition(positionFromOffset(offset));
}

}  // namespace platform
