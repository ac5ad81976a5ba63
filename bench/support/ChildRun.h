// Benchmarks that measure each case in a process of its own (so one case's memory and caches do not
// colour the next) start themselves again with arguments naming the case and read back the figures the
// child prints on one line, separated by blanks. Include it as "../support/ChildRun.h".
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QStringList>

namespace benchsupport {

// An empty list when the child could not start; callers check the count of figures they expect.
inline QList<QByteArray> runSelf(const QStringList& args)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForStarted(-1))
        return {};
    p.waitForFinished(-1);
    const QByteArray out = p.readAllStandardOutput().trimmed();
    return out.isEmpty() ? QList<QByteArray>{} : out.split(' ');
}

} // namespace benchsupport
