// A find over a text on a thread of its own, so that the window goes on answering while an expression
// reads a big page; it stops soon after it is asked to, freeing its processor time and its copy.
#pragma once

#include "SearchEngine.h"

#include <QString>

#include <functional>
#include <memory>

class QThread;
class QWidget;

namespace searchengine {

// What the thread is given and what it leaves. The job owns its copy of the text (a Subject shares the
// window's), so the thread touches nothing else and may outlive the window's wait for it.
struct FindJob {
    Pattern pattern;
    Subject text;
    int64_t from = 0;
    int64_t rangeStart = 0;
    int64_t rangeEnd = 0;
    bool forward = true;
    bool wrap = false; // go on once from the range's other edge when nothing is found
    bool skipEmpty = false; // pass over matches of no length (findNonEmpty)
    // Its stop is the window's Cancel; the thread looks at it between the engine's bounded steps.
    FindControl control;
    // Set by the thread before it ends: the match (none when stopped) and whether it was found on the
    // way round.
    Match match;
    bool wrapped = false;
};

// A thread that runs the job, not yet started, so that the caller connects to its finished signal first.
// It deletes itself once it has ended.
QThread* makeFindThread(std::shared_ptr<FindJob> job);

// The words of the notice a long find shows, in the program's language.
struct FindNoticeTexts {
    QString label;  // what it does, e.g. "Searching..."
    QString cancel; // its button
    QString title;  // its window title
};

// Runs the job on its thread while `window` goes on answering: a quick find returns before the window's
// events run; past a moment a notice (object name "SearchBusyNotice") shows with Cancel, and Cancel,
// Escape in the window, the notice or the window that was active when it started, and the program's end
// stop it. True when the job ended and its
// match may be read; false when it was stopped: the thread is told to stop and not waited for (it owns
// its copies and touches nothing else), and the job's match is not to be read.
bool runFindAnswering(QWidget* window, std::shared_ptr<FindJob> job, const FindNoticeTexts& texts);

// Work on the window's own thread in slices, each call of `slice` a bounded step that returns true once
// all is done: the window's events run between the slices, past a moment (less what the wait before it,
// `shownForMs`, already took) the same notice shows, and the same ways stop it. True when the work was
// done; false when it was stopped, and `slice` is called no more.
bool runSlicesAnswering(QWidget* window, const std::function<bool()>& slice, const FindNoticeTexts& texts,
                        int shownForMs = 0);

// For tests: how long work may run before the window's events do (100 ms; 0: they run from the start).
void setQuickMsForTests(int ms);

} // namespace searchengine
