// The slices of a long open and the progress they tell (see OpenProgress.h).
#include "OpenProgress.h"

#include "RegularFile.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

OpenProgress& installed() {
    static OpenProgress progress;
    return progress;
}

int running = 0;

// A test seam, read once: each slice of an open takes this many milliseconds more, so that a test can
// see its notice and stop it without a file of gigabytes.
int extraSliceMs() {
    static const int ms = std::clamp(qEnvironmentVariableIntValue("QUORIN_TEST_OPEN_SLICE_MS"), 0, 5000);
    return ms;
}

} // namespace

OpenProgressScope::OpenProgressScope(OpenProgress progress) : previous_(std::move(installed())) {
    installed() = std::move(progress);
}

OpenProgressScope::~OpenProgressScope() {
    installed() = std::move(previous_);
}

bool openProgressRunning() {
    return running > 0;
}

bool openProgressInstalled() {
    return bool(installed());
}

bool tellOpenProgress(OpenStage stage, qint64 done, qint64 total) {
    if (!installed()) return true;
    if (const int ms = extraSliceMs()) QThread::msleep(ulong(ms));
    // A copy: what runs meanwhile may install another for its own time.
    const OpenProgress progress = installed();
    ++running;
    const bool go = progress(stage, done, total);
    --running;
    return go;
}

bool readFileInSlices(QFile& file, QByteArray& bytes, QString* error, bool* stopped, qint64 maxBytes) {
    if (stopped) *stopped = false;
    bytes = QByteArray();
    ReadSlice slice;
    if (openProgressInstalled())
        slice = [](int64_t done, int64_t total) { return tellOpenProgress(OpenStage::Reading, done, total); };
    WholeFile read = readOpenedFile(file, maxBytes, slice, kOpenSliceBytes);
    if (read.ok()) {
        bytes = std::move(read.bytes);
        return true;
    }
    if (read.problem == ReadProblem::Stopped) {
        if (stopped) *stopped = true;
    } else if (error) {
        *error = read.problem == ReadProblem::CannotRead ? read.why : readProblemText(read);
    }
    return false;
}

bool runOffWindowThread(qint64 size, const std::function<void()>& work) {
    if (!openProgressInstalled() || size < kOpenOffThreadBytes) {
        work();
        return true;
    }
    // Everything the work writes is read here only after the thread was joined (wait), which orders it.
    std::unique_ptr<QThread> worker(QThread::create([&work] { work(); }));
    worker->start();
    bool go = true;
    qint64 waited = 0;
    while (!worker->wait(QDeadlineTimer(40))) {
        waited += 40;
        if (go && !tellOpenProgress(OpenStage::Decoding, waited, 0))
            go = false; // the decoding cannot be cut short; it ends and is dropped
    }
    return go;
}

qsizetype utf8SliceEnd(const std::function<uchar(qsizetype)>& byteAt, qsizetype length, qsizetype at,
                       qsizetype want) {
    qsizetype end = std::min(length, at + std::max<qsizetype>(want, 8));
    for (int more = 0; end < length && more < 3 && (byteAt(end) & 0xC0) == 0x80; ++more)
        ++end;
    if (end < length && end > at && byteAt(end - 1) == '\r' && byteAt(end) == '\n') ++end;
    return end;
}

qsizetype utf8SliceEnd(QByteArrayView text, qsizetype at, qsizetype want) {
    return utf8SliceEnd([text](qsizetype i) { return uchar(text[i]); }, text.size(), at, want);
}

} // namespace platform
