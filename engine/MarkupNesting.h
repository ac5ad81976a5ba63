// How deeply a page nests its elements, measured on the tag tokens before libtidy sees the page.
// libtidy's parser recurses once per open element (and more for tables it repairs), so a page nested
// deep enough runs any fixed stack out and takes the whole program down. The measure follows the
// implied end tags of HTML (a new <li> closes the open one, <td> the open cell, a block closes <p>...)
// so that long flat lists and tables of ordinary pages stay shallow, and it errs on the deep side
// where it cannot tell, since too deep a guess only costs stack that is never touched.
#pragma once

#include "MarkupTokenizer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qengine {

struct NestingMeasure {
    int32_t maxDepth = 0;
    // The depth libtidy's XML parser reaches (XHTML pages are also read as XML): there no end tag is
    // implied, an element is closed only by an end tag of its own name, case and all, while it is the
    // innermost one open, and the tags inside a script or style block count as elements.
    int32_t maxXmlDepth = 0;
    bool beyondLimit = false;     // an element opens past the depth limit
    bool tooManyAttributes = false;  // an element carries more attributes than the limit
    size_t firstBeyond = 0;  // offset of the start tag that passes a limit
    size_t tagLength = 0;    // its length, for the message's span
};

// Measures up to the first start tag past one of the limits (then stops: nothing more is needed).
// libtidy compares each attribute of an element with the others, so thousands of them take it minutes.
NestingMeasure measureNesting(std::u16string_view text, const std::vector<MarkupToken>& tokens, int32_t depthLimit,
                              size_t attributeLimit = SIZE_MAX);

// The same measure taken token by token as the tokenizer goes, so no list of tokens is needed.
class NestingMeter {
public:
    NestingMeter(std::u16string_view text, int32_t depthLimit, size_t attributeLimit = SIZE_MAX);
    ~NestingMeter();
    NestingMeter(const NestingMeter&) = delete;
    NestingMeter& operator=(const NestingMeter&) = delete;
    // False once a limit is passed: later tokens change nothing.
    bool add(const MarkupToken& token);
    const NestingMeasure& result() const { return measure_; }

private:
    void addXml(const MarkupToken& token);
    struct State;
    std::u16string_view text_;
    int32_t depthLimit_;
    size_t attributeLimit_;
    NestingMeasure measure_;
    bool stopped_ = false;
    std::unique_ptr<State> state_;
};

}  // namespace qengine
