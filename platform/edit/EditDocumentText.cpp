// The text of an edit document: whole, in slices of the editor's gap buffer, by line and by range,
// and the edits and undo steps made on it.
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
}  // namespace

// --- text ----------------------------------------------------------------------------------------

QString EditDocument::text() const
{
    return utf8ToQString(utf8Text());
}

QByteArrayView EditDocument::utf8Text() const
{
    QsciScintillaBase *s = sci();
    const intptr_t len = s->SendScintilla(SB::SCI_GETLENGTH);
    const char *p = reinterpret_cast<const char *>(s->SendScintilla(SB::SCI_GETCHARACTERPOINTER));
    return QByteArrayView(p, len);
}

bool EditDocument::readUtf8Slices(qsizetype sliceBytes,
                                  const std::function<bool(QByteArrayView slice)> &take) const
{
    QsciScintillaBase *s = sci();
    const intptr_t len = s->SendScintilla(SB::SCI_GETLENGTH);
    const auto byteAt = [s](intptr_t at) {
        return static_cast<uchar>(s->SendScintilla(SB::SCI_GETCHARAT, static_cast<unsigned long>(at)) & 0xFF);
    };
    for (intptr_t at = 0; at < len;) {
        const intptr_t end = utf8SliceEnd(byteAt, len, at, sliceBytes);
        // The range pointer moves the buffer's gap out of this range only, at most the slice itself.
        const char *p = reinterpret_cast<const char *>(
            s->SendScintilla(SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(at), static_cast<long>(end - at)));
        if (!take(QByteArrayView(p, end - at)))
            return false;
        at = end;
    }
    return true;
}

bool EditDocument::putText(const QByteArray &utf8, bool undoable)
{
    QsciScintillaBase *s = sci();
    const bool ro = readOnly_;
    if (ro)
        s->SendScintilla(SB::SCI_SETREADONLY, 0);
    bool filled = true;
    if (!undoable)
        s->SendScintilla(SB::SCI_SETUNDOCOLLECTION, 0);
    else
        s->SendScintilla(SB::SCI_BEGINUNDOACTION);
    s->SendScintilla(SB::SCI_CLEARALL);
    // The lines are gone, and with them their own line breaks: a new text has none of a file's.
    for (int k = 0; k < kLineBreakMarkerCount; ++k)
        s->SendScintilla(SB::SCI_MARKERDELETEALL, kLineBreakMarkerFirst + k);
    if (!utf8.isEmpty()) {
        // Room to type in: a buffer of exactly the text's size would be copied whole (text and styles) by
        // the first key, a pause of a fraction of a second on a big page.
        const qsizetype room = std::clamp<qsizetype>(utf8.size() / 32, 4096, 4 << 20);
        s->SendScintilla(SB::SCI_ALLOCATE, static_cast<unsigned long>(utf8.size() + room));
        // APPENDTEXT takes a length, so a NUL inside the text does not cut it short.
        if (undoable || !openProgressInstalled() || utf8.size() <= kOpenSliceBytes) {
            s->SendScintilla(SB::SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
        } else {
            // A file's big text goes in a slice at a time, the window answering between (its notice may
            // stop it: the document is then left empty, none of the text half in).
            for (qsizetype at = 0; at < utf8.size();) {
                const qsizetype end = utf8SliceEnd(QByteArrayView(utf8), at, kOpenSliceBytes);
                s->SendScintilla(SB::SCI_APPENDTEXT, static_cast<unsigned long>(end - at), utf8.constData() + at);
                at = end;
                if (at < utf8.size() && !tellOpenProgress(OpenStage::Filling, at, utf8.size())) {
                    filled = false;
                    s = sci();
                    s->SendScintilla(SB::SCI_CLEARALL);
                    break;
                }
                s = sci();  // whatever ran meanwhile may have moved the document to another view
            }
        }
    }
    if (!undoable) {
        s->SendScintilla(SB::SCI_SETUNDOCOLLECTION, 1);
        s->SendScintilla(SB::SCI_EMPTYUNDOBUFFER);
        forgetReplaceRecords();
    } else {
        s->SendScintilla(SB::SCI_ENDUNDOACTION);
    }
    if (ro)
        s->SendScintilla(SB::SCI_SETREADONLY, 1);
    applyIdleStyling(*this);
    flushTextChanged(this);
    return filled;
}

bool EditDocument::setText(const QString &text)
{
    marks_.clear();
    lineBreaksJoined_ = false;
    acceptUnreadableBytes();
    const bool filled = putText(held(text).toUtf8(), false);
    setModified(false);
    return filled;
}

bool EditDocument::setUtf8Text(const QByteArray &utf8)
{
    if (lineBreakPolicy_ == LineBreakPolicy::HoldCrLf)
        return setText(utf8ToQString(utf8));
    marks_.clear();
    acceptUnreadableBytes();
    const bool filled = putText(utf8, false);
    setModified(false);
    return filled;
}

void EditDocument::replaceText(const QString &text)
{
    // A tool's text of as many lines keeps each line's own break by its number; another number of
    // lines cannot, and the save that follows says so.
    const std::vector<std::pair<int, LineBreak>> own = ownLineBreaks();
    const int lines = own.empty() ? 0 : lineCount();
    putText(held(text).toUtf8(), true);
    if (own.empty())
        return;
    if (lineCount() != lines) {
        lineBreaksJoined_ = true;
        return;
    }
    std::vector<std::pair<int, int>> kept;
    kept.reserve(own.size());
    for (const auto &[line, kind] : own)
        kept.emplace_back(line, int(kind));
    markLineBreaks(kept);
}

void EditDocument::appendLine(const QString &line)
{
    QsciScintillaBase *s = sci();
    QByteArray bytes = held(line).toUtf8();
    if (s->SendScintilla(SB::SCI_GETLENGTH) > 0 || s->SendScintilla(SB::SCI_GETLINECOUNT) > 1)
        bytes.prepend(typedLineBreak_ == LineBreak::Lf ? "\n" : typedLineBreak_ == LineBreak::Cr ? "\r" : "\r\n");
    // Filled by the program like a load, so a read-only document (a tool's output) takes it too.
    if (readOnly_)
        s->SendScintilla(SB::SCI_SETREADONLY, 0);
    s->SendScintilla(SB::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    if (readOnly_)
        s->SendScintilla(SB::SCI_SETREADONLY, 1);
    flushTextChanged(this);
}

int EditDocument::lineCount() const
{
    return static_cast<int>(sci()->SendScintilla(SB::SCI_GETLINECOUNT));
}

intptr_t EditDocument::byteLength() const
{
    return textPending_ ? pendingLength_ : sci()->SendScintilla(SB::SCI_GETLENGTH);
}

QString EditDocument::textRange(intptr_t from, intptr_t to) const
{
    QsciScintillaBase *s = sci();
    const intptr_t len = s->SendScintilla(SB::SCI_GETLENGTH);
    from = std::clamp<intptr_t>(from, 0, len);
    to = std::clamp<intptr_t>(to, from, len);
    if (to == from)
        return QString();
    const char *p = reinterpret_cast<const char *>(
        s->SendScintilla(SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), static_cast<long>(to - from)));
    return utf8ToQString(QByteArrayView(p, to - from));
}

QString EditDocument::lineText(int line) const
{
    QsciScintillaBase *s = sci();
    if (line < 0 || line >= s->SendScintilla(SB::SCI_GETLINECOUNT))
        return QString();
    return textRange(s->SendScintilla(SB::SCI_POSITIONFROMLINE, line),
                     s->SendScintilla(SB::SCI_GETLINEENDPOSITION, line));
}

bool EditDocument::isEmpty() const
{
    // Asked again and again (the commands' state after each key), so read in the two parts the editor
    // keeps on either side of its gap: the text in one piece moves the gap, everything after the last
    // edit, each time.
    QsciScintillaBase *s = sci();
    const intptr_t len = s->SendScintilla(SB::SCI_GETLENGTH);
    const intptr_t gap = std::clamp<intptr_t>(s->SendScintilla(SB::SCI_GETGAPPOSITION), 0, len);
    const auto onlyBreaks = [s](intptr_t from, intptr_t to) {
        if (to <= from)
            return true;
        const char *p = reinterpret_cast<const char *>(
            s->SendScintilla(SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), static_cast<long>(to - from)));
        for (intptr_t i = 0; i < to - from; ++i)
            if (p[i] != '\r' && p[i] != '\n')
                return false;
        return true;
    };
    return onlyBreaks(0, gap) && onlyBreaks(gap, len);
}

void EditDocument::insertText(int64_t offset, const QString &text)
{
    QsciScintillaBase *s = sci();
    const QByteArray bytes = held(text).toUtf8();
    const intptr_t pos = positions_.positionFromOffset(offset);
    s->SendScintilla(SB::SCI_INSERTTEXT, static_cast<unsigned long>(pos), bytes.constData());
    flushTextChanged(this);
}

void EditDocument::removeText(int64_t offset, int64_t length)
{
    QsciScintillaBase *s = sci();
    const intptr_t from = positions_.positionFromOffset(offset);
    const intptr_t to = positions_.positionFromOffset(offset + length);
    if (to > from)
        s->SendScintilla(SB::SCI_DELETERANGE, static_cast<unsigned long>(from), static_cast<long>(to - from));
    flushTextChanged(this);
}

void EditDocument::beginUndoAction() { sci()->SendScintilla(SB::SCI_BEGINUNDOACTION); }
void EditDocument::endUndoAction()
{
    sci()->SendScintilla(SB::SCI_ENDUNDOACTION);
    flushTextChanged(this);
}
bool EditDocument::canUndo() const { return sci()->SendScintilla(SB::SCI_CANUNDO) != 0; }
void EditDocument::clearUndoHistory()
{
    sci()->SendScintilla(SB::SCI_EMPTYUNDOBUFFER);
    forgetReplaceRecords();
}
void EditDocument::undo()
{
    sci()->SendScintilla(SB::SCI_UNDO);
    flushTextChanged(this);
}
void EditDocument::redo()
{
    sci()->SendScintilla(SB::SCI_REDO);
    flushTextChanged(this);
}

}  // namespace platform
