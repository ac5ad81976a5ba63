// Opening and reading only regular files, within a bound (see RegularFile.h).
#include "RegularFile.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    return FileKind::Other;
}

} // namespace

FileKind fileKind(const QString& path) {
    struct stat st {};
    // stat follows symbolic links. An empty path or any stat failure counts as Missing.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return FileKind::Missing;
    return kindOfMode(st.st_mode);
}

int openRegularFileDescriptor(const QString& path, RegularFileOpen& result) {
    // The result is reset, so ok stays false on every early return.
    result = RegularFileOpen();
    if (path.isEmpty()) return -1;
    // Non-blocking, so that a pipe nobody writes to answers at once; no controlling terminal from a tty.
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // ENOENT is taken as Missing directly; for other errors the path is checked with stat.
        // Only a Regular or Missing kind keeps the system's text, because readProblemText words
        // the other kinds itself.
        result.kind = error == ENOENT ? FileKind::Missing : fileKind(path);
        if (result.kind == FileKind::Regular || result.kind == FileKind::Missing)
            result.why = QString::fromLocal8Bit(std::strerror(error));
        return -1;
    }
    struct stat st {};
    // fstat checks the file that was actually opened, not whatever the path names by now.
    if (::fstat(fd, &st) != 0) {
        result.kind = FileKind::Missing;
        result.why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return -1;
    }
    result.kind = kindOfMode(st.st_mode);
    if (result.kind != FileKind::Regular) {
        ::close(fd);
        return -1;
    }
    // A regular file: reads block as usual from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    // If F_GETFL fails, the descriptor stays non-blocking.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    result.ok = true;
    return fd;
}

RegularFileOpen openRegularFile(QFile& file, const QString& path) {
    RegularFileOpen result;
    const int fd = openRegularFileDescriptor(path, result);
    if (fd < 0) return result;
    file.setFileName(path);
    // When QFile cannot take the descriptor, it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.ok = false;
        result.why = file.errorString();
    }
    return result;
}

WholeFile readOpenedFile(QFile& file, int64_t maxBytes, const ReadSlice& slice, int64_t sliceBytes) {
    WholeFile result;
    result.limit = maxBytes;
    // The count starts at the current position and is clamped so it never goes below zero.
    const int64_t total = std::max<int64_t>(0, file.size() - file.pos());
    if (total > maxBytes) {
        result.problem = ReadProblem::TooBig;
        result.size = total;
        return result;
    }
    const auto failed = [&] {
        result.problem = ReadProblem::CannotRead;
        result.why = file.errorString().isEmpty() ? QStringLiteral("read error") : file.errorString();
        return result;
    };
    // With a slice callback, reads go sliceBytes at a time; otherwise everything is read in one
    // call (at least 1 byte). For example, 20 MB in 8 MB slices reads 8, 8 and 4, and calls slice
    // after 8 and after 16.
    const int64_t step = slice && sliceBytes > 0 ? sliceBytes : std::max<int64_t>(total, 1);
    QByteArray bytes(qsizetype(total), Qt::Uninitialized);
    int64_t done = 0;
    while (done < total) {
        const qint64 got = file.read(bytes.data() + done, std::min(total - done, step));
        if (got < 0) return failed();
        if (got == 0) break; // the file shrank meanwhile: what it holds now
        done += got;
        // slice returning false ends the read with Stopped, and the bytes read so far are not
        // returned.
        if (slice && done < total && !slice(done, total)) {
            result.problem = ReadProblem::Stopped;
            return result;
        }
    }
    bytes.resize(qsizetype(done));
    // The extra reads happen only when all the expected bytes came. The size reported on TooBig is
    // the bytes so far plus the last chunk, not the file's whole size.
    if (done == total) {
        // A file that grew meanwhile, or one whose size the system does not tell (under /proc), gives
        // the rest too, up to the bound.
        char more[64 * 1024];
        for (;;) {
            const qint64 got = file.read(more, sizeof more);
            if (got < 0) return failed();
            if (got == 0) break;
            if (int64_t(bytes.size()) + got > maxBytes) {
                result.problem = ReadProblem::TooBig;
                result.size = int64_t(bytes.size()) + got;
                return result;
            }
            bytes.append(more, qsizetype(got));
        }
    }
    result.problem = ReadProblem::None;
    result.size = int64_t(bytes.size());
    result.bytes = std::move(bytes);
    return result;
}

WholeFile readWholeFile(const QString& path, int64_t maxBytes, const ReadSlice& slice) {
    QFile file;
    // Resource paths skip the regular-file checks. If the resource cannot be opened, the result
    // has only its limit set.
    if (path.startsWith(QLatin1String(":/"))) {
        // Built into the program: no device or pipe can stand there.
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            WholeFile missing;
            missing.limit = maxBytes;
            return missing;
        }
        return readOpenedFile(file, maxBytes, slice);
    }
    const RegularFileOpen opened = openRegularFile(file, path);
    if (!opened.ok) {
        WholeFile result;
        result.limit = maxBytes;
        switch (opened.kind) {
        case FileKind::Folder: result.problem = ReadProblem::Folder; break;
        case FileKind::Other: result.problem = ReadProblem::NotAFile; break;
        case FileKind::Missing: result.problem = ReadProblem::Missing; break;
        case FileKind::Regular:
            result.problem = ReadProblem::CannotRead;
            result.why = opened.why;
            break;
        }
        return result;
    }
    // With a slice callback, the file is read in 8 MiB slices; without one, 0 makes readOpenedFile
    // read it in a single call.
    return readOpenedFile(file, maxBytes, slice, slice ? int64_t(8) << 20 : 0);
}

QString byteSizeText(int64_t bytes) {
    // From 10 MiB up, whole megabytes are shown, truncated. Between 1 and 10 MiB one decimal is
    // shown: 1.5 MiB gives "1.5 MB".
    if (bytes >= int64_t(10) << 20) return QStringLiteral("%1 MB").arg(bytes >> 20);
    if (bytes >= int64_t(1) << 20) return QStringLiteral("%1 MB").arg(double(bytes) / double(1 << 20), 0, 'f', 1);
    if (bytes >= 1024) return QStringLiteral("%1 kB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString readProblemText(const WholeFile& read) {
    switch (read.problem) {
    case ReadProblem::None: return QString();
    case ReadProblem::Missing: return QStringLiteral("it does not exist.");
    case ReadProblem::Folder: return QStringLiteral("it is a folder, not a file.");
    case ReadProblem::NotAFile: return QStringLiteral("it is a device, a pipe or a socket, not a file.");
    case ReadProblem::TooBig: {
        const QString size = byteSizeText(read.size), limit = byteSizeText(read.limit);
        // Both sizes can print the same, as with 10.5 MiB against a 10 MiB limit (both "10 MB").
        // In that case the text says "more than" the limit.
        return size == limit ? QStringLiteral("it holds more than %1, the most a file of this kind may hold.").arg(limit)
                             : QStringLiteral("it holds %1; a file of this kind may hold %2 at most.").arg(size, limit);
    }
    case ReadProblem::CannotRead: return read.why + QLatin1Char('.');
    case ReadProblem::Stopped: return QStringLiteral("the reading was stopped.");
    }
    // Reached only for a value that no case names.
    return QString();
}

} // namespace platform
