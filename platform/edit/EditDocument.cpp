// The edit document: text, state, schemes, markers and marks over a shared QsciDocument.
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

// The schemes each document's views were last told about, so that choosing the same ones again is no
// change: every view would set its lexer again and restyle the whole text for it, which on a big
// document takes seconds. Kept beside the documents (UI thread only), each entry going with its document.
struct ShownSchemes {
    std::shared_ptr<const ColorScheme> color;
    std::shared_ptr<const SyntaxScheme> syntax;
};
std::unordered_map<const EditDocument *, ShownSchemes> &shownSchemes()
{
    static std::unordered_map<const EditDocument *, ShownSchemes> table;
    return table;
}
using SB = QsciScintillaBase;

long eolModeOf(LineBreak lineBreak)
{
    return lineBreak == LineBreak::Lf ? SB::SC_EOL_LF : lineBreak == LineBreak::Cr ? SB::SC_EOL_CR : SB::SC_EOL_CRLF;
}
constexpr unsigned kBookmarkMask = (1u << kBookmarkCount) - 1;

// The editor widget answers every insertion and deletion it reports with an accessibility event whose
// offset it finds by counting the characters from the start of the document, in every view that shows
// the document: typing at the end of a big page would cost a pass over the whole text per view and per
// key. So while no assistive technology listens, no view reports insertions and deletions as done; the
// document's listening view reports them just before they happen (the same position and length), which
// the widget leaves alone. When a screen reader starts, every view reports everything again.
// Scintilla lets a change through when any bit of its type is in the mask, and an insertion also carries
// how it was made (by the user, undo or redo, as a step of an action), so those bits go out too; every
// other report still has a bit of its own.
constexpr long kChangeDone = SB::SC_MOD_INSERTTEXT | SB::SC_MOD_DELETETEXT | SB::SC_PERFORMED_USER |
                             SB::SC_PERFORMED_UNDO | SB::SC_PERFORMED_REDO | SB::SC_MULTISTEPUNDOREDO |
                             SB::SC_LASTSTEPINUNDOREDO | SB::SC_MULTILINEUNDOREDO | SB::SC_STARTACTION;
constexpr long kChangeAhead = SB::SC_MOD_BEFOREINSERT | SB::SC_MOD_BEFOREDELETE;
constexpr long kListenerMask = SB::SC_MODEVENTMASKALL & ~kChangeDone;
constexpr long kQuietMask = SB::SC_MODEVENTMASKALL & ~(kChangeDone | kChangeAhead);

std::vector<EditDocument *> &liveDocuments()
{
    static std::vector<EditDocument *> documents;
    return documents;
}

// Documents whose textChanged is owed for a change learnt beforehand.
std::vector<EditDocument *> &owingDocuments()
{
    static std::vector<EditDocument *> documents;
    return documents;
}

// True while changes are learnt beforehand (no assistive technology listening); the same for all documents.
bool g_changesAhead = true;

// Qt resolves (and caches) a widget's accessibility interface for every event it is told of, even while
// nothing listens. The editor widget's own interface, once it exists, answers every caret move with an
// event whose offset it finds by counting the characters from the start of the document: a pass over a
// big page per key and per repaint. So while no assistive technology runs, an editor gets a plain widget
// interface (an editable text with no text of its own); when one starts (or stops), the editors'
// interfaces are dropped and the next query makes the one that fits.
QAccessibleInterface *quietEditorInterface(const QString &className, QObject *object)
{
    if (QAccessible::isActive() || className != QLatin1String(EditWidget::staticMetaObject.className()))
        return nullptr;
    auto *widget = qobject_cast<EditWidget *>(object);
    return widget ? new QAccessibleWidget(widget, QAccessible::EditableText) : nullptr;
}

class AccessibilityFollower : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool) override
    {
        // Each editor's next query makes the interface that fits.
        for (QWidget *w : QApplication::allWidgets())
            if (qobject_cast<EditWidget *>(w))
                if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w))
                    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        for (EditDocument *d : liveDocuments())
            applyChangeReporting(*d);
    }
};
}  // namespace

void followAccessibility()
{
    // Installed once and kept for the life of the process.
    static const bool installed = [] {
        QAccessible::installFactory(quietEditorInterface);
        QAccessible::installActivationObserver(new AccessibilityFollower);
        return true;
    }();
    (void)installed;
}

void applyChangeReporting(const EditDocument &document)
{
    g_changesAhead = !QAccessible::isActive();
    EditView *listener = nullptr;
    for (const QPointer<EditView> &v : document.views())
        if (v) {
            listener = v;
            break;
        }
    constexpr long kEverything = SB::SC_MODEVENTMASKALL;
    for (const QPointer<EditView> &v : document.views())
        if (v)
            static_cast<EditWidget *>(scintillaOf(*v))
                ->reportChanges(!g_changesAhead ? kEverything : v == listener ? kListenerMask : kQuietMask, g_changesAhead);
}

void applyIdleStyling(const EditDocument &document)
{
    // Styling the whole text in idle time keeps every line coloured (and its fold level known) before it
    // is shown, but an edit restyles everything after it at once: about 35 ms a megabyte, a pause per key
    // near the top of a big page. Big documents are styled as they come into view.
    constexpr long kStyleAllUpTo = 1 << 20;
    long mode = -1;
    for (const QPointer<EditView> &v : document.views())
        if (v) {
            // Asked of the view itself: the document's own calls could attach the worker from here.
            QsciScintillaBase *sci = scintillaOf(*v);
            if (mode < 0)
                mode = sci->SendScintilla(SB::SCI_GETLENGTH) <= kStyleAllUpTo ? SB::SC_IDLESTYLING_AFTERVISIBLE
                                                                            : SB::SC_IDLESTYLING_NONE;
            sci->SendScintilla(SB::SCI_SETIDLESTYLING, static_cast<unsigned long>(mode));
        }
}

void flushTextChanged(EditDocument *document)
{
    auto &owing = owingDocuments();
    const auto it = std::find(owing.begin(), owing.end(), document);
    if (it == owing.end())
        return;
    owing.erase(it);
    emit document->textChanged();
}

QString normaliseLineBreaks(const QString &text, LineBreak lineBreak)
{
    const QString eol = lineBreak == LineBreak::CrLf ? QStringLiteral("\r\n")
                        : lineBreak == LineBreak::Lf ? QStringLiteral("\n")
                                                     : QStringLiteral("\r");
    // Quick exit: nothing to change.
    const QChar *d = text.constData();
    const qsizetype n = text.size();
    bool change = false;
    for (qsizetype i = 0; i < n && !change; ++i) {
        if (d[i] == u'\r') {
            const bool crlf = i + 1 < n && d[i + 1] == u'\n';
            if (lineBreak != (crlf ? LineBreak::CrLf : LineBreak::Cr))
                change = true;
            if (crlf)
                ++i;
        } else if (d[i] == u'\n') {
            change = lineBreak != LineBreak::Lf;
        }
    }
    if (!change)
        return text;
    QString out;
    out.reserve(n + n / 32 + 16);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] != u'\r' && d[i] != u'\n')
            continue;
        out.append(d + runStart, i - runStart);
        out.append(eol);
        if (d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n')
            ++i;
        runStart = i + 1;
    }
    out.append(d + runStart, n - runStart);
    return out;
}

EditDocument::EditDocument(QObject *parent) : QObject(parent), qdoc_(std::make_unique<QsciDocument>())
{
    followAccessibility();
    liveDocuments().push_back(this);
    // Attach once so that the Scintilla document exists with its settings from the start.
    sci();
}

EditDocument::~EditDocument()
{
    dropPendingFile();
    std::erase(liveDocuments(), this);
    std::erase(owingDocuments(), this);
    shownSchemes().erase(this);
    // Views that still show this document fall back to a blank one of their own.
    const auto views = views_;
    for (const QPointer<EditView> &v : views)
        if (v)
            v->setEditDocument(nullptr);
}

void EditDocument::initialiseScintillaDocument(QsciScintillaBase *sci)
{
    // Document-level settings, made once: UTF-8, CR LF, the UTF-16 line index the position adapter needs.
    sci->SendScintilla(SB::SCI_SETCODEPAGE, SB::SC_CP_UTF8);
    sci->SendScintilla(SB::SCI_SETEOLMODE, eolModeOf(typedLineBreak_));
    sci->SendScintilla(SB::SCI_ALLOCATELINECHARACTERINDEX, SB::SC_LINECHARACTERINDEX_UTF16);
    sci->SendScintilla(SB::SCI_SETREADONLY, (readOnly_ || isEditLocked(this)) ? 1 : 0);
    initialised_ = true;
}

QsciScintillaBase *EditDocument::sci() const
{
    for (const QPointer<EditView> &v : views_)
        if (v)
            return v->sci_;
    EditView *worker = EditView::worker();
    worker->setEditDocument(const_cast<EditDocument *>(this));
    return worker->sci_;
}

void EditDocument::viewAttached(EditView *view)
{
    views_.push_back(view);
    leftByAllViews_ = false;
    if (!initialised_)
        initialiseScintillaDocument(view->sci_);
    // Every question of the text goes through an attached view (the worker's when no other shows the
    // document), so a text put off until now is there before anything reads it.
    if (textPending_) {
        connectNotifier();
        takePendingText();
    }
    // The worker only stands in while no view shows the document; left attached it would be one more
    // view that every edit goes through.
    if (!view->worker_) {
        EditView *worker = nullptr;
        for (const QPointer<EditView> &v : views_)
            if (v && v->worker_)
                worker = v;
        if (worker)
            worker->setEditDocument(nullptr);
    }
    connectNotifier();
}

void EditDocument::viewDetached(EditView *view)
{
    std::erase_if(views_, [view](const QPointer<EditView> &v) { return !v || v == view; });
    // The view still shows the text here (it takes its next one afterwards).
    if (views_.empty() && !textPending_) {
        modifiedWhenLeft_ = view->sci_->SendScintilla(SB::SCI_GETMODIFY) != 0;
        leftByAllViews_ = true;
    }
    connectNotifier();
}

void EditDocument::connectNotifier()
{
    // Every view showing the document reports each change; exactly one of them is listened to.
    EditView *first = nullptr;
    for (const QPointer<EditView> &v : views_)
        if (v) {
            first = v;
            break;
        }
    applyChangeReporting(*this);
    applyIdleStyling(*this);
    if (first == notifier_ && first)
        return;
    for (auto &c : notifierConnections_)
        QObject::disconnect(c);
    // Changes made while no view was listened to went unseen.
    cssLookBack_.forget();
    notifier_ = first;
    if (!first)
        return;
    notifierConnections_[0] = connect(first->sci_, &QsciScintillaBase::SCN_MODIFIED, this, &EditDocument::onModified);
    notifierConnections_[1] =
        connect(first->sci_, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this, [this] { onSavePoint(false); });
    notifierConnections_[2] =
        connect(first->sci_, &QsciScintillaBase::SCN_SAVEPOINTREACHED, this, [this] { onSavePoint(true); });
}

void EditDocument::onModified(int position, int type, const char *, int length, int, int, int, int, int token, int)
{
    // Our own steps in the undo history, around a replaceRanges change.
    if (type & SB::SC_MOD_CONTAINER) {
        if (type & (SB::SC_PERFORMED_UNDO | SB::SC_PERFORMED_REDO))
            onReplaceStep(token, (type & SB::SC_PERFORMED_UNDO) != 0);
        return;
    }
    // A notice ahead of a change carries the position and length the change will have; nothing reads
    // the text between the notice and the change.
    const int inserted = g_changesAhead ? SB::SC_MOD_BEFOREINSERT : SB::SC_MOD_INSERTTEXT;
    const int deleted = g_changesAhead ? SB::SC_MOD_BEFOREDELETE : SB::SC_MOD_DELETETEXT;
    if ((type & (inserted | deleted)) && position < cssLookBack_.before)
        cssLookBack_.forget();
    if (type & inserted) {
        ++textVersion_;
        marks_.textInserted(position, length, (type & SB::SC_PERFORMED_UNDO) != 0);
        if (cssActive_)
            markCssDirty(position, position + length);
    } else if (type & deleted) {
        ++textVersion_;
        marks_.textDeleted(position, length);
        if (cssActive_)
            markCssDirty(position, position);
    } else {
        return;
    }
    if (!g_changesAhead) {
        emit textChanged();
        return;
    }
    // Our own edit calls and the views' event handlers send it as soon as the change is done; the queued
    // call is for the rest.
    auto &owing = owingDocuments();
    if (std::find(owing.begin(), owing.end(), this) != owing.end())
        return;
    owing.push_back(this);
    QMetaObject::invokeMethod(this, [this] { flushTextChanged(this); }, Qt::QueuedConnection);
}

void EditDocument::markCssDirty(intptr_t from, intptr_t to)
{
    if (cssDirtyFrom_ < 0) {
        cssDirtyFrom_ = from;
        cssDirtyTo_ = to;
    } else {
        // Keep one range that covers every edit since the last refresh.
        if (to >= cssDirtyFrom_ && from <= cssDirtyTo_)
            cssDirtyTo_ += to - from;
        cssDirtyFrom_ = std::min(cssDirtyFrom_, from);
        cssDirtyTo_ = std::max(cssDirtyTo_, to);
    }
    if (!cssPending_) {
        cssPending_ = true;
        QMetaObject::invokeMethod(this, &EditDocument::flushEmbeddedCss, Qt::QueuedConnection);
    }
}

void EditDocument::flushEmbeddedCss()
{
    cssPending_ = false;
    if (!cssActive_ || cssDirtyFrom_ < 0)
        return;
    const intptr_t from = cssDirtyFrom_, to = cssDirtyTo_;
    cssDirtyFrom_ = cssDirtyTo_ = -1;
    refreshEmbeddedCss(sci(), from, to, &cssLookBack_);
}

void EditDocument::updateEmbeddedCssState()
{
    const auto syntax = activeSyntaxScheme();
    const bool active = syntax && syntax->embedsCss;
    if (active == cssActive_)
        return;
    cssActive_ = active;
    cssLookBack_.forget();
    if (active) {
        markCssDirty(0, byteLength());
    } else {
        cssDirtyFrom_ = cssDirtyTo_ = -1;
        clearEmbeddedCss(sci());
    }
}

void EditDocument::onSavePoint(bool)
{
    const bool now = isModified();
    if (now != lastModified_) {
        lastModified_ = now;
        emit modifiedChanged(now);
    }
}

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

QString EditDocument::held(const QString &text) const
{
    return lineBreakPolicy_ == LineBreakPolicy::HoldCrLf ? normaliseLineBreaks(text, LineBreak::CrLf) : text;
}

void EditDocument::setLineBreakPolicy(LineBreakPolicy policy)
{
    lineBreakPolicy_ = policy;
    if (policy == LineBreakPolicy::HoldCrLf)
        setTypedLineBreak(LineBreak::CrLf);
}

void EditDocument::setTypedLineBreak(LineBreak lineBreak)
{
    if (lineBreakPolicy_ == LineBreakPolicy::HoldCrLf)
        lineBreak = LineBreak::CrLf;
    typedLineBreak_ = lineBreak;
    sci()->SendScintilla(SB::SCI_SETEOLMODE, eolModeOf(lineBreak));
    for (const QPointer<EditView> &v : views_)
        if (v)
            v->sci_->SendScintilla(SB::SCI_SETEOLMODE, eolModeOf(lineBreak));
}

void EditDocument::setBuiltInLexer(BuiltInLexer lexer)
{
    if (lexer == builtInLexer_)
        return;
    builtInLexer_ = lexer;
    emit appearanceChanged();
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

// --- state ---------------------------------------------------------------------------------------

bool EditDocument::isModified() const
{
    // A text still waiting for its view is as it was loaded; one no view shows is as the last one left it.
    if (forcedModified_ || textPending_)
        return forcedModified_;
    if (leftByAllViews_)
        return modifiedWhenLeft_;
    return sci()->SendScintilla(SB::SCI_GETMODIFY) != 0;
}

void EditDocument::setModified(bool modified)
{
    if (modified) {
        forcedModified_ = true;
    } else {
        forcedModified_ = false;
        if (!textPending_)  // else set when the text goes in
            sci()->SendScintilla(SB::SCI_SETSAVEPOINT);
    }
    onSavePoint(!modified);
}

void EditDocument::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    // A lock for the while (EditLock.h) stays on under the document's own state.
    sci()->SendScintilla(SB::SCI_SETREADONLY, (readOnly || isEditLocked(this)) ? 1 : 0);
    emit readOnlyChanged(readOnly);
}

void EditDocument::setWordSeparators(const QString &separators)
{
    if (separators == wordSeparators_)
        return;
    wordSeparators_ = separators;
    if (!textPending_)  // else given with the text
        sci()->SendScintilla(SB::SCI_SETWORDCHARS, 0ul, wordCharacters().constData());
    emit appearanceChanged();
}

QByteArray EditDocument::wordCharacters() const
{
    // Scintilla wants the word characters of the single-byte range; every byte >= 0x80 (all non-ASCII
    // characters in UTF-8) stays a word character.
    QByteArray chars;
    for (int c = 0x21; c < 0x80; ++c)
        if (!wordSeparators_.contains(QChar(c)))
            chars.append(static_cast<char>(c));
    for (int c = 0x80; c < 0x100; ++c)
        chars.append(static_cast<char>(c));
    return chars;
}

// --- schemes -------------------------------------------------------------------------------------

void EditDocument::copySchemesFrom(const EditDocument &other)
{
    colorSchemes_.copyFrom(other.colorSchemes_);
    syntaxSchemes_.copyFrom(other.syntaxSchemes_);
    updateEmbeddedCssState();
    emit appearanceChanged();
}

bool EditDocument::setColorScheme(const QString &name, QString *error)
{
    SchemeItem *item = colorSchemes_.find(name);
    if (!item || !item->isLoaded()) {
        if (error)
            *error = QStringLiteral("No color scheme named \"%1\" is loaded.").arg(name);
        return false;
    }
    ShownSchemes &shown = shownSchemes()[this];
    if (item->name() == colorSchemeName_ && item->color() == shown.color)
        return true;
    colorSchemeName_ = item->name();
    shown.color = item->color();
    emit appearanceChanged();
    return true;
}

bool EditDocument::setSyntaxScheme(const QString &name, QString *error)
{
    if (name.isEmpty()) {
        ShownSchemes &shown = shownSchemes()[this];
        if (syntaxSchemeName_.isEmpty() && !shown.syntax)
            return true;
        syntaxSchemeName_.clear();
        shown.syntax.reset();
        updateEmbeddedCssState();
        emit appearanceChanged();
        return true;
    }
    SchemeItem *item = syntaxSchemes_.find(name);
    if (!item || !item->isLoaded()) {
        if (error)
            *error = QStringLiteral("No syntax scheme named \"%1\" is loaded.").arg(name);
        return false;
    }
    ShownSchemes &shown = shownSchemes()[this];
    if (item->name() == syntaxSchemeName_ && item->syntax() == shown.syntax)
        return true;
    syntaxSchemeName_ = item->name();
    shown.syntax = item->syntax();
    updateEmbeddedCssState();
    emit appearanceChanged();
    return true;
}

std::shared_ptr<const ColorScheme> EditDocument::activeColorScheme() const
{
    SchemeItem *item = colorSchemeName_.isEmpty() ? nullptr : colorSchemes_.find(colorSchemeName_);
    return item ? item->color() : nullptr;
}

std::shared_ptr<const SyntaxScheme> EditDocument::activeSyntaxScheme() const
{
    SchemeItem *item = syntaxSchemeName_.isEmpty() ? nullptr : syntaxSchemes_.find(syntaxSchemeName_);
    return item ? item->syntax() : nullptr;
}

// --- marks ---------------------------------------------------------------------------------------

bool EditDocument::setMark(int number, int64_t offset)
{
    return marks_.set(number, positions_.positionFromOffset(offset));
}

int64_t EditDocument::markOffset(int number) const
{
    const intptr_t pos = marks_.position(number);
    return pos == PositionMarks::kNoPosition ? -1 : positions_.offsetFromPosition(pos);
}

// --- markers -------------------------------------------------------------------------------------

bool EditDocument::setBookmark(int number, int line)
{
    if (number < 0 || number >= kBookmarkCount || line < 0 || line >= lineCount())
        return false;
    QsciScintillaBase *s = sci();
    s->SendScintilla(SB::SCI_MARKERDELETEALL, kBookmarkMarkerFirst + number);
    return s->SendScintilla(SB::SCI_MARKERADD, line, kBookmarkMarkerFirst + number) >= 0;
}

void EditDocument::removeBookmark(int number)
{
    if (number >= 0 && number < kBookmarkCount)
        sci()->SendScintilla(SB::SCI_MARKERDELETEALL, kBookmarkMarkerFirst + number);
}

int EditDocument::bookmarkLine(int number) const
{
    if (number < 0 || number >= kBookmarkCount)
        return -1;
    return static_cast<int>(sci()->SendScintilla(SB::SCI_MARKERNEXT, 0, 1u << (kBookmarkMarkerFirst + number)));
}

int EditDocument::lineMarkKind(int line) const
{
    if (line < 0 || line >= lineCount())
        return kLineMarkNone;
    const unsigned mask = static_cast<unsigned>(sci()->SendScintilla(SB::SCI_MARKERGET, line));
    for (int k = 1; k <= kLineMarkKinds; ++k)
        if (mask & (1u << (kLineMarkerFirst + k - 1)))
            return k;
    return kLineMarkNone;
}

bool EditDocument::setLineMarkKind(int line, int kind)
{
    if (line < 0 || line >= lineCount() || kind < kLineMarkNone || kind > kLineMarkKinds)
        return false;
    QsciScintillaBase *s = sci();
    const intptr_t start = s->SendScintilla(SB::SCI_POSITIONFROMLINE, line);
    const intptr_t end = s->SendScintilla(SB::SCI_GETLINEENDPOSITION, line);
    for (int k = 1; k <= kLineMarkKinds; ++k) {
        s->SendScintilla(SB::SCI_MARKERDELETE, line, kLineMarkerFirst + k - 1);
        s->SendScintilla(SB::SCI_SETINDICATORCURRENT, kLineTextIndicatorFirst + k - 1);
        s->SendScintilla(SB::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start), static_cast<long>(end - start));
    }
    if (kind == kLineMarkNone)
        return true;
    s->SendScintilla(SB::SCI_MARKERADD, line, kLineMarkerFirst + kind - 1);
    // The text colour of a message line is an indicator over the line's text.
    s->SendScintilla(SB::SCI_SETINDICATORCURRENT, kLineTextIndicatorFirst + kind - 1);
    s->SendScintilla(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), static_cast<long>(end - start));
    return true;
}

void EditDocument::clearLineMarks()
{
    if (textPending_)
        return;  // the text, when it goes in, comes without any (see takePendingText)
    QsciScintillaBase *s = sci();
    const intptr_t len = s->SendScintilla(SB::SCI_GETLENGTH);
    for (int k = 1; k <= kLineMarkKinds; ++k) {
        s->SendScintilla(SB::SCI_MARKERDELETEALL, kLineMarkerFirst + k - 1);
        s->SendScintilla(SB::SCI_SETINDICATORCURRENT, kLineTextIndicatorFirst + k - 1);
        s->SendScintilla(SB::SCI_INDICATORCLEARRANGE, 0ul, static_cast<long>(len));
    }
}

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

namespace {

QByteArrayView lineBreakBytes(LineBreak lineBreak)
{
    return lineBreak == LineBreak::CrLf ? QByteArrayView("\r\n")
           : lineBreak == LineBreak::Lf ? QByteArrayView("\n")
                                        : QByteArrayView("\r");
}

// Where the breaks of a save stand: the lines that keep a break of their own, and the line the next
// break ends.
struct LineBreakPlan {
    std::vector<std::pair<int, LineBreak>> own;
    size_t next = 0;
    int64_t line = 0;
    QByteArrayView breakOf(QByteArrayView eol)
    {
        while (next < own.size() && own[next].first < line)
            ++next;
        const QByteArrayView bytes =
            next < own.size() && own[next].first == line ? lineBreakBytes(own[next].second) : eol;
        ++line;
        return bytes;
    }
};

// Line breaks of any kind in a slice made `eol`, or a line's own break where the plan keeps one (a
// slice never ends between a CR and its LF).
void convertLineBreaks(QByteArrayView slice, QByteArrayView eol, QByteArray &out, LineBreakPlan &plan)
{
    out.clear();
    out.reserve(slice.size() + slice.size() / 16 + 16);
    const char *p = slice.data(), *const stop = p + slice.size();
    while (p < stop) {
        const char *run = p;
        while (p < stop && *p != '\r' && *p != '\n')
            ++p;
        out.append(run, p - run);
        if (p == stop)
            break;
        out.append(plan.own.empty() ? eol : plan.breakOf(eol));
        p += (*p == '\r' && p + 1 < stop && p[1] == '\n') ? 2 : 1;
    }
}

// How many bytes of [p, stop) are `c`, eight at a time: a save of a CR LF page counts the CRs of all of
// it, which a byte at a time took about as long as turning the whole page into UTF-16.
qsizetype countByte(const char *p, const char *const stop, char c)
{
    constexpr uint64_t ones = 0x0101010101010101ull, low = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t pattern = ones * static_cast<unsigned char>(c);
    qsizetype n = 0;
    while (stop - p >= 8) {
        // One count a byte lane, added up before a lane could pass 255.
        uint64_t lanes = 0;
        for (int k = 0; k < 255 && stop - p >= 8; ++k, p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            const uint64_t t = word ^ pattern;
            // The high bit of each byte that is zero in t (no carry crosses a byte), moved to its low bit.
            lanes += (~(((t & low) + low) | t) >> 7) & ones;
        }
        // Pairs of lanes into 16-bit ones, then their sum (at most 8 * 255) in the top sixteen bits.
        const uint64_t pairs = (lanes & 0x00FF00FF00FF00FFull) + ((lanes >> 8) & 0x00FF00FF00FF00FFull);
        n += qsizetype((pairs * 0x0001000100010001ull) >> 48);
    }
    for (; p < stop; ++p)
        n += *p == c;
    return n;
}

// Whether every line break of a slice is `eol` already, so that it can be written as it is (a slice never
// ends between a CR and its LF): a page held with the breaks it is saved with is not copied line by line.
bool breaksAlready(QByteArrayView slice, QByteArrayView eol)
{
    const char *p = slice.data(), *const stop = p + slice.size();
    if (eol == QByteArrayView("\n"))
        return !std::memchr(p, '\r', size_t(slice.size()));
    if (eol == QByteArrayView("\r"))
        return !std::memchr(p, '\n', size_t(slice.size()));
    qsizetype feeds = 0;
    for (const char *q = p; q < stop && (q = static_cast<const char *>(std::memchr(q, '\n', size_t(stop - q)))); ++q) {
        if (q == p || q[-1] != '\r')
            return false;
        ++feeds;
    }
    return countByte(p, stop, '\r') == feeds;
}

SaveProgress &saveProgress()
{
    static SaveProgress progress;
    return progress;
}

// Line breaks in UTF-8 bytes (CR LF, LF and a lone CR each count one).
int64_t lineBreaksIn(QByteArrayView bytes)
{
    int64_t n = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++n;
    return n;
}

// Turns the text's UTF-8 slices (whole characters, line breaks converted) into a file's bytes, appended
// to `out`; `at` is where the slice starts in the editor's text. Called once more at the end with `last`
// set and no slice. False refuses the save; `why` then says why.
using Utf8SliceEncoder =
    std::function<bool(QByteArrayView slice, intptr_t at, bool last, QByteArray &out, QString *why)>;

// The one save loop: the text read in slices from the editor's buffer, bytes that are no UTF-8 mended
// into the replacement characters the text shows, the line breaks converted, then either written as
// they are (UTF-8, no encoder), handed on as UTF-8 to a code page's conversion, or handed to a program's
// own encoder as UTF-16 pieces of whole characters. Each try of the writer (it may have to start again
// through a named file) gets an encoder of its own.
bool writeSlices(const EditDocument &document, const QString &path, QByteArrayView prefix,
                 std::optional<LineBreak> lineBreak, const std::function<TextPieceEncoder()> &makeEncoder,
                 const std::function<Utf8SliceEncoder()> &makeUtf8Encoder, QString *error, qsizetype sliceBytes)
{
    const QByteArrayView eol = lineBreak ? lineBreakBytes(*lineBreak) : QByteArrayView();
    // Saved with its own (first) break, a file of mixed breaks keeps each line's: only the lines it did
    // not have take `lineBreak`. Another break is a conversion, and every line takes it.
    const std::vector<std::pair<int, LineBreak>> own = lineBreak && document.fileLineBreak() == lineBreak
                                                           ? document.ownLineBreaks()
                                                           : std::vector<std::pair<int, LineBreak>>();
    return WriteFileSafelyFrom(
        path,
        [&](const FileByteSink &put, QString *why) {
            if (!prefix.isEmpty() && !put(prefix))
                return false;
            const TextPieceEncoder encode = makeEncoder ? makeEncoder() : TextPieceEncoder();
            const Utf8SliceEncoder encodeUtf8 = makeUtf8Encoder ? makeUtf8Encoder() : Utf8SliceEncoder();
            // The pieces made on the way stay the size of a slice whatever the size of the text.
            QByteArray mended, converted, bytes;
            QString wide;
            bool refused = false;
            LineBreakPlan plan{own};
            const qint64 total = qint64(document.sci()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
            qint64 done = 0;
            const SaveProgress progress = saveProgress();
            const auto writeSlice = [&](QByteArrayView slice) {
                if (firstInvalidUtf8(slice.data(), size_t(slice.size())) >= 0) {
                    mended = utf8ToQString(slice).toUtf8();
                    slice = mended;
                }
                // Lines that keep a break of their own are counted through the plan, so only a page of
                // one kind of break may pass a slice through unconverted.
                if (lineBreak && (!plan.own.empty() || !breaksAlready(slice, eol))) {
                    convertLineBreaks(slice, eol, converted, plan);
                    slice = converted;
                }
                if (encodeUtf8) {
                    bytes.resize(0);  // keeps its room for the next slice
                    if (!encodeUtf8(slice, intptr_t(done), false, bytes, why)) {
                        refused = true;
                        return false;
                    }
                    return bytes.isEmpty() || put(bytes);
                }
                if (!encode)
                    return put(slice);
                wide = utf8ToQString(slice);
                bytes.resize(0);
                if (!encode(wide, false, bytes, why)) {
                    refused = true;
                    return false;
                }
                return bytes.isEmpty() || put(bytes);
            };
            const bool read = document.readUtf8Slices(sliceBytes, [&](QByteArrayView slice) {
                const bool written = writeSlice(slice);
                // Told once the slice is done with: whatever runs meanwhile may move the editor's buffer.
                done += slice.size();
                if (written && progress && done < total)
                    progress(done, total);
                return written;
            });
            if (!read || refused)
                return false;
            if (encode || encodeUtf8) {
                bytes.resize(0);
                if (encode ? !encode(QStringView(), true, bytes, why)
                           : !encodeUtf8(QByteArrayView(), intptr_t(total), true, bytes, why))
                    return false;
                if (!bytes.isEmpty() && !put(bytes))
                    return false;
            }
            return true;
        },
        error);
}

}  // namespace

SaveProgressScope::SaveProgressScope(SaveProgress progress) : previous_(std::move(saveProgress()))
{
    saveProgress() = std::move(progress);
}

SaveProgressScope::~SaveProgressScope()
{
    saveProgress() = std::move(previous_);
}

bool writeTextToFile(const EditDocument &document, const QString &path, QByteArrayView prefix,
                     std::optional<LineBreak> lineBreak, const std::function<TextPieceEncoder()> &makeEncoder,
                     QString *error, qsizetype sliceBytes)
{
    return writeSlices(document, path, prefix, lineBreak, makeEncoder, {}, error, sliceBytes);
}

bool readTextPieces(const EditDocument &document, qsizetype sliceBytes,
                    const std::function<bool(QStringView piece)> &take)
{
    QString wide;
    return document.readUtf8Slices(sliceBytes, [&](QByteArrayView slice) {
        wide = utf8ToQString(slice);
        return take(wide);
    });
}

bool textFitsCodePage(const EditDocument &document, int codePage)
{
    const int cp = resolveCodePage(codePage);
    if (!isCodePageSupported(cp))
        return false;
    // The editor's text is Unicode (bytes it could not read are U+FFFD): a Unicode page holds it all.
    if (cp == codepage::Utf8 || cp == codepage::Utf16LE || cp == codepage::Utf16BE || cp == codepage::Utf32LE ||
        cp == codepage::Utf32BE || cp == codepage::Utf7)
        return true;
    // Whether a character fits does not hang on the ones around it, so a page that holds ASCII needs only
    // the others tried: the runs of bytes from 0x80 up are whole characters (a slice never ends inside
    // one), gathered with a blank between runs and converted once a slice.
    char16_t ascii[127];
    for (char16_t c = 1; c < 128; ++c)
        ascii[c - 1] = c;
    const bool holdsAscii = canEncode(cp, ascii, std::size(ascii));
    QByteArray others;
    QString wide;
    return document.readUtf8Slices(kSaveSliceBytes, [&](QByteArrayView slice) {
        if (!holdsAscii) {
            wide = utf8ToQString(slice);
            return canEncode(cp, reinterpret_cast<const char16_t *>(wide.utf16()), size_t(wide.size()));
        }
        others.clear();
        const char *p = slice.data(), *const stop = p + slice.size();
        while (p < stop) {
            // Eight ASCII bytes at a time.
            while (stop - p >= 8) {
                uint64_t word;
                std::memcpy(&word, p, 8);
                if (word & 0x8080808080808080ull)
                    break;
                p += 8;
            }
            while (p < stop && static_cast<unsigned char>(*p) < 0x80)
                ++p;
            const char *run = p;
            while (p < stop && static_cast<unsigned char>(*p) >= 0x80)
                ++p;
            if (p > run) {
                others.append(run, p - run);
                others.append(' ');
            }
        }
        if (others.isEmpty())
            return true;
        wide = utf8ToQString(others);
        return canEncode(cp, reinterpret_cast<const char16_t *>(wide.utf16()), size_t(wide.size()));
    });
}

bool writeTextToFile(const EditDocument &document, const QString &path, int codePage, QByteArrayView prefix,
                     std::optional<LineBreak> lineBreak, QString *error, qsizetype sliceBytes, bool *unwritable)
{
    if (unwritable)
        *unwritable = false;
    const int cp = resolveCodePage(codePage);
    if (!isCodePageSupported(cp)) {
        if (error)
            *error = QStringLiteral("code page %1 is not supported").arg(cp);
        return false;
    }
    if (cp == codepage::Utf8)
        return writeSlices(document, path, prefix, lineBreak, {}, {}, error, sliceBytes);
    // A converted slice makes a buffer of its own (the bytes written, up to twice the slice for UTF-16,
    // and for a page converted through UTF-16 that and the page's bytes): smaller slices keep them a small
    // part of a big page.
    sliceBytes = std::min(sliceBytes, kEncodedSliceBytes);
    const auto makeEncoder = [cp, &document, unwritable]() -> Utf8SliceEncoder {
        // One conversion for the whole text, fed the editor's UTF-8 a slice at a time: a page that keeps
        // state between characters carries it over the slices' borders, and the characters the page cannot
        // hold are found in the same pass.
        struct State {
            PieceEncoder encoder;
            int64_t bytesBefore = 0;
            // The first character the code page cannot hold, and its line; the rest are only counted.
            char32_t refused = 0;
            int64_t refusedLine = 0;
            explicit State(int cp) : encoder(cp) {}
        };
        auto state = std::make_shared<State>(cp);
        return [state, cp, &document, unwritable](QByteArrayView slice, intptr_t at, bool last, QByteArray &out,
                                                  QString *why) {
            State &st = *state;
            const int64_t lostBefore = st.encoder.report().substituted;
            const qsizetype kept = out.size();
            if (!st.encoder.encodeUtf8(slice.data(), size_t(slice.size()), out, last))
                return false;
            const ConversionReport &report = st.encoder.report();
            if (lostBefore == 0 && report.substituted > 0) {
                // The line is the editor's line of the slice's start and the breaks before the character.
                const qsizetype in = qsizetype(std::clamp<int64_t>(report.firstIndex - st.bytesBefore, 0, slice.size()));
                const int64_t firstLine = int64_t(
                    document.sci()->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at)));
                st.refusedLine = firstLine + lineBreaksIn(slice.first(in)) + 1;
                st.refused = in < slice.size() ? utf8ToQString(slice.sliced(in, std::min<qsizetype>(4, slice.size() - in))).toUcs4().value(0) : 0;
            }
            st.bytesBefore += slice.size();
            if (last && report.substituted > 0) {
                if (unwritable)
                    *unwritable = true;
                if (why)
                    *why = QStringLiteral("%1 character(s) cannot be written in code page %2; the first is U+%3 on "
                                          "line %4")
                               .arg(report.substituted)
                               .arg(cp)
                               .arg(QString::number(static_cast<uint>(st.refused), 16)
                                        .toUpper()
                                        .rightJustified(4, u'0'))
                               .arg(st.refusedLine);
                return false;
            }
            // Once a character is refused the file is not kept: the rest is only counted.
            if (report.substituted > 0)
                out.resize(kept);
            return true;
        };
    };
    return writeSlices(document, path, prefix, lineBreak, {}, makeEncoder, error, sliceBytes);
}

bool writeUtf8ToFile(const EditDocument &document, const QString &path, QByteArrayView prefix,
                     std::optional<LineBreak> lineBreak, QString *error)
{
    return writeTextToFile(document, path, codepage::Utf8, prefix, lineBreak, error);
}

bool EditDocument::saveToFile(const QString &path, int codePage, bool signature, LineBreak lineBreak,
                              QString *error, QString *unwritable) const
{
    if (unwritable)
        unwritable->clear();
    if (codePage < 0) {
        codePage = systemAnsiCodePage();
        signature = false;
    }
    if (!rereadError_.isEmpty()) {
        if (error)
            *error = rereadError_;
        return false;
    }
    if (unreadableLine_ > 0) {
        if (error)
            *error = QStringLiteral("Cannot save \"%1\": line %2 holds bytes that code page %3 could not read; "
                                    "saving would write replacement characters in their place")
                         .arg(path)
                         .arg(unreadableLine_)
                         .arg(codePage_);
        return false;
    }
    // Written from the editor's buffer in slices, the line breaks and the code page converted on the way.
    QString why;
    bool refused = false;
    const std::string_view mark = signature ? byteOrderMark(resolveCodePage(codePage)) : std::string_view();
    if (!writeTextToFile(*this, path, codePage, QByteArrayView(mark.data(), qsizetype(mark.size())), lineBreak,
                         &why, kSaveSliceBytes, &refused)) {
        if (refused && unwritable)
            *unwritable = why;
        if (error)
            *error = QStringLiteral("Cannot save \"%1\": %2").arg(path, why);
        return false;
    }
    return true;
}

}  // namespace platform
