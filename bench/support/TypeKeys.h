// Typing through real key events on a shown window, for the typing benchmarks. Header only; include it as
// "../support/TypeKeys.h" (needs Qt Test).
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <time.h>

namespace benchsupport {

struct Typed {
    double msPerKey = -1;
    double longestMs = -1;
    int longestKey = -1;
    bool handled = false;
};

// Types `keys` characters into `target` once its window is shown and idle (opening is measured on its
// own); `length` tells the text's length, so that each key is proven handled. Each key is followed by the
// events it caused, the repaint included.
inline Typed typeKeys(QWidget* target, int keys, const std::function<long()>& length)
{
    target->window()->show();
    target->activateWindow();
    target->setFocus();
    (void)QTest::qWaitForWindowExposed(target->window());
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    Typed t;
    t.handled = true;
    QElapsedTimer all;
    all.start();
    double longest = 0;
    for (int i = 0; i < keys; ++i) {
        const long before = length();
        QElapsedTimer one;
        one.start();
        QTest::keyClick(target, Qt::Key_A);
        QApplication::processEvents();
        if ((i == 0 || one.nsecsElapsed() > 40000000) && qEnvironmentVariableIsSet("BENCH_MARK_FIRST_KEY")) {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "key %d %.6f..%.6f\n", i + 1, now.tv_sec + now.tv_nsec / 1e9 - one.nsecsElapsed() / 1e9,
                         now.tv_sec + now.tv_nsec / 1e9);
        }
        if (one.nsecsElapsed() / 1e6 > longest) {
            longest = one.nsecsElapsed() / 1e6;
            t.longestKey = i + 1;
        }
        if (length() != before + 1)
            t.handled = false;
    }
    if (qEnvironmentVariableIsSet("BENCH_MARK_FIRST_KEY")) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "all keys %.6f..%.6f\n", now.tv_sec + now.tv_nsec / 1e9 - all.nsecsElapsed() / 1e9,
                     now.tv_sec + now.tv_nsec / 1e9);
    }
    t.msPerKey = all.nsecsElapsed() / 1e6 / keys;
    t.longestMs = longest;
    return t;
}

inline void printTyped(const char* what, const Typed& t, const Typed& floor)
{
    std::printf("%-44s %8.3f ms a key  (%5.2fx)   longest %8.1f ms  (%5.2fx, key %d)%s\n", what, t.msPerKey,
                floor.msPerKey > 0 ? t.msPerKey / floor.msPerKey : 0.0, t.longestMs,
                floor.longestMs > 0 ? t.longestMs / floor.longestMs : 0.0, t.longestKey,
                t.handled ? "" : "   NOT ALL KEYS HANDLED");
    std::fflush(stdout);
}

}  // namespace benchsupport
