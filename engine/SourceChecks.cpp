// Brace, comment and string balance of CSS text; the script check is in ScriptChecks.cpp.
#include "SourceChecks.h"

#include <algorithm>

namespace qengine {

LineIndex::LineIndex(std::u16string_view text)
{
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts_.push_back(i + 1);
}

int32_t LineIndex::line(size_t offset) const
{
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<int32_t>(it - starts_.begin());
}

int32_t LineIndex::character(size_t offset) const
{
    const int32_t l = line(offset);
    return static_cast<int32_t>(offset - starts_[static_cast<size_t>(l - 1)] + 1);
}

namespace {

// An opener waiting for its closer, with where it stood, so an opener never closed is reported at
// its own position.
struct Open {
    char16_t c;
    size_t at;
};

// Anything other than '{' or '[' is taken as '(', so only the three openers may be passed.
char16_t closerOf(char16_t c) { return c == '{' ? '}' : c == '[' ? ']' : ')'; }

void add(std::vector<EngineMessage>& out, const LineIndex& index, size_t at, int32_t flags, int32_t length,
         const std::u16string& text)
{
    EngineMessage m;
    m.type = 1;
    m.line = index.line(at);
    m.character = index.character(at);
    m.length = length;
    m.flags = flags;
    m.text = text;
    out.push_back(std::move(m));
}

std::u16string one(char16_t c) { return std::u16string(1, c); }

void checkBalance(std::u16string_view t, size_t begin, size_t end, const LineIndex& index,
                  std::vector<EngineMessage>& out)
{
    const int32_t from = kMessageFromCss;
    std::vector<Open> stack;
    size_t p = begin;
    while (p < end) {
        const char16_t c = t[p];
        if (c == '/' && p + 1 < end && t[p + 1] == '*') {
            const size_t close = t.substr(0, end).find(u"*/", p + 2);
            if (close == std::u16string_view::npos) {
                add(out, index, p, from, 2, u"comment is not closed: \"/*\" has no matching \"*/\"");
                break;  // the rest is comment; what is still open stays reported below
            }
            p = close + 2;
            continue;
        }
        if (c == '"' || c == '\'') {
            const char16_t quote = c;
            size_t q = p + 1;
            bool closed = false;
            while (q < end) {
                const char16_t d = t[q];
                // A backslash skips the unit after it, so an escaped quote does not end the
                // string; q may then pass end, which ends the loop.
                if (d == '\\') {
                    q += 2;
                    continue;
                }
                if (d == '\n')
                    break;
                if (d == quote) {
                    closed = true;
                    break;
                }
                ++q;
            }
            // A string ends at its line's end. It is reported at its opening quote, and scanning
            // resumes at the newline, so later brackets still count.
            if (!closed) {
                add(out, index, p, from, 1, u"string is not closed: " + one(quote) + u" has no matching " + one(quote));
                p = q;
                continue;
            }
            p = q + 1;
            continue;
        }
        if (c == '{' || c == '[' || c == '(') {
            stack.push_back({c, p});
        } else if (c == '}' || c == ']' || c == ')') {
            if (stack.empty()) {
                add(out, index, p, from, 1, u"unexpected \"" + one(c) + u"\" with nothing open to close");
            } else if (closerOf(stack.back().c) != c) {
                add(out, index, p, from, 1,
                    u"\"" + one(c) + u"\" closes \"" + one(stack.back().c) + u"\"; expected \"" +
                        one(closerOf(stack.back().c)) + u"\"");
                stack.pop_back();
            } else {
                stack.pop_back();
            }
        }
        ++p;
    }
    // Openers still on the stack are reported outermost first.
    for (const Open& o : stack)
        add(out, index, o.at, from, 1, u"\"" + one(o.c) + u"\" is never closed");
}

}  // namespace

void checkStyleSheet(std::u16string_view text, size_t begin, size_t end, const LineIndex& index,
                     std::vector<EngineMessage>& out)
{
    // Style sheets get only the balance check.
    checkBalance(text, begin, end, index, out);
}

}  // namespace qengine
