// A guess at the code page of text that names none and is not UTF-8, from a statistical charset prober
// (uchardet). Only answers that change what the user sees for the better are taken: a page of a script
// other than Latin (Cyrillic, Greek, Hebrew, Arabic, Thai, Chinese, Japanese, Korean) that the code-page
// table can read and write, that reads the bytes without a replacement, a control character or a
// character it leaves undefined, and that gives a few letters of that script at least. Latin answers are
// dropped, so a Western or Central European text keeps the ANSI page it has always opened in.
#pragma once
#include <QByteArray>
#include <cstdint>

namespace platform {

// How much of a file the prober looks at: enough for its statistics, bounded for very big files.
inline constexpr qsizetype kProbeWindowBytes = 256 * 1024;

// The prober's code page for the bytes, 0 when it has none or it is not one to take (see above).
int32_t probeCodePage(const QByteArray& bytes);

} // namespace platform
