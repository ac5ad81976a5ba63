// The one reader of whole files in both programs: documents, settings, lists, notes, layouts, word lists,
// palettes, inserted files. Only a regular file (links followed) is read. A device (a link to /dev/zero
// or /dev/urandom), a pipe or a socket would block the open or give bytes without end, and a folder holds
// no text. The open never blocks (a pipe without a writer), and the kind is asked of the opened
// descriptor, so what stands at the name cannot change between the check and the read. Every read has a
// bound that fits what the file is, checked before a byte is read and again while reading (a file that
// grows meanwhile is cut off at the bound, not read on for ever).
// A build check (cmake/CheckWholeFileReads.cmake) keeps whole-file reads out of every other source.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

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

// Bounds of the files the programs read for themselves (documents have kMaxTextFileBytes).
inline constexpr int64_t kMaxSettingsFileBytes = int64_t(4) << 20;  // ini files, layouts, editor settings
inline constexpr int64_t kMaxListFileBytes = int64_t(16) << 20;     // notes, word lists, cribs, table data
inline constexpr int64_t kMaxSmallListFileBytes = int64_t(1) << 20; // palettes, replacement lists

enum class ReadProblem {
    None,
    Missing,    // nothing at the name
    Folder,     // a folder stands there
    NotAFile,   // a device, pipe or socket
    TooBig,     // larger than the bound (`size` holds what was found)
    CannotRead, // the open or a read failed (`why` says)
    Stopped,    // the slice callback asked to stop
};

struct WholeFile {
    ReadProblem problem = ReadProblem::Missing;
    QByteArray bytes; // the whole file when ok(), else empty
    int64_t size = 0; // bytes found (for TooBig: at least that many)
    int64_t limit = 0;
    QString why; // the system's reason for CannotRead
    bool ok() const { return problem == ReadProblem::None; }
};

// Told after each slice of a long read: false stops it.
using ReadSlice = std::function<bool(int64_t done, int64_t total)>;

// Reads the whole of `path` when it is a regular file of at most `maxBytes`. Built-in resources (":/")
// are read as they are.
WholeFile readWholeFile(const QString& path, int64_t maxBytes, const ReadSlice& slice = {});

// Reads an opened file from where it stands to its end, at most `maxBytes`, in slices of `sliceBytes`
// when `slice` is given.
WholeFile readOpenedFile(QFile& file, int64_t maxBytes, const ReadSlice& slice = {}, int64_t sliceBytes = 0);

// What went wrong, in a few words of English ("it is a folder, not a file."), for the main program's
// messages; empty for ReadProblem::None.
QString readProblemText(const WholeFile& read);
// "12 MB", "640 kB", "12 bytes".
QString byteSizeText(int64_t bytes);

} // namespace platform
