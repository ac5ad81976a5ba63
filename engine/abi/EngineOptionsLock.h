// Where the engine's "options window is open" socket lives, and the program-side test of it. The engine
// listens on this per-user socket while its options window or configuration editor is open; the
// program's start-up connects to it to learn whether such a window is open and asks it forward.
#pragma once

#include "QuorinEngineAbi.h"

#include <QDir>
#include <QLocalSocket>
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
    QLocalSocket socket;
    socket.connectToServer(quorinEngineOptionsSocketPath());
    if (!socket.waitForConnected(500))
        return false;
    socket.write(raise ? "raise\n" : "ping\n");
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return true;
}
