// Tag tokenizer: never fails; anything that does not parse as markup is text.
#include "MarkupTokenizer.h"

#include <algorithm>

namespace qengine {

namespace {

// No vertical tab here, so a '\v' after a tag name is read as part of an attribute name rather
// than as a separator.
bool isSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isNameStart(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameChar(char16_t c)
{
    // Names must start with a letter, so "<3" or "< b" is plain text; after that ':', '-', '_' and
    // '.' count, making "xml:lang" or "my-el" one name.
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_' || c == '.';
}
// Only ASCII letters change; every other code unit comes back as it is.
char16_t lower(char16_t c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c; }

// Position of "</name" (any case) at or after from, or npos.
size_t findEndTag(std::u16string_view text, size_t from, std::u16string_view name)
{
    // Each "</" is tried in turn, stepping past it, so the one found is the first matching end tag
    // after from.
    for (size_t p = text.find(u"</", from); p != std::u16string_view::npos; p = text.find(u"</", p + 2)) {
        // If the name no longer fits here, it fits at no later "</" either, so the search gives
        // up.
        if (p + 2 + name.size() > text.size())
            return std::u16string_view::npos;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = lower(text[p + 2 + i]) == lower(name[i]);
        // The name must end the text or be followed by a non-name character: "</script>" and
        // "</SCRIPT >" match, "</scripts>" does not.
        if (same && (p + 2 + name.size() == text.size() || !isNameChar(text[p + 2 + name.size()])))
            return p;
    }
    return std::u16string_view::npos;
}

// Parses a start or end tag at '<' into `tok` (whose attribute list is reused); false when it is not one.
bool parseTag(std::u16string_view t, size_t at, MarkupToken& tok)
{
    // The list is cleared even when the result is false, but the other fields of tok then keep the
    // previous tag's values.
    tok.attributes.clear();
    size_t p = at + 1;
    const bool isEnd = p < t.size() && t[p] == '/';
    if (isEnd)
        ++p;
    if (p >= t.size() || !isNameStart(t[p]))
        return false;
    tok.kind = isEnd ? MarkupToken::EndTag : MarkupToken::StartTag;
    tok.begin = at;
    tok.nameBegin = p;
    while (p < t.size() && isNameChar(t[p]))
        ++p;
    tok.nameEnd = p;
    while (p < t.size()) {
        // Skipping '/' lets "<br/>" and "<img src=a / >" end normally; a self-closing tag is still
        // reported as StartTag.
        while (p < t.size() && (isSpace(t[p]) || t[p] == '/'))
            ++p;
        if (p >= t.size())
            break;
        if (t[p] == '>') {
            tok.end = p + 1;
            return true;
        }
        // For "<a href=x <b>" the first tag ends at the second '<', which the walk then reads as
        // its own tag.
        if (t[p] == '<') {  // a tag that never closed: stop before the next one
            tok.end = p;
            return true;
        }
        MarkupAttribute a;
        a.nameBegin = p;
        // A '/' ends the name only when '>' follows it, so "<a b/c>" has the attribute name "b/c".
        while (p < t.size() && !isSpace(t[p]) && t[p] != '=' && t[p] != '>' && t[p] != '<' &&
               !(t[p] == '/' && p + 1 < t.size() && t[p + 1] == '>'))
            ++p;
        a.nameEnd = p;
        // Reached at a '=' with no name before it, as in "<a =x>": the '=' is dropped and x is
        // read next as a name.
        if (a.nameEnd == a.nameBegin) {  // a stray character such as a lone quote
            ++p;
            continue;
        }
        size_t q = p;
        while (q < t.size() && isSpace(t[q]))
            ++q;
        if (q < t.size() && t[q] == '=') {
            ++q;
            while (q < t.size() && isSpace(t[q]))
                ++q;
            a.hasValue = true;
            if (q < t.size() && (t[q] == '"' || t[q] == '\'')) {
                a.quote = t[q];
                a.valueBegin = q + 1;
                // A quoted value may hold '>' or '<', as in title="a>b"; an unclosed quote runs
                // the value and the tag to the end of the text.
                size_t close = t.find(a.quote, q + 1);
                if (close == std::u16string_view::npos)
                    close = t.size();
                a.valueEnd = close;
                p = close < t.size() ? close + 1 : close;
            } else {
                a.valueBegin = q;
                // An unquoted value stops only at space, '>' or '<', so "<br x=1/>" gives the
                // value "1/".
                while (q < t.size() && !isSpace(t[q]) && t[q] != '>' && t[q] != '<')
                    ++q;
                a.valueEnd = q;
                p = q;
            }
        } else {
            a.valueBegin = a.valueEnd = a.nameEnd;
        }
        tok.attributes.push_back(a);
    }
    // The text ran out before any '>': the tag spans to the end.
    tok.end = t.size();
    return true;
}

}  // namespace

bool equalsIgnoreCase(std::u16string_view text, std::string_view lowerWord)
{
    if (text.size() != lowerWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (lower(text[i]) != char16_t(static_cast<unsigned char>(lowerWord[i])))
            return false;
    return true;
}

namespace {

// The tokenizer itself: deliver gets every token in order, the text between the markup only `withText`.
template <class Emit> void walkMarkup(std::u16string_view t, bool withText, Emit&& deliver)
{
    MarkupToken tok;  // reused: its attribute list keeps its room from tag to tag
    size_t p = 0, textStart = 0;
    auto emitPlain = [&](MarkupToken::Kind kind, size_t begin, size_t end, size_t nameBegin, size_t nameEnd) {
        tok.kind = kind;
        tok.begin = begin;
        tok.end = end;
        tok.nameBegin = nameBegin;
        tok.nameEnd = nameEnd;
        tok.attributes.clear();
        return deliver(tok);
    };
    auto flushText = [&](size_t upTo) {
        // This is true, meaning go on, when text is not wanted or the span is empty; otherwise it
        // returns what deliver returns.
        return !withText || upTo <= textStart || emitPlain(MarkupToken::Text, textStart, upTo, 0, 0);
    };
    while (p < t.size()) {
        if (t[p] != '<') {
            ++p;
            continue;
        }
        // This is tested before the "<!" branch; a "<!--" without "-->" makes the rest of the text
        // one comment.
        if (t.substr(p, 4) == u"<!--") {
            if (!flushText(p))
                return;
            const size_t close = t.find(u"-->", p + 4);
            if (!emitPlain(MarkupToken::Comment, p, close == std::u16string_view::npos ? t.size() : close + 3, 0, 0))
                return;
        } else if (p + 1 < t.size() && (t[p + 1] == '!' || t[p + 1] == '?')) {
            if (!flushText(p))
                return;
            const bool pi = t[p + 1] == '?';
            // "<?" ends at "?>" and "<!" at its first '>', so "<!DOCTYPE html>" is one
            // Declaration.
            const size_t close = pi ? t.find(u"?>", p + 2) : t.find(u'>', p + 2);
            const size_t end = close == std::u16string_view::npos ? t.size() : close + (pi ? 2 : 1);
            if (!emitPlain(pi ? MarkupToken::Processing : MarkupToken::Declaration, p, end, 0, 0))
                return;
        } else {
            const size_t at = p;
            // A '<' that starts no tag is text; the token is filled only once it is one.
            if (!parseTag(t, at, tok)) {
                ++p;
                continue;
            }
            // Saved here because flushText below overwrites tok with the text token.
            const MarkupToken::Kind kind = tok.kind;
            const size_t end = tok.end, nameBegin = tok.nameBegin, nameEnd = tok.nameEnd;
            if (withText && at > textStart) {
                // The text before the tag goes first; the tag is parsed again after it (rare: text mode).
                if (!flushText(at))
                    return;
                parseTag(t, at, tok);
            }
            if (!deliver(tok))
                return;
            // Here continue skips the update at the loop's end, which serves comments,
            // declarations and processing instructions.
            p = textStart = end;
            if (kind == MarkupToken::StartTag) {
                const std::u16string_view name = t.substr(nameBegin, nameEnd - nameBegin);
                if (equalsIgnoreCase(name, "script") || equalsIgnoreCase(name, "style")) {
                    // A script or style body up to its own end tag becomes one RawText token, so a
                    // '<' inside it never starts a tag; the end tag is parsed on the next pass. An
                    // empty body emits nothing.
                    size_t close = findEndTag(t, p, name);
                    if (close == std::u16string_view::npos)
                        close = t.size();
                    if (close > p && !emitPlain(MarkupToken::RawText, p, close, nameBegin, nameEnd))
                        return;
                    p = textStart = close;
                }
            }
            continue;
        }
        p = textStart = tok.end;
    }
    // The walk ends here, so a false return from this last delivery has no effect.
    flushText(t.size());
}

}  // namespace

std::vector<MarkupToken> tokenizeMarkup(std::u16string_view t)
{
    std::vector<MarkupToken> out;
    // Each token is copied, attribute list and all, since walkMarkup reuses its one token.
    walkMarkup(t, true, [&](const MarkupToken& tok) {
        out.push_back(tok);
        return true;
    });
    return out;
}

void forEachMarkupToken(std::u16string_view t, const std::function<bool(const MarkupToken&)>& visit)
{
    // Text tokens are left out; visit returning false ends the walk at once.
    walkMarkup(t, false, visit);
}

}  // namespace qengine
