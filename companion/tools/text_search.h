// Finding and replacing in a text for mirex2: plain text or a regular expression, case, whole words,
// forwards and backwards, all matches, and replacing all of them. A thin layer over the search core both
// programs share (SearchEngine), with mirex2's own rules on top: a match of no length finds and replaces
// nothing, "\n" in a replacement is LF, and a bad expression is a TSearchPattern that is not valid, with a
// Polish message that gives its position. Used by the find and replace dialog and the search across
// open documents.
#pragma once

#include "BackgroundFind.h"
#include "SearchEngine.h"

#include <QRegularExpression>
#include <QString>

#include <memory>
#include <vector>

namespace mirex {

struct TSearchOptions {
    bool CaseSensitive = false;
    bool WholeWords = false;
    bool RegularExpression = false;
};

struct TSearchMatch {
    qsizetype Start = -1; // -1: not found
    qsizetype Length = 0;
    bool found() const { return Start >= 0; }
};

// A compiled search.
class TSearchPattern {
public:
    TSearchPattern(const QString& text, const TSearchOptions& options);

    bool isValid() const { return error_.isEmpty(); }
    // Empty when valid; else "Błędne wyrażenie regularne (pozycja N): ..." with N counted from 1.
    const QString& errorText() const { return error_; }
    const QRegularExpression& expression() const { return pattern_.expression; }
    const TSearchOptions& options() const { return options_; }
    // The search text as given.
    const QString& text() const { return text_; }
    const searchengine::Pattern& core() const { return pattern_; }

    // The first match starting at or after `from`.
    TSearchMatch findNext(const QString& text, qsizetype from) const;
    // The last match ending at or before `before` (starting before it).
    TSearchMatch findPrevious(const QString& text, qsizetype before) const;
    // The same on a text checked once for the search core, kept over several steps.
    TSearchMatch findNext(const searchengine::Subject& subject, qsizetype from) const;
    TSearchMatch findPrevious(const searchengine::Subject& subject, qsizetype before) const;
    // The same search as a job for a thread of its own (BackgroundFind.h); none when it cannot find
    // anything.
    std::shared_ptr<searchengine::FindJob> findJob(const searchengine::Subject& subject, qsizetype from,
                                                   bool backwards) const;
    // Every match, in order, none overlapping.
    std::vector<TSearchMatch> findAll(const QString& text) const;
    // The replacement of one match: for a regular expression "\1" ... "\9" and "$1" ... "$9" stand for
    // the groups, "\n", "\t" and "\\" for a line break, a tab and a backslash; plain text as it is.
    QString replacementFor(const QString& text, const TSearchMatch& match, const QString& replacement) const;
    // Every match replaced; `count` gets the number replaced.
    QString replaceAll(const QString& text, const QString& replacement, int* count = nullptr) const;

private:
    QString text_;
    TSearchOptions options_;
    searchengine::Pattern pattern_;
    QString error_;
};

} // namespace mirex
