// A find over a text on a thread of its own, so that the window goes on answering while an expression
// reads a big page; it stops soon after it is asked to, freeing its processor time and its copy.
#pragma once

#include "SearchEngine.h"

#include <memory>

class QThread;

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

} // namespace searchengine
