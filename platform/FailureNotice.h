// The failure notice: a box without owner that low-level classes show when the platform refuses something
// (a code page it cannot convert). It is a seam because those classes come before the program's own message
// box: the program installs a handler that routes the notice into its dialog layer, tests install one that
// records it. Without a handler the notice goes to standard error and to the dialog seam (so a test answers
// it or fails on it), and to a plain message box when a visible GUI application is running.
#pragma once
#include <QString>
#include <functional>

namespace platform {

using FailureNoticeHandler = std::function<void(const QString& caption, const QString& text)>;

// Installs the handler (an empty one restores the default) and returns the previous one.
FailureNoticeHandler setFailureNoticeHandler(FailureNoticeHandler handler);
void showFailureNotice(const QString& caption, const QString& text);

// Installs a handler for the scope of the object and restores the previous one afterwards (tests).
class ScopedFailureNoticeHandler {
public:
    explicit ScopedFailureNoticeHandler(FailureNoticeHandler handler)
        : previous(setFailureNoticeHandler(std::move(handler))) {}
    ~ScopedFailureNoticeHandler() { setFailureNoticeHandler(std::move(previous)); }
    ScopedFailureNoticeHandler(const ScopedFailureNoticeHandler&) = delete;
    ScopedFailureNoticeHandler& operator=(const ScopedFailureNoticeHandler&) = delete;

private:
    FailureNoticeHandler previous;
};

} // namespace platform
