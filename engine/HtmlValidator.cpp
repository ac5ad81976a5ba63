// libtidy adapter and the rest of a validation run.
#include "HtmlValidator.h"

#include <cstdlib>

#include "MarkupNesting.h"
#include "MarkupTokenizer.h"
#include "SourceChecks.h"
#include "TidyArena.h"
#include "abi/QuorinEngineAbi.h"

#include <QString>
#include <QThread>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <optional>

namespace qengine {

namespace {

std::atomic<bool> stopAsked{false};

bool stopRequested()
{
    return stopAsked.load(std::memory_order_relaxed);
}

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
    size_t dropped = 0;                  // wanted ones past `keep`: counted, so the list can say what it cut
    std::function<bool(int32_t)> wanted;  // the level's filter
};

Bool TIDY_CALL collectTidyMessage(TidyMessage message)
{
    auto* sink = static_cast<TidySink*>(tidyGetAppData(tidyGetMessageDoc(message)));
    const TidyReportLevel level = tidyGetMessageLevel(message);
    const int32_t type = typeForTidyLevel(level);
    if (type == 0 || !sink->wanted(type))
        return no;
    const int line = tidyGetMessageLine(message);
    if (line <= 0 && level == TidyInfo)
        return no;  // "content looks like HTML5" and such: not about the text
    if (sink->messages.size() >= sink->keep) {
        ++sink->dropped;
        return no;
    }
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

// Feeds libtidy the page a byte at a time, as UTF-8 made from the text a character at a time (no UTF-8
// copy of the page is kept), and ends the input early once the check has run past its time or a stop
// was asked for: libtidy cannot be interrupted, but it finishes soon after its input ends, so a page that
// drives its repairs into quadratic time stops with a message instead of freezing the check for minutes.
struct TimedSource {
    std::u16string_view text;
    size_t end = 0;        // text.size(), or where the input was cut
    size_t unit = 0;       // the first unit after the current character
    size_t charStart = 0;  // the current character's first unit
    unsigned char bytes[4] = {};
    int count = 0, next = 0;  // the current character's bytes, and the next of them to give
    int sinceCheck = 0;
    std::chrono::steady_clock::time_point deadline;
    bool stopped = false;

    // The character at `at` as UTF-8 (a lone surrogate as the replacement character); its units.
    size_t encode(size_t at)
    {
        char32_t c = text[at];
        size_t units = 1;
        if (c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            units = 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            bytes[0] = static_cast<unsigned char>(c);
            count = 1;
        } else if (c < 0x800) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            count = 2;
        } else if (c < 0x10000) {
            bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            count = 3;
        } else {
            bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            count = 4;
        }
        return units;
    }
};

// The length of the text in UTF-8, as the time limit counts it.
size_t utf8Length(std::u16string_view text)
{
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            n += 4;
            ++i;
        } else
            n += 3;
    }
    return n;
}

int TIDY_CALL timedGetByte(void* p)
{
    auto* s = static_cast<TimedSource*>(p);
    if (s->next < s->count)
        return s->bytes[s->next++];
    if (s->unit >= s->end)
        return EndOfStream;
    if (++s->sinceCheck >= 4096) {
        s->sinceCheck = 0;
        if (stopRequested()) {
            s->end = s->unit;
            return EndOfStream;
        }
        if (std::chrono::steady_clock::now() > s->deadline) {
            s->stopped = true;
            s->end = s->unit;
            return EndOfStream;
        }
    }
    s->charStart = s->unit;
    s->unit += s->encode(s->unit);
    s->next = 1;
    return s->bytes[0];
}

void TIDY_CALL timedUngetByte(void* p, byte)
{
    auto* s = static_cast<TimedSource*>(p);
    if (s->next > 0) {
        --s->next;
        return;
    }
    if (s->charStart == 0)
        return;
    // Back into the character before: its last byte is the one given back.
    size_t before = s->charStart - 1;
    if (before > 0 && s->text[before] >= 0xDC00 && s->text[before] <= 0xDFFF && s->text[before - 1] >= 0xD800 &&
        s->text[before - 1] <= 0xDBFF)
        --before;
    s->unit = s->charStart;
    s->charStart = before;
    s->encode(before);
    s->next = s->count - 1;
}

Bool TIDY_CALL timedEof(void* p)
{
    auto* s = static_cast<TimedSource*>(p);
    return s->next >= s->count && s->unit >= s->end ? yes : no;
}

// One libtidy pass over the page. The document is made on the calling thread: making one sets up
// libtidy's shared tables and language, which must not happen while another pass parses. parse() runs on
// the pass's own thread and releases the document there too (freeing a deep tree recurses as deeply as
// parsing it); releasing touches nothing but the document.
struct TidyPass {
    bool asXml = false;  // well-formedness of an XHTML page, as libtidy checks XML
    std::vector<RawTidyMessage> raw;
    size_t dropped = 0;  // messages of the pass past what it kept
    bool stopped = false;
    size_t stoppedAtUnit = 0;
    TidySink sink;
    TidyArena arena;
    TidyDoc doc = nullptr;

    void prepare(const EngineSettings& settings, const std::function<bool(int32_t)>& wanted)
    {
        // Room for the list and for the style and script messages that sort in between; the rest is cut anyway.
        sink.keep = 2 * static_cast<size_t>(std::max(1, settings.maxMessages)) + 1;
        sink.wanted = wanted;
        doc = tidyCreateWithAllocator(arena.allocator());
        tidySetAppData(doc, &sink);
        tidySetMessageCallback(doc, collectTidyMessage);
        tidyOptSetBool(doc, TidyQuiet, yes);
        tidyOptSetBool(doc, TidyShowWarnings, yes);
        tidyOptSetBool(doc, TidyShowInfo, yes);
        tidyOptSetInt(doc, TidyShowErrors, static_cast<ulong>(std::max(1, settings.maxMessages)));
        tidyOptSetInt(doc, TidyTabSize, 1);  // columns then count code points, tabs as one
        tidyOptSetValue(doc, TidyInCharEncoding, "utf8");
        if (asXml)
            tidyOptSetBool(doc, TidyXmlTags, yes);
        else if (settings.groupFlag(quorinid::kGroupAccessibility, quorinid::kMaskAccessibility))
            tidyOptSetInt(doc, TidyAccessibilityCheckLevel, 1);
    }

    void parse(std::u16string_view text, std::chrono::steady_clock::time_point deadline)
    {
        TimedSource source;
        source.text = text;
        source.end = text.size();
        source.deadline = deadline;
        TidyInputSource input;
        tidyInitSource(&input, &source, timedGetByte, timedUngetByte, timedEof);
        if (tidyParseSource(doc, &input) >= 0 && !source.stopped && !asXml && !stopRequested()) {
            tidyCleanAndRepair(doc);  // reports unknown and proprietary attributes
            tidyRunDiagnostics(doc);
        }
        raw = std::move(sink.messages);
        dropped = sink.dropped;
        stopped = source.stopped;
        stoppedAtUnit = source.unit;
        release();
    }

    void release()
    {
        if (doc) {
            tidyRelease(doc);
            arena.reset();
        }
        doc = nullptr;
    }
};

// libtidy recurses once or more per open element: a pass needs stack for the page's measured depth
// (pages past the depth limit never reach it), whatever stack the caller's thread has. Measured, a
// level takes up to about 550 bytes and the rest of a pass a few tens of kilobytes on real pages.
constexpr size_t kTidyStackBase = 16u << 20;
constexpr size_t kTidyStackPerLevel = 2048;
// libtidy's XML parser takes about 50 bytes a level; its pass gets ten times that for the levels it reaches.
constexpr size_t kXmlStackPerLevel = 512;
// A pass runs on the calling thread when this much beside its levels is left of that thread's stack;
// otherwise on a thread of its own with a stack of kTidyStackBase beside the levels. Handing the page
// over and waiting for it costs each check two trips through the scheduler, which on a loaded machine
// cost more than many a page's parse.
constexpr size_t kCallerStackReserve = 1u << 20;

// Bytes of the calling thread's stack below the current frame, or 0 when the thread cannot tell.
size_t callerStackLeft()
{
    // A thread's stack stays where it is, so its bounds are asked once: for the main thread the C
    // library reads the process's memory map to find them, which costs more than a small page's check.
    struct Bounds {
        uintptr_t bottom = 0, top = 0;  // usable range, above the guard
    };
    thread_local const Bounds bounds = [] {
        Bounds b;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return b;
        void* low = nullptr;
        size_t size = 0, guard = 0;
        if (pthread_attr_getstack(&attr, &low, &size) == 0 && pthread_attr_getguardsize(&attr, &guard) == 0) {
            b.bottom = reinterpret_cast<uintptr_t>(low) + guard;
            b.top = reinterpret_cast<uintptr_t>(low) + size;
        }
        pthread_attr_destroy(&attr);
        return b;
    }();
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here > bounds.bottom && here <= bounds.top ? here - bounds.bottom : 0;
}

std::unique_ptr<QThread> startOnStackOf(size_t bytes, std::function<void()> work)
{
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->setStackSize(static_cast<uint>(bytes));
    thread->start();
    return thread;
}

// An XHTML page: its document type, before the first element, names XHTML. Fed token by token.
struct XhtmlDetector {
    bool decided = false, xhtml = false;
    void add(std::u16string_view joined, const MarkupToken& t)
    {
        if (decided)
            return;
        if (t.kind == MarkupToken::StartTag) {
            decided = true;  // the document type comes before the first element
            return;
        }
        if (t.kind != MarkupToken::Declaration || t.end - t.begin < 9 ||
            !equalsIgnoreCase(joined.substr(t.begin, 9), "<!doctype"))
            return;
        const QString decl = QString::fromUtf16(joined.data() + t.begin, static_cast<qsizetype>(t.end - t.begin));
        xhtml = decl.contains(QLatin1String("xhtml"), Qt::CaseInsensitive);
        decided = true;
    }
};

EngineMessage engineError(const LineIndex& index, size_t at, int32_t length, const QString& text)
{
    EngineMessage m;
    m.type = 1;
    m.flags = kMessageFromEngine;
    m.line = index.line(at);
    m.character = index.character(at);
    m.length = length;
    m.text = text.toStdU16String();
    return m;
}

// The markup check by libtidy: start() sends the page on its way (or finds it too deep to check),
// finish() runs or waits for the passes and turns libtidy's findings into the engine's messages. The
// HTML pass runs on the calling thread where its stack allows; an XHTML page's well-formedness pass
// runs on a thread of its own beside it, not after it.
class TidyRun {
public:
    void start(std::u16string_view joined, const LineIndex& index, const NestingMeasure& nesting, bool xhtml,
               const EngineSettings& settings, const std::function<bool(int32_t)>& wanted,
               std::vector<EngineMessage>& stops)
    {
        if (nesting.beyondLimit || nesting.tooManyAttributes) {
            const QString text =
                nesting.beyondLimit
                    ? QStringLiteral("Nesting deeper than %1 elements: the markup of this page is not checked.")
                          .arg(kMaxNestingDepth)
                    : QStringLiteral("More than %1 attributes in one element: the markup of this page is not checked.")
                          .arg(kMaxAttributes);
            // The span covers the tag when it is short enough to select sensibly.
            const int32_t span = nesting.tagLength < 256 ? static_cast<int32_t>(nesting.tagLength) : 0;
            stops.push_back(engineError(index, nesting.firstBeyond, span, text));
            return;
        }
        text_ = joined;
        limit_ = markupCheckTimeLimit(utf8Length(joined));
        const auto deadline = std::chrono::steady_clock::now() + limit_;
        xml_.asXml = xhtml;
        const size_t levels = kTidyStackPerLevel * static_cast<size_t>(nesting.maxDepth);
        const size_t stack = kTidyStackBase + levels;
        html_.prepare(settings, wanted);
        if (xml_.asXml)
            xml_.prepare(settings, wanted);
        started_ = true;
        deadline_ = deadline;
        if (xml_.asXml) {
            const size_t xmlStack = std::min<size_t>(
                kTidyStackBase + kXmlStackPerLevel * static_cast<size_t>(nesting.maxXmlDepth), UINT_MAX & ~0xFFFFu);
            xmlThread_ = startOnStackOf(std::max(stack, xmlStack), [this, deadline] { xml_.parse(text_, deadline); });
        }
        if (callerStackLeft() < kCallerStackReserve + levels)
            htmlThread_ = startOnStackOf(stack, [this, deadline] { html_.parse(text_, deadline); });
    }

    void finish(std::u16string_view joined, const LineIndex& index, std::vector<EngineMessage>& out,
                std::vector<EngineMessage>& stops)
    {
        if (!started_)
            return;
        if (!htmlThread_)
            html_.parse(text_, deadline_);
        wait();
        // Once the HTML pass has stopped for time, the page counts as checked only that far: what the
        // well-formedness pass found is left out, as if it had never run.
        if (html_.stopped) {
            xml_.raw.clear();
            xml_.stopped = false;
        }

        // Columns become places in the line in the order of their places, so that each line is walked
        // once whatever the number of its messages.
        auto characters = [&](const std::vector<RawTidyMessage>& raw) {
            std::vector<int32_t> at(raw.size(), 0);
            std::vector<uint32_t> order;
            order.reserve(raw.size());
            for (uint32_t i = 0; i < raw.size(); ++i)
                if (raw[i].line > 0 && raw[i].column > 0)
                    order.push_back(i);
            const auto lineOf = [&](const RawTidyMessage& r) { return std::min<int32_t>(r.line, index.lineCount()); };
            std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
                const size_t la = lineOf(raw[a]), lb = lineOf(raw[b]);
                return la != lb ? la < lb : raw[a].column < raw[b].column;
            });
            std::optional<TidyColumnWalk> walk;
            int32_t walking = 0;
            for (const uint32_t i : order) {
                if (stopRequested())
                    break;
                const int32_t line = lineOf(raw[i]);
                if (!walk || line != walking) {
                    walk.emplace(index.lineText(joined, line));
                    walking = line;
                }
                at[i] = walk->to(raw[i].column);
            }
            return at;
        };
        const std::vector<int32_t> htmlAt = characters(html_.raw), xmlAt = characters(xml_.raw);
        auto convert = [&](RawTidyMessage& r, int32_t character) {
            EngineMessage m;
            m.type = typeForTidyLevel(r.level);
            m.flags = kMessageFromTidy;
            m.text = std::move(r.text);
            if (r.line <= 0) {
                m.line = 1;
                m.character = 0;
            } else {
                m.line = std::min<int32_t>(r.line, index.lineCount());
                const std::u16string_view text = index.lineText(joined, m.line);
                m.character = r.column > 0 ? character : 0;
                m.length = spanAt(text, m.character);
            }
            return m;
        };
        const size_t fromHtml = out.size();
        for (size_t i = 0; i < html_.raw.size(); ++i)
            out.push_back(convert(html_.raw[i], htmlAt[i]));
        const size_t htmlEnd = out.size();
        for (size_t i = 0; i < xml_.raw.size(); ++i) {
            EngineMessage m = convert(xml_.raw[i], xmlAt[i]);
            const bool known =
                std::any_of(out.begin() + static_cast<std::ptrdiff_t>(fromHtml),
                            out.begin() + static_cast<std::ptrdiff_t>(htmlEnd), [&](const EngineMessage& o) {
                                return o.line == m.line && o.character == m.character && o.text == m.text;
                            });
            if (!known)
                out.push_back(std::move(m));
        }
        const TidyPass& stoppedPass = html_.stopped ? html_ : xml_;
        if (stoppedPass.stopped) {
            stops.push_back(engineError(index, stoppedPass.stoppedAtUnit, 0,
                                        QStringLiteral("The check of the markup took longer than %1 seconds and "
                                                       "stopped here: the rest of the page is not checked.")
                                            .arg(std::chrono::duration_cast<std::chrono::seconds>(limit_).count())));
        }
    }

    // Messages the HTML pass found past the room it kept (the well-formedness pass's extra ones mostly
    // repeat them, and are not counted).
    size_t dropped() const { return html_.dropped; }

    ~TidyRun() { wait(); }

private:
    void wait()
    {
        if (htmlThread_)
            htmlThread_->wait();
        if (xmlThread_)
            xmlThread_->wait();
        html_.release();
        xml_.release();
    }

    std::u16string_view text_;
    bool started_ = false;
    std::chrono::milliseconds limit_{0};
    std::chrono::steady_clock::time_point deadline_;
    TidyPass html_, xml_;
    std::unique_ptr<QThread> htmlThread_, xmlThread_;
};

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

// Links, the base address, style and script blocks and PHP, token by token.
class MarkupScan {
public:
    MarkupScan(std::u16string_view joined, const LineIndex& index, const EngineSettings& settings,
               EngineResults& results, std::vector<EngineMessage>& messages)
        : joined_(joined), index_(index), results_(results), messages_(messages),
          checkCss_(settings.groupFlag(1022, 1)),
          checkJs_(settings.groupFlag(quorinid::kGroupJavaScript, quorinid::kMaskJavaScript))
    {
    }

    void add(const MarkupToken& t)
    {
        const std::u16string_view name(joined_.data() + t.nameBegin, t.nameEnd - t.nameBegin);
        switch (t.kind) {
        case MarkupToken::StartTag: {
            // Whether a script block after this tag is checked, decided while its attributes are at hand.
            afterStart_ = true;
            scriptChecked_ = isScriptBlockChecked(joined_, t);
            const bool linkTag = equalsIgnoreCase(name, "a") || equalsIgnoreCase(name, "link") ||
                                 equalsIgnoreCase(name, "area");
            for (const MarkupAttribute& a : t.attributes) {
                const std::u16string_view an(joined_.data() + a.nameBegin, a.nameEnd - a.nameBegin);
                if (!a.hasValue || !equalsIgnoreCase(an, "href"))
                    continue;
                std::u16string value(joined_.substr(a.valueBegin, a.valueEnd - a.valueBegin));
                if (equalsIgnoreCase(name, "base") && !results_.hasBase) {
                    results_.hasBase = true;
                    results_.baseHref = value;
                } else if (linkTag) {
                    results_.links.push_back(std::move(value));
                }
            }
            break;
        }
        case MarkupToken::RawText:
            if (equalsIgnoreCase(name, "style") && checkCss_)
                checkStyleSheet(joined_, t.begin, t.end, index_, messages_);
            else if (equalsIgnoreCase(name, "script") && checkJs_ && afterStart_ && scriptChecked_)
                checkScript(joined_, t.begin, t.end, index_, messages_);
            break;
        case MarkupToken::Processing: {
            const std::u16string_view pi(joined_.data() + t.begin, std::min<size_t>(5, t.end - t.begin));
            if (!equalsIgnoreCase(pi, "<?xml"))
                results_.flagWord |= 0x20;  // PHP that nothing here syntax-checks
            break;
        }
        default: break;
        }
    }

    void finish()
    {
        if (!results_.links.empty())
            results_.linkCount = static_cast<int32_t>(results_.links.size());
    }

private:
    const std::u16string_view joined_;
    const LineIndex& index_;
    EngineResults& results_;
    std::vector<EngineMessage>& messages_;
    const bool checkCss_, checkJs_;
    bool afterStart_ = false, scriptChecked_ = false;
};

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

int32_t tidyColumnToUtf16(std::u16string_view line, int32_t column)
{
    return TidyColumnWalk(line).to(column);
}

TidyColumnWalk::TidyColumnWalk(std::u16string_view line) : line_(line)
{
    skipUncounted();
}

// libtidy drops the C0 control characters other than the tab without counting them; an escape character
// is counted only straight after the '>' of a start tag or a comment.
bool TidyColumnWalk::uncounted(size_t i) const
{
    const char16_t c = line_[i];
    if (c >= 0x20 || c == '\t')
        return false;
    if (c != 0x1B || i == 0 || line_[i - 1] != '>')
        return true;
    return lastOpen_ == std::u16string_view::npos ||
           (lastOpen_ + 1 < line_.size() && line_[lastOpen_ + 1] == '/');
}

void TidyColumnWalk::skipUncounted()
{
    while (unit_ < line_.size() && uncounted(unit_))
        ++unit_;
}

int32_t TidyColumnWalk::to(int32_t column)
{
    if (column < column_) {
        // Asked for an earlier place: walk again from the start of the line.
        unit_ = 0;
        column_ = 1;
        lastOpen_ = std::u16string_view::npos;
        skipUncounted();
    }
    for (; column_ < column && unit_ < line_.size(); ++column_) {
        const char16_t c = line_[unit_];
        if (c == '<')
            lastOpen_ = unit_;
        const bool pair = c >= 0xD800 && c <= 0xDBFF && unit_ + 1 < line_.size() && line_[unit_ + 1] >= 0xDC00 &&
                          line_[unit_ + 1] <= 0xDFFF;
        unit_ += pair ? 2 : 1;
        skipUncounted();
    }
    return static_cast<int32_t>(unit_) + 1;
}

namespace {
std::atomic<int64_t> fixedTimeLimitMs{0};
}

void setValidationStopRequested(bool stop)
{
    stopAsked.store(stop, std::memory_order_relaxed);
}

bool validationStopRequested()
{
    return stopRequested();
}

void setMarkupCheckTimeLimitForTests(std::chrono::milliseconds limit)
{
    fixedTimeLimitMs = limit.count();
}

std::chrono::milliseconds markupCheckTimeLimit(size_t bytes)
{
    if (const int64_t fixed = fixedTimeLimitMs.load(); fixed > 0)
        return std::chrono::milliseconds(fixed);
    // A desktop test that must find a check still running, however slow the machine, sets its own limit.
    static const int64_t fromEnvironment = [] {
        const char* value = std::getenv("QUORIN_TEST_MARKUP_TIME_LIMIT_MS");
        return value ? std::max<int64_t>(0, std::strtoll(value, nullptr, 10)) : int64_t(0);
    }();
    if (fromEnvironment > 0)
        return std::chrono::milliseconds(fromEnvironment);
    // A few seconds for any page, and time in step with its size for big ones (libtidy checks about
    // ten megabytes a second on ordinary markup).
    return std::chrono::milliseconds(3000 + static_cast<int64_t>(bytes / 1000));
}

EngineResults validateDocument(const ValidationInput& in, const EngineSettings& settings)
{
    // The text as given, in one piece; lines given one by one are joined first.
    std::u16string joinedLines;
    if (in.lines) {
        size_t total = 0;
        for (const auto& l : *in.lines)
            total += l.size() + 1;
        joinedLines.reserve(total);
        for (size_t i = 0; i < in.lines->size(); ++i) {
            if (i)
                joinedLines.push_back(u'\n');
            joinedLines.append((*in.lines)[i]);
        }
    }
    const std::u16string_view joined = in.lines ? std::u16string_view(joinedLines) : in.text;

    EngineResults results;
    size_t tidyDropped = 0;  // messages libtidy found past the room kept for the list
    std::vector<EngineMessage> stops;  // why the markup was not checked in full: never cut from the list
    const LineIndex index(joined);
    const int32_t level = in.level >= 0 ? in.level : settings.defaultLevel;
    if (in.kind == 10) {
        checkStyleSheet(joined, 0, joined.size(), index, results.messages);
    } else if (in.kind == 14) {
        checkScript(joined, 0, joined.size(), index, results.messages);
    } else {
        // One walk over the markup measures its nesting for libtidy and scans it for the engine's own
        // checks; no list of tokens is kept.
        const bool tidyOn = settings.groupFlag(1029, 1);
        NestingMeter nesting(joined, kMaxNestingDepth, kMaxAttributes);
        XhtmlDetector xhtml;
        // The style and script messages go after libtidy's, so that messages at one place keep their order.
        std::vector<EngineMessage> scanned;
        MarkupScan scan(joined, index, settings, results, scanned);
        // A PHP file without markup (only PHP blocks and blank text between them) is no HTML page: libtidy
        // would only ask for the elements every page needs.
        bool phpBlocks = false, otherContent = false;
        size_t lastEnd = 0;
        const auto blankBetween = [&](size_t from, size_t to) {
            for (size_t i = from; i < to && i < joined.size(); ++i)
                if (joined[i] != u' ' && joined[i] != u'\t' && joined[i] != u'\n' && joined[i] != u'\r' &&
                    joined[i] != u'\f' && joined[i] != 0xFEFF)
                    return false;
            return true;
        };
        forEachMarkupToken(joined, [&](const MarkupToken& t) {
            if (tidyOn) {
                nesting.add(t);
                xhtml.add(joined, t);
            }
            scan.add(t);
            if (!otherContent) {
                const bool php = t.kind == MarkupToken::Processing &&
                                 !equalsIgnoreCase(std::u16string_view(joined.data() + t.begin,
                                                                       std::min<size_t>(5, t.end - t.begin)),
                                                   "<?xml");
                if (!php || !blankBetween(lastEnd, t.begin))
                    otherContent = true;
                phpBlocks |= php;
                lastEnd = t.end;
            }
            return !stopRequested();
        });
        scan.finish();
        const bool phpOnly = phpBlocks && !otherContent && blankBetween(lastEnd, joined.size());
        TidyRun tidy;
        if (tidyOn && !phpOnly && !stopRequested())
            tidy.start(joined, index, nesting.result(), xhtml.xhtml, settings,
                       [kind = in.kind, level](int32_t type) { return keepForLevel(kind, level, type); }, stops);
        tidy.finish(joined, index, results.messages, stops);
        tidyDropped = tidy.dropped();
        results.messages.insert(results.messages.end(), std::make_move_iterator(scanned.begin()),
                                std::make_move_iterator(scanned.end()));
    }

    std::erase_if(results.messages, [&](const EngineMessage& m) { return !keepForLevel(in.kind, level, m.type); });
    const auto byPosition = [](const EngineMessage& a, const EngineMessage& b) {
        return a.line != b.line ? a.line < b.line : a.character < b.character;
    };
    std::stable_sort(results.messages.begin(), results.messages.end(), byPosition);
    const size_t limit = static_cast<size_t>(std::max(1, settings.maxMessages));
    const size_t found = results.messages.size() + tidyDropped;
    const bool cut = found > limit;
    if (cut) {
        if (results.messages.size() > limit)
            results.messages.resize(limit);
        results.shownMessages = static_cast<int32_t>(results.messages.size());
        results.foundMessages = static_cast<int32_t>(std::min<size_t>(found, INT32_MAX));
    }
    if (!stops.empty()) {
        results.messages.insert(results.messages.end(), stops.begin(), stops.end());
        std::stable_sort(results.messages.begin(), results.messages.end(), byPosition);
    }
    if (cut) {
        EngineMessage tooMany;
        tooMany.type = 4;
        tooMany.flags = kMessageFromEngine;
        tooMany.text = QStringLiteral("Too many messages: the list stops after %1. The limit can be changed in the "
                                      "validator engine options.")
                           .arg(limit)
                           .toStdU16String();
        results.messages.push_back(std::move(tooMany));
    }
    results.recount();
    return results;
}

}  // namespace qengine
