// Validation of one document: HTML and XHTML through libtidy, style sheets and scripts through the
// small source checks, and the named parts (links, base address) and the PHP bit of the results.
#pragma once

#include "EngineObjects.h"

#include <chrono>
#include <string>
#include <vector>

namespace qengine {

// Validation levels: 0 takes every message; higher levels narrow what is listed.
inline constexpr int32_t kLevelCount = 4;
const char16_t* levelName(int32_t level);  // null outside 1..kLevelCount-1

struct ValidationInput {
    int32_t kind = 6;                       // 6, 8, 10 or 14
    int32_t level = 0;
    // The text: its lines joined by '\n' (`text`), or the lines one by one (`lines`, when set).
    std::u16string_view text;
    const std::vector<std::u16string>* lines = nullptr;
};

EngineResults validateDocument(const ValidationInput& in, const EngineSettings& settings);

// Converts a 1-based column in code points (tabs counting one) to UTF-16 units of the line.
int32_t codePointColumnToUtf16(std::u16string_view line, int32_t column);

// The same for a column libtidy reports: it does not count some control characters, which are still
// characters of the document's line.
int32_t tidyColumnToUtf16(std::u16string_view line, int32_t column);

// The same conversion for many columns of one line: asked in rising order, the walk goes over the line
// once for all of them (a page on one long line can carry thousands of messages).
class TidyColumnWalk {
public:
    explicit TidyColumnWalk(std::u16string_view line);
    int32_t to(int32_t column);

private:
    bool uncounted(size_t i) const;
    void skipUncounted();

    std::u16string_view line_;
    size_t unit_ = 0;
    int32_t column_ = 1;
    size_t lastOpen_ = std::u16string_view::npos;  // the last '<' walked over
};

// Pages nested deeper are not given to libtidy: one message at the first element past the limit.
inline constexpr int32_t kMaxNestingDepth = 10000;
// Nor are pages with an element that carries more attributes than this.
inline constexpr size_t kMaxAttributes = 2000;

// Asks the validation running on any thread to stop soon; its results are then incomplete, and runJob
// reports the run as cancelled. Stays set until cleared, which the caller does before each run.
void setValidationStopRequested(bool stop);
bool validationStopRequested();

// How long libtidy may work on a page of the given size before its input is cut short.
std::chrono::milliseconds markupCheckTimeLimit(size_t bytes);
// Tests set a fixed limit (zero gives the rule above back), so that the stop does not depend on speed.
void setMarkupCheckTimeLimitForTests(std::chrono::milliseconds limit);

}  // namespace qengine
