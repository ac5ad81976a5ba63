// Plain searches over an edit document's own UTF-8 bytes, for the search cores of both programs: a search
// text whose matches can be found byte by byte is looked for sixteen places at a time, with no UTF-16
// copy of the text, and gives exactly the matches the core's expression gives over the text read as
// UTF-16 (bytes that are no valid UTF-8 count as U+FFFD, as they do when the text is read).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform::bytesearch {

// The characters that make words, as each search core counts them.
enum class WordCharacters {
    LettersDigitsMarks,  // letters, digits, "_" and non-spacing marks
    LettersDigits,       // letters, digits and "_"
};

bool isWordCharacter(char32_t c, WordCharacters words);

struct Needle {
    QByteArray bytes;         // UTF-8; in lower case when foldsAscii
    bool foldsAscii = false;  // ASCII letters match either case
    bool wholeWords = false;
    WordCharacters words = WordCharacters::LettersDigitsMarks;
    // A candidate that is no whole word takes its bytes all the same (the matches of the plain text,
    // kept when they are whole words), or only its place is passed over (the word's edges tested at each
    // place, so a match may begin inside it).
    bool candidatesTakeBytes = true;
};

// The search text as UTF-8 when its matches can be found byte by byte: valid UTF-16 without U+FFFD (which
// stands for unreadable bytes), and, caseless, only ASCII characters ("k" and "s" also match the Kelvin
// sign and the long s, as the text's search has them). Lower case when caseless; empty otherwise.
QByteArray searchableBytes(const QString& text, bool caseSensitive);

// Every match in the byte range [rangeStart, rangeEnd) of UTF-8 text, in order and none overlapping,
// handed to `found` as it is met (no list is made); returns how many there were. `found` may be empty,
// to count them. Whole words need a non-word character (or the range's edge) on both sides.
size_t eachMatch(const Needle& needle, QByteArrayView utf8, intptr_t rangeStart, intptr_t rangeEnd,
                 const std::function<void(intptr_t start, intptr_t length)>& found);

// One match, as a find steps from one to the next: forward the first that starts at or after `from`,
// backward the last that ends at or before it (matches may overlap others here, as every place is tried),
// inside [rangeStart, rangeEnd); whole words need a non-word character (or the range's edge) on both
// sides. The match's first byte, -1 when there is none, and its bytes (a caseless "s" or "k" may have met
// a partner longer than itself).
struct Found {
    intptr_t start = -1;
    intptr_t length = 0;
};
Found findOne(const Needle& needle, QByteArrayView utf8, intptr_t from, bool forward, intptr_t rangeStart,
              intptr_t rangeEnd);

}  // namespace platform::bytesearch
