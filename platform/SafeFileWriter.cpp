// Replacing and appending to files without ever leaving a cut or mixed file behind; see SafeFileWriter.h.
#include "SafeFileWriter.h"

#include <QFile>
#include <QtGlobal>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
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

// Creates a new, empty file beside the target under a name no one else uses.
int createTemporaryBeside(const Target &target, QByteArray &tempPath)
{
    QByteArray base = nameOf(target.path);
    if (base.size() > kMaxTempBaseName)
        base.truncate(kMaxTempBaseName);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // An existing file's bytes must not be readable by others while its mode is still being copied.
    const mode_t mode = target.exists ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray suffix(6, 'x');
        for (char &c : suffix)
            c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        tempPath = folderOf(target.path) + "/." + base + '.' + suffix;
        const int fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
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

bool WriteFileSafely(const QString &path, const QByteArray &bytes, QString *errorText)
{
    return WriteFileSafelyFrom(path, [&bytes](const FileByteSink &put, QString *) { return put(bytes); }, errorText);
}

bool WriteFileSafelyFrom(const QString &path, const FileContentProducer &produce, QString *errorText)
{
    Target target;
    if (!resolveTarget(path, target, errorText))
        return false;
    const QString shown = QFile::decodeName(target.path);
    // The rename would replace a file this user may not write; a read-only file stays as it is.
    if (target.exists && ::access(target.path.constData(), W_OK) != 0)
        return fail(errorText, QStringLiteral("\"%1\" may not be written").arg(shown));
    QByteArray tempPath;
    const int fd = createTemporaryBeside(target, tempPath);
    if (fd < 0)
        return fail(errorText,
                    QStringLiteral("cannot create a new file in the folder \"%1\"").arg(QFile::decodeName(folderOf(target.path))));

    // Every failure from here on removes the temporary file; the target has not been touched.
    auto abandon = [&](const QString &what, bool open) {
        const int saved = errno;
        if (open)
            ::close(fd);
        ::unlink(tempPath.constData());
        errno = saved;
        return fail(errorText, what);
    };
    if (target.exists && !copyOwnerAndMode(fd, target.status))
        return abandon(QStringLiteral("cannot keep the permissions of \"%1\"").arg(shown), true);
    bool putFailed = false;
    QString why;
    const FileByteSink put = [&](QByteArrayView bytes) {
        if (putFailed || !writeAll(fd, bytes)) {
            putFailed = true;
            return false;
        }
        return true;
    };
    if (!produce(put, &why) || putFailed) {
        if (putFailed || why.isEmpty())
            return abandon(QStringLiteral("writing \"%1\" stopped part-way").arg(shown), true);
        ::close(fd);
        ::unlink(tempPath.constData());
        if (errorText)
            *errorText = why;
        return false;
    }
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("cannot flush \"%1\" to the disk").arg(shown), true);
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
    return true;
}

bool AppendToFileSafely(const QString &path, const QByteArray &bytes, QString *errorText)
{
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

} // namespace platform
