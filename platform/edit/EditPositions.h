// THE position adapter of the main program's editor. The program speaks UTF-16 offsets and
// (line, character) pairs, both 0-based, characters counted in UTF-16 units; Scintilla speaks UTF-8 byte
// positions. Every conversion between the two goes through here. Line starts come from Scintilla's UTF-16
// line index; inside a line the bytes are counted directly, with checkpoints on long lines so that a
// minified one-line document stays fast.
#pragma once

#include <cstdint>
#include <vector>

class QsciScintillaBase;

namespace platform {

class EditDocument;

struct LineCharacter {
    int line = -1;
    int64_t character = -1;
    bool operator==(const LineCharacter &o) const { return line == o.line && character == o.character; }
};

class EditPositions {
public:
    explicit EditPositions(const EditDocument &document) : document_(document) {}

    // Byte position of a UTF-16 offset; offsets past the end give the end, negative ones 0. An offset
    // between the two halves of a surrogate pair gives the start of that character.
    intptr_t positionFromOffset(int64_t offset) const;
    // UTF-16 offset of a byte position; a position inside a multi-byte character counts from its start.
    int64_t offsetFromPosition(intptr_t position) const;

    // Byte position of (line, character); a character past the line's end gives the line end (before
    // its line break); -1 for a line outside the document.
    intptr_t positionFromLineCharacter(int line, int64_t character) const;
    LineCharacter lineCharacterFromPosition(intptr_t position) const;

    int64_t offsetFromLineCharacter(int line, int64_t character) const;
    LineCharacter lineCharacterFromOffset(int64_t offset) const;

    // Length of the whole text in UTF-16 units.
    int64_t length() const;
    int64_t lineStartOffset(int line) const;
    // Length of a line in UTF-16 units, without its line break; -1 for a line outside the document.
    int64_t lineLength(int line) const;

    // UTF-16 units in the byte range [from, to) of the text (both clamped, from <= to).
    int64_t unitsBetween(intptr_t from, intptr_t to) const;

    // Many conversions in a row, each giving what the single one gives: a walk goes on from the value
    // before through the bytes between instead of starting at the line's start, so the many matches of
    // a search cost one pass over their lines. Values in increasing order are fastest; any order is
    // right. Valid while the text is unchanged.
    class Walk {
    public:
        explicit Walk(const EditPositions &positions);
        int64_t offsetFromPosition(intptr_t position);
        intptr_t positionFromOffset(int64_t offset);

    private:
        const EditPositions &positions_;
        QsciScintillaBase *sci_;
        const unsigned char *text_;
        intptr_t length_;
        bool anchored_ = false;
        intptr_t bytes_ = 0;  // a character boundary, and the UTF-16 offset there
        int64_t units_ = 0;
    };

private:
    struct Checkpoint {
        intptr_t bytes;   // from the line start, always on a character boundary
        int64_t units;
    };
    // Walks from the line start (or the nearest checkpoint) to the byte limit or the unit limit,
    // whichever comes first; returns bytes and units walked from the line start.
    void walkLine(QsciScintillaBase *sci, int line, intptr_t lineStart, intptr_t lineBytes, intptr_t byteLimit,
                  int64_t unitLimit, intptr_t &bytesOut, int64_t &unitsOut) const;
    const std::vector<Checkpoint> *checkpointsFor(QsciScintillaBase *sci, int line, intptr_t lineStart,
                                                  intptr_t lineBytes) const;

    const EditDocument &document_;
    // Checkpoints of the long line used last; valid while the document's text version is unchanged.
    mutable int cachedLine_ = -1;
    mutable uint64_t cachedVersion_ = 0;
    mutable std::vector<Checkpoint> checkpoints_;
};

// Counting rules shared with Scintilla: a valid UTF-8 sequence is one character (two UTF-16 units when it
// takes four bytes); any byte that starts no valid sequence is one character of one unit.
namespace utf8count {
// Length in bytes of the character starting at p (p < end) and its UTF-16 units.
int characterBytes(const unsigned char *p, const unsigned char *end, int &units);
}

}  // namespace platform
