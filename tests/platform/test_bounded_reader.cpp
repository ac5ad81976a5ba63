// The one reader of whole files: each kind of thing that can stand at a name, the bound checked before
// and during the read, a read stopped part-way, and the reasons it gives. Nothing here may block: a pipe
// without a writer and a link to /dev/zero must answer at once.
#include "FileUpdateLock.h"
#include "RegularFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using platform::ReadProblem;

namespace {

QString write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace

TEST(BoundedReader, EachKindAtTheName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = write(dir, "small.txt", "one\ntwo\n");
    const QString atBound = write(dir, "at-bound.txt", QByteArray(100, 'x'));
    const QString overBound = write(dir, "over-bound.txt", QByteArray(101, 'x'));
    const QString sparse = dir.filePath(QStringLiteral("sparse.ini"));
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(10) << 30)); // 10 GB of holes: the size alone refuses it
    }
    const QString fifo = dir.filePath(QStringLiteral("pipe.todo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.menu"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString dangling = dir.filePath(QStringLiteral("dangling.sci"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nothing")), dangling));
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));

    struct Case {
        const char* what;
        QString path;
        ReadProblem problem;
        QByteArray bytes;
    } cases[] = {
        {"a small file", small, ReadProblem::None, "one\ntwo\n"},
        {"a file of exactly the bound", atBound, ReadProblem::None, QByteArray(100, 'x')},
        {"a file one byte over the bound", overBound, ReadProblem::TooBig, {}},
        {"a 10 GB sparse file", sparse, ReadProblem::TooBig, {}},
        {"a pipe nobody writes to", fifo, ReadProblem::NotAFile, {}},
        {"a link to /dev/zero", zero, ReadProblem::NotAFile, {}},
        {"a folder", folder, ReadProblem::Folder, {}},
        {"nothing", dir.filePath(QStringLiteral("missing.ini")), ReadProblem::Missing, {}},
        {"a link to nothing", dangling, ReadProblem::Missing, {}},
        {"an empty name", QString(), ReadProblem::Missing, {}},
    };
    for (const Case& c : cases) {
        const platform::WholeFile read = platform::readWholeFile(c.path, 100);
        EXPECT_EQ(int(read.problem), int(c.problem)) << c.what;
        EXPECT_EQ(read.bytes, c.bytes) << c.what;
        EXPECT_EQ(read.ok(), c.problem == ReadProblem::None) << c.what;
        if (c.problem == ReadProblem::TooBig) {
            EXPECT_GT(read.size, 100) << c.what;
            EXPECT_EQ(read.limit, 100) << c.what;
        }
        EXPECT_EQ(platform::readProblemText(read).isEmpty(), c.problem == ReadProblem::None) << c.what;
    }
}

// A file whose size the system does not tell (under /proc they all say 0) is read to its end, and the
// bound holds while reading, not only on the size asked first.
TEST(BoundedReader, UnknownSizeIsReadUpToTheBound) {
    const platform::WholeFile status = platform::readWholeFile(QStringLiteral("/proc/self/status"), 1 << 20);
    ASSERT_TRUE(status.ok()) << qPrintable(platform::readProblemText(status));
    EXPECT_TRUE(status.bytes.contains("VmRSS")) << status.bytes.constData();
    const platform::WholeFile cut = platform::readWholeFile(QStringLiteral("/proc/self/status"), 16);
    EXPECT_EQ(int(cut.problem), int(ReadProblem::TooBig));
    EXPECT_TRUE(cut.bytes.isEmpty());
}

TEST(BoundedReader, SlicesAreToldAndMayStop) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = write(dir, "long.txt", QByteArray(1000, 'a'));
    QFile file;
    ASSERT_TRUE(platform::openRegularFile(file, path).ok);
    std::vector<int64_t> told;
    const platform::WholeFile whole = platform::readOpenedFile(
        file, 1000, [&](int64_t done, int64_t total) { told.push_back(done); EXPECT_EQ(total, 1000); return true; }, 300);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole.bytes, QByteArray(1000, 'a'));
    EXPECT_EQ(told, (std::vector<int64_t>{300, 600, 900}));

    QFile again;
    ASSERT_TRUE(platform::openRegularFile(again, path).ok);
    const platform::WholeFile stopped =
        platform::readOpenedFile(again, 1000, [](int64_t done, int64_t) { return done < 600; }, 300);
    EXPECT_EQ(int(stopped.problem), int(ReadProblem::Stopped));
    EXPECT_TRUE(stopped.bytes.isEmpty());
}

TEST(BoundedReader, ReasonsSayWhatWasWrong) {
    platform::WholeFile r;
    r.problem = ReadProblem::TooBig;
    r.size = qint64(600) << 20;
    r.limit = qint64(4) << 20;
    EXPECT_EQ(platform::readProblemText(r), QStringLiteral("it holds 600 MB; a file of this kind may hold 4.0 MB at most."));
    r.size = r.limit + 1; // not told apart by the sizes in words
    EXPECT_EQ(platform::readProblemText(r), QStringLiteral("it holds more than 4.0 MB, the most a file of this kind may hold."));
    r.problem = ReadProblem::NotAFile;
    EXPECT_TRUE(platform::readProblemText(r).contains(QLatin1String("a device, a pipe or a socket")));
    r.problem = ReadProblem::Folder;
    EXPECT_TRUE(platform::readProblemText(r).contains(QLatin1String("folder")));
    EXPECT_EQ(platform::byteSizeText(12), QStringLiteral("12 bytes"));
    EXPECT_EQ(platform::byteSizeText(640 * 1024), QStringLiteral("640 kB"));
}

// Two updates of one file at the same moment: the second waits for the first to have written, so it
// reads what the first wrote. The second is let go only once the first holds the lock and is between
// its read and its write, so without the lock the two would certainly overlap.
TEST(FileUpdateLock, SecondUpdateWaitsForTheFirstToWrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("settings.ini"));
    std::mutex m;
    std::condition_variable cv;
    bool firstHolds = false, secondBusy = false, secondIn = false, firstDone = false;
    std::vector<std::string> order;
    platform::FileUpdateLock::onBusy() = [&] {
        std::lock_guard<std::mutex> g(m);
        secondBusy = true;
        order.push_back("second waits");
        cv.notify_all();
    };
    std::thread first([&] {
        const platform::FileUpdateLock lock(target);
        EXPECT_TRUE(lock.locked());
        std::unique_lock<std::mutex> g(m);
        firstHolds = true;
        order.push_back("first holds");
        cv.notify_all();
        // Stays between read and write until the second has either come in or been made to wait.
        EXPECT_TRUE(cv.wait_for(g, std::chrono::minutes(2), [&] { return secondBusy || secondIn; }));
        order.push_back("first writes");
        firstDone = true;
    });
    {
        std::unique_lock<std::mutex> g(m);
        ASSERT_TRUE(cv.wait_for(g, std::chrono::minutes(2), [&] { return firstHolds; }));
    }
    std::thread second([&] {
        const platform::FileUpdateLock lock(target);
        EXPECT_TRUE(lock.locked());
        std::lock_guard<std::mutex> g(m);
        secondIn = true;
        order.push_back(firstDone ? "second in after the write" : "second in before the write");
        cv.notify_all();
    });
    first.join();
    second.join();
    platform::FileUpdateLock::onBusy() = nullptr;
    EXPECT_EQ(order, (std::vector<std::string>{"first holds", "second waits", "first writes", "second in after the write"}));
    // Nothing is left beside the user's file.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
