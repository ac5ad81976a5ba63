// What the parts of the code pages share.
#pragma once

#include "CodePages.h"

namespace platform {

namespace {

inline bool isUnicodePage(int32_t cp) {
    return cp == codepage::Utf16LE || cp == codepage::Utf16BE || cp == codepage::Utf32LE ||
           cp == codepage::Utf32BE || cp == codepage::Utf7 || cp == codepage::Utf8;
}

} // namespace

} // namespace platform
