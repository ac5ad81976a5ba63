// libtidy adapter and the rest of a validation run.
#include "HtmlValidator.h"

#include "MarkupTokenizer.h"
#include "SourceChecks.h"
#include "abi/QuorinEngineAbi.h"

#include <QString>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <algorithm>
#include <functional>

namespace qengine {

namespace {

bool keepForLevel(int32_t kind, int32_t level, int32_t type)
{
    if (kind == 8 || level == 1)
        return type == 1;
    if (level == 2)
        return type <= 2;
    return true;
}

struct RawTidyMessage {
    TidyReportLevel level;
    int line, column;
    std::u16string text;
};

int32_t typeForTidyLevel(TidyReportLevel level);

struct TidySink {
    std::vector<RawTidyMessage> messages;
    size_t keep = 0;                     // enough to fill the list; later ones are not copied
    std::function<bool(int32_t)> wanted;  // the level's filter
};

Bool TIDY_CALL collectTidyMessage(TidyMessage message)
{
    auto* sink = static_cast<TidySink*>(tidyGetAppData(tidyGetMessageDoc(message)));
    const TidyReportLevel level = tidyGetMessageLevel(message);
    const int32_t type = typeForTidyLevel(level);
    if (type == 0 || sink->messages.size() >= sink->keep || !sink->wanted(type))
        return no;
    const int line = tidyGetMessageLine(message);
    if (line <= 0 && level == TidyInfo)
        return no;  // "content looks like HTML5" and such: not about the text
    const char* text = tidyGetMessage(message);
    QString s = QString::fromUtf8(text ? text : "").trimmed();
    sink->messages.push_back({level, line, tidyGetMessageColumn(message), s.toStdU16String()});
    return no;  // we keep it; tidy prints nothing
}

int32_t typeForTidyLevel(TidyReportLevel level)
{
    switch (level) {
    case TidyInfo: return 3;
    case TidyWarning: return 2;
    case TidyConfig: return 4;
    case TidyAccess: return 3;
    case TidyError:
    case TidyBadDocument:
    case TidyFatal: return 1;
    default: return 0;  // dialogue texts (summaries, footnotes) are not about the document
    }
}

// Length of the tag that starts at the message's position, so the program can select it.
int32_t spanAt(std::u16string_view line, int32_t character)
{
    if (character < 1 || static_cast<size_t>(character) > line.size() || line[character - 1] != '<')
        return 0;
    const size_t close = line.find(u'>', static_cast<size_t>(character));
    return close == std::u16string_view::npos ? 0 : static_cast<int32_t>(close - (character - 1) + 1);
}

void runTidy(const std::vector<std::u16string>& lines, const std::u16string& joined, const EngineSettings& settings,
             const std::function<bool(int32_t)>& wanted, std::vector<EngineMessage>& out)
{
    const QByteArray utf8 = QStringView(joined.data(), static_cast<qsizetype>(joined.size())).toUtf8();
    TidySink sink;
    // Room for the list and for the style and script messages that sort in between; the rest is cut anyway.
    sink.keep = 2 * static_cast<size_t>(std::max(1, settings.maxMessages)) + 1;
    sink.wanted = wanted;
    std::vector<RawTidyMessage>& raw = sink.messages;
    TidyDoc doc = tidyCreate();
    tidySetAppData(doc, &sink);
    tidySetMessageCallback(doc, collectTidyMessage);
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    tidyOptSetBool(doc, TidyShowInfo, yes);
    tidyOptSetInt(doc, TidyShowErrors, static_cast<ulong>(std::max(1, settings.maxMessages)));
    tidyOptSetInt(doc, TidyTabSize, 1);  // columns then count code points, tabs as one
    tidyOptSetValue(doc, TidyInCharEncoding, "utf8");
    if (settings.groupFlag(quorinid::kGroupAccessibility, quorinid::kMaskAccessibility))
        tidyOptSetInt(doc, TidyAccessibilityCheckLevel, 1);
    if (tidyParseString(doc, utf8.constData()) >= 0) {
        tidyCleanAndRepair(doc);  // reports unknown and proprietary attributes
        tidyRunDiagnostics(doc);
    }
    tidyRelease(doc);

    for (RawTidyMessage& r : raw) {
        const int32_t type = typeForTidyLevel(r.level);
        EngineMessage m;
        m.type = type;
        m.flags = kMessageFromTidy;
        m.text = std::move(r.text);
        if (r.line <= 0 || lines.empty()) {
            m.line = 1;
            m.character = 0;
        } else {
            m.line = std::min<int32_t>(r.line, static_cast<int32_t>(lines.size()));
            const std::u16string& text = lines[static_cast<size_t>(m.line - 1)];
            m.character = r.column > 0 ? codePointColumnToUtf16(text, r.column) : 0;
            m.length = spanAt(text, m.character);
        }
        out.push_back(std::move(m));
    }
}

bool isScriptBlockChecked(std::u16string_view joined, const MarkupToken& start)
{
    for (const MarkupAttribute& a : start.attributes) {
        const auto name = joined.substr(a.nameBegin, a.nameEnd - a.nameBegin);
        const auto value = joined.substr(a.valueBegin, a.valueEnd - a.valueBegin);
        if (equalsIgnoreCase(name, "src"))
            return false;
        if (equalsIgnoreCase(name, "type") && !value.empty() && !equalsIgnoreCase(value, "text/javascript") &&
            !equalsIgnoreCase(value, "module") && !equalsIgnoreCase(value, "application/javascript"))
            return false;
    }
    return true;
}

void scanMarkup(const std::u16string& joined, const LineIndex& index, const EngineSettings& settings,
                EngineResults& results)
{
    const std::vector<MarkupToken> tokens = tokenizeMarkup(joined);
    const bool checkCss = settings.groupFlag(1022, 1);
    const bool checkJs = settings.groupFlag(quorinid::kGroupJavaScript, quorinid::kMaskJavaScript);
    const MarkupToken* lastStart = nullptr;
    for (const MarkupToken& t : tokens) {
        const std::u16string_view name(joined.data() + t.nameBegin, t.nameEnd - t.nameBegin);
        switch (t.kind) {
        case MarkupToken::StartTag: {
            lastStart = &t;
            const bool linkTag = equalsIgnoreCase(name, "a") || equalsIgnoreCase(name, "link") ||
                                 equalsIgnoreCase(name, "area");
            for (const MarkupAttribute& a : t.attributes) {
                const std::u16string_view an(joined.data() + a.nameBegin, a.nameEnd - a.nameBegin);
                if (!a.hasValue || !equalsIgnoreCase(an, "href"))
                    continue;
                std::u16string value = joined.substr(a.valueBegin, a.valueEnd - a.valueBegin);
                if (equalsIgnoreCase(name, "base") && !results.hasBase) {
                    results.hasBase = true;
                    results.baseHref = value;
                } else if (linkTag) {
                    results.links.push_back(std::move(value));
                }
            }
            break;
        }
        case MarkupToken::RawText:
            if (equalsIgnoreCase(name, "style") && checkCss)
                checkStyleSheet(joined, t.begin, t.end, index, results.messages);
            else if (equalsIgnoreCase(name, "script") && checkJs && lastStart && isScriptBlockChecked(joined, *lastStart))
                checkScript(joined, t.begin, t.end, index, results.messages);
            break;
        case MarkupToken::Processing: {
            const std::u16string_view pi(joined.data() + t.begin, std::min<size_t>(5, t.end - t.begin));
            if (!equalsIgnoreCase(pi, "<?xml"))
                results.flagWord |= 0x20;  // PHP that nothing here syntax-checks
            break;
        }
        default: break;
        }
    }
    if (!results.links.empty())
        results.linkCount = static_cast<int32_t>(results.links.size());
}

}  // namespace

const char16_t* levelName(int32_t level)
{
    static const char16_t* const names[kLevelCount] = {u"Default", u"Errors only", u"Errors and warnings",
                                                       u"All messages"};
    return level >= 1 && level < kLevelCount ? names[level] : nullptr;
}

int32_t codePointColumnToUtf16(std::u16string_view line, int32_t column)
{
    size_t unit = 0;
    for (int32_t cp = 1; cp < column && unit < line.size(); ++cp) {
        const char16_t c = line[unit];
        // A pair counts as one code point; a lone surrogate (sent to tidy as one replacement character) as one.
        const bool pair = c >= 0xD800 && c <= 0xDBFF && unit + 1 < line.size() && line[unit + 1] >= 0xDC00 &&
                          line[unit + 1] <= 0xDFFF;
        unit += pair ? 2 : 1;
    }
    return static_cast<int32_t>(unit) + 1;
}

EngineResults validateDocument(const ValidationInput& in, const EngineSettings& settings)
{
    static const std::vector<std::u16string> none;
    const std::vector<std::u16string>& lines = in.lines ? *in.lines : none;
    size_t total = 0;
    for (const auto& l : lines)
        total += l.size() + 1;
    std::u16string joined;
    joined.reserve(total);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            joined.push_back(u'\n');
        joined.append(lines[i]);
    }

    EngineResults results;
    const LineIndex index(joined);
    const int32_t level = in.level >= 0 ? in.level : settings.defaultLevel;
    if (in.kind == 10) {
        checkStyleSheet(joined, 0, joined.size(), index, results.messages);
    } else if (in.kind == 14) {
        checkScript(joined, 0, joined.size(), index, results.messages);
    } else {
        if (settings.groupFlag(1029, 1))
            runTidy(lines, joined, settings, [&](int32_t type) { return keepForLevel(in.kind, level, type); },
                    results.messages);
        scanMarkup(joined, index, settings, results);
    }

    std::erase_if(results.messages, [&](const EngineMessage& m) { return !keepForLevel(in.kind, level, m.type); });
    std::stable_sort(results.messages.begin(), results.messages.end(), [](const EngineMessage& a, const EngineMessage& b) {
        return a.line != b.line ? a.line < b.line : a.character < b.character;
    });
    const size_t limit = static_cast<size_t>(std::max(1, settings.maxMessages));
    if (results.messages.size() > limit) {
        results.messages.resize(limit);
        EngineMessage cut;
        cut.type = 4;
        cut.flags = kMessageFromEngine;
        cut.text = QStringLiteral("Too many messages: the list stops after %1. The limit can be changed in the "
                                  "validator engine options.")
                       .arg(limit)
                       .toStdU16String();
        results.messages.push_back(std::move(cut));
    }
    results.recount();
    return results;
}

}  // namespace qengine
