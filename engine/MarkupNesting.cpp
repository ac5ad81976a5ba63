// Nesting depth of a page's elements, with the implied end tags a browser and libtidy apply.
#include "MarkupNesting.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace qengine {

namespace {

enum Tag : uint8_t {
    Other,
    Void,  // never has content: br, img, meta...
    Li, ListBox,             // <li> and the lists that bound it
    Dt, Dd, Dl,
    Option, OptGroup, Select,
    Tr, Cell, Section, Table,  // Cell: td and th; Section: thead, tbody, tfoot
    P, Block,                // Block: elements whose start closes an open <p>
};

Tag classify(std::string_view n)
{
    static const std::unordered_map<std::string_view, Tag> tags = {
        {"area", Void}, {"base", Void}, {"basefont", Void}, {"br", Void}, {"col", Void}, {"embed", Void},
        {"frame", Void}, {"hr", Void}, {"img", Void}, {"input", Void}, {"isindex", Void}, {"keygen", Void},
        {"link", Void}, {"meta", Void}, {"param", Void}, {"source", Void}, {"track", Void}, {"wbr", Void},
        {"li", Li}, {"ul", ListBox}, {"ol", ListBox}, {"menu", ListBox}, {"dir", ListBox},
        {"dt", Dt}, {"dd", Dd}, {"dl", Dl},
        {"option", Option}, {"optgroup", OptGroup}, {"select", Select}, {"datalist", Select},
        {"tr", Tr}, {"td", Cell}, {"th", Cell}, {"thead", Section}, {"tbody", Section}, {"tfoot", Section},
        {"table", Table}, {"p", P},
        {"address", Block}, {"article", Block}, {"aside", Block}, {"blockquote", Block}, {"center", Block},
        {"details", Block}, {"div", Block}, {"fieldset", Block}, {"figure", Block}, {"footer", Block},
        {"form", Block}, {"h1", Block}, {"h2", Block}, {"h3", Block}, {"h4", Block}, {"h5", Block},
        {"h6", Block}, {"header", Block}, {"main", Block}, {"nav", Block}, {"pre", Block}, {"section", Block},
    };
    const auto it = tags.find(n);
    return it == tags.end() ? Other : it->second;
}

struct Open {
    uint64_t name;  // hash of the lower-case name, for matching end tags
    Tag tag;
};

// How far down the stack an implied end tag looks for the element it closes. Real pages find it within
// a few entries; the bound keeps the measure linear on pages built to defeat it.
constexpr size_t kImpliedReach = 64;

}  // namespace

NestingMeasure measureNesting(std::u16string_view text, const std::vector<MarkupToken>& tokens, int32_t depthLimit,
                              size_t attributeLimit)
{
    NestingMeasure m;
    std::vector<Open> stack;
    std::unordered_map<uint64_t, int32_t> openCount;  // how many elements of a name are open
    std::string lowered;

    auto nameOf = [&](const MarkupToken& t, uint64_t& hash) {
        lowered.clear();
        hash = 1469598103934665603ull;
        for (size_t i = t.nameBegin; i < t.nameEnd; ++i) {
            char16_t c = text[i];
            if (c >= 'A' && c <= 'Z')
                c = char16_t(c + 32);
            hash = (hash ^ c) * 1099511628211ull;
            if (lowered.size() < 16)
                lowered.push_back(c < 128 ? char(c) : '?');
        }
        return std::string_view(lowered);
    };
    auto popTo = [&](size_t index) {  // removes stack[index] and everything above it
        for (size_t i = index; i < stack.size(); ++i)
            --openCount[stack[i].name];
        stack.resize(index);
    };
    // Closes the nearest open element of one of the wanted kinds, unless a boundary comes first.
    auto closeImplied = [&](std::initializer_list<Tag> wanted, std::initializer_list<Tag> boundaries) {
        const size_t reach = std::min(stack.size(), kImpliedReach);
        for (size_t k = 0; k < reach; ++k) {
            const size_t i = stack.size() - 1 - k;
            const Tag t = stack[i].tag;
            if (std::find(wanted.begin(), wanted.end(), t) != wanted.end()) {
                popTo(i);
                return;
            }
            if (std::find(boundaries.begin(), boundaries.end(), t) != boundaries.end())
                return;
        }
    };

    for (const MarkupToken& t : tokens) {
        if (t.kind != MarkupToken::StartTag && t.kind != MarkupToken::EndTag)
            continue;
        if (t.attributes.size() > attributeLimit) {
            m.tooManyAttributes = true;
            m.firstBeyond = t.begin;
            m.tagLength = t.end - t.begin;
            break;
        }
        uint64_t hash = 0;
        const Tag tag = classify(nameOf(t, hash));
        if (t.kind == MarkupToken::EndTag) {
            if (openCount[hash] <= 0)
                continue;  // nothing of that name is open: a stray end tag closes nothing
            for (size_t i = stack.size(); i-- > 0;)
                if (stack[i].name == hash) {
                    popTo(i);
                    break;
                }
            continue;
        }
        switch (tag) {
        case Void: continue;
        case Li: closeImplied({Li}, {ListBox}); break;
        case Dt:
        case Dd: closeImplied({Dt, Dd}, {Dl}); break;
        case Option: closeImplied({Option}, {Select}); break;
        case OptGroup: closeImplied({Option, OptGroup}, {Select}); break;
        case Tr: closeImplied({Tr}, {Table, Section}); break;
        case Cell: closeImplied({Cell}, {Tr, Table}); break;
        case Section: closeImplied({Section}, {Table}); break;
        case P:
        case Block:
        case ListBox:
        case Dl:
        case Table: closeImplied({P}, {Block, Cell, Li, Dd, Table}); break;
        default: break;
        }
        stack.push_back({hash, tag});
        ++openCount[hash];
        const int32_t depth = static_cast<int32_t>(stack.size());
        m.maxDepth = std::max(m.maxDepth, depth);
        if (depth > depthLimit) {
            m.beyondLimit = true;
            m.firstBeyond = t.begin;
            m.tagLength = t.end - t.begin;
            break;
        }
    }
    return m;
}

}  // namespace qengine
