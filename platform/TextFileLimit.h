// The largest text file either program opens. Above it the text would not fit the text store's signed
// 32-bit lengths (UTF-16 doubles the bytes of a UTF-16 file's characters), and the editor refuses what
// the store could not hold, so a file opens in both or in neither.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int64_t kMaxTextFileBytes = 512LL * 1024 * 1024;

}  // namespace platform
