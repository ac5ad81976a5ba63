// Where the engine's "options window is open" socket lives, and the program-side test of it. The engine
// listens on this per-user socket while its options window or configuration editor is open; the
// program's start-up connects to it to learn whether such a window is open and asks it forward.
#pragma once

#include "QuorinEngineAbi.h"

#include <LocalSocket.h>

#include <QDir>
#include <QStandardPaths>
#include <QString>

inline QString quorinEngineOptionsSocketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QString::fromLatin1(kQuorinEngineOptionsSocket));
}

// True when an engine window answers on the socket; with raise it is asked to come forward.
// A socket file that nobody answers (left by a crash) counts as no window.
inline bool quorinEngineOptionsWindowOpen(bool raise)
{
    const auto socket = platform::LocalConnection::connectTo(quorinEngineOptionsSocketPath(), 500);
    if (!socket)
        return false;
    socket->writeAll(raise ? QByteArrayLiteral("raise\n") : QByteArrayLiteral("ping\n"), 500);
    return true;
}
