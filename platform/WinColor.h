// Windows colour values (0x00BBGGRR) as stored in settings and files, converted to and from QColor.
// Both programs keep colours in the Windows layout so that stored values stay as they are.
#pragma once
#include <QColor>
#include <cstdint>

namespace platform {

inline QColor colorFromWin(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline uint32_t winFromColor(const QColor& c) {
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

} // namespace platform
