// Loading an edit document from a file: reading now or when first shown, the file's own line breaks
// and the bytes no code page could read.
#include "EditDocument.h"
#include "EditLock.h"
#include "EditTextWriter.h"
#include "OpenProgress.h"

#include "RegularFile.h"
#include "TextFileLimit.h"

#include "EditTextCodec.h"
#include "EmbeddedCss.h"
#include "EditView.h"
#include "ReplacePlan.h"
#include "SafeFileWriter.h"

#include "EditWidget.h"

#include <Qsci/qscidocument.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <algorithm>
#include <bit>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <unordered_map>

namespace platform {

namespace {
using SB = QsciScintillaBase;

// Documents whose text waits to be read again (HandOver::WhenShown) keep their file open; there are
// only so many handles for that, and files up to this size share one read buffer.
constexpr qint64 kRereadBufferBytes = 16LL * 1024 * 1024;
constexpr int kMaxRereadFiles = 64;
int openRereadFiles = 0;

QByteArray &rereadBuffer()
{
    static QByteArray buffer;
    return buffer;
}

}  // namespace

// --- files ---------------------------------------------------------------------------------------

void EditDocument::setCodePage(int codePage, bool signature)
{
    codePage_ = codePage;
    signature_ = signature;
}

void EditDocument::takePendingText()
{
    if (!textPending_)
        return;
    textPending_ = false;
    QByteArray utf8 = std::move(pendingText_);
    pendingText_ = QByteArray();
    if (pendingFile_) {
        // Read again through the handle kept open, with the code page the load found: the same bytes,
        // wherever the name points now.
        QFile &file = *pendingFile_;
        QByteArray bytes;
        WholeFile again;
        if (!file.seek(0)) {
            again.problem = ReadProblem::CannotRead;
            again.why = file.errorString().isEmpty() ? QStringLiteral("read error") : file.errorString();
        } else {
            again = readOpenedFile(file, kMaxTextFileBytes);
            bytes = std::move(again.bytes);
        }
        const bool read = again.ok();
        DecodedText decoded;
        QString why;
        if (!read) {
            why = again.problem == ReadProblem::CannotRead ? again.why : readProblemText(again);
        } else if (decodeFileBytesForEditor(bytes, pendingCodePage_, decoded, utf8, &why)) {
            // The lines of their own break, as the bytes read now hold them.
            pendingLineBreaks_ = std::move(decoded.otherLineBreaks);
        }
        if (read && why.isEmpty() && intptr_t(utf8.size()) != pendingLength_) {
            // Only a file written over in place since the load gives other bytes; what is said of the
            // text then follows what it holds now.
            signature_ = decoded.signature;
            unreadable_ = decoded.unreadable;
            unreadableLine_ = decoded.unreadableLine;
            fileLineBreak_ =
                decoded.lineBreak < 0 ? std::nullopt : std::optional<LineBreak>(LineBreak(decoded.lineBreak));
        }
        if (!why.isEmpty()) {
            utf8.clear();
            rereadError_ = QStringLiteral("Cannot read \"%1\" again: %2").arg(file.fileName(), why);
        }
        bytes = QByteArray();
        dropPendingFile();
    }
    // Checked and counted already: this text goes in whole, whatever progress an open around it shows.
    const OpenProgressScope whole{OpenProgress()};
    putText(utf8, false);
    utf8 = QByteArray();
    markLineBreaks(pendingLineBreaks_);
    pendingLineBreaks_.clear();
    if (!rereadError_.isEmpty())
        setReadOnly(true);
    clearLineMarks();
    QsciScintillaBase *s = sci();
    s->SendScintilla(SB::SCI_SETSAVEPOINT);
    s->SendScintilla(SB::SCI_SETWORDCHARS, 0ul, wordCharacters().constData());
    onSavePoint(true);
}

void EditDocument::dropPendingFile()
{
    if (!pendingFile_)
        return;
    pendingFile_.reset();
    // Nothing left to read again: the shared buffer goes too.
    if (--openRereadFiles == 0)
        rereadBuffer() = QByteArray();
}

void EditDocument::handOverText()
{
    if (textPending_)
        (void)sci();  // attaching the worker hands it over
}

namespace {
QString openStopped(const QString &path)
{
    return QStringLiteral("The opening of \"%1\" was stopped.").arg(path);
}
}  // namespace

bool EditDocument::loadFromFile(const QString &path, int codePage, QString *error, HandOver handOver)
{
    auto file = std::make_unique<QFile>();
    const RegularFileOpen opened = openRegularFile(*file, path);
    if (!opened.ok) {
        if (error)
            *error = opened.why.isEmpty() && opened.kind != FileKind::Missing
                         ? QStringLiteral("Cannot open \"%1\": it is a folder, a device or a pipe, not a file.")
                               .arg(path)
                         : QStringLiteral("Cannot open \"%1\": %2")
                               .arg(path, opened.why.isEmpty() ? QStringLiteral("No such file") : opened.why);
        return false;
    }
    if (file->size() > kMaxTextFileBytes) {
        if (error)
            *error = QStringLiteral("Cannot open \"%1\": the file holds %2 MB; files over %3 MB are not opened.")
                         .arg(path)
                         .arg(file->size() / (1024 * 1024))
                         .arg(kMaxTextFileBytes / (1024 * 1024));
        return false;
    }
    // Only the worker (which every new document starts with) may show a document whose text waits.
    bool later = handOver == HandOver::WhenShown;
    // A big file opened under a progress goes into the editor now, while its notice shows, not later in
    // one step when it is first shown.
    if (openProgressInstalled() && file->size() > kOpenSliceBytes)
        later = false;
    for (const QPointer<EditView> &v : views_)
        if (v && !v->worker_)
            later = false;
    // A text put off is read into one buffer that each such load reuses: a fresh buffer's pages cost
    // more than reading the file (the kernel's page faults), and a second read of it, when it goes in,
    // comes from the page cache. Only so many files are kept open for it; beyond, the bytes wait.
    const bool reread = later && file->size() <= kRereadBufferBytes && openRereadFiles < kMaxRereadFiles;
    QByteArray bytes;
    if (reread) {
        QByteArray &buffer = rereadBuffer();
        buffer.resize(qsizetype(file->size()));
        const qint64 got = file->read(buffer.data(), buffer.size());
        if (got >= 0)
            buffer.resize(qsizetype(got));
        bytes = buffer;
    } else {
        QString why;
        bool stopped = false;
        if (!readFileInSlices(*file, bytes, &why, &stopped)) {
            if (error)
                *error = stopped ? openStopped(path) : QStringLiteral("Cannot read \"%1\": %2").arg(path, why);
            return false;
        }
    }
    if (file->error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file->errorString());
        return false;
    }
    DecodedText decoded;
    QByteArray utf8;
    QString why;
    bool decodedOk = false;
    // Charset detection needs the whole bytes: a big file's run on a thread of their own.
    if (!runOffWindowThread(bytes.size(),
                            [&bytes, codePage, &decoded, &utf8, &why, &decodedOk] {
                                decodedOk = decodeFileBytesForEditor(bytes, codePage, decoded, utf8, &why);
                            })) {
        if (error)
            *error = openStopped(path);
        return false;
    }
    if (!decodedOk) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, why);
        return false;
    }
    // The file's bytes go before the editor takes its copy: where the text needed converting, they
    // would be a third copy of the document in memory at that moment.
    bytes = QByteArray();
    marks_.clear();
    dropPendingFile();
    rereadError_.clear();
    if (later) {
        for (const QPointer<EditView> &v : std::vector<QPointer<EditView>>(views_))
            if (v)
                v->setEditDocument(nullptr);
        pendingLength_ = intptr_t(utf8.size());
        if (reread) {
            pendingText_ = QByteArray();
            utf8 = QByteArray();  // gives the shared buffer back to the next load
            pendingFile_ = std::move(file);
            pendingCodePage_ = decoded.codePage;
            ++openRereadFiles;
        } else {
            pendingText_ = std::move(utf8);
        }
        pendingLineBreaks_ = std::move(decoded.otherLineBreaks);
        textPending_ = true;
        forcedModified_ = false;
        onSavePoint(true);
    } else {
        textPending_ = false;
        pendingText_ = QByteArray();
        pendingLineBreaks_.clear();
        if (!putText(utf8, false)) {
            // Stopped while the text went in: the document is left empty and unmodified, as new.
            setModified(false);
            if (error)
                *error = openStopped(path);
            return false;
        }
        markLineBreaks(decoded.otherLineBreaks);
        setModified(false);
    }
    codePage_ = decoded.codePage;
    signature_ = decoded.signature;
    unreadable_ = decoded.unreadable;
    unreadableLine_ = decoded.unreadableLine;
    fileLineBreak_ = decoded.lineBreak < 0 ? std::nullopt : std::optional<LineBreak>(LineBreak(decoded.lineBreak));
    lineBreaksJoined_ = false;
    return true;
}

void EditDocument::markLineBreaks(const std::vector<std::pair<int, int>> &lines)
{
    if (lines.empty())
        return;
    QsciScintillaBase *s = sci();
    for (const auto &[line, kind] : lines)
        s->SendScintilla(SB::SCI_MARKERADD, static_cast<unsigned long>(line), static_cast<long>(kLineBreakMarkerFirst + kind));
}

std::vector<std::pair<int, LineBreak>> EditDocument::ownLineBreaks() const
{
    std::vector<std::pair<int, LineBreak>> out;
    if (textPending_) {
        for (const auto &[line, kind] : pendingLineBreaks_)
            out.emplace_back(line, LineBreak(kind));
        return out;
    }
    QsciScintillaBase *s = sci();
    constexpr unsigned mask = ((1u << kLineBreakMarkerCount) - 1) << kLineBreakMarkerFirst;
    for (long line = s->SendScintilla(SB::SCI_MARKERNEXT, 0, mask); line >= 0;
         line = s->SendScintilla(SB::SCI_MARKERNEXT, line + 1, mask)) {
        // Lines joined by an edit carry the markers of both: the first kind stands.
        const unsigned held = (unsigned(s->SendScintilla(SB::SCI_MARKERGET, line)) & mask) >> kLineBreakMarkerFirst;
        out.emplace_back(int(line), LineBreak(std::countr_zero(held)));
    }
    return out;
}

void EditDocument::acceptUnreadableBytes()
{
    unreadable_ = 0;
    unreadableLine_ = 0;
}

}  // namespace platform
