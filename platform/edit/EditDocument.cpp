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

}  // namespace platform
