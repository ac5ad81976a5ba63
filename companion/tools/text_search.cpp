// mirex2's searches over the shared search core.
#include "text_search.h"

#include <algorithm>

namespace mirex {

namespace {

// Each option adds its core flag only when it is set, so a default TSearchOptions gives 0: plain
// text, any case, matches anywhere.
uint8_t coreOptions(const TSearchOptions& options)
{
    return uint8_t((options.CaseSensitive ? searchengine::CaseSensitive : 0) |
                   (options.WholeWords ? searchengine::WholeWords : 0) |
                   (options.RegularExpression ? searchengine::RegularExpression : 0));
}

} // namespace

TSearchPattern::TSearchPattern(const QString& text, const TSearchOptions& options)
    : text_(text), options_(options), pattern_(searchengine::compile(text, coreOptions(options)))
{
    // The compiled pattern's line break is set to LF here, after compile, so that every search and
    // replacement made with this pattern uses LF.
    pattern_.lineBreak = QStringLiteral("\n");
    // The empty-text check comes first, so its message wins even when the core also marked the
    // pattern invalid. isValid looks only at error_, so either message makes every search below
    // return nothing.
    if (text.isEmpty())
        error_ = QStringLiteral("Nie podano szukanego tekstu.");
    else if (!pattern_.valid)
        error_ = QStringLiteral("Błędne wyrażenie regularne (pozycja %1): %2").arg(pattern_.errorPosition).arg(pattern_.error);
}

TSearchMatch TSearchPattern::findNext(const QString& text, qsizetype from) const
{
    // A start past the end finds nothing. A negative start is not refused here: the Subject
    // overload raises it to 0.
    if (!isValid() || from > text.size())
        return {};
    return findNext(searchengine::Subject(text), from);
}

TSearchMatch TSearchPattern::findNext(const searchengine::Subject& subject, qsizetype from) const
{
    const QString& text = subject.text;
    if (!isValid() || from > text.size())
        return {};
    // A match of no length finds nothing to show or replace; look on.
    const searchengine::Match m =
        searchengine::findNonEmpty(pattern_, subject, std::max<qsizetype>(0, from), true, 0, text.size());
    // The core's match is turned into TSearchMatch; a miss becomes the default, whose Start is -1.
    return m.found() ? TSearchMatch{qsizetype(m.start), qsizetype(m.length)} : TSearchMatch{};
}

TSearchMatch TSearchPattern::findPrevious(const QString& text, qsizetype before) const
{
    if (!isValid())
        return {};
    return findPrevious(searchengine::Subject(text), before);
}

TSearchMatch TSearchPattern::findPrevious(const searchengine::Subject& subject, qsizetype before) const
{
    const QString& text = subject.text;
    if (!isValid())
        return {};
    // Unlike findNext, a start out of range is clamped instead of refused: -5 becomes 0 and
    // anything past the end becomes the text size.
    before = std::clamp<qsizetype>(before, 0, text.size());
    const searchengine::Match m = searchengine::findNonEmpty(pattern_, subject, before, false, 0, text.size());
    return m.found() ? TSearchMatch{qsizetype(m.start), qsizetype(m.length)} : TSearchMatch{};
}

std::shared_ptr<searchengine::FindJob> TSearchPattern::findJob(const searchengine::Subject& subject, qsizetype from,
                                                               bool backwards) const
{
    const qsizetype size = subject.text.size();
    // The same limits as findNext and findPrevious. A forward job that starts past the end is
    // refused, while a backward job's start is clamped below.
    if (!isValid() || (!backwards && from > size))
        return nullptr;
    auto job = std::make_shared<searchengine::FindJob>();
    job->pattern = pattern_;
    job->text = subject;
    job->from = backwards ? std::clamp<qsizetype>(from, 0, size) : std::max<qsizetype>(0, from);
    job->rangeEnd = size;
    job->forward = !backwards;
    // With skipEmpty, matches of no length are passed over, as findNonEmpty does for the direct
    // searches.
    job->skipEmpty = true;
    return job;
}

std::vector<TSearchMatch> TSearchPattern::findAll(const QString& text) const
{
    std::vector<TSearchMatch> out;
    if (!isValid())
        return out;
    // The core's replaceAll, given an empty replacement, is used only to collect match places.
    // Matches of no length are dropped, so every result has Length of at least 1.
    for (const searchengine::Replacement& r : searchengine::replaceAll(pattern_, text, QString(), 0, text.size()))
        if (r.length > 0)
            out.push_back({qsizetype(r.start), qsizetype(r.length)});
    return out;
}

QString TSearchPattern::replacementFor(const QString& text, const TSearchMatch& match,
                                       const QString& replacement) const
{
    // Plain-text searches take the replacement literally, with no groups or escapes to expand.
    if (!options_.RegularExpression)
        return replacement;
    // The match is found again at its own start to get its groups. If the text changed since it
    // was found and nothing starts there now, the replacement is expanded against an empty Match
    // instead.
    const searchengine::Match m = searchengine::find(pattern_, text, match.Start, true, match.Start, text.size());
    if (!m.found() || m.start != match.Start)
        return searchengine::expand(pattern_, replacement, searchengine::Match{});
    return searchengine::expand(pattern_, replacement, m);
}

QString TSearchPattern::replaceAll(const QString& text, const QString& replacement, int* count) const
{
    if (count)
        *count = 0;
    if (!isValid())
        return text;
    std::vector<searchengine::Replacement> all = searchengine::replaceAll(pattern_, text, replacement, 0, text.size());
    // Matches of no length replace nothing.
    all.erase(std::remove_if(all.begin(), all.end(), [](const searchengine::Replacement& r) { return r.length == 0; }),
              all.end());
    // The count is taken after matches of no length are dropped, so it is the number of places
    // actually changed.
    if (count)
        *count = int(all.size());
    if (all.empty())
        return text;
    return searchengine::applied(text, all);
}

} // namespace mirex
