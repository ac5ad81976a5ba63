// A small, forgiving tag tokenizer over UTF-16 text. The tools use it to change only what each is
// about (a tag name's case, an attribute's quotes) and leave every other character where it was; the
// validator uses it to find links, the base address, style and script blocks and PHP.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qengine {

struct MarkupAttribute {
    size_t nameBegin = 0, nameEnd = 0;
    size_t valueBegin = 0, valueEnd = 0;  // without quotes; equal when there is no value
    char16_t quote = 0;                   // '"', '\'' or 0 for an unquoted or missing value
    bool hasValue = false;
};

struct MarkupToken {
    enum Kind { Text, StartTag, EndTag, Comment, Declaration, Processing, RawText } kind = Text;
    size_t begin = 0, end = 0;            // the whole token
    size_t nameBegin = 0, nameEnd = 0;    // tag name
    std::vector<MarkupAttribute> attributes;
};

std::vector<MarkupToken> tokenizeMarkup(std::u16string_view text);

// The same tokens one by one, without the text between the markup (which the checks never look at) and
// without a list of them: `visit` sees each token (valid during the call only) and stops the walk by
// returning false. A big page is then measured and scanned in one pass that allocates next to nothing.
void forEachMarkupToken(std::u16string_view text, const std::function<bool(const MarkupToken&)>& visit);

// ASCII-case-insensitive comparison of a slice with a lower-case ASCII word.
bool equalsIgnoreCase(std::u16string_view text, std::string_view lowerWord);

}  // namespace qengine
