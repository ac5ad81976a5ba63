// Reading a document or data file: only a regular file (links followed) is read. A device (a link to
// /dev/zero or /dev/urandom), a pipe or a socket would block the open or give bytes without end, and a
// folder holds no text. The open never blocks (a pipe without a writer), and the kind is asked of the
// opened descriptor, so what stands at the name cannot change between the check and the read.
#pragma once

#include <QString>

class QFile;

namespace platform {

enum class FileKind {
    Missing, // nothing at the name (or a link to nothing)
    Regular,
    Folder,
    Other, // a device, pipe or socket
};

// What stands at `path`, links followed.
FileKind fileKind(const QString& path);

struct RegularFileOpen {
    bool ok = false;
    FileKind kind = FileKind::Missing;
    QString why; // the system's reason when the open itself failed; empty for a wrong kind
};

// Opens `path` read-only into `file` (which keeps the name) when it is a regular file.
RegularFileOpen openRegularFile(QFile& file, const QString& path);

// The same for a plain descriptor (close it with ::close); -1 when nothing was opened.
int openRegularFileDescriptor(const QString& path, RegularFileOpen& result);

} // namespace platform
