// The process's peak resident memory, for benchmarks that run each case in a child process of its own.
// Header only; include it as "../support/PeakMemory.h".
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace benchsupport {

// VmHWM from /proc/self/status, in kilobytes; -1 when it cannot be read.
inline long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace benchsupport
