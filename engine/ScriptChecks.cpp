// Bracket, comment, string and template balance of JavaScript text.
//
// A '/' in a script is a division or the start of a regular expression, and only the token before it
// tells which: after an operand (a name, a number, a string, a closing bracket) it divides, after an
// operator, an opening bracket, a separator or one of the keywords that take an expression it starts a
// literal. Reading a regular expression as a division (or the other way round) makes the brackets inside
// it count, and the check then reports faults a script engine never sees; so the lexer below keeps just
// enough of the token before: its kind, the word it was, and for a closing bracket what the opening one
// stood after.
#include "SourceChecks.h"

#include <algorithm>
#include <string_view>

namespace qengine {

namespace {

// What a ')' or '}' closes, kept from its opening bracket.
enum class Opener : uint8_t {
    Plain,     // '(' or '[' of an expression, or a '{' of an object literal
    Head,      // '(' straight after if, while, for or with: the statement's body may begin with a literal
    Block,     // '{' of a statement block or a function body
    Template,  // "${" inside a template literal
};

struct Open {
    char16_t c;
    size_t at;
    Opener kind;
};

// The kind of the last significant token, as far as the next '/' cares.
enum class Before : uint8_t {
    Nothing,   // the start of the text
    Operand,   // name, number, string, regular expression, template, ')' or ']' closing an expression
    Operator,  // punctuation that expects an operand next (also '(' '[' '{' ',' ';')
    Keyword,   // a keyword that an expression follows
    Dot,       // '.' of a member access: the next name is a property, never a keyword
    Closed,    // ')' of an if/while/for/with head, or '}' of a block: a statement may follow
};

constexpr std::u16string_view kExpressionKeywords[] = {
    u"return", u"typeof", u"void", u"delete", u"throw", u"case", u"in", u"instanceof", u"new",
    u"yield", u"await", u"do", u"else",
};
constexpr std::u16string_view kHeadKeywords[] = {u"if", u"while", u"for", u"with"};

template <size_t N>
bool oneOf(std::u16string_view word, const std::u16string_view (&list)[N])
{
    for (const std::u16string_view w : list)
        if (w == word)
            return true;
    return false;
}

bool isSpace(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0xA0 ||
           c == 0xFEFF || c == 0x2028 || c == 0x2029 || (c >= 0x2000 && c <= 0x200A) || c == 0x1680 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isWordChar(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '\\' || c == '#' || (c >= 0x80 && !isSpace(c));
}

bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }

char16_t closerOf(char16_t c) { return c == '{' ? '}' : c == '[' ? ']' : ')'; }

std::u16string one(char16_t c) { return std::u16string(1, c); }

class ScriptScanner {
public:
    ScriptScanner(std::u16string_view t, size_t begin, size_t end, const LineIndex& index,
                  std::vector<EngineMessage>& out)
        : t_(t), p_(begin), end_(end), index_(index), out_(out)
    {
    }

    void run()
    {
        if (t_.substr(p_, std::min<size_t>(2, end_ - p_)) == u"#!")
            skipLine();  // a "#!" line that names the interpreter
        while (p_ < end_) {
            const char16_t c = t_[p_];
            if (c == '\n') {
                ++p_;
                lineStart_ = true;
                continue;
            }
            if (isSpace(c)) {
                ++p_;
                continue;
            }
            const bool atLineStart = lineStart_;
            lineStart_ = false;
            if (startsWith(u"<!--") || (atLineStart && startsWith(u"-->"))) {
                skipLine();  // the comment marks old pages put around a script, which browsers read as "//"
            } else if (c == '/' && next() == '*') {
                if (!skipBlockComment())
                    break;  // the rest is comment; what is still open is reported below
            } else if (c == '/' && next() == '/') {
                skipLine();
            } else if (c == '"' || c == '\'') {
                quoted(c);
            } else if (c == '`') {
                templateFrom(p_, p_ + 1);
            } else if (c == '/') {
                if (regexAllowed())
                    regex();
                else
                    punctuation();
            } else if (isDigit(c) || (c == '.' && isDigit(next()))) {
                number();
            } else if (isWordChar(c)) {
                word();
            } else if (c == '(' || c == '[' || c == '{') {
                opening(c);
            } else if (c == ')' || c == ']' || c == '}') {
                closing(c);
            } else {
                punctuation();
            }
        }
        for (const Open& o : stack_) {
            if (o.kind == Opener::Template)
                add(o.at, 1, u"string is not closed: ` has no matching `");
            else
                add(o.at, 1, u"\"" + one(o.c) + u"\" is never closed");
        }
    }

private:
    char16_t next() const { return p_ + 1 < end_ ? t_[p_ + 1] : 0; }
    bool startsWith(std::u16string_view s) const { return t_.substr(p_, std::min(s.size(), end_ - p_)) == s; }

    void add(size_t at, int32_t length, const std::u16string& text)
    {
        EngineMessage m;
        m.type = 1;
        m.line = index_.line(at);
        m.character = index_.character(at);
        m.length = length;
        m.flags = kMessageFromScript;
        m.text = text;
        out_.push_back(std::move(m));
    }

    // The token just read is an operand: a '/' after it divides.
    void operand()
    {
        before_ = Before::Operand;
        headWord_ = blockKeyword_ = arrow_ = false;
    }

    bool regexAllowed() const
    {
        return before_ == Before::Nothing || before_ == Before::Operator || before_ == Before::Keyword ||
               before_ == Before::Closed;
    }

    bool skipBlockComment()
    {
        const size_t close = t_.substr(0, end_).find(u"*/", p_ + 2);
        if (close == std::u16string_view::npos) {
            add(p_, 2, u"comment is not closed: \"/*\" has no matching \"*/\"");
            p_ = end_;
            return false;
        }
        p_ = close + 2;
        return true;
    }

    void skipLine()
    {
        while (p_ < end_ && t_[p_] != '\n')
            ++p_;
    }

    // A string in single or double quotes: one line, unless a backslash continues it.
    void quoted(char16_t quote)
    {
        size_t q = p_ + 1;
        while (q < end_) {
            const char16_t d = t_[q];
            if (d == '\\') {
                q += (q + 2 < end_ && t_[q + 1] == '\r' && t_[q + 2] == '\n') ? 3 : 2;
                continue;
            }
            if (d == '\n')
                break;
            if (d == quote) {
                p_ = q + 1;
                operand();
                return;
            }
            ++q;
        }
        add(p_, 1, u"string is not closed: " + one(quote) + u" has no matching " + one(quote));
        p_ = q;
        operand();
    }

    // Template text from `from` on, up to its closing backtick or a "${" that opens an expression; the
    // expression's '}' brings the scan back here. `start` is where the template's backtick stands.
    void templateFrom(size_t start, size_t from)
    {
        size_t q = from;
        while (q < end_) {
            const char16_t d = t_[q];
            if (d == '\\') {
                q += 2;
                continue;
            }
            if (d == '`') {
                p_ = q + 1;
                operand();
                return;
            }
            if (d == '$' && q + 1 < end_ && t_[q + 1] == '{') {
                stack_.push_back({u'{', start, Opener::Template});
                p_ = q + 2;
                before_ = Before::Operator;
                return;
            }
            ++q;
        }
        add(start, 1, u"string is not closed: ` has no matching `");
        p_ = end_;
        operand();
    }

    // A regular expression literal: one line; a '/' inside a character class does not end it.
    void regex()
    {
        size_t q = p_ + 1;
        bool inClass = false;
        while (q < end_) {
            const char16_t d = t_[q];
            if (d == '\\') {
                if (q + 1 < end_ && t_[q + 1] == '\n')
                    break;  // a backslash cannot carry a literal over a line break
                q += 2;
                continue;
            }
            if (d == '\n' || d == '\r')
                break;
            if (d == '[') {
                inClass = true;
            } else if (d == ']') {
                inClass = false;
            } else if (d == '/' && !inClass) {
                p_ = q + 1;
                while (p_ < end_ && isWordChar(t_[p_]))  // the flags
                    ++p_;
                operand();
                return;
            }
            ++q;
        }
        add(p_, 1, u"regular expression is not closed on its line");
        p_ = q;
        operand();
    }

    void number()
    {
        ++p_;
        while (p_ < end_) {
            const char16_t d = t_[p_];
            if ((d == '+' || d == '-') && (t_[p_ - 1] == 'e' || t_[p_ - 1] == 'E') && !isHexNumber()) {
                ++p_;
            } else if (isWordChar(d) || d == '.') {
                ++p_;
            } else {
                break;
            }
        }
        operand();
    }

    // Whether the number being read began "0x", where an 'e' is a digit and a sign after it an operator.
    bool isHexNumber() const
    {
        size_t s = p_;
        while (s > 0 && (isWordChar(t_[s - 1]) || t_[s - 1] == '.'))
            --s;
        return s + 1 < p_ && t_[s] == '0' && (t_[s + 1] == 'x' || t_[s + 1] == 'X');
    }

    void word()
    {
        const size_t from = p_;
        while (p_ < end_ && isWordChar(t_[p_]))
            p_ += t_[p_] == '\\' ? 2 : 1;  // a \u escape is part of the name
        if (p_ > end_)
            p_ = end_;
        const std::u16string_view w = t_.substr(from, p_ - from);
        if (before_ == Before::Dot) {
            operand();
            return;
        }
        headWord_ = oneOf(w, kHeadKeywords);
        before_ = oneOf(w, kExpressionKeywords) ? Before::Keyword : Before::Operand;
        blockKeyword_ = w == u"else" || w == u"do" || w == u"try" || w == u"finally";
    }

    void opening(char16_t c)
    {
        Opener kind = Opener::Plain;
        if (c == '(' && headWord_ && before_ == Before::Operand)
            kind = Opener::Head;
        else if (c == '{' && opensBlock())
            kind = Opener::Block;
        stack_.push_back({c, p_, kind});
        ++p_;
        before_ = Before::Operator;
        headWord_ = false;
        blockKeyword_ = false;
        arrow_ = false;
    }

    // A '{' opens a block at the start, after a statement's end or another block's brace, after a ')'
    // (function and statement heads), after "=>" and after else/do/try/finally; elsewhere it is an object.
    bool opensBlock() const
    {
        if (before_ == Before::Nothing || before_ == Before::Closed || arrow_ || blockKeyword_)
            return true;
        if (before_ == Before::Operand)  // ") {" of a function, or "class A {"
            return true;
        return before_ == Before::Operator && (lastPunct_ == ';' || lastPunct_ == '{' || lastPunct_ == '}');
    }

    void closing(char16_t c)
    {
        const size_t at = p_;
        ++p_;
        headWord_ = false;
        blockKeyword_ = false;
        arrow_ = false;
        lastPunct_ = c;
        if (stack_.empty()) {
            add(at, 1, u"unexpected \"" + one(c) + u"\" with nothing open to close");
            operand();
            return;
        }
        const Open o = stack_.back();
        stack_.pop_back();
        if (closerOf(o.c) != c) {
            add(at, 1,
                u"\"" + one(c) + u"\" closes \"" + one(o.c) + u"\"; expected \"" + one(closerOf(o.c)) + u"\"");
            operand();
            return;
        }
        if (o.kind == Opener::Template) {
            templateFrom(o.at, p_);
            return;
        }
        before_ = (o.kind == Opener::Head || o.kind == Opener::Block) ? Before::Closed : Before::Operand;
    }

    void punctuation()
    {
        const char16_t c = t_[p_];
        const char16_t d = next();
        headWord_ = false;
        blockKeyword_ = false;
        arrow_ = false;
        lastPunct_ = c;
        if ((c == '+' || c == '-') && d == c) {
            // "a++ / b" divides; a prefix "++" is followed by its operand, never by a '/'.
            p_ += 2;
            before_ = Before::Operand;
            return;
        }
        if (c == '=' && d == '>') {
            p_ += 2;
            before_ = Before::Operator;
            arrow_ = true;
            return;
        }
        if (c == '.' && d == '.' && p_ + 2 < end_ && t_[p_ + 2] == '.') {
            p_ += 3;
            before_ = Before::Operator;
            return;
        }
        if (c == '?' && d == '.' && !(p_ + 2 < end_ && isDigit(t_[p_ + 2]))) {
            p_ += 2;
            before_ = Before::Dot;
            return;
        }
        ++p_;
        before_ = c == '.' ? Before::Dot : Before::Operator;
    }

    std::u16string_view t_;
    size_t p_;
    size_t end_;
    const LineIndex& index_;
    std::vector<EngineMessage>& out_;
    std::vector<Open> stack_;
    Before before_ = Before::Nothing;
    char16_t lastPunct_ = 0;
    bool headWord_ = false;      // the last token was if/while/for/with
    bool blockKeyword_ = false;  // the last token was else/do/try/finally
    bool arrow_ = false;         // the last token was "=>"
    bool lineStart_ = true;      // nothing but white space since the last line break
};

}  // namespace

void checkScript(std::u16string_view text, size_t begin, size_t end, const LineIndex& index,
                 std::vector<EngineMessage>& out)
{
    ScriptScanner(text, begin, end, index, out).run();
}

}  // namespace qengine
