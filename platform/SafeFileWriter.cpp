// Replacing and appending to files without ever leaving a cut or mixed file behind; see SafeFileWriter.h.
// Where the file system allows, the new content goes into a file without a name until it is whole, so
// even a killed save leaves nothing behind; a write past the file-size limit fails (EFBIG) instead of
// ending the program.
#include "SafeFileWriter.h"

#include <QFile>
#include <QFileDevice>
#include <QtGlobal>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {
// A write past the process's file-size limit would otherwise end the whole program by SIGXFSZ, taking
// the user's unsaved edits with it: a save, or any file a library writes for itself (a graphics driver's
// shader cache at start). Ignored, the write fails with EFBIG like a full disk, and the save is refused
// as any failed save is. A handler someone else installed is left alone.
void keepFileSizeLimitAnError()
{
    struct sigaction now {};
    if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// Enough for any sane chain of links; the kernel's own limit is the same.
constexpr int kMaxLinkHops = 40;
// Keeps the temporary file's name (dot, name, dot, six characters) under the usual 255-byte limit.
constexpr qsizetype kMaxTempBaseName = 200;

QString describeErrno(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Sets the error text from errno and returns false, leaving errno as the failing call left it.
bool fail(QString *errorText, const QString &what)
{
    const int saved = errno;
    if (errorText)
        *errorText = what + QStringLiteral(": ") + describeErrno(saved);
    errno = saved;
    return false;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// The file a write to `path` really changes: links followed to their end. `exists` is false when nothing
// stands there yet (a new file, or a link that points at a file still to be made).
struct Target {
    QByteArray path;
    bool exists = false;
    struct stat status {};
};

bool resolveTarget(const QString &path, Target &target, QString *errorText)
{
    QByteArray at = QFile::encodeName(path);
    if (at.isEmpty()) {
        errno = ENOENT;
        return fail(errorText, QStringLiteral("no file name was given"));
    }
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(at.constData(), &st) != 0) {
            if (errno != ENOENT)
                return fail(errorText, QStringLiteral("cannot reach \"%1\"").arg(QFile::decodeName(at)));
            target.path = at;
            target.exists = false;
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            if (hops >= kMaxLinkHops) {
                errno = ELOOP;
                return fail(errorText, QStringLiteral("cannot follow the links at \"%1\"").arg(path));
            }
            QByteArray link(qsizetype(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
            ssize_t n;
            while ((n = ::readlink(at.constData(), link.data(), size_t(link.size()))) == link.size())
                link.resize(link.size() * 2);
            if (n < 0)
                return fail(errorText, QStringLiteral("cannot read the link \"%1\"").arg(QFile::decodeName(at)));
            link.truncate(n);
            at = link.startsWith('/') ? link : folderOf(at) + '/' + link;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return fail(errorText, QStringLiteral("\"%1\" is a folder").arg(QFile::decodeName(at)));
        }
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe would be replaced by a plain file, which is never what the user meant.
            errno = EINVAL;
            return fail(errorText, QStringLiteral("\"%1\" is not a regular file").arg(QFile::decodeName(at)));
        }
        target.path = at;
        target.exists = true;
        target.status = st;
        return true;
    }
}

// A random name beside the target: a dot, the target's name, a dot and six letters.
QByteArray temporaryNameBeside(const Target &target)
{
    QByteArray base = nameOf(target.path);
    if (base.size() > kMaxTempBaseName)
        base.truncate(kMaxTempBaseName);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(6, 'x');
    for (char &c : suffix)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return folderOf(target.path) + "/." + base + '.' + suffix;
}

// An existing file's bytes must not be readable by others while its mode is still being copied.
mode_t newFileMode(const Target &target) { return target.exists ? 0600 : 0666; }

// Opens a file without a name in the target's folder, where the file system has them: a write cut short
// (even by kill -9 or a power cut) then leaves nothing behind, as the file only gets a name once it is
// whole. -1 with errno set when the folder cannot hold one; the caller then falls back to a named file.
int createUnnamedBeside(const Target &target)
{
#ifdef O_TMPFILE
    return ::open(folderOf(target.path).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, newFileMode(target));
#else
    Q_UNUSED(target);
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Gives the whole, flushed unnamed file a name beside the target (the caller renames it over the target).
// A process's own open files are reachable by name under /proc; without /proc this fails and the caller
// writes again through a named file.
bool nameUnnamed(int fd, const Target &target, QByteArray &tempPath)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = temporaryNameBeside(target);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, tempPath.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Creates a new, empty file beside the target under a name no one else uses.
int createTemporaryBeside(const Target &target, QByteArray &tempPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = temporaryNameBeside(target);
        const int fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              newFileMode(target));
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the new file the old one's owner, group and mode. The owner can only be kept by root, the group
// by its members; the mode always, as this user owns the new file.
bool copyOwnerAndMode(int fd, const struct stat &old)
{
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        // Where not allowed to, the file then belongs to this user, as any editor's new file would.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            const bool group = ::fchown(fd, uid_t(-1), old.st_gid) == 0;
            Q_UNUSED(group);
        }
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

} // namespace

namespace {

enum class Written { Done, Failed, TryNamed };

// Writes what `produce` makes into a new file beside the target and renames it over the target. With
// `unnamed` the new file has no name until it is whole and flushed; TryNamed then means this folder cannot
// do that and nothing has been changed, so the caller writes again through a named file (the producer
// runs again from the start).
Written writeReplacement(const Target &target, const FileContentProducer &produce, bool unnamed, QString *errorText)
{
    const QString shown = QFile::decodeName(target.path);
    QByteArray tempPath;
    const int fd = unnamed ? createUnnamedBeside(target) : createTemporaryBeside(target, tempPath);
    if (fd < 0) {
        if (unnamed)
            return Written::TryNamed;
        fail(errorText,
             QStringLiteral("cannot create a new file in the folder \"%1\"").arg(QFile::decodeName(folderOf(target.path))));
        return Written::Failed;
    }

    // Every failure from here on removes the temporary file (an unnamed one goes with its last close);
    // the target has not been touched.
    auto abandon = [&](const QString &what, bool open) {
        const int saved = errno;
        if (open)
            ::close(fd);
        if (!tempPath.isEmpty())
            ::unlink(tempPath.constData());
        errno = saved;
        fail(errorText, what);
        return Written::Failed;
    };
    if (target.exists && !copyOwnerAndMode(fd, target.status))
        return abandon(QStringLiteral("cannot keep the permissions of \"%1\"").arg(shown), true);
    bool putFailed = false;
    QString why;
    // The disk is set to work on what is written every few megabytes, while the rest is still being
    // made, so that the flush at the end waits for the last part only (a big encoded save otherwise
    // made everything first and then waited for all of it).
    constexpr off_t kStartWritebackBytes = off_t(8) << 20;
    off_t written = 0, handedOn = 0;
    const FileByteSink put = [&](QByteArrayView bytes) {
        if (putFailed || !writeAll(fd, bytes)) {
            putFailed = true;
            return false;
        }
        written += off_t(bytes.size());
#ifdef SYNC_FILE_RANGE_WRITE
        if (written - handedOn >= kStartWritebackBytes) {
            // Only a hint: the fsync below is what makes the file safe, whatever this does.
            ::sync_file_range(fd, handedOn, written - handedOn, SYNC_FILE_RANGE_WRITE);
            handedOn = written;
        }
#endif
        return true;
    };
    if (!produce(put, &why) || putFailed) {
        if (putFailed || why.isEmpty())
            return abandon(QStringLiteral("writing \"%1\" stopped part-way").arg(shown), true);
        ::close(fd);
        if (!tempPath.isEmpty())
            ::unlink(tempPath.constData());
        if (errorText)
            *errorText = why;
        return Written::Failed;
    }
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("cannot flush \"%1\" to the disk").arg(shown), true);
    if (unnamed && !nameUnnamed(fd, target, tempPath)) {
        ::close(fd);
        return Written::TryNamed;
    }
    if (::close(fd) != 0)
        return abandon(QStringLiteral("cannot finish writing \"%1\"").arg(shown), false);
    if (::rename(tempPath.constData(), target.path.constData()) != 0)
        return abandon(QStringLiteral("cannot replace \"%1\"").arg(shown), false);

    // The rename itself lasts over a crash only once the folder is on the disk too; the new file is in
    // place either way, so a folder that cannot be flushed is not a failed save.
    const int folder = ::open(folderOf(target.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return Written::Done;
}

} // namespace

bool WriteFileSafely(const QString &path, const QByteArray &bytes, QString *errorText)
{
    return WriteFileSafelyFrom(path, [&bytes](const FileByteSink &put, QString *) { return put(bytes); }, errorText);
}

bool WriteFileSafelyFrom(const QString &path, const FileContentProducer &produce, QString *errorText)
{
    keepFileSizeLimitAnError();
    Target target;
    if (!resolveTarget(path, target, errorText))
        return false;
    // The rename would replace a file this user may not write; a read-only file stays as it is.
    if (target.exists && ::access(target.path.constData(), W_OK) != 0)
        return fail(errorText, QStringLiteral("\"%1\" may not be written").arg(QFile::decodeName(target.path)));
    Written result = writeReplacement(target, produce, true, errorText);
    if (result == Written::TryNamed)
        result = writeReplacement(target, produce, false, errorText);
    return result == Written::Done;
}

bool AppendToFileSafely(const QString &path, const QByteArray &bytes, QString *errorText)
{
    keepFileSizeLimitAnError();
    Target target;
    if (!resolveTarget(path, target, errorText))
        return false;
    const QString shown = QFile::decodeName(target.path);
    // The links are resolved already; one that appeared since is refused rather than followed blindly.
    const int fd = ::open(target.path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(errorText, QStringLiteral("cannot open \"%1\" for writing").arg(shown));
    auto abandon = [&](const QString &what) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail(errorText, what);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return abandon(QStringLiteral("cannot read the state of \"%1\"").arg(shown));
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return abandon(QStringLiteral("\"%1\" is not a regular file").arg(shown));
    }
    if (!writeAll(fd, bytes)) {
        const int saved = errno;
        // Cut back to where this write began, so no half line stays behind. Should even that fail, the
        // error below is still the one the user needs to hear.
        const bool cut = ::ftruncate(fd, st.st_size) == 0;
        Q_UNUSED(cut);
        errno = saved;
        return abandon(QStringLiteral("writing \"%1\" stopped part-way").arg(shown));
    }
    if (::close(fd) != 0)
        return fail(errorText, QStringLiteral("cannot finish writing \"%1\"").arg(shown));
    return true;
}

QString FileWriteFailure(const QFileDevice &file)
{
    struct statvfs vfs {};
    const int handle = file.handle();
    if (handle >= 0 && ::fstatvfs(handle, &vfs) == 0 && vfs.f_bavail == 0)
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    QString why = file.errorString();
    if (why.isEmpty() || why == QLatin1String("Unknown error"))
        why = QStringLiteral("the disk took only part of the bytes");
    return why;
}

} // namespace platform
