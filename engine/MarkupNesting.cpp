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

struct NestingMeter::State {
    std::vector<Open> stack;
    std::vector<uint64_t> xmlOpen;  // hashes of the names as written
    std::unordered_map<uint64_t, int32_t> openCount;  // how many elements of a name are open
    std::string lowered;

    std::string_view nameOf(std::u16string_view text, const MarkupToken& t, uint64_t& hash)
    {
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
    }
    void popTo(size_t index)  // removes stack[index] and everything above it
    {
        for (size_t i = index; i < stack.size(); ++i)
            --openCount[stack[i].name];
        stack.resize(index);
    }
    // Closes the nearest open element of one of the wanted kinds, unless a boundary comes first.
    void closeImplied(std::initializer_list<Tag> wanted, std::initializer_list<Tag> boundaries)
    {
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
    }
};

NestingMeter::NestingMeter(std::u16string_view text, int32_t depthLimit, size_t attributeLimit)
    : text_(text), depthLimit_(depthLimit), attributeLimit_(attributeLimit), state_(std::make_unique<State>())
{
}

NestingMeter::~NestingMeter() = default;

bool NestingMeter::add(const MarkupToken& t)
{
    if (stopped_)
        return false;
    NestingMeasure& m = measure_;
    State& st = *state_;
    addXml(t);
    if (t.kind != MarkupToken::StartTag && t.kind != MarkupToken::EndTag)
        return true;
    if (t.attributes.size() > attributeLimit_) {
        m.tooManyAttributes = true;
        m.firstBeyond = t.begin;
        m.tagLength = t.end - t.begin;
        stopped_ = true;
        return false;
    }
    uint64_t hash = 0;
    const Tag tag = classify(st.nameOf(text_, t, hash));
    if (t.kind == MarkupToken::EndTag) {
        if (st.openCount[hash] <= 0)
            return true;  // nothing of that name is open: a stray end tag closes nothing
        for (size_t i = st.stack.size(); i-- > 0;)
            if (st.stack[i].name == hash) {
                st.popTo(i);
                break;
            }
        return true;
    }
    switch (tag) {
    case Void: return true;
    case Li: st.closeImplied({Li}, {ListBox}); break;
    case Dt:
    case Dd: st.closeImplied({Dt, Dd}, {Dl}); break;
    case Option: st.closeImplied({Option}, {Select}); break;
    case OptGroup: st.closeImplied({Option, OptGroup}, {Select}); break;
    case Tr: st.closeImplied({Tr}, {Table, Section}); break;
    case Cell: st.closeImplied({Cell}, {Tr, Table}); break;
    case Section: st.closeImplied({Section}, {Table}); break;
    case P:
    case Block:
    case ListBox:
    case Dl:
    case Table: st.closeImplied({P}, {Block, Cell, Li, Dd, Table}); break;
    default: break;
    }
    st.stack.push_back({hash, tag});
    ++st.openCount[hash];
    const int32_t depth = static_cast<int32_t>(st.stack.size());
    m.maxDepth = std::max(m.maxDepth, depth);
    if (depth > depthLimit_) {
        m.beyondLimit = true;
        m.firstBeyond = t.begin;
        m.tagLength = t.end - t.begin;
        stopped_ = true;
        return false;
    }
    return true;
}

void NestingMeter::addXml(const MarkupToken& t)
{
    State& st = *state_;
    const auto depth = [&](size_t extra) {
        measure_.maxXmlDepth = std::max(measure_.maxXmlDepth, static_cast<int32_t>(std::min<size_t>(
                                                                  st.xmlOpen.size() + extra, INT32_MAX)));
    };
    if (t.kind == MarkupToken::RawText) {  // every '<' inside may open an element
        depth(static_cast<size_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(t.begin),
                                             text_.begin() + static_cast<std::ptrdiff_t>(t.end), u'<')));
        return;
    }
    if (t.kind != MarkupToken::StartTag && t.kind != MarkupToken::EndTag)
        return;
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = t.nameBegin; i < t.nameEnd; ++i)
        hash = (hash ^ text_[i]) * 1099511628211ull;
    if (t.kind == MarkupToken::EndTag) {
        if (!st.xmlOpen.empty() && st.xmlOpen.back() == hash)
            st.xmlOpen.pop_back();
        return;
    }
    const bool closed = t.end >= 2 && text_[t.end - 1] == '>' && text_[t.end - 2] == '/';
    if (!closed) {
        st.xmlOpen.push_back(hash);
        depth(0);
    }
}

NestingMeasure measureNesting(std::u16string_view text, const std::vector<MarkupToken>& tokens, int32_t depthLimit,
                              size_t attributeLimit)
{
    NestingMeter meter(text, depthLimit, attributeLimit);
    for (const MarkupToken& t : tokens)
        if (!meter.add(t))
            break;
    return meter.result();
}

}  // namespace qengine
