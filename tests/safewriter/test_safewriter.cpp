// The safe file writer: one table of the situations a save meets (new file, replacement, links,
// permissions, unreachable or unwritable places, a write cut part-way) and what must hold after each,
// above all that a failed write leaves the old file byte for byte and no stray file behind.
#include "SafeFileWriter.h"

#include "../support/ChildProcess.h"
#include "../support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Unreadable or missing files read as the marker "<unreadable>", so an absent file never compares
// equal to kOld, kNew or an empty QByteArray, and the empty-bytes case really proves an empty file
// exists.
QByteArray readAll(const QString &path) { return testsupport::FileBytes(path, "<unreadable>"); }
// On a failed write the ASSERT_TRUE returns only from this helper, as gtest's fatal assertions do;
// the test goes on, and its later checks then fail on the missing or wrong file.
void writeRaw(const QString &path, const QByteArray &bytes) { ASSERT_TRUE(testsupport::WriteBytes(path, bytes)); }

// Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so a regular
// file with st_mode 0100750 gives 0750. A failed stat gives 0, which matches no expected mode.
// stat follows links, so a link reports its target's mode.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// umask can only be read by setting it, so it is set to 022 for a moment and the old mask is put
// back at once. With a mask of 022 a new file is expected to get 0666 & ~022 = 0644.
mode_t currentUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Every name in the folder, hidden ones too: a failed write must not leave its temporary file.
QStringList entries(const QString &folder)
{
    // Sorted by name so that whole-list comparisons do not depend on directory order. Hidden
    // catches dot-named leftovers and System catches dangling links and special files that a plain
    // listing would skip.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// kOld and kNew differ in content and length (21 and 34 bytes), so a file holding part of each, or
// a truncated one, equals neither.
const QByteArray kOld = "old text\nsecond line\n";
const QByteArray kNew = "new text, longer than the old one\n";

// One row of the table. Its fields are filled by brace initialization in declaration order, so
// rows that give no inChild or bytes keep the defaults below.
struct Case {
    const char *name;
    // Prepares the folder and gives the path to write to.
    std::function<QString(const QString &dir)> setUp;
    // Passed unchanged to runInChild, and only for rows with inChild set; other rows leave it
    // default-constructed.
    testsupport::ChildLimits limits;
    // Also sets the expected emptiness of the error text: the loop requires an empty error exactly
    // when the write is expected to succeed.
    bool writes;  // expected result
    // What must hold afterwards (the write's path, the folder, the error text).
    std::function<void(const QString &path, const QString &dir, const QString &error)> check;
    // The write runs in a forked child through runInChild. The child's error text cannot come
    // back, so the checks of these rows ignore their error argument.
    bool inChild = false;
    // Rows that need other bytes set this after push_back, because it comes after check and
    // inChild in the initialization order.
    QByteArray bytes = kNew;
};

// Plain concatenation with '/'. A name may hold further separators ("real/target.txt"), and
// nothing is normalised.
QString inFolder(const QString &dir, const char *name)
{
    return dir + QLatin1Char('/') + QLatin1String(name);
}

std::vector<Case> cases()
{
    std::vector<Case> c;
    // Besides the content, the new file must get the default creation mode under the current
    // umask, and the folder must hold nothing but it, so no temporary name remains.
    c.push_back({"new file", [](const QString &dir) { return inFolder(dir, "new.txt"); }, {}, true,
                 [](const QString &path, const QString &dir, const QString &) {
                     EXPECT_EQ(readAll(path), kNew);
                     EXPECT_EQ(modeOf(path), 0666 & ~currentUmask());
                     EXPECT_EQ(entries(dir), QStringList{"new.txt"});
                 }});
    c.push_back({"replacing a file",
                 [](const QString &dir) {
                     writeRaw(inFolder(dir, "a.txt"), kOld);
                     return inFolder(dir, "a.txt");
                 },
                 {}, true,
                 [](const QString &path, const QString &dir, const QString &) {
                     EXPECT_EQ(readAll(path), kNew);
                     EXPECT_EQ(entries(dir), QStringList{"a.txt"});
                 }});
    c.push_back({"empty bytes make an empty file",
                 [](const QString &dir) {
                     writeRaw(inFolder(dir, "a.txt"), kOld);
                     return inFolder(dir, "a.txt");
                 },
                 {}, true,
                 [](const QString &path, const QString &, const QString &) { EXPECT_EQ(readAll(path), QByteArray()); }});
    // Set after push_back because bytes follows check and inChild in Case and this row gives
    // neither.
    c.back().bytes = QByteArray();
    // The write goes through outer (absolute link) to real/inner (relative link, resolved from the
    // real folder) to real/target.txt. Both links must still be links afterwards, and the real
    // folder must hold no extra entry.
    c.push_back({"a chain of links is followed, the links stay links",
                 [](const QString &dir) {
                     QDir().mkpath(inFolder(dir, "real"));
                     writeRaw(inFolder(dir, "real/target.txt"), kOld);
                     // One relative link inside the folder, one absolute link to it from outside.
                     EXPECT_EQ(::symlink("target.txt", QFile::encodeName(inFolder(dir, "real/inner")).constData()), 0);
                     EXPECT_TRUE(QFile::link(inFolder(dir, "real/inner"), inFolder(dir, "outer")));
                     return inFolder(dir, "outer");
                 },
                 {}, true,
                 [](const QString &, const QString &dir, const QString &) {
                     EXPECT_TRUE(QFileInfo(inFolder(dir, "outer")).isSymLink());
                     EXPECT_TRUE(QFileInfo(inFolder(dir, "real/inner")).isSymLink());
                     EXPECT_EQ(readAll(inFolder(dir, "real/target.txt")), kNew);
                     EXPECT_EQ(entries(inFolder(dir, "real")), (QStringList{"inner", "target.txt"}));
                 }});
    // The link points at later.txt, which does not exist. The write must create that target rather
    // than replace the link with a regular file.
    c.push_back({"a dangling link gets its target made",
                 [](const QString &dir) {
                     EXPECT_TRUE(QFile::link(inFolder(dir, "later.txt"), inFolder(dir, "link")));
                     return inFolder(dir, "link");
                 },
                 {}, true,
                 [](const QString &, const QString &dir, const QString &) {
                     EXPECT_TRUE(QFileInfo(inFolder(dir, "link")).isSymLink());
                     EXPECT_EQ(readAll(inFolder(dir, "later.txt")), kNew);
                 }});
    // 0750 differs from what any usual umask gives a new file, so passing shows the old mode was
    // copied rather than a fresh default applied.
    c.push_back({"permissions are kept",
                 [](const QString &dir) {
                     writeRaw(inFolder(dir, "script"), kOld);
                     EXPECT_EQ(::chmod(QFile::encodeName(inFolder(dir, "script")).constData(), 0750), 0);
                     return inFolder(dir, "script");
                 },
                 {}, true,
                 [](const QString &path, const QString &, const QString &) {
                     EXPECT_EQ(readAll(path), kNew);
                     EXPECT_EQ(modeOf(path), mode_t(0750));
                 }});
    // A parent component that is a regular file can hold no entries. The write must fail, leave
    // that file's bytes, name the full requested path in the error, and create nothing in the
    // folder.
    c.push_back({"a path under a regular file",
                 [](const QString &dir) {
                     writeRaw(inFolder(dir, "blocker"), kOld);
                     return inFolder(dir, "blocker/page.html");
                 },
                 {}, false,
                 [](const QString &, const QString &dir, const QString &error) {
                     EXPECT_EQ(readAll(inFolder(dir, "blocker")), kOld);
                     EXPECT_TRUE(error.contains("blocker/page.html")) << error.toStdString();
                     EXPECT_EQ(entries(dir), QStringList{"blocker"});
                 }});
    // The target is a directory. It must still be one afterwards, and the error must say so in the
    // words "is a folder".
    c.push_back({"a folder is not replaced",
                 [](const QString &dir) {
                     QDir().mkpath(inFolder(dir, "sub"));
                     return inFolder(dir, "sub");
                 },
                 {}, false,
                 [](const QString &path, const QString &, const QString &error) {
                     EXPECT_TRUE(QFileInfo(path).isDir());
                     EXPECT_TRUE(error.contains("is a folder")) << error.toStdString();
                 }});
    // The error must name the missing folder itself, not only the full path, and the folder must
    // stay empty, so the missing folder is not created.
    c.push_back({"a missing folder",
                 [](const QString &dir) { return inFolder(dir, "missing/page.html"); },
                 {}, false,
                 [](const QString &, const QString &dir, const QString &error) {
                     EXPECT_TRUE(error.contains(inFolder(dir, "missing"))) << error.toStdString();
                     EXPECT_TRUE(entries(dir).isEmpty());
                 }});
    // A read-only folder (0555) allows no new entry beside page.html. The check restores 0755
    // first so that the temporary directory can be removed at the end of the loop's iteration.
    c.push_back({"a folder that takes no new file",
                 [](const QString &dir) {
                     QDir().mkpath(inFolder(dir, "locked"));
                     writeRaw(inFolder(dir, "locked/page.html"), kOld);
                     EXPECT_EQ(::chmod(QFile::encodeName(inFolder(dir, "locked")).constData(), 0555), 0);
                     return inFolder(dir, "locked/page.html");
                 },
                 {RLIM_INFINITY, true}, false,
                 [](const QString &path, const QString &dir, const QString &) {
                     ::chmod(QFile::encodeName(inFolder(dir, "locked")).constData(), 0755);
                     // Read after restoring the folder's mode; the file keeps kOld and no
                     // temporary entry was left in the locked folder.
                     EXPECT_EQ(readAll(path), kOld);
                     EXPECT_EQ(entries(inFolder(dir, "locked")), QStringList{"page.html"});
                 },
                 true});
    // The file is 0444 but its folder is writable, so a new file could be created beside it. The
    // row still expects a refused write, unchanged bytes and unchanged mode.
    c.push_back({"a read-only file in a writable folder",
                 [](const QString &dir) {
                     writeRaw(inFolder(dir, "ro.txt"), kOld);
                     EXPECT_EQ(::chmod(QFile::encodeName(inFolder(dir, "ro.txt")).constData(), 0444), 0);
                     return inFolder(dir, "ro.txt");
                 },
                 {RLIM_INFINITY, true}, false,
                 [](const QString &path, const QString &dir, const QString &) {
                     EXPECT_EQ(readAll(path), kOld);
                     EXPECT_EQ(modeOf(path), mode_t(0444));
                     EXPECT_EQ(entries(dir), QStringList{"ro.txt"});
                 },
                 true});
    // kNew is 34 bytes, so a size limit of 16 stops the write after only part of it has reached
    // the disk; the old 21-byte file must survive whole.
    c.push_back({"a write cut part-way by the file size limit",
                 [](const QString &dir) {
                     writeRaw(inFolder(dir, "big.txt"), kOld);
                     return inFolder(dir, "big.txt");
                 },
                 {16, false}, false,
                 [](const QString &path, const QString &dir, const QString &) {
                     EXPECT_EQ(readAll(path), kOld);
                     EXPECT_EQ(entries(dir), QStringList{"big.txt"});
                 },
                 true});
    return c;
}

// One fresh temporary directory per row, removed at the end of each iteration, and SCOPED_TRACE
// prefixes every failure with the row's name.
TEST(SafeFileWriter, TableOfCases)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString path = c.setUp(tmp.path());
        const QByteArray &bytes = c.bytes;
        QString error;
        bool written = false;
        // Exit codes: 0 written, 1 refused with an error text, 2 refused with an empty text. 100
        // is the code runInChild gives when the child's limits could not be set, so the write was
        // never tried.
        if (c.inChild) {
            // The child reports its result and the error text's presence through its exit code.
            const int code = testsupport::runInChild(
                [&] {
                    QString why;
                    const bool ok = platform::WriteFileSafely(path, bytes, &why);
                    return ok ? 0 : (why.isEmpty() ? 2 : 1);
                },
                c.limits);
            ASSERT_NE(code, 100) << "the child's limits could not be set";
            // A refused write with no reason (exit 2) fails here, so a write run in a child must
            // also explain a refusal.
            ASSERT_TRUE(code == 0 || code == 1) << "exit " << code;
            written = code == 0;
            // A placeholder so the emptiness check below treats a refused write in the child like
            // one in this process.
            error = written ? QString() : QStringLiteral("(in the child)");
        } else {
            // Cleared first so that a nonzero errno after a refused write must have been set
            // during the call.
            errno = 0;
            written = platform::WriteFileSafely(path, bytes, &error);
            if (!written) {
                EXPECT_NE(errno, 0) << "errno tells the caller the cause";
            }
        }
        EXPECT_EQ(written, c.writes);
        // Ties the error text to the result: empty exactly when the write succeeded.
        EXPECT_EQ(error.isEmpty(), c.writes) << error.toStdString();
        c.check(path, tmp.path(), error);
    }
}

// The cut write names its step, and errno is the file system's own cause, for callers that show it.
TEST(SafeFileWriter, CutWriteSaysWhatHappened)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("big.txt");
    writeRaw(path, kOld);
    // 100000 bytes against a limit of 4096 cannot all be written. Exit 1 means the write wrongly
    // succeeded, and 2 means errno was not EFBIG or the text lacked "part-way" or the path.
    const int code = testsupport::runInChild(
        [&] {
            QString why;
            errno = 0;
            if (platform::WriteFileSafely(path, QByteArray(100000, 'x'), &why))
                return 1;
            return errno == EFBIG && why.contains("part-way") && why.contains(path) ? 0 : 2;
        },
        {4096, false});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readAll(path), kOld);
}

// Content made while it is written: the pieces make the file; a producer that gives up part-way, for
// its own reason or for a failed put, leaves the old file and no temporary file, and its reason is the
// error text.
TEST(SafeFileWriter, ContentWrittenInPieces)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("page.html");
    writeRaw(path, kOld);
    QString error;
    // The && chain stops at the first put that answers false. The empty QByteArrayView must be
    // accepted and add nothing, so the file holds 70011 bytes: "first ", the x's and " last".
    ASSERT_TRUE(platform::WriteFileSafelyFrom(
        path,
        [](const platform::FileByteSink &put, QString *) {
            return put("first ") && put(QByteArrayView()) && put(QByteArray(70000, 'x')) && put(" last");
        },
        &error));
    EXPECT_EQ(readAll(path), "first " + QByteArray(70000, 'x') + " last");

    // The first write replaced the file, so the old text is put back before the failing producer
    // runs.
    writeRaw(path, kOld);
    // The producer has already put 50000 bytes when it gives up. The old file must survive, no
    // temporary entry may remain, and its own reason must be the error text unchanged.
    EXPECT_FALSE(platform::WriteFileSafelyFrom(
        path,
        [](const platform::FileByteSink &put, QString *why) {
            put(QByteArray(50000, 'y'));
            *why = QStringLiteral("character U+0142 cannot be written");
            return false;
        },
        &error));
    EXPECT_EQ(error, QStringLiteral("character U+0142 cannot be written"));
    EXPECT_EQ(readAll(path), kOld);
    EXPECT_EQ(entries(tmp.path()), QStringList{"page.html"});

    // Under a 4096-byte limit, one of the hundred 1000-byte puts answers false. The loop stops
    // there and passes that answer back. The producer sets no reason, so the "part-way" text must
    // come from the writer.
    const int code = testsupport::runInChild(
        [&] {
            QString why;
            bool putAnswered = true;
            const bool ok = platform::WriteFileSafelyFrom(
                path,
                [&](const platform::FileByteSink &put, QString *) {
                    for (int i = 0; i < 100 && putAnswered; ++i)
                        putAnswered = put(QByteArray(1000, 'z'));
                    return putAnswered;
                },
                &why);
            return !ok && !putAnswered && why.contains("part-way") ? 0 : 2;
        },
        {4096, false});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readAll(path), kOld);
    EXPECT_EQ(entries(tmp.path()), QStringList{"page.html"});
}

// As root the old owner and group are given to the new file; a user who may not do so saves anyway.
TEST(SafeFileWriter, OwnerAndGroupKeptWhereAllowed)
{
    // Changing a file's owner to another user needs root, so other users skip this test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    QTemporaryDir tmp;
    const QString path = tmp.filePath("theirs.txt");
    writeRaw(path, kOld);
    const QByteArray native = QFile::encodeName(path);
    // Owner and group ids that differ from root's, so the checks below tell a kept owner from the
    // writing process's own.
    ASSERT_EQ(::chown(native.constData(), 4321, 4322), 0);
    ASSERT_TRUE(platform::WriteFileSafely(path, kNew));
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, uid_t(4321));
    EXPECT_EQ(st.st_gid, gid_t(4322));
    EXPECT_EQ(readAll(path), kNew);
}

TEST(SafeFileWriter, AppendAddsThroughLinksAndCutsBackAFailedWrite)
{
    QTemporaryDir tmp;
    const QString log = tmp.filePath("run.log");
    const QString link = tmp.filePath("link.log");
    // The link is made before run.log exists. The first append through it must create the target,
    // and the second, by the real name, must add to the same file.
    ASSERT_TRUE(QFile::link(log, link));
    ASSERT_TRUE(platform::AppendToFileSafely(link, "one\n"));
    ASSERT_TRUE(platform::AppendToFileSafely(log, "two\n"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(log), "one\ntwo\n");

    // A 100001-byte append under a 4096-byte limit must be refused, and the log must be cut back
    // to its earlier eight bytes, not left with a partial tail.
    const int code = testsupport::runInChild(
        [&] { return platform::AppendToFileSafely(log, QByteArray(100000, 'x') + '\n') ? 1 : 0; }, {4096, false});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readAll(log), "one\ntwo\n");

    QString error;
    // A folder cannot be appended to; the refusal must say "is a folder".
    EXPECT_FALSE(platform::AppendToFileSafely(tmp.path(), "x", &error));
    EXPECT_TRUE(error.contains("is a folder")) << error.toStdString();
}

// Under a file-size limit the kernel ends a writer by SIGXFSZ unless the signal is ignored; the writer
// must turn that into a refused write, so a program that has not set anything up keeps running (and its
// user's edits). The child below sets only the limit, as `prlimit --fsize` would.
TEST(SafeFileWriter, FileSizeLimitIsARefusedWriteNotTheEnd)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("big.txt");
    writeRaw(path, kOld);
    // Replace and append run in turn against the same file, which must still hold kOld after each.
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "replace");
        // Flushed before fork so that output buffered in this process is not written a second time
        // by the child.
        fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Restores the default action, so the kernel would end the child if the writer did
            // nothing about SIGXFSZ, even if the parent had it ignored.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(100);
            QString why;
            const QByteArray big(100000, 'x');
            const bool ok = append ? platform::AppendToFileSafely(path, big, &why)
                                   : platform::WriteFileSafely(path, big, &why);
            ::_exit(!ok && errno == EFBIG && !why.isEmpty() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal, such as SIGXFSZ, fails here before its exit status is read.
        ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(readAll(path), kOld);
        EXPECT_EQ(entries(tmp.path()), QStringList{"big.txt"});
    }
}

// A save ended by kill -9 part-way must leave nothing beside the document: no hidden partial copy that
// stays forever. The child's write is killed as soon as it has a file open in the folder.
TEST(SafeFileWriter, KilledWriteLeavesNoPartialCopy)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("doc.txt");
    writeRaw(path, kOld);
    // /proc fd links show resolved paths, so the folder is canonicalised to match them. The
    // trailing '/' keeps a descriptor on the folder itself, or on a sibling with the same prefix,
    // from counting.
    const QByteArray folder = QFile::encodeName(QFileInfo(tmp.path()).canonicalFilePath()) + '/';
    fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 256 MiB, so the write lasts long enough for the loop below to see its open file.
        const QByteArray big(256 * 1024 * 1024, 'x');
        ::_exit(platform::WriteFileSafely(path, big) ? 0 : 1);
    }
    // Any open file of the child's inside the folder other than the document itself is the new copy.
    const QByteArray fds = "/proc/" + QByteArray::number(child) + "/fd";
    bool caught = false;
    // A 30-second deadline for the scan, which polls without sleeping.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!caught && std::chrono::steady_clock::now() < until) {
        for (const QString &fd : QDir(QString::fromLatin1(fds)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char link[4096];
            // readlink does not add a terminating NUL, so only the n bytes it returned are used,
            // and one byte of the buffer is left spare.
            const ssize_t n = ::readlink((fds + '/' + QFile::encodeName(fd)).constData(), link, sizeof link - 1);
            if (n > 0 && QByteArray(link, n).startsWith(folder)) {
                caught = true;
                break;
            }
        }
        int status = 0;
        // A child that has already ended without being seen ends the wait; caught then stays false
        // and the test fails below.
        if (!caught && ::waitpid(child, &status, WNOHANG) == child)
            break;
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(caught) << "the child's write was not seen in time";
    EXPECT_EQ(readAll(path), kOld);
    // After SIGKILL part-way through, the folder must hold only the document, with its old bytes.
    EXPECT_EQ(entries(tmp.path()), QStringList{"doc.txt"});
}

} // namespace
