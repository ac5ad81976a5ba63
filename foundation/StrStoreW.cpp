// StrStoreW: storage rules, assignment, appending, ANSI and code-page conversion, editing and searching.
// The conversions of character references, switches and tags live in TextConversions.cpp.
#include "StrStoreW.h"

#include "CodePages.h"
#include "Exception.h"
#include "FailureNotice.h"
#include "TextToolCore.h"
#include "WideText.h"

#include <QChar>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

using platform::isWideSpace;
using platform::toLowerWide;
using platform::toUpperWide;
using platform::wideLength;

namespace {

// Longest text a string can hold: the length is a signed 32-bit number and the terminator needs a place.
constexpr int64_t kMaxLength = INT32_MAX - 1;
// Smallest buffer a constructor allocates; a longer text gets its length plus one.
constexpr uint32_t kInitialCapacity = 32;
constexpr uint32_t kShrinkCapacity = 1024; // a buffer above this is given back for short texts
constexpr int32_t kShortText = 127;        // texts below this many characters count as short
// Above this length growth becomes geometric: fixed steps of 100000 would make building a long document
// line by line quadratic (see bench/strings).
constexpr int64_t kGeometricGrowthFrom = 1000000;

// Returns null instead of throwing, so each caller chooses whether to throw or to leave the string
// unchanged.
std::unique_ptr<char16_t[]> allocateUnits(size_t n) {
    return std::unique_ptr<char16_t[]>(new (std::nothrow) char16_t[n]);
}

// Extra room added when an append must grow the buffer, chosen by the old length.
int64_t growthStep(int64_t oldLength) {
    // Examples: an old length of 500 grows to exactly what is needed, 5000 adds 1000, 200000 adds
    // 100000, 2000000 adds 1000000.
    if (oldLength > kGeometricGrowthFrom) return oldLength / 2;
    if (oldLength > 100000) return 100000;
    if (oldLength > 10000) return 10000;
    if (oldLength > 1000) return 1000;
    return 0;
}

const char16_t kEmptyWide[1] = {0};

// The caller must make sure text holds at least plen units from this point.
bool matchesAt(const char16_t* text, const char16_t* pattern, size_t plen, bool noCase) {
    if (!noCase) return std::char_traits<char16_t>::compare(text, pattern, plen) == 0;
    for (size_t i = 0; i < plen; ++i)
        if (!platform::equalNoCase(text[i], pattern[i])) return false;
    return true;
}

// First match of pattern in text[0..tlen), -1 when none.
int64_t findIn(const char16_t* text, size_t tlen, const char16_t* pattern, size_t plen, bool noCase) {
    // The case-sensitive search finds an empty pattern at 0 through string_view, and the
    // case-blind one returns 0 as well.
    if (plen > tlen) return -1;
    if (!noCase) {
        std::u16string_view t(text, tlen);
        size_t pos = t.find(std::u16string_view(pattern, plen));
        return pos == std::u16string_view::npos ? -1 : int64_t(pos);
    }
    if (plen == 0) return 0;
    // Comparing the lowered first unit rules out most positions before the full case-blind
    // comparison.
    char16_t first = toLowerWide(pattern[0]);
    for (size_t i = 0; i + plen <= tlen; ++i)
        if (toLowerWide(text[i]) == first && matchesAt(text + i, pattern, plen, true)) return int64_t(i);
    return -1;
}

int64_t findLastIn(const char16_t* text, size_t tlen, const char16_t* pattern, size_t plen, bool noCase) {
    // Unlike findIn, an empty pattern is never found. Starts are tried from the last possible one
    // down: text length 5 and pattern length 2 try 3, 2, 1, 0.
    if (plen > tlen || plen == 0) return -1;
    for (size_t i = tlen - plen + 1; i-- > 0;)
        if (matchesAt(text + i, pattern, plen, noCase)) return int64_t(i);
    return -1;
}

} // namespace

// ---- construction -------------------------------------------------------------------------------------

StrStoreW::StrStoreW() : buffer(allocateUnits(kInitialCapacity)), allocsize(kInitialCapacity) {
    // A failed allocation throws; otherwise the string starts empty and terminated.
    if (!buffer) throw std::bad_alloc();
    buffer[0] = 0;
}

StrStoreW::StrStoreW(const char16_t* text) {
    size_t n = wideLength(text);
    // A text too long for the length field throws instead of being cut.
    if (int64_t(n) > kMaxLength) throw Exception("StrStoreW::appendString(): can't allocate memory");
    allocsize = std::max<uint32_t>(uint32_t(n + 1), kInitialCapacity);
    buffer = allocateUnits(allocsize);
    if (!buffer) throw std::bad_alloc();
    if (n) std::memcpy(buffer.get(), text, n * sizeof(char16_t));
    setLength(int32_t(n));
}

StrStoreW::StrStoreW(const char* ansiText) : StrStoreW() {
    setStringA(ansiText);
}

// Delegates to the view constructor, using the QString's own size instead of measuring up to a
// terminator.
StrStoreW::StrStoreW(const QString& text)
    : StrStoreW(std::u16string_view(platform::wideData(text), size_t(text.size()))) {}

StrStoreW::StrStoreW(std::u16string_view text) {
    if (int64_t(text.size()) > kMaxLength)
        throw Exception("StrStoreW::appendString(): can't allocate memory");
    allocsize = std::max<uint32_t>(uint32_t(text.size() + 1), kInitialCapacity);
    buffer = allocateUnits(allocsize);
    if (!buffer) throw std::bad_alloc();
    if (!text.empty()) std::memcpy(buffer.get(), text.data(), text.size() * sizeof(char16_t));
    setLength(int32_t(text.size()));
}

StrStoreW::StrStoreW(const StrStoreW& other) {
    // A copy of a mostly empty buffer is made exact, so copies of reused strings do not carry their slack.
    allocsize = (uint64_t(other.length) * 2 < other.allocsize) ? uint32_t(other.length + 1) : other.allocsize;
    buffer = allocateUnits(allocsize);
    if (!buffer) throw std::bad_alloc();
    std::memcpy(buffer.get(), other.buffer.get(), size_t(other.length) * sizeof(char16_t));
    setLength(other.length);
}

StrStoreW::StrStoreW(StrStoreW&& other) noexcept
    : buffer(std::move(other.buffer)), allocsize(other.allocsize), narrowcopy(std::move(other.narrowcopy)),
      length(other.length) {
    // The moved-from string stays valid: an empty text in a one-character buffer.
    other.buffer.reset(new char16_t[1]);
    other.buffer[0] = 0;
    other.allocsize = 1;
    other.length = 0;
}

StrStoreW& StrStoreW::operator=(const StrStoreW& other) {
    // setString reuses this buffer when the text fits.
    if (this != &other) setString(other.buffer.get(), other.length);
    return *this;
}

StrStoreW& StrStoreW::operator=(StrStoreW&& other) noexcept {
    if (this != &other) {
        // The swap hands the old buffer to other, which frees it when it goes.
        std::swap(buffer, other.buffer);
        std::swap(allocsize, other.allocsize);
        std::swap(length, other.length);
        std::swap(narrowcopy, other.narrowcopy);
    }
    return *this;
}

StrStoreW::~StrStoreW() = default;

QString StrStoreW::toQString() const {
    return platform::toQString(buffer.get(), length);
}

void StrStoreW::setQString(const QString& text) {
    // A text too long for the length field leaves the string unchanged.
    if (text.size() > kMaxLength) return;
    setString(platform::wideData(text), int32_t(text.size()));
}

// ---- storage ------------------------------------------------------------------------------------------

bool StrStoreW::reallocate(uint32_t newSize, int32_t keep) {
    // Copies the first keep units only and writes no terminator; on failure the old buffer and
    // size stay and false is returned.
    auto fresh = allocateUnits(newSize);
    if (!fresh) return false;
    if (keep > 0) std::memcpy(fresh.get(), buffer.get(), size_t(keep) * sizeof(char16_t));
    buffer = std::move(fresh);
    allocsize = newSize;
    return true;
}

void StrStoreW::unAllocate(int32_t needed) {
    // When it shrinks, the text is discarded (length 0), so callers must save anything they still
    // need first; a buffer of 1024 units or less, or a need of 128 or more, changes nothing.
    if (allocsize > kShrinkCapacity && needed < 128) {
        auto fresh = allocateUnits(kShrinkCapacity);
        if (!fresh) throw Exception("Can't allocate memory in StrStoreW::unAllocate()");
        buffer = std::move(fresh);
        allocsize = kShrinkCapacity;
        setLength(0);
    }
}

void StrStoreW::reserve(uint32_t capacity) {
    // A capacity no larger than the buffer, or beyond the longest text, is ignored; growing keeps
    // the text, writes its terminator and throws on failure.
    if (capacity > allocsize && int64_t(capacity) <= kMaxLength + 1) {
        if (!reallocate(capacity, length))
            throw Exception("StrStoreW::appendString(): can't allocate memory");
        buffer[size_t(length)] = 0;
    }
}

// ---- assigning ----------------------------------------------------------------------------------------

void StrStoreW::setString(const char16_t* text, int32_t count) {
    // Assigning the string's own whole text does nothing.
    if (text == buffer.get() && (count < 0 || count == length)) return;
    if (!text) {
        text = kEmptyWide;
        count = 0;
    } else if (count < 0) {
        size_t n = wideLength(text);
        if (int64_t(n) > kMaxLength) return;
        count = int32_t(n);
    }
    if (int64_t(count) > kMaxLength) return;
    // The new buffer fits exactly; the text is copied before the old buffer is freed, so it may
    // come from that buffer. A failed allocation leaves the string unchanged.
    if (uint32_t(count) + 1 > allocsize) {
        auto fresh = allocateUnits(size_t(count) + 1);
        if (!fresh) return; // unchanged, as promised
        std::memcpy(fresh.get(), text, size_t(count) * sizeof(char16_t));
        buffer = std::move(fresh);
        allocsize = uint32_t(count) + 1;
    } else {
        // The shrink is skipped when text lies in our own buffer, because unAllocate replaces that
        // buffer; memmove handles a text that overlaps it.
        if (allocsize > kShrinkCapacity && count < kShortText && !ownsPointer(text)) unAllocate(count + 1);
        std::memmove(buffer.get(), text, size_t(count) * sizeof(char16_t));
    }
    setLength(count);
}

void StrStoreW::setStringA(const char* text, int32_t count) {
    // Unlike setString, a failed conversion or an overlong result empties the string instead of
    // keeping the old text.
    if (!text || count == 0 || (count < 0 && !*text)) {
        setString(nullptr);
        return;
    }
    size_t n = count < 0 ? std::strlen(text) : size_t(count);
    std::u16string wide;
    if (!platform::decodeToUtf16(platform::codepage::Ansi, text, n, wide) ||
        int64_t(wide.size()) > kMaxLength) {
        setString(nullptr);
        return;
    }
    setString(wide.data(), int32_t(wide.size()));
}

StrStoreW& StrStoreW::assignNarrow(const char* text) {
    setStringA(text);
    return *this;
}

StrStoreW& StrStoreW::assignCharacter(char16_t c) {
    char16_t one[2] = {c, 0};
    // A zero character gives an empty string.
    setString(one, c ? 1 : 0);
    return *this;
}

void StrStoreW::setRange(const char16_t* first, const char16_t* last) {
    // Both ends are included: first and first + 2 give three characters. A range starting at a
    // terminator gives an empty string.
    if (!first || !*first || first > last) {
        setString(nullptr);
        return;
    }
    int64_t count = int64_t(last - first) + 1;
    if (count > kMaxLength) return;
    if (ownsPointer(first)) {
        // A range of our own text: the copy moves it to the front of the buffer.
        count = std::min<int64_t>(count, int64_t(length) - (first - buffer.get()));
        setString(first, int32_t(count));
        return;
    }
    // A large buffer is given back for a short range, and the length is zeroed before the append
    // either way.
    unAllocate(int32_t(std::min<int64_t>(count + 2, INT32_MAX)));
    setLength(0);
    appendString(first, int32_t(count));
}

void StrStoreW::setRangeA(const char* first, const char* last) {
    if (!first || !*first || first > last) {
        setString(nullptr);
        return;
    }
    int64_t count = int64_t(last - first) + 1;
    if (count > kMaxLength) return;
    unAllocate(int32_t(std::min<int64_t>(count + 2, INT32_MAX)));
    setLength(0);
    appendStringA(first, int32_t(count));
}

void StrStoreW::setSubString(const StrStoreW& source, int32_t first, int32_t last) {
    int32_t n = source.length;
    if (first < 0) first = 0;
    // A negative last or one past the end means up to the end. Example: "abcdef", first 2, last -1
    // gives "cdef". Source may be this string, since setString moves within its own buffer.
    if (last < 0 || last >= n) last = n - 1;
    if (first >= n || last < first) {
        setString(nullptr);
        return;
    }
    setString(source.buffer.get() + first, last - first + 1);
}

bool StrStoreW::setBufferSize(uint32_t size) {
    return setBufferSize(size, 0);
}

bool StrStoreW::setBufferSize(uint32_t size, char16_t fill) {
    // Size counts the terminator: size 5 gives 4 fill characters. Size 0 changes nothing and
    // succeeds.
    if (size == 0) return true;
    if (int64_t(size) > kMaxLength + 1) return false;
    if (allocsize < size) {
        auto fresh = allocateUnits(size);
        if (!fresh) return false;
        // The old text is not copied, since every position is overwritten next.
        buffer = std::move(fresh);
        allocsize = size;
    }
    // Without a fill character the positions are zeroed, so nothing ever reads uninitialised memory.
    std::fill(buffer.get(), buffer.get() + (size - 1), fill);
    setLength(int32_t(size - 1));
    return true;
}

int64_t StrStoreW::setStringFromCodePage(const char* bytes, uint64_t count, int32_t codePage) {
    if (!bytes || count == 0) {
        setString(nullptr);
        return 0;
    }
    // Bytes beyond what a string can hold are not converted.
    size_t n = size_t(std::min<uint64_t>(count, uint64_t(kMaxLength)));
    if (!platform::isCodePageSupported(codePage)) {
        platform::showFailureNotice(
            QStringLiteral("Error"),
            QStringLiteral(
                "StrStoreW::setStringFromCodePage(): MultiByteToWideChar() failed with codepage %1")
                .arg(codePage));
        // The caller goes on with this text as the loaded document: make it the ANSI reading of exactly
        // these bytes, never what the string held before.
        setStringA(bytes, int32_t(n));
        return 0;
    }
    // An upper bound on the decoded units, used to choose between our buffer and a new one.
    size_t cap = platform::maxDecodedLength(codePage, n);
    // Decode straight into our own buffer where it is big enough (as setString would reuse it), else
    // into a new one that becomes ours when its slack is small: a large document is converted without
    // a second copy.
    if (cap <= allocsize) {
        int64_t got = platform::decodeInto(codePage, bytes, n, buffer.get(), allocsize);
        if (got < 0 || got > kMaxLength) {
            setStringA(bytes, int32_t(n));
            return -1;
        }
        setLength(int32_t(got));
        // A short result in a big buffer is saved first, because unAllocate discards the text.
        if (allocsize > kShrinkCapacity && got < kShortText) {
            std::u16string shortText(buffer.get(), size_t(got));
            unAllocate(int32_t(got) + 1);
            setString(shortText.data(), int32_t(got));
        }
        return got;
    }
    auto fresh = allocateUnits(cap);
    int64_t got = fresh ? platform::decodeInto(codePage, bytes, n, fresh.get(), cap) : -1;
    if (got < 0 || got > kMaxLength) {
        setStringA(bytes, int32_t(n));
        return -1;
    }
    uint64_t exact = uint64_t(got) + 1;
    // The new buffer is adopted only when our buffer is too small and its slack is at most an
    // eighth. Example: 999 units give exact 1000; a cap of 1100 is kept, a cap of 1200 is copied
    // into an exact buffer by setString.
    if (exact > allocsize && cap <= exact + exact / 8) {
        buffer = std::move(fresh);
        allocsize = uint32_t(cap);
        setLength(int32_t(got));
        return got;
    }
    setString(fresh.get(), int32_t(got));
    return got;
}

// ---- appending ----------------------------------------------------------------------------------------

void StrStoreW::appendString(const char16_t* text, int32_t count) {
    // A null or empty text appends nothing; a negative count measures text up to its terminator.
    if (!text || count == 0 || (count < 0 && !*text)) return;
    if (count < 0) {
        size_t n = wideLength(text);
        if (int64_t(n) > kMaxLength) throw Exception("StrStoreW::appendString(): can't allocate memory");
        count = int32_t(n);
    }
    int64_t needed = int64_t(length) + count + 1;
    if (needed <= int64_t(allocsize)) {
        // memmove handles text taken from this string's own unused tail.
        std::memmove(buffer.get() + length, text, size_t(count) * sizeof(char16_t));
    } else {
        if (needed - 1 > kMaxLength) throw Exception("StrStoreW::appendString(): can't allocate memory");
        // Example: length 5000 plus 10 units needs 5011, and 1000 more gives a buffer of 6011; the
        // size never exceeds the longest text plus its terminator.
        int64_t newSize = std::min<int64_t>(needed + growthStep(length), kMaxLength + 1);
        auto fresh = allocateUnits(size_t(newSize));
        if (!fresh) throw Exception("StrStoreW::appendString(): can't allocate memory");
        std::memcpy(fresh.get(), buffer.get(), size_t(length) * sizeof(char16_t));
        // The text may be our own: copy it before the old buffer goes.
        std::memcpy(fresh.get() + length, text, size_t(count) * sizeof(char16_t));
        buffer = std::move(fresh);
        allocsize = uint32_t(newSize);
    }
    setLength(length + count);
}

void StrStoreW::appendStringA(const char* text, int32_t count) {
    if (!text || count == 0 || (count < 0 && !*text)) return;
    size_t n = count < 0 ? std::strlen(text) : size_t(count);
    std::u16string wide;
    // A failed or empty conversion appends nothing and raises no error.
    if (!platform::decodeToUtf16(platform::codepage::Ansi, text, n, wide) || wide.empty()) return;
    if (int64_t(wide.size()) > kMaxLength)
        throw Exception("StrStoreW::appendString(): can't allocate memory");
    appendString(wide.data(), int32_t(wide.size()));
}

StrStoreW& StrStoreW::appendNarrow(const char* text) {
    appendStringA(text);
    return *this;
}

StrStoreW& StrStoreW::appendCharacter(char16_t c) {
    // A zero character is never appended.
    if (c) appendString(&c, 1);
    return *this;
}

StrStoreW& StrStoreW::appendInteger(int32_t value) {
    char16_t digits[12];
    // The formatter returns the digit count; 12 units hold a sign and the ten digits of any 32-bit
    // value.
    appendString(digits, platform::formatInt32(digits, value));
    return *this;
}

StrStoreW& StrStoreW::appendUnsigned(uint32_t value) {
    char16_t digits[12];
    appendString(digits, platform::formatUInt32(digits, value));
    return *this;
}

StrStoreW& StrStoreW::appendStore(const StrStoreW& other) {
    if (&other == this) {
        // Appending the string to itself goes through a temporary copy, so the source is a
        // separate buffer while this one grows.
        StrStoreW copy(other);
        appendString(copy.buffer.get(), copy.length);
    } else {
        appendString(other.buffer.get(), other.length);
    }
    return *this;
}

// ---- converting out -----------------------------------------------------------------------------------

const char* StrStoreW::getStringA() {
    static const char emptyNarrow[1] = {0};
    // An empty text returns a static empty string and leaves the narrow copy as it was.
    if (length == 0) return emptyNarrow;
    std::string bytes;
    if (!platform::encodeFromUtf16(platform::codepage::Ansi, buffer.get(), size_t(length), bytes))
        throw Exception("StrStoreW::getStringA(): WideCharToMultiByte() failed");
    // While the conversion is unchanged the same pointer is returned; a new conversion replaces
    // the buffer, so earlier returned pointers must not be kept.
    if (narrowcopy && std::strlen(narrowcopy.get()) == bytes.size() &&
        std::memcmp(narrowcopy.get(), bytes.data(), bytes.size()) == 0)
        return narrowcopy.get();
    std::unique_ptr<char[]> fresh(new (std::nothrow) char[bytes.size() + 1]);
    if (!fresh) throw Exception("StrStoreW::getStringA(): can't allocate memory");
    std::memcpy(fresh.get(), bytes.data(), bytes.size());
    fresh[bytes.size()] = 0;
    narrowcopy = std::move(fresh);
    return narrowcopy.get();
}

// Swaps the two bytes of each 16-bit unit in place; null data does nothing, and the result is
// always 0.
int SwapByteOrder(void* data, size_t units) {
    auto* p = static_cast<unsigned char*>(data);
    for (size_t i = 0; p && i < units; ++i)
        std::swap(p[2 * i], p[2 * i + 1]);
    return 0;
}

// ---- editing in place ---------------------------------------------------------------------------------

int32_t StrStoreW::replaceCharacter(char16_t from, char16_t to) {
    int32_t n = 0;
    // A zero character to replace changes nothing; otherwise the number of replaced units is
    // returned.
    if (!from) return 0;
    for (int32_t i = 0; i < length; ++i)
        if (buffer[i] == from) {
            buffer[i] = to;
            ++n;
        }
    return n;
}

int32_t StrStoreW::replaceAll(const char16_t* pattern, const char16_t* replacement, bool caseSensitive) {
    // A null pattern gives -1; an empty text or pattern gives 0 and no change.
    if (!pattern) return -1;
    size_t plen = wideLength(pattern);
    if (length == 0 || plen == 0) return 0;
    size_t rlen = wideLength(replacement);
    std::u16string out;
    int32_t n = 0;
    size_t pos = 0, total = size_t(length);
    const char16_t* text = buffer.get();
    // Matches do not overlap and the replacement is never searched again. Example: "aaa" with
    // pattern "aa" gives one hit, leaving the last "a" after the replacement.
    while (pos < total) {
        int64_t hit = findIn(text + pos, total - pos, pattern, plen, !caseSensitive);
        if (hit < 0) break;
        if (n == 0) out.reserve(total);
        out.append(text + pos, size_t(hit));
        out.append(replacement ? replacement : kEmptyWide, rlen);
        pos += size_t(hit) + plen;
        ++n;
    }
    // Without a match the string is left untouched, buffer included.
    if (n == 0) return 0;
    out.append(text + pos, total - pos);
    if (int64_t(out.size()) > kMaxLength) throw Exception("StrStoreW::appendString(): can't allocate memory");
    setString(out.data(), int32_t(out.size()));
    return n;
}

int32_t StrStoreW::replaceLast(const char16_t* pattern, const char16_t* replacement) {
    size_t plen = wideLength(pattern);
    if (!pattern || plen == 0) return -1;
    if (length == 0) return 0;
    // The last match is searched without regard to case. Example: "a.b.c" with "." and "-" gives
    // "a.b-c".
    int64_t hit = findLastIn(buffer.get(), size_t(length), pattern, plen, true);
    if (hit < 0) return 0;
    std::u16string out(buffer.get(), size_t(hit));
    out.append(replacement ? replacement : kEmptyWide, wideLength(replacement));
    out.append(buffer.get() + hit + plen, size_t(length) - size_t(hit) - plen);
    setString(out.data(), int32_t(out.size()));
    return 1;
}

void StrStoreW::trim(int32_t mode) {
    // A text of white space only is emptied by TrimBoth and by either side alone.
    int32_t start = 0, end = length;
    if (mode == TrimBoth || mode == TrimStart)
        while (start < end && isWideSpace(buffer[start]))
            ++start;
    if (mode == TrimBoth || mode == TrimEnd)
        while (end > start && isWideSpace(buffer[end - 1]))
            --end;
    if (start == 0 && end == length) return;
    if (start > 0) std::memmove(buffer.get(), buffer.get() + start, size_t(end - start) * sizeof(char16_t));
    setLength(end - start);
}

bool StrStoreW::removeQuotes() {
    // Keeps only what lies between the opening quote and the next quote, dropping everything after
    // it: "ab"cd gives ab.
    if (length < 2 || buffer[0] != u'"') return false;
    int32_t second = FindCharacterFrom(buffer.get(), u'"', 1);
    if (second < 0 || second >= length) return false;
    std::memmove(buffer.get(), buffer.get() + 1, size_t(second - 1) * sizeof(char16_t));
    setLength(second - 1);
    return true;
}

// Works in place, since the text never grows: each run of white space, leading ones too, becomes
// one space, and with CollapseKeepQuoted a quoted run is copied as it is (to the end when
// unclosed). Example: "a \t b" gives "a b". The result is always 0.
int32_t StrStoreW::collapseWhitespace(int32_t flags) {
    int32_t w = 0, i = 0;
    char16_t* b = buffer.get();
    while (i < length) {
        char16_t c = b[i];
        if ((flags & CollapseKeepQuoted) && (c == u'"' || c == u'\'')) {
            int32_t j = i + 1;
            while (j < length && b[j] != c)
                ++j;
            int32_t end = j < length ? j + 1 : length;
            while (i < end)
                b[w++] = b[i++];
            continue;
        }
        if (isWideSpace(c)) {
            while (i < length && isWideSpace(b[i]))
                ++i;
            b[w++] = u' ';
            continue;
        }
        b[w++] = b[i++];
    }
    setLength(w);
    return 0;
}

int32_t StrStoreW::takeFirstToken(StrStoreW& source, int32_t flags) {
    setString(nullptr);
    // The source is trimmed even when it is not cut.
    source.trim(TrimBoth);
    const char16_t* s = source.buffer.get();
    int32_t n = source.length, i = 0;
    bool inQuote = false;
    while (i < n) {
        char16_t c = s[i];
        // Without TokenQuotedSpaces quotes are ordinary characters; with it, a quote opens a run
        // anywhere in the token. Example: "a b" c gives the token "a b", quotes included.
        if ((flags & TokenQuotedSpaces) && c == u'"') {
            ++i;
            if (inQuote) break; // the closing quote ends the token and belongs to it
            inQuote = true;
            continue;
        }
        // Flag 8 (with 2): the quoted run holds every white space, tabs and line breaks too.
        if (inQuote && (c == u' ' || ((flags & 8) && isWideSpace(c)))) {
            ++i;
            continue;
        }
        if (isWideSpace(c)) break;
        ++i;
    }
    setString(s, i);
    if (flags & TokenRemoveQuotes) removeQuotes();
    // The rest keeps its leading white space: cutting "a b" c leaves " c".
    if (flags & TokenCutSource) {
        if (i >= n)
            source.setString(nullptr);
        else
            source.setSubString(source, i);
    }
    // The length after any quote removal.
    return length;
}

// Cuts at the first such character and returns its index; -1 leaves the text unchanged.
int32_t StrStoreW::truncateAt(char16_t c) {
    for (int32_t i = 0; i < length; ++i)
        if (buffer[i] == c) {
            setLength(i);
            return i;
        }
    return -1;
}

int32_t StrStoreW::removeCharacters(int32_t count, int32_t flags) {
    // The flags are tried in this order and the first one set decides; a count outside 1 to length
    // from the end removes nothing.
    if (flags & RemoveFromEnd) {
        if (count > 0 && count <= length) {
            setLength(length - count);
            return count;
        }
        return 0;
    }
    // Counts are ignored here; a text made only of spaces and bars stays as it is.
    if (flags & RemoveLeadingBars) {
        int32_t i = 0;
        while (i < length && (buffer[i] == u' ' || buffer[i] == u'|'))
            ++i;
        if (i == 0 || i >= length) return 0;
        std::memmove(buffer.get(), buffer.get() + i, size_t(length - i) * sizeof(char16_t));
        setLength(length - i);
        return i;
    }
    if (flags & RemoveFromStart) {
        if (count <= 0) return 0;
        // A count of the length or more empties the text and returns the old length.
        if (count >= length) {
            int32_t old = length;
            setLength(0);
            return old;
        }
        std::memmove(buffer.get(), buffer.get() + count, size_t(length - count) * sizeof(char16_t));
        setLength(length - count);
        return count;
    }
    return 0;
}

int32_t StrStoreW::removeEnding(const char16_t* ending, int32_t flags) {
    // The ending is matched without regard to case, and the flags go to removeCharacters
    // unchanged, so they choose which side loses that many characters.
    if (!endsWith(ending, EndsNoCase)) return 0;
    return removeCharacters(int32_t(wideLength(ending)), flags);
}

void StrStoreW::toLower() {
    // Converts unit by unit without counting; the counting variants below report changes.
    for (int32_t i = 0; i < length; ++i)
        buffer[i] = toLowerWide(buffer[i]);
}

void StrStoreW::toUpper() {
    for (int32_t i = 0; i < length; ++i)
        buffer[i] = toUpperWide(buffer[i]);
}

// Counted case changes are the text-tool core's: quorin's Selection tools and the string class agree on
// what changed.
int32_t LowerCaseCounting(char16_t* text, int32_t length) {
    return texttoolcore::changeCaseInPlace(text, length, false);
}

int32_t UpperCaseCounting(char16_t* text, int32_t length) {
    return texttoolcore::changeCaseInPlace(text, length, true);
}

int32_t StrStoreW::toLowerCount() {
    return LowerCaseCounting(buffer.get(), length);
}

int32_t StrStoreW::toUpperCount() {
    return UpperCaseCounting(buffer.get(), length);
}

// ---- searching and comparing --------------------------------------------------------------------------

namespace {
int32_t findWithFlags(const char16_t* text, size_t tlen, const char16_t* pattern, int32_t flags) {
    if (!pattern || !text) return -1;
    size_t plen = wideLength(pattern);
    bool noCase = flags & StrStoreW::FindNoCase;
    // With FindAtEnd only the end is compared, and an empty pattern is found at the text length.
    // Example: "file.txt" with ".TXT" and FindNoCase gives 4.
    if (flags & StrStoreW::FindAtEnd) {
        if (plen > tlen) return -1;
        return matchesAt(text + tlen - plen, pattern, plen, noCase) ? int32_t(tlen - plen) : -1;
    }
    // Without FindAtEnd an empty pattern is never found.
    if (plen == 0) return -1;
    return int32_t(findIn(text, tlen, pattern, plen, noCase));
}
} // namespace

int32_t StrStoreW::find(const char16_t* pattern, int32_t flags) const {
    return findWithFlags(buffer.get(), size_t(length), pattern, flags);
}

int32_t FindInText(const char16_t* text, const char16_t* pattern, int32_t flags) {
    return findWithFlags(text, wideLength(text), pattern, flags);
}

int32_t FindSubString(const char16_t* text, const char16_t* pattern) {
    if (!text || !pattern) return -1;
    // An empty pattern is found at 0.
    return int32_t(findIn(text, wideLength(text), pattern, wideLength(pattern), false));
}

int32_t FindSubStringNoCase(const char16_t* text, const char16_t* pattern) {
    if (!text || !pattern) return -1;
    return int32_t(findIn(text, wideLength(text), pattern, wideLength(pattern), true));
}

int32_t FindSubStringUpperFirst(const char16_t* text, const char16_t* pattern) {
    if (!text || !pattern) return -1;
    size_t tlen = wideLength(text), plen = wideLength(pattern);
    if (plen == 0) return 0;
    // The first character must be exactly the upper case of the pattern's first; the rest match in
    // any case. "word" matches "Word" and "WORD" but not "word".
    char16_t upperFirst = toUpperWide(pattern[0]);
    for (size_t i = 0; i + plen <= tlen; ++i)
        if (text[i] == upperFirst && matchesAt(text + i + 1, pattern + 1, plen - 1, true)) return int32_t(i);
    return -1;
}

int32_t FindLastSubString(const char16_t* text, const char16_t* pattern, int32_t flags) {
    if (!text || !pattern || !*text || !*pattern) return -1;
    // Case-blind unless FindLastCase is set; an empty text or pattern gives -1.
    return int32_t(
        findLastIn(text, wideLength(text), pattern, wideLength(pattern), !(flags & StrStoreW::FindLastCase)));
}

int32_t FindCharacterFrom(const char16_t* text, char16_t c, int32_t start) {
    // A start beyond the text finds nothing, and a zero character is never found because the scan
    // stops before the terminator.
    if (!text || start < 0) return -1;
    size_t n = wideLength(text);
    for (size_t i = size_t(start); i < n; ++i)
        if (text[i] == c) return int32_t(i);
    return -1;
}

const char16_t* FindLastCharacter(const char16_t* text, char16_t c) {
    if (!text) return nullptr;
    // Returns the last occurrence, or null when the character is absent.
    const char16_t* last = nullptr;
    for (const char16_t* p = text; *p; ++p)
        if (*p == c) last = p;
    return last;
}

int32_t StrStoreW::findInCommaList(const char16_t* list, int32_t flags) const {
    // Both sides are framed with commas so only whole items match, without regard to case.
    // Example: "b" in "a,b,c" searches ",b," in ",a,b,c," and returns 2, a position in the framed
    // list.
    if (!(flags & CommaListSearch) || length == 0 || !list) return -1;
    std::u16string framedList = u"," + std::u16string(list) + u",";
    std::u16string framedText = u"," + std::u16string(view()) + u",";
    return int32_t(findIn(framedList.data(), framedList.size(), framedText.data(), framedText.size(), true));
}

bool StrStoreW::hasCharacter(char16_t c) const {
    // A zero character is never reported as present.
    return c && std::char_traits<char16_t>::find(buffer.get(), size_t(length), c) != nullptr;
}

char16_t StrStoreW::lastNonSpaceCharacter() const {
    // 0 for an empty text or one of white space only.
    for (int32_t i = length; i-- > 0;)
        if (!isWideSpace(buffer[i])) return buffer[i];
    return 0;
}

bool StrStoreW::endsWith(const char16_t* ending, int32_t flags) const {
    if (!ending) return false;
    size_t elen = wideLength(ending);
    if (elen > size_t(length)) return false;
    // An empty ending always matches.
    return matchesAt(buffer.get() + length - elen, ending, elen, flags & EndsNoCase);
}

bool TextEndsWith(const char16_t* text, const char16_t* ending, int32_t flags) {
    if (!text || !ending) return false;
    size_t tlen = wideLength(text), elen = wideLength(ending);
    if (elen > tlen) return false;
    // Same rule as endsWith, for a terminated text: an empty ending always matches.
    return matchesAt(text + tlen - elen, ending, elen, flags & StrStoreW::EndsNoCase);
}

bool StrStoreW::endsWithSpace() const {
    // False for an empty string.
    return length > 0 && isWideSpace(buffer[length - 1]);
}
