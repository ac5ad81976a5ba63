// Opening a big file without stopping the window: the read, the decoding and the hand-off to the editor
// each tell, a slice at a time, the progress a window installed for the time of the open (its notice),
// which keeps the window answering and may stop the open. With none installed, an open runs as one step.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "TextFileLimit.h"

#include <functional>

class QFile;

namespace platform {

enum class OpenStage { Reading, Decoding, Filling };

// Told how far an open got: `done` of `total` bytes of the stage. False stops the open.
using OpenProgress = std::function<bool(OpenStage stage, qint64 done, qint64 total)>;

// Installs a progress for its own time; the one before it comes back at its end.
class OpenProgressScope {
public:
    explicit OpenProgressScope(OpenProgress progress);
    ~OpenProgressScope();
    OpenProgressScope(const OpenProgressScope&) = delete;
    OpenProgressScope& operator=(const OpenProgressScope&) = delete;

private:
    OpenProgress previous_;
};

// An open is telling a progress now: work started from the event loop meanwhile (a queued open, a text
// handed over in idle time) waits until it is done.
bool openProgressRunning();
// Whether a progress is installed, and telling it (true when none is).
bool openProgressInstalled();
bool tellOpenProgress(OpenStage stage, qint64 done, qint64 total);

// How much of a file one step of an open reads, and of its text one step hands to the editor.
inline constexpr qsizetype kOpenSliceBytes = qsizetype(8) << 20;
// Smaller files are decoded where they are read: a thread would cost more than it saves.
inline constexpr qint64 kOpenOffThreadBytes = qint64(4) << 20;

// Reads an open file from where it stands to its end, a slice at a time, through the bounded reader
// (RegularFile.h). False on a read error or a file past `maxBytes` (`error` says) or when the progress
// stopped it (`stopped` set); `bytes` is then empty.
bool readFileInSlices(QFile& file, QByteArray& bytes, QString* error, bool* stopped,
                      qint64 maxBytes = kMaxTextFileBytes);

// Runs `work` on a thread of its own while the progress is told (Decoding) and the window answers; in
// place when no progress is installed or `size` is small. `work` must touch only what it was given.
// False when the progress asked to stop: the work has ended all the same (its result is to be dropped).
bool runOffWindowThread(qint64 size, const std::function<void()>& work);

// The end of a slice of about `want` bytes of UTF-8 text starting at `at`: never inside a character (its
// continuation bytes go with it; bytes that are no UTF-8 may be cut after three) nor between the CR and
// the LF of a line break. `byteAt` reads the text's bytes; `length` is its size.
qsizetype utf8SliceEnd(const std::function<uchar(qsizetype)>& byteAt, qsizetype length, qsizetype at,
                       qsizetype want);
qsizetype utf8SliceEnd(QByteArrayView text, qsizetype at, qsizetype want);

} // namespace platform
