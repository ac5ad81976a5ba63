// The "is this buffer UTF-16 little-endian?" test the text loader runs on files without a signature.
// It answers only the three questions the loader asks (zero-extended ASCII, a leading FF FE, zero bytes);
// it is not a general encoding guesser.
#pragma once

#include <cstddef>
#include <cstdint>

namespace textunicode {

// Result and mask bits, with the values the loader's callers know them by.
constexpr int kAscii16 = 0x0001;    // every 16-bit little-endian unit looked at is an ASCII character
constexpr int kSignature = 0x0008;  // the first unit is U+FEFF (bytes FF FE)
constexpr int kNullBytes = 0x1000;  // a zero byte occurs
constexpr int kLoaderMask = kAscii16 | kSignature | kNullBytes;

// How many leading bytes the test looks at. A whole-file scan would let a single stray zero byte deep
// inside a large 8-bit text turn the whole file into UTF-16; a genuine UTF-16 text shows its zero high
// bytes (or its signature) within its first units.
constexpr std::size_t kWindowBytes = 64 * 1024;

// Runs the tests named in `mask` over the first min(size, kWindowBytes) bytes (rounded down to whole
// units for kAscii16) and returns the bits of `mask` that hold. An empty buffer or one shorter than a
// unit gives 0.
int TestTextUnicode(const uint8_t *data, std::size_t size, int mask);

}  // namespace textunicode
