// CSS tokens inside <style> blocks, marked with indicators.
#include "EmbeddedCss.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace {
using SB = QsciScintillaBase;

// How far around an edit a <style> start tag is looked for.
constexpr intptr_t kSearchWindow = 256 * 1024;

enum CssClass { Comment, Selector, Property, Value, Number };

bool startsWithNoCase(std::string_view text, size_t at, std::string_view what)
{
    if (at + what.size() > text.size())
        return false;
    for (size_t i = 0; i < what.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != what[i])
            return false;
    return true;
}

size_t findNoCase(std::string_view text, size_t from, std::string_view what)
{
    for (size_t i = from; i + what.size() <= text.size(); ++i) {
        i = text.find('<', i);
        if (i == std::string_view::npos)
            return i;
        if (startsWithNoCase(text, i, what))
            return i;
    }
    return std::string_view::npos;
}

// The last `what` that starts before `before` and at `lowest` or after.
size_t rfindNoCase(std::string_view text, size_t before, std::string_view what, size_t lowest = 0)
{
    size_t i = std::min(before, text.size());
    while (i > lowest) {
        i = text.rfind('<', i - 1);
        if (i == std::string_view::npos || i < lowest)
            return std::string_view::npos;
        if (startsWithNoCase(text, i, what))
            return i;
    }
    return std::string_view::npos;
}

bool isTagEnd(std::string_view text, size_t after)
{
    return after >= text.size() || !std::isalnum(static_cast<unsigned char>(text[after]));
}

class Marker {
public:
    Marker(QsciScintillaBase *sci, intptr_t base) : sci_(sci), base_(base) {}
    void mark(CssClass c, size_t from, size_t to)
    {
        if (to <= from)
            return;
        sci_->SendScintilla(SB::SCI_SETINDICATORCURRENT, kCssIndicatorFirst + int(c));
        sci_->SendScintilla(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(base_ + intptr_t(from)),
                            static_cast<long>(to - from));
    }

private:
    QsciScintillaBase *sci_;
    intptr_t base_;
};

// Tokenizes one style sheet: comments anywhere, selectors and at-rules outside braces, property names
// before a colon and their values inside.
void markSheet(std::string_view css, Marker &m)
{
    int depth = 0;
    bool inValue = false;
    size_t i = 0;
    while (i < css.size()) {
        const char c = css[i];
        if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            size_t end = css.find("*/", i + 2);
            end = end == std::string_view::npos ? css.size() : end + 2;
            m.mark(Comment, i, end);
            i = end;
        } else if (c == '{') {
            ++depth;
            inValue = false;
            ++i;
        } else if (c == '}') {
            depth = std::max(0, depth - 1);
            inValue = false;
            ++i;
        } else if (c == ';') {
            inValue = false;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (depth == 0) {
            // A selector or an at-rule runs to the next brace, semicolon or comment.
            size_t end = i;
            while (end < css.size() && css[end] != '{' && css[end] != ';' &&
                   !(css[end] == '/' && end + 1 < css.size() && css[end + 1] == '*'))
                ++end;
            size_t last = end;
            while (last > i && std::isspace(static_cast<unsigned char>(css[last - 1])))
                --last;
            m.mark(c == '@' ? Property : Selector, i, last);
            i = end;
        } else if (c == '"' || c == '\'') {
            size_t end = i + 1;
            while (end < css.size() && css[end] != c && css[end] != '\n')
                end += css[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, css.size());
            m.mark(Value, i, end);
            i = end;
        } else if (!inValue) {
            size_t end = i;
            while (end < css.size() && (std::isalnum(static_cast<unsigned char>(css[end])) || css[end] == '-' ||
                                        css[end] == '_'))
                ++end;
            if (end == i)
                ++end;
            size_t colon = end;
            while (colon < css.size() && std::isspace(static_cast<unsigned char>(css[colon])))
                ++colon;
            if (colon < css.size() && css[colon] == ':') {
                m.mark(Property, i, end);
                inValue = true;
                i = colon + 1;
            } else {
                // Nested rules (as in @media) put selectors inside braces.
                size_t sel = i;
                while (sel < css.size() && css[sel] != '{' && css[sel] != ';' && css[sel] != '}')
                    ++sel;
                if (sel < css.size() && css[sel] == '{')
                    m.mark(Selector, i, sel);
                i = sel;
            }
        } else {
            size_t end = i;
            const bool number = std::isdigit(static_cast<unsigned char>(c)) ||
                                ((c == '-' || c == '.' || c == '#') && i + 1 < css.size() &&
                                 std::isxdigit(static_cast<unsigned char>(css[i + 1])));
            while (end < css.size() && !std::isspace(static_cast<unsigned char>(css[end])) && css[end] != ';' &&
                   css[end] != '}' && css[end] != '"' && css[end] != '\'' && css[end] != ',' &&
                   !(css[end] == '/' && end + 1 < css.size() && css[end + 1] == '*'))
                ++end;
            if (end == i)
                ++end;
            m.mark(number ? Number : Value, i, end);
            i = end;
        }
    }
}

void clearRange(QsciScintillaBase *sci, intptr_t from, intptr_t to)
{
    for (int k = 0; k < kCssIndicatorCount; ++k) {
        sci->SendScintilla(SB::SCI_SETINDICATORCURRENT, kCssIndicatorFirst + k);
        sci->SendScintilla(SB::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(from), static_cast<long>(to - from));
    }
}
}  // namespace

void clearEmbeddedCss(QsciScintillaBase *sci)
{
    clearRange(sci, 0, sci->SendScintilla(SB::SCI_GETLENGTH));
}

void refreshEmbeddedCss(QsciScintillaBase *sci, intptr_t from, intptr_t to, EmbeddedCssLookBack *lookBack)
{
    const intptr_t length = sci->SendScintilla(SB::SCI_GETLENGTH);
    if (to < 0 || to > length)
        to = length;
    from = std::clamp<intptr_t>(from, 0, length);
    // Look at a window around the edit; the blocks that touch the edit lie in it.
    intptr_t winStart = std::max<intptr_t>(0, from - kSearchWindow);
    const intptr_t winEnd = std::min(length, to + kSearchWindow);
    if (winEnd <= winStart)
        return;
    // The text before an earlier edit is as it was: only what came since (and a tag name that may
    // reach into it) is looked through again, and the window need not reach further back.
    constexpr intptr_t kTagReach = 8;
    const bool known = lookBack && lookBack->before >= 0 && lookBack->before <= from + 1;
    intptr_t lowest = winStart;
    intptr_t knownOpen = -1;
    if (known) {
        lowest = std::max(winStart, lookBack->before - kTagReach);
        knownOpen = lookBack->open >= winStart && lookBack->open < lowest ? lookBack->open : -1;
        winStart = knownOpen >= 0 ? knownOpen : lowest;
    }
    const char *p = reinterpret_cast<const char *>(sci->SendScintilla(
        SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(winStart), static_cast<long>(winEnd - winStart)));
    const std::string_view text(p, static_cast<size_t>(winEnd - winStart));
    const size_t editFrom = static_cast<size_t>(from - winStart);
    const size_t editTo = static_cast<size_t>(to - winStart);

    // Start at the block the edit may be inside, else at the edit.
    size_t scan = editFrom;
    size_t open = rfindNoCase(text, editFrom + 1, "<style", static_cast<size_t>(lowest - winStart));
    if (open == std::string_view::npos && knownOpen >= 0)
        open = static_cast<size_t>(knownOpen - winStart);
    if (lookBack) {
        lookBack->before = from + 1;
        lookBack->open = open == std::string_view::npos ? -1 : winStart + intptr_t(open);
    }
    if (open != std::string_view::npos) {
        const size_t close = findNoCase(text, open, "</style");
        if (close == std::string_view::npos || close + 8 >= editFrom)
            scan = open;
    }
    // The blocks that start up to the edit's end (or inside a block found so far), and how far marks of
    // the old text may reach: up to the next block that stays as it was.
    std::vector<std::pair<size_t, size_t>> blocks;
    size_t limit = editTo;
    size_t clearEnd = editTo;
    for (size_t s = scan;;) {
        size_t start = findNoCase(text, s, "<style");
        while (start != std::string_view::npos && !isTagEnd(text, start + 6))
            start = findNoCase(text, start + 6, "<style");
        if (start == std::string_view::npos || start > limit) {
            clearEnd = std::max(clearEnd, start == std::string_view::npos ? text.size() : start);
            break;
        }
        const size_t tagEnd = text.find('>', start);
        if (tagEnd == std::string_view::npos) {
            clearEnd = text.size();
            break;
        }
        size_t close = findNoCase(text, tagEnd, "</style");
        if (close == std::string_view::npos)
            close = text.size();
        blocks.emplace_back(tagEnd + 1, close);
        limit = std::max(limit, close);
        clearEnd = std::max(clearEnd, close);
        s = close + 1;
    }
    clearRange(sci, winStart + intptr_t(scan), winStart + intptr_t(std::min(clearEnd, text.size())));
    for (const auto &[contentStart, close] : blocks) {
        Marker m(sci, winStart + intptr_t(contentStart));
        markSheet(text.substr(contentStart, close - contentStart), m);
    }
}

}  // namespace platform
