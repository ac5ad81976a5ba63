// Text tools on the markup tokenizer.
#include "MarkupTools.h"

#include "MarkupTokenizer.h"

#include <QDateTime>

namespace qengine {

const char16_t* toolName(int32_t type)
{
    switch (type) {
    case kToolLowerCase: return u"Lowercase Tags";
    case kToolUpperCase: return u"Uppercase Tags";
    case kToolRemoveTags: return u"Remove Tags";
    case kToolTemplate: return u"Template";
    case kToolConvertFile: return u"Convert Text File Format";
    case kToolQuoteValues: return u"Quote Attribute Values";
    case kToolRemoveComments: return u"Remove Comments";
    case kToolRemoveBlankLines: return u"Remove Blank Lines";
    default: return nullptr;
    }
}

// Only these two are flagged; the other tools run without asking.
bool toolRewrites(int32_t type) { return type == kToolRemoveComments || type == kToolRemoveBlankLines; }

namespace {

// A change of ASCII case keeps the length, so token offsets taken from the source stay valid in
// the copy.
void setCase(std::u16string& s, size_t begin, size_t end, bool upper)
{
    for (size_t i = begin; i < end; ++i) {
        char16_t& c = s[i];
        if (upper && c >= 'a' && c <= 'z')
            c = char16_t(c - 32);
        else if (!upper && c >= 'A' && c <= 'Z')
            c = char16_t(c + 32);
    }
}

std::u16string changeCase(std::u16string_view text, bool upper)
{
    std::u16string out(text);
    // Only tag and attribute names change; values, text, comments and script or style bodies keep
    // their case.
    for (const MarkupToken& t : tokenizeMarkup(text)) {
        if (t.kind != MarkupToken::StartTag && t.kind != MarkupToken::EndTag)
            continue;
        setCase(out, t.nameBegin, t.nameEnd, upper);
        for (const MarkupAttribute& a : t.attributes)
            setCase(out, a.nameBegin, a.nameEnd, upper);
    }
    return out;
}

std::u16string removeTags(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    // Only Text tokens are kept, so comments, declarations and script or style bodies vanish along
    // with the tags.
    for (const MarkupToken& t : tokenizeMarkup(text))
        if (t.kind == MarkupToken::Text)
            out.append(text.substr(t.begin, t.end - t.begin));
    return out;
}

std::u16string quoteValues(std::u16string_view text, int32_t& count)
{
    std::u16string out;
    out.reserve(text.size() + 64);
    // Marks how far the source has been copied; each change appends the gap before it, then the
    // rest follows at the end.
    size_t copied = 0;
    for (const MarkupToken& t : tokenizeMarkup(text)) {
        if (t.kind != MarkupToken::StartTag)
            continue;
        for (const MarkupAttribute& a : t.attributes) {
            // Quoted values, missing values and empty ones such as "a= >" are left alone.
            if (!a.hasValue || a.quote != 0 || a.valueEnd == a.valueBegin)
                continue;
            const std::u16string_view value = text.substr(a.valueBegin, a.valueEnd - a.valueBegin);
            // For href=x the result is href="x"; a value that holds '"', such as a"b, is put in
            // single quotes instead.
            const char16_t q = value.find(u'"') == std::u16string_view::npos ? u'"' : u'\'';
            out.append(text.substr(copied, a.valueBegin - copied));
            out.push_back(q);
            out.append(value);
            out.push_back(q);
            copied = a.valueEnd;
            // This adds to the caller's count rather than resetting it; runTextTool passes a field
            // that starts at 0.
            ++count;
        }
    }
    out.append(text.substr(copied));
    return out;
}

std::u16string removeComments(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (const MarkupToken& t : tokenizeMarkup(text)) {
        if (t.kind != MarkupToken::Comment)
            continue;
        const std::u16string_view body = text.substr(t.begin, t.end - t.begin);
        // A comment is kept if it begins "<!--[if" or holds "<![endif]" anywhere in it.
        if (body.substr(0, 7) == u"<!--[if" || body.find(u"<![endif]") != std::u16string_view::npos)
            continue;  // conditional comments carry markup for some browsers
        // Only the comment's own span goes; white space and line breaks around it stay.
        out.append(text.substr(copied, t.begin - copied));
        copied = t.end;
    }
    out.append(text.substr(copied));
    return out;
}

std::u16string removeBlankLines(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t start = 0;
    bool first = true;
    // The "<=" also reads the piece after a final '\n', which is empty and so dropped: "a\n\nb\n"
    // becomes "a\nb".
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        const std::u16string_view line = text.substr(start, end - start);
        // Lines holding only spaces, tabs and '\r' count as blank; a kept line keeps its '\r'.
        const bool blank = line.find_first_not_of(u" \t\r") == std::u16string_view::npos;
        if (!blank) {
            if (!first)
                out.push_back(u'\n');
            out.append(line);
            first = false;
        }
        start = end + 1;
    }
    return out;
}

std::u16string fillTemplate(std::u16string_view text, const ToolContext& c)
{
    const QDateTime now = QDateTime::currentDateTime();
    // fromRawData wraps the input without copying it; Qt makes its own copy on the first replace
    // that changes it.
    QString s = QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
    // Placeholders match case and all; each occurrence is replaced, and the date and time come
    // from one reading of the clock.
    s.replace(QStringLiteral("{date}"), now.date().toString(c.dateFormat));
    s.replace(QStringLiteral("{time}"), now.time().toString(c.timeFormat));
    s.replace(QStringLiteral("{file}"), c.fileName);
    return s.toStdU16String();
}

}  // namespace

ToolOutcome runTextTool(int32_t type, std::u16string_view text, const ToolContext& context)
{
    ToolOutcome o;
    switch (type) {
    case kToolLowerCase: o.text = changeCase(text, false); break;
    case kToolUpperCase: o.text = changeCase(text, true); break;
    case kToolRemoveTags: o.text = removeTags(text); break;
    case kToolTemplate: o.text = fillTemplate(text, context); break;
    case kToolQuoteValues: o.text = quoteValues(text, o.quoted); break;
    case kToolRemoveComments: o.text = removeComments(text); break;
    case kToolRemoveBlankLines: o.text = removeBlankLines(text); break;
    case kToolConvertFile: o.text = std::u16string(text); break;  // the line breaks change when written
    // An unknown type leaves the text empty and known false.
    default: o.known = false; break;
    }
    return o;
}

}  // namespace qengine
