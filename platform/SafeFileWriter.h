// The one way both programs and the engine write a file the user keeps (documents, projects, settings
// files, word lists, copies, logs). A replacement goes to a temporary file beside the target, is flushed
// to disk and renamed over it, so a failure at any point leaves the old file exactly as it was.
// Throw-away files at guessable names (capture files) are not written here: see ExclusiveFile.h.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFileDevice;

#include <functional>

namespace platform {

// Replaces the file at `path` with `bytes`, or creates it. A symbolic link is followed (through every
// level) and its target replaced, so the link stays a link; an existing file keeps its permissions (and
// its owner and group where this user may set them); one this user may not write is refused. Nothing is
// ever written in place: when no temporary file can be made beside the target, or any later step fails,
// the old file is left byte for byte, the temporary file is removed, errno holds the cause and
// `errorText` says in words which step failed.
// Has a write past the process's file-size limit fail with EFBIG instead of ending the program by
// SIGXFSZ. The programs call it first thing; the writers call it again in case they run elsewhere.
void keepFileSizeLimitAnError();

bool WriteFileSafely(const QString &path, const QByteArray &bytes, QString *errorText = nullptr);

// Hands the bytes of a file being written to it, a piece at a time; false when the write failed (errno
// says why), and the producer should then stop.
using FileByteSink = std::function<bool(QByteArrayView bytes)>;
// Makes a file's content through the sink; false stops the write. A producer that fails for a reason of
// its own (not a failed put) says so in `why`.
using FileContentProducer = std::function<bool(const FileByteSink &put, QString *why)>;

// The same replacement as WriteFileSafely for content made while it is written, so that a big file
// never has to be held whole in memory: the temporary file takes the pieces as they come, and a
// producer that fails (or a put that fails) leaves the old file byte for byte, as any failure does.
bool WriteFileSafelyFrom(const QString &path, const FileContentProducer &produce, QString *errorText = nullptr);

// Adds `bytes` to the end of the file at `path` (created when missing; a link is followed, as above).
// A write that stops part-way is cut back, so the file holds either all the new bytes or none of them.
// Meant for logs, which grow a line at a time and are never rewritten.
bool AppendToFileSafely(const QString &path, const QByteArray &bytes, QString *errorText = nullptr);

// Why a write to an open file failed, in the system's words. Qt's own text is "Unknown error" after a
// short write, which is how a full disk first shows: the file's file system is asked instead.
QString FileWriteFailure(const QFileDevice &file);

} // namespace platform
