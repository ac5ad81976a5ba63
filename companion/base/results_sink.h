// What a tool writes its findings into: the lines the results panel shows. The tools fill it without
// knowing the panel (the panel implements it), so a tool can be run and checked without a window.
#pragma once

#include <QString>
#include <QStringList>

namespace mirex {

class TResultsSink {
public:
    virtual ~TResultsSink() = default;
    virtual void SetLines(const QStringList &lines) = 0;
    virtual void AppendText(const QString &text) = 0; // its line breaks make separate lines
    // Scrolls so that the first line holding the text stands at the top (the results after a header).
    virtual void ScrollToLineWith(const QString &text) = 0;
};

} // namespace mirex
