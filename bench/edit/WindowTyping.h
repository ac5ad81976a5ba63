// The frame of the window typing benchmarks: the 20 MB page written into a private home, a bare
// QScintilla window typed into as the floor, then the program's own window. Header only.
#pragma once

#include "../support/BenchPage.h"
#include "../support/TypeKeys.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace benchsupport {

inline constexpr int kWindowTypingLines = 400000;
inline constexpr int kWindowTypingKeys = 200;

inline Typed typeIntoBareEditor(const QByteArray& page)
{
    QsciScintilla editor;
    editor.setUtf8(true);
    editor.resize(1000, 700);
    editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(page.size()), page.constData());
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    return typeKeys(&editor, kWindowTypingKeys, [&] { return editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH); });
}

// Typing soon after the page opened (from 1.5 s on: the widget may still be wrapping or styling the rest
// of it in idle time, between the keys), and again once that work is done. The longest round of the
// event loop while the window does that work is how long a key arriving then would have waited: watched
// for the first second after the open and again after the early keys.
struct WindowTyped {
    Typed early;
    Typed idle;
    double quietAfterMs = -1;
    double longestStepAfterOpenMs = 0;  // in the first second
    double longestIdleStepMs = 0;       // after the early keys
};

inline WindowTyped typeEarlyAndIdle(QWidget* target, const std::function<long()>& length)
{
    WindowTyped w;
    const auto round = [](double& longest) {
        QElapsedTimer one;
        one.start();
        QApplication::processEvents();
        const double ms = one.nsecsElapsed() / 1e6;
        longest = std::max(longest, ms);
        return ms;
    };
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < 1000)
        round(w.longestStepAfterOpenMs);
    w.early = typeKeys(target, kWindowTypingKeys, length);
    // Done once no round took 2 ms for half a second (the window's idle work may wait a moment after
    // the last key before it goes on); the figure is when the last busy round ended.
    QElapsedTimer wait;
    wait.start();
    qint64 lastBusy = 0;
    while (wait.elapsed() - lastBusy < 500 && wait.elapsed() < 120000)
        if (round(w.longestIdleStepMs) >= 2)
            lastBusy = wait.elapsed();
    w.quietAfterMs = double(lastBusy);
    w.idle = typeKeys(target, kWindowTypingKeys, length);
    return w;
}

// `inWindow` opens the page at `path` in the program's window (its settings in `home`), types into it
// and tells how long the open took.
inline int runWindowTyping(int argc, char** argv, const char* what,
                           const std::function<WindowTyped(const QString& path, const QTemporaryDir& home, double& openMs)>& inWindow)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toLocal8Bit());
    QApplication app(argc, argv);
    const QByteArray page = benchpage::makeDocument(kWindowTypingLines);
    const QString path = home.filePath(QStringLiteral("page.html"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(page) != page.size())
            return 1;
    }
    std::printf("typing %d keys at the end of a %.1f MB page of %d lines\n", kWindowTypingKeys,
                page.size() / 1048576.0, kWindowTypingLines);
    // BENCH_NO_FLOOR: the window alone, to profile it.
    const Typed floor = qEnvironmentVariableIsSet("BENCH_NO_FLOOR") ? Typed{} : typeIntoBareEditor(page);
    printTyped("bare QScintilla (floor)", floor, floor);
    double openMs = 0;
    const WindowTyped ours = inWindow(path, home, openMs);
    std::printf("(the page opened in the window in %.0f ms)\n", openMs);
    printTyped((QByteArray(what) + ", right after opening").constData(), ours.early, floor);
    std::printf("(the longest step of the event loop in the first second after the open %.1f ms; the window's idle\n"
                " work ended %.0f ms after the keys, its longest step then %.1f ms)\n",
                ours.longestStepAfterOpenMs, ours.quietAfterMs, ours.longestIdleStepMs);
    printTyped((QByteArray(what) + ", once idle").constData(), ours.idle, floor);
    return 0;
}

}  // namespace benchsupport
