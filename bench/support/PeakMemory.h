// The process's peak resident memory, for benchmarks that run each case in a child process of its own.
// Header only; include it as "../support/PeakMemory.h".
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace benchsupport {

// VmHWM of a process so far (this one when `pid` is 0), in kilobytes; -1 when it cannot be read.
inline long peakKb(qint64 pid = 0)
{
    QFile f(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace benchsupport
