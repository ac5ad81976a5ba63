// The engine's processing tools. Each changes only what it is about: the case of tag and attribute
// names, quotes around attribute values, template placeholders, comments, blank lines, line breaks of
// a file. Nothing is re-printed, so the rest of a document stays character for character.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace qengine {

inline constexpr int32_t kToolLowerCase = 1;
inline constexpr int32_t kToolUpperCase = 2;
inline constexpr int32_t kToolRemoveTags = 3;
inline constexpr int32_t kToolTemplate = 4;
inline constexpr int32_t kToolConvertFile = 5;
inline constexpr int32_t kToolQuoteValues = 11;
inline constexpr int32_t kToolRemoveComments = 12;
inline constexpr int32_t kToolRemoveBlankLines = 13;

const char16_t* toolName(int32_t type);  // null for no such tool
bool toolRewrites(int32_t type);         // asks before it runs (12, 13)

struct ToolContext {
    QString dateFormat, timeFormat, fileName;
};

struct ToolOutcome {
    std::u16string text;
    int32_t quoted = 0;
    bool known = true;
};

// Runs a text tool on text whose lines are joined with '\n'.
ToolOutcome runTextTool(int32_t type, std::u16string_view text, const ToolContext& context);

}  // namespace qengine
