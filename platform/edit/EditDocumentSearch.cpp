// Plain searches over UTF-8 bytes.
#include "EditDocumentSearch.h"

#include "EditPositions.h"

#include <QChar>
#include <QStringView>

#include <algorithm>
#include <bit>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform::bytesearch {

namespace {

inline unsigned char asciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The code point of the UTF-8 sequence that starts at p, U+FFFD when no valid one does (as reading the
// text as UTF-16 puts it); `length` gets its bytes.
char32_t decodeAt(const unsigned char* p, const unsigned char* end, int& length)
{
    int units = 1;
    length = utf8count::characterBytes(p, end, units);
    switch (length) {
    case 1:
        return p[0] < 0x80 ? char32_t(p[0]) : char32_t(0xFFFD);
    case 2:
        return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3:
        return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    default:
        return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    }
}

// The code point that ends just before byte `at`: the valid sequence that ends there, else U+FFFD (a
// stray byte reads as one). 0 at the start.
char32_t codePointBeforeByte(const unsigned char* text, intptr_t at)
{
    if (at <= 0)
        return 0;
    for (intptr_t k = 1; k <= 4 && k <= at; ++k) {
        const unsigned char* p = text + at - k;
        if ((*p & 0xC0) == 0x80)
            continue;
        int length = 0;
        const char32_t c = decodeAt(p, text + at, length);
        return length == k ? c : char32_t(0xFFFD);
    }
    return 0xFFFD;
}

bool wholeWordAt(const unsigned char* text, intptr_t size, intptr_t start, intptr_t end, intptr_t rangeStart,
                 intptr_t rangeEnd, WordCharacters words)
{
    if (start > rangeStart && isWordCharacter(codePointBeforeByte(text, start), words))
        return false;
    if (end < rangeEnd) {
        int length = 0;
        if (isWordCharacter(decodeAt(text + end, text + size, length), words))
            return false;
    }
    return true;
}

}  // namespace

bool isWordCharacter(char32_t c, WordCharacters words)
{
    if (c == U'_' || QChar::isLetterOrNumber(c))
        return true;
    return words == WordCharacters::LettersDigitsMarks && QChar::category(c) == QChar::Mark_NonSpacing;
}

QByteArray searchableBytes(const QString& text, bool caseSensitive)
{
    if (text.isEmpty() || !QStringView(text).isValidUtf16() || text.contains(QChar::ReplacementCharacter))
        return {};
    if (!caseSensitive)
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x80)
                return {};
        }
    QByteArray bytes = text.toUtf8();
    if (!caseSensitive)
        for (char& c : bytes)
            c = char(asciiLower(static_cast<unsigned char>(c)));
    return bytes;
}

// Caseless, "s" also matches the long s (U+017F) and "k" the Kelvin sign (U+212A), in two and three
// bytes: the only characters beyond ASCII whose case partner is ASCII. A search for a word with either
// letter looks for its ASCII matches sixteen places at a time and goes place by place only where such a
// partner lies in the part searched.
constexpr char kLongS[] = "\xC5\xBF";
constexpr char kKelvin[] = "\xE2\x84\xAA";

bool hasPartners(const unsigned char* bytes, intptr_t m, bool fold)
{
    if (!fold)
        return false;
    for (intptr_t i = 0; i < m; ++i)
        if (bytes[i] == 's' || bytes[i] == 'k')
            return true;
    return false;
}

// The bytes of a caseless match at `at` that ends at or before `end`, partners counted; -1 when none.
intptr_t matchLengthAt(const unsigned char* text, intptr_t at, intptr_t end, const unsigned char* bytes, intptr_t m)
{
    intptr_t j = at;
    for (intptr_t i = 0; i < m; ++i) {
        if (j >= end)
            return -1;
        if (asciiLower(text[j]) == bytes[i]) {
            ++j;
        } else if (bytes[i] == 's' && end - j >= 2 && text[j] == 0xC5 && text[j + 1] == 0xBF) {
            j += 2;
        } else if (bytes[i] == 'k' && end - j >= 3 && text[j] == 0xE2 && text[j + 1] == 0x84 && text[j + 2] == 0xAA) {
            j += 3;
        } else {
            return -1;
        }
    }
    return j - at;
}

#ifdef __SSE2__
// Which of the sixteen places from `base` on a needle may start at: those where its first and its last
// byte fit (an ASCII letter of a caseless search is matched with its case bit set), a bit each.
class CandidateMask {
public:
    CandidateMask(const unsigned char* bytes, intptr_t m, bool fold)
        : m_(m),
          first_(_mm_set1_epi8(char(bytes[0]))),
          last_(_mm_set1_epi8(char(bytes[m - 1]))),
          firstBit_(_mm_set1_epi8(caseBit(bytes[0], fold))),
          lastBit_(_mm_set1_epi8(caseBit(bytes[m - 1], fold)))
    {
    }
    // Reads text[base, base + 15 + m).
    unsigned at(const unsigned char* text, intptr_t base) const
    {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + base)), firstBit_);
        const __m128i b =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + base + m_ - 1)), lastBit_);
        return unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first_), _mm_cmpeq_epi8(b, last_))));
    }

private:
    static char caseBit(unsigned char c, bool fold) { return char(fold && c >= 'a' && c <= 'z' ? 0x20 : 0); }
    intptr_t m_;
    __m128i first_, last_, firstBit_, lastBit_;
};
#endif

// The places from `pos` on where a needle of `m` bytes may start inside [.., rangeEnd), in order, handed
// to `take` until it answers false. Sixteen places at a time: only those where the first and the last
// byte fit are handed over; the last few places are all handed over. `take` compares the rest.
template <class Take>
void eachCandidate(const unsigned char* text, intptr_t pos, intptr_t rangeEnd, const unsigned char* bytes, intptr_t m,
                   bool fold, Take take)
{
#ifdef __SSE2__
    const CandidateMask candidates(bytes, m, fold);
    for (; pos + 15 + m <= rangeEnd; pos += 16) {
        unsigned mask = candidates.at(text, pos);
        while (mask) {
            if (!take(pos + std::countr_zero(mask)))
                return;
            mask &= mask - 1;
        }
    }
#else
    (void)bytes;
    (void)fold;
#endif
    for (; pos + m <= rangeEnd; ++pos)
        if (!take(pos))
            return;
}

// The same backwards: the places from `last` down to `rangeStart`, the nearest first, sixteen at a time,
// so that a find backwards over a big page costs what one forwards does.
template <class Take>
void eachCandidateBackward(const unsigned char* text, intptr_t last, intptr_t rangeStart, const unsigned char* bytes,
                           intptr_t m, bool fold, Take take)
{
#ifdef __SSE2__
    const CandidateMask candidates(bytes, m, fold);
    for (; last - 15 >= rangeStart; last -= 16) {
        const intptr_t base = last - 15;
        unsigned mask = candidates.at(text, base);
        while (mask) {
            const int bit = 31 - std::countl_zero(mask);
            if (!take(base + bit))
                return;
            mask &= ~(1u << bit);
        }
    }
#else
    (void)bytes;
    (void)m;
    (void)fold;
#endif
    for (; last >= rangeStart; --last)
        if (!take(last))
            return;
}

// Whether a partner of one of the needle's letters lies in [from, to), looked for as a search is (a page
// of Polish text has a lead byte of the long s at every other word).
bool partnerIn(const unsigned char* text, intptr_t from, intptr_t to, const unsigned char* bytes, intptr_t m)
{
    const QByteArrayView needle(bytes, m);
    for (const char* partner : {needle.contains('s') ? kLongS : nullptr, needle.contains('k') ? kKelvin : nullptr}) {
        if (!partner)
            continue;
        const auto* p = reinterpret_cast<const unsigned char*>(partner);
        const intptr_t n = intptr_t(std::char_traits<char>::length(partner));
        bool seen = false;
        eachCandidate(text, from, to, p, n, false, [&](intptr_t at) {
            seen = std::equal(p, p + n, text + at);
            return !seen;
        });
        if (seen)
            return true;
    }
    return false;
}

size_t eachMatch(const Needle& needle, QByteArrayView utf8, intptr_t rangeStart, intptr_t rangeEnd,
                 const std::function<void(intptr_t start, intptr_t length)>& found)
{
    const intptr_t m = needle.bytes.size();
    if (m == 0)
        return 0;
    const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
    const intptr_t size = utf8.size();
    rangeEnd = std::clamp<intptr_t>(rangeEnd, 0, size);
    rangeStart = std::clamp<intptr_t>(rangeStart, 0, rangeEnd);
    const auto* bytes = reinterpret_cast<const unsigned char*>(needle.bytes.constData());
    const bool fold = needle.foldsAscii;
    const bool whole = needle.wholeWords;
    const auto same = [fold](unsigned char a, unsigned char lowerNeedle) {
        return (fold ? asciiLower(a) : a) == lowerNeedle;
    };
    size_t count = 0;
    // Matches never overlap: a candidate before the end of the last match is passed over.
    intptr_t nextFree = rangeStart;
    const auto take = [&](intptr_t at, intptr_t length) {
        if (whole && !wholeWordAt(text, size, at, at + length, rangeStart, rangeEnd, needle.words)) {
            if (needle.candidatesTakeBytes)
                nextFree = at + length;
            return;
        }
        ++count;
        if (found)
            found(at, length);
        nextFree = at + length;
    };
    if (hasPartners(bytes, m, fold) && partnerIn(text, rangeStart, rangeEnd, bytes, m)) {
        for (intptr_t at = rangeStart; at < rangeEnd; at = std::max(at + 1, nextFree))
            if (const intptr_t length = matchLengthAt(text, at, rangeEnd, bytes, m); length >= 0)
                take(at, length);
        return count;
    }
    eachCandidate(text, rangeStart, rangeEnd, bytes, m, fold, [&](intptr_t at) {
        if (at < nextFree)
            return true;
        for (intptr_t i = 0; i < m; ++i)
            if (!same(text[at + i], bytes[i]))
                return true;
        take(at, m);
        return true;
    });
    return count;
}

Found findOne(const Needle& needle, QByteArrayView utf8, intptr_t from, bool forward, intptr_t rangeStart,
              intptr_t rangeEnd)
{
    const intptr_t m = needle.bytes.size();
    if (m == 0)
        return {};
    const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
    const intptr_t size = utf8.size();
    rangeEnd = std::clamp<intptr_t>(rangeEnd, 0, size);
    rangeStart = std::clamp<intptr_t>(rangeStart, 0, rangeEnd);
    from = std::clamp<intptr_t>(from, rangeStart, rangeEnd);
    const auto* bytes = reinterpret_cast<const unsigned char*>(needle.bytes.constData());
    const bool fold = needle.foldsAscii;
    const auto wholeAt = [&](intptr_t at, intptr_t length) {
        return !needle.wholeWords || wholeWordAt(text, size, at, at + length, rangeStart, rangeEnd, needle.words);
    };
    const auto matchesAt = [&](intptr_t at) {
        for (intptr_t i = 0; i < m; ++i)
            if ((fold ? asciiLower(text[at + i]) : text[at + i]) != bytes[i])
                return false;
        return wholeAt(at, m);
    };
    intptr_t found = -1;
    const auto take = [&](intptr_t at) {
        if (!matchesAt(at))
            return true;
        found = at;
        return false;
    };
    if (forward)
        eachCandidate(text, from, rangeEnd, bytes, m, fold, take);
    else
        eachCandidateBackward(text, from - m, rangeStart, bytes, m, fold, take);
    if (!hasPartners(bytes, m, fold))
        return found < 0 ? Found{} : Found{found, m};
    // A match with a partner in it that comes before the ASCII match found (forward: starts before it;
    // backward: starts after it) has its partner between the place and that match: the match found is
    // all ASCII, and a match takes as many characters as the needle. None there, none at all.
    const intptr_t near = forward ? from : (found < 0 ? rangeStart : found + 1);
    const intptr_t far = forward ? (found < 0 ? rangeEnd : found) : from;
    if (!partnerIn(text, near, far, bytes, m))
        return found < 0 ? Found{} : Found{found, m};
    if (forward) {
        for (intptr_t at = from; at < (found < 0 ? rangeEnd : found); ++at)
            if (const intptr_t length = matchLengthAt(text, at, rangeEnd, bytes, m); length >= 0 && wholeAt(at, length))
                return {at, length};
    } else {
        for (intptr_t at = from - 1; at >= near; --at)
            if (const intptr_t length = matchLengthAt(text, at, from, bytes, m); length >= 0 && wholeAt(at, length))
                return {at, length};
    }
    return found < 0 ? Found{} : Found{found, m};
}

}  // namespace platform::bytesearch
