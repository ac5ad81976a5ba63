// The loader's UTF-16 test; see TextUnicodeTest.h for what it looks at and why.
#include "TextUnicodeTest.h"

#include <algorithm>
#include <cstring>

namespace textunicode {

int TestTextUnicode(const uint8_t *data, std::size_t size, int mask)
{
    if (!data || size < 2)
        return 0;
    // Every test looks at most at kWindowBytes, so a zero byte beyond that window never counts.
    const std::size_t n = std::min(size, kWindowBytes);
    int result = 0;
    if ((mask & kSignature) && data[0] == 0xFF && data[1] == 0xFE)
        result |= kSignature;
    if ((mask & kNullBytes) && std::memchr(data, 0, n) != nullptr)
        result |= kNullBytes;
    // Example: bytes 41 00 42 00 give kAscii16 (and kNullBytes if asked for), while 41 42 fails on
    // its first unit. A lone trailing odd byte is not examined.
    if (mask & kAscii16) {
        const std::size_t units = n / 2;
        bool ascii = units > 0;
        for (std::size_t i = 0; i < units && ascii; ++i)
            ascii = data[2 * i + 1] == 0 && data[2 * i] < 0x80;
        if (ascii)
            result |= kAscii16;
    }
    return result;
}

}  // namespace textunicode
