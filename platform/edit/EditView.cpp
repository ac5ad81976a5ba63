// Edit views: showing shared documents, applying schemes, markers, folding and key bindings.
#include "EditView.h"

#include "EditLineCommands.h"

#include "EditDocument.h"
#include "EditLock.h"
#include "EmbeddedCss.h"
#include "EditWidget.h"
#include "SchemeLexer.h"
#include "EditViewPrivate.h"

#include <Qsci/qscicommandset.h>
#include <Qsci/qsciglobal.h>
#include <Qsci/qscilexerbatch.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerperl.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexerpython.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciprinter.h>

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPainter>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <climits>
#include <cmath>
#include <utility>

namespace platform {

namespace {
// Every style in the one font of the text (its face and size; weight and slant stay the lexer's). Styles a
// lexer does not describe, and the brace, control-character, indent-guide and call-tip styles, would
// otherwise keep the engine's own default face, a proportional one; without a lexer the styles of the
// lexer before stay as it left them until the text is restyled. The line numbers keep the margins' font.
void setFontOfEveryStyle(QsciScintillaBase *sci, const QFont &font)
{
    const QByteArray face = font.family().toUtf8();
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    const long size = std::lround(points * SB::SC_FONT_SIZE_MULTIPLIER);
    for (unsigned long style = 0; style <= SB::STYLE_MAX; ++style) {
        if (style == SB::STYLE_LINENUMBER)
            continue;
        sci->SendScintilla(SB::SCI_STYLESETFONT, style, face.constData());
        sci->SendScintilla(SB::SCI_STYLESETSIZEFRACTIONAL, style, size);
    }
}

QPointer<EditView> g_worker;
int g_nextFlashSlot = 0;
bool g_workerGone = false;

void deleteWorker()
{
    g_workerGone = true;
    delete g_worker.data();
}

// Word wrapping held off while a view changes its document or its lexer. With wrapping on, the widget
// measures every line of the document on either change to know its wrapped height (seconds on a big
// page); set while wrapping is off and wrapping turned back on afterwards, it wraps the lines shown
// first and the rest in idle time. What the user sees is the same: with `keepTop` the line at the top
// (and the part of it when it is wrapped) stays there.
class WrapPause {
public:
    WrapPause(EditWidget *sci, bool keepTop) : sci_(sci), mode_(sci->SendScintilla(SB::SCI_GETWRAPMODE))
    {
        if (mode_ == SB::SC_WRAP_NONE)
            return;
        if (keepTop) {
            const long first = sci_->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE);
            topLine_ = sci_->SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(first));
            subLine_ = first - sci_->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(topLine_));
        }
        sci_->SendScintilla(SB::SCI_SETWRAPMODE, static_cast<unsigned long>(SB::SC_WRAP_NONE));
    }
    ~WrapPause()
    {
        if (mode_ == SB::SC_WRAP_NONE)
            return;
        sci_->SendScintilla(SB::SCI_SETWRAPMODE, static_cast<unsigned long>(mode_));
        if (topLine_ >= 0) {
            // The lines above are wrapped again in idle time; the widget keeps the top line in place
            // while it does.
            sci_->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE,
                                static_cast<unsigned long>(sci_->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(topLine_)) + subLine_));
        }
        sci_->buildDisplayTableSoon();
    }
    WrapPause(const WrapPause &) = delete;
    WrapPause &operator=(const WrapPause &) = delete;

private:
    EditWidget *sci_;
    long mode_;
    long topLine_ = -1;
    long subLine_ = 0;
};

}  // namespace

// --- the view ------------------------------------------------------------------------------------------

EditView::EditView(QWidget *parent) : QWidget(parent), sci_(new EditWidget(this, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sci_);
    setFocusProxy(sci_);
    connect(sci_, &QsciScintilla::cursorPositionChanged, this, &EditView::cursorPositionChanged);
    connect(sci_, &QsciScintilla::modificationChanged, this, &EditView::modificationChanged);
    sci_->reportChanges(SB::SC_MODEVENTMASKALL, false);
    connect(sci_, &QsciScintillaBase::SCN_CHARADDED, this, &EditView::characterAdded);
    connect(sci_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        followCaretLineOverMarks(sci_, flashSlot_);
        if (braceMatching_ && (updated & (SB::SC_UPDATE_CONTENT | SB::SC_UPDATE_SELECTION)))
            matchBraces((updated & SB::SC_UPDATE_CONTENT) != 0);
    });
    connect(sci_, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char *, int, int, int, int, int, int, int) {
                if (type & (SB::SC_MOD_CHANGEMARKER | SB::SC_MOD_INSERTTEXT | SB::SC_MOD_DELETETEXT))
                    followCaretLineOverMarks(sci_, flashSlot_);
            });
    connect(sci_, &QsciScintillaBase::SCN_MODIFYATTEMPTRO, this, [this] { noteEditRefused(document_.data()); });

    baseFont_ = sci_->font();
    sci_->setUtf8(true);
    sci_->setEolMode(QsciScintilla::EolWindows);
    sci_->setAutoCompletionSource(QsciScintilla::AcsNone);
    // Until a document arrives (its size decides: see applyIdleStyling).
    sci_->SendScintilla(SB::SCI_SETIDLESTYLING, SB::SC_IDLESTYLING_AFTERVISIBLE);

    // Bookmarks show their digit in the symbol margin.
    for (int n = 0; n < kBookmarkCount; ++n)
        sci_->markerDefine(static_cast<char>('0' + n), kBookmarkMarkerFirst + n);
    sci_->setMarginType(kSymbolMargin, QsciScintilla::SymbolMargin);
    sci_->setMarginMarkerMask(kSymbolMargin, ((1 << kBookmarkCount) - 1) | (1 << kLineBookmarkMarker));
    sci_->markerDefine(QsciScintilla::Bookmark, kLineBookmarkMarker);
    sci_->setMarkerBackgroundColor(QColor(0x3C, 0x78, 0xD8), kLineBookmarkMarker);
    sci_->setMarkerForegroundColor(QColor(0x1E, 0x3C, 0x6C), kLineBookmarkMarker);
    sci_->setMarginMarkerMask(0, 0);
    sci_->setMarginMarkerMask(kFoldMargin, SB::SC_MASK_FOLDERS);

    // Message lines and the flashed line: a line background and a text colour.
    for (int k = 0; k < kLineMarkKinds; ++k) {
        sci_->SendScintilla(SB::SCI_MARKERDEFINE, static_cast<unsigned long>(kLineMarkerFirst + k), static_cast<long>(SB::SC_MARK_BACKGROUND));
        sci_->SendScintilla(SB::SCI_INDICSETSTYLE, static_cast<unsigned long>(kLineTextIndicatorFirst + k), static_cast<long>(SB::INDIC_TEXTFORE));
    }
    flashSlot_ = g_nextFlashSlot++ % kFlashSlots;
    for (int slot = 0; slot < kFlashSlots; ++slot) {
        const bool own = slot == flashSlot_;
        sci_->SendScintilla(SB::SCI_MARKERDEFINE, static_cast<unsigned long>(kFlashMarkerFirst + slot),
                      static_cast<long>(own ? SB::SC_MARK_BACKGROUND : SB::SC_MARK_EMPTY));
        sci_->SendScintilla(SB::SCI_INDICSETSTYLE, static_cast<unsigned long>(kFlashTextIndicatorFirst + slot),
                      static_cast<long>(own ? SB::INDIC_TEXTFORE : SB::INDIC_HIDDEN));
        // The slot's matched and unmatched braces.
        for (int k = 0; k < 2; ++k)
            sci_->SendScintilla(SB::SCI_INDICSETSTYLE, static_cast<unsigned long>(kBraceIndicatorFirst + 2 * slot + k),
                                static_cast<long>(own ? SB::INDIC_TEXTFORE : SB::INDIC_HIDDEN));
    }
    // A file's own line breaks are kept on markers that no margin shows.
    for (int k = 0; k < kLineBreakMarkerCount; ++k)
        sci_->SendScintilla(SB::SCI_MARKERDEFINE, static_cast<unsigned long>(kLineBreakMarkerFirst + k),
                            static_cast<long>(SB::SC_MARK_EMPTY));
    setLineMarkColors(kLineMarkError, QColor(0xFF, 0xD0, 0xD0), Qt::black);
    setLineMarkColors(kLineMarkWarning, QColor(0xFF, 0xF0, 0xB0), Qt::black);
    setLineMarkColors(kLineMarkComment, QColor(0xD8, 0xF0, 0xD8), Qt::black);
    setFlashColors(QColor(0xC0, 0xD8, 0xFF), Qt::black);
    sci_->setFolding(QsciScintilla::BoxedTreeFoldStyle, kFoldMargin);
    // Typing past the right edge of a line that is not wrapped scrolls the view sideways, and the widget
    // scrolls by repainting all of it. By default it moves just far enough to bring the caret back, so
    // every few keys repaint the whole view; moving three times as far leaves room for many more keys.
    sci_->SendScintilla(SB::SCI_SETXCARETPOLICY, static_cast<unsigned long>(SB::CARET_SLOP | SB::CARET_EVEN | SB::CARET_JUMPS), 50L);
}

EditView::~EditView()
{
    sci_->shownDocument = nullptr;
    if (document_)
        document_->viewDetached(this);
}

EditView *EditView::worker()
{
    if (!g_worker) {
        auto *w = new EditView;
        w->worker_ = true;
        w->setAttribute(Qt::WA_DontShowOnScreen);
        g_worker = w;
        // Widgets must go before the application object does.
        if (!g_workerGone && QCoreApplication::instance())
            qAddPostRoutine(deleteWorker);
        g_workerGone = false;
    }
    return g_worker;
}

void EditView::setEditDocument(EditDocument *document)
{
    if (document == document_ && document)
        return;
    const WrapPause pause(sci_, false);
    if (document_) {
        markBraces(-1, -1, false, true);
        QObject::disconnect(appearanceConnection_);
        EditDocument *old = document_;
        document_ = nullptr;
        old->viewDetached(this);
    }
    document_ = document;
    sci_->shownDocument = document;
    if (document) {
        sci_->setDocument(document->qsciDocument());
        document->viewAttached(this);
        // The line break Enter types is the document's; the widget takes its own on a new document.
        const LineBreak typed = document->typedLineBreak();
        sci_->SendScintilla(SB::SCI_SETEOLMODE, typed == LineBreak::Lf   ? SB::SC_EOL_LF
                                                : typed == LineBreak::Cr ? SB::SC_EOL_CR
                                                                         : SB::SC_EOL_CRLF);
        if (!worker_)
            appearanceConnection_ =
                connect(document, &EditDocument::appearanceChanged, this, &EditView::applyAppearance);
    } else {
        sci_->setDocument(QsciDocument());
        sci_->setUtf8(true);
        sci_->SendScintilla(SB::SCI_SETEOLMODE, SB::SC_EOL_CRLF);
        // A blank document of the view's own: the editor reports its changes itself.
        sci_->reportChanges(SB::SC_MODEVENTMASKALL, false);
    }
    if (tabWidth_ > 0)
        sci_->setTabWidth(tabWidth_);
    if (indentationWidth_ >= 0)
        sci_->setIndentationWidth(indentationWidth_);
    if (useTabs_ >= 0)
        sci_->setIndentationsUseTabs(useTabs_ == 1);
    if (tabIndents_ >= 0)
        sci_->setTabIndents(tabIndents_ == 1);
    // The worker never paints: the document's lexer stays as the showing views set it.
    if (!worker_) {
        applyAppearance();
        followCaretLineOverMarks(sci_, flashSlot_);
        emit documentShown(document);
    }
}

void EditWidget::reportChanges(long eventMask, bool fromDocument)
{
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(eventMask));
    QObject::disconnect(textChangedConnection_);
    if (fromDocument && shownDocument)
        textChangedConnection_ = connect(shownDocument, &EditDocument::textChanged, owner_, &EditView::textChanged);
    else
        textChangedConnection_ = connect(this, &QsciScintilla::textChanged, owner_, &EditView::textChanged);
}

SchemeLexer *EditView::lexerFor(const std::shared_ptr<const SyntaxScheme> &syntax,
                                const std::shared_ptr<const ColorScheme> &color)
{
    const QPair<const void *, const void *> key(syntax.get(), color.get());
    SchemeLexer *&lexer = lexers_[key];
    if (!lexer) {
        lexer = new SchemeLexer(syntax, color, this);
        keepAlive_.push_back(syntax);
        if (color)
            keepAlive_.push_back(color);
    }
    return lexer;
}

void EditView::applyAppearance()
{
    const WrapPause pause(sci_, true);
    std::shared_ptr<const SyntaxScheme> syntax = document_ ? document_->activeSyntaxScheme() : nullptr;
    if (syntax) {
        SchemeLexer *lexer = lexerFor(syntax, document_->activeColorScheme());
        lexer->applyBaseStyle(baseText_, baseBackground_, baseFont_);
        sci_->setLexer(lexer);
    } else if (QsciLexer *lexer = builtInLexer(document_ ? document_->builtInLexer() : BuiltInLexer::None)) {
        // Every style of the lexer in the base font: QsciScintilla::setFont does nothing while a lexer
        // is set, so the font goes to the lexer itself.
        lexer->setDefaultFont(baseFont_);
        lexer->setFont(baseFont_, -1);
        // Paper and plain text from the view's own colours, as the scheme lexers have them: a built-in
        // lexer takes its paper from the desktop palette but gives its text fixed colours, which under a
        // dark desktop theme is black on dark grey. Its syntax colours stay; style 0 is every built-in
        // lexer's plain text.
        lexer->setDefaultColor(baseText_);
        lexer->setDefaultPaper(baseBackground_);
        lexer->setPaper(baseBackground_, -1);
        lexer->setColor(baseText_, 0);
        sci_->setLexer(lexer);
        setFontOfEveryStyle(sci_, baseFont_);
    } else {
        sci_->setLexer(nullptr);
        // Without a lexer the editor waits for its owner to style the text, and its idle styling asks
        // again and again for text nobody styles: a timer firing without pause for as long as the text
        // is shown. The null lexer styles it all as plain text at once.
        sci_->SendScintilla(SB::SCI_SETLEXER, SB::SCLEX_NULL);
        sci_->setColor(baseText_);
        sci_->setPaper(baseBackground_);
        sci_->setFont(baseFont_);
        setFontOfEveryStyle(sci_, baseFont_);
    }
    // CSS inside <style> blocks: text colours of the colour scheme's classes.
    const std::shared_ptr<const ColorScheme> color = document_ ? document_->activeColorScheme() : nullptr;
    for (int k = 0; k < kCssIndicatorCount; ++k) {
        const SchemeClass *c = color ? color->find(QString::fromLatin1(kCssIndicatorClasses[k])) : nullptr;
        sci_->SendScintilla(SB::SCI_INDICSETSTYLE, static_cast<unsigned long>(kCssIndicatorFirst + k),
                      static_cast<long>(SB::INDIC_TEXTFORE));
        sci_->SendScintilla(SB::SCI_INDICSETFORE, static_cast<unsigned long>(kCssIndicatorFirst + k),
                      c && c->foreground ? *c->foreground : baseText_);
    }
    // Setting a lexer resets the word characters; the document's separators win.
    if (document_)
        sci_->SendScintilla(SB::SCI_SETWORDCHARS, 0ul, document_->wordCharacters().constData());
    // Another document or another font: the line numbers may need another width.
    lineNumberDigits_ = 0;
    fitLineNumberMargin();
    fitLayoutCache();
}

QsciLexer *EditView::builtInLexer(BuiltInLexer kind)
{
    if (kind == BuiltInLexer::None)
        return nullptr;
    QObject *&made = builtInLexers_[static_cast<int>(kind)];
    if (!made) {
        switch (kind) {
        case BuiltInLexer::None: break;
        case BuiltInLexer::Html: made = new QsciLexerHTML(this); break;
        case BuiltInLexer::Xml: made = new QsciLexerXML(this); break;
        case BuiltInLexer::Css: made = new QsciLexerCSS(this); break;
        case BuiltInLexer::JavaScript: made = new QsciLexerJavaScript(this); break;
        case BuiltInLexer::Sql: made = new QsciLexerSQL(this); break;
        case BuiltInLexer::Perl: made = new QsciLexerPerl(this); break;
        case BuiltInLexer::Python: made = new QsciLexerPython(this); break;
        case BuiltInLexer::Batch: made = new QsciLexerBatch(this); break;
        case BuiltInLexer::Properties: made = new QsciLexerProperties(this); break;
        }
    }
    return static_cast<QsciLexer *>(made);
}

void EditView::setBaseStyle(const QColor &text, const QColor &background, const QFont &font)
{
    baseText_ = text;
    baseBackground_ = background;
    baseFont_ = font;
    if (!worker_)
        applyAppearance();
}

void EditView::setLineMarkColors(int kind, const QColor &background, const QColor &text)
{
    if (kind < 1 || kind > kLineMarkKinds)
        return;
    sci_->SendScintilla(SB::SCI_MARKERSETBACK, kLineMarkerFirst + kind - 1, background);
    sci_->SendScintilla(SB::SCI_INDICSETFORE, kLineTextIndicatorFirst + kind - 1, text);
}


int64_t EditView::caretOffset() const
{
    if (!document_)
        return 0;
    return document_->positions().offsetFromPosition(sci_->SendScintilla(SB::SCI_GETCURRENTPOS));
}

void EditView::setCaretOffset(int64_t offset)
{
    if (!document_)
        return;
    sci_->SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(document_->positions().positionFromOffset(offset)));
    if (sci_->wrapsLazily())
        sci_->keepCaretShown();
    // Up and down (also with Shift) go on from this column, not from where the user last put the caret.
    sci_->SendScintilla(SB::SCI_CHOOSECARETX);
}

void EditView::selectionOffsets(int64_t &anchor, int64_t &caret) const
{
    if (!document_) {
        anchor = caret = 0;
        return;
    }
    anchor = document_->positions().offsetFromPosition(sci_->SendScintilla(SB::SCI_GETANCHOR));
    caret = document_->positions().offsetFromPosition(sci_->SendScintilla(SB::SCI_GETCURRENTPOS));
}

void EditView::setSelectionOffsets(int64_t anchor, int64_t caret)
{
    if (!document_)
        return;
    const EditPositions &pos = document_->positions();
    sci_->SendScintilla(SB::SCI_SETSEL, static_cast<unsigned long>(pos.positionFromOffset(anchor)),
                  static_cast<long>(pos.positionFromOffset(caret)));
    if (sci_->wrapsLazily())
        sci_->keepCaretShown();
    sci_->SendScintilla(SB::SCI_CHOOSECARETX);
}

EditViewState EditView::saveState() const
{
    EditViewState state;
    selectionOffsets(state.anchor, state.caret);
    state.firstVisibleLine =
        static_cast<int>(sci_->SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, sci_->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE)));
    state.xOffset = static_cast<int>(sci_->SendScintilla(SB::SCI_GETXOFFSET));
    const int lines = static_cast<int>(sci_->SendScintilla(SB::SCI_GETLINECOUNT));
    for (int line = 0; line < lines; ++line)
        if ((sci_->SendScintilla(SB::SCI_GETFOLDLEVEL, line) & SB::SC_FOLDLEVELHEADERFLAG) && !sci_->SendScintilla(SB::SCI_GETFOLDEXPANDED, line))
            state.foldedLines.push_back(line);
    return state;
}

void EditView::restoreState(const EditViewState &state)
{
    if (!state.foldedLines.empty()) {
        sci_->SendScintilla(SB::SCI_COLOURISE, 0ul, -1L);
        const int lines = static_cast<int>(sci_->SendScintilla(SB::SCI_GETLINECOUNT));
        for (int line : state.foldedLines)
            if (line < lines && (sci_->SendScintilla(SB::SCI_GETFOLDLEVEL, line) & SB::SC_FOLDLEVELHEADERFLAG))
                sci_->SendScintilla(SB::SCI_FOLDLINE, static_cast<unsigned long>(line), static_cast<long>(SB::SC_FOLDACTION_CONTRACT));
    }
    setSelectionOffsets(state.anchor, state.caret);
    sci_->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, sci_->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, state.firstVisibleLine));
    sci_->SendScintilla(SB::SCI_SETXOFFSET, state.xOffset);
    // The editor tells of a caret move only when it paints, and a view restored with its updates off (a
    // tool's new version of the text) may never have told: the position shown beside it must follow now.
    emit cursorPositionChanged();
}

// --- finding the view of a widget ---------------------------------------------------------------------

EditView *EditView::of(const QObject *object)
{
    if (auto *view = qobject_cast<EditView *>(const_cast<QObject *>(object)))
        return view;
    if (auto *widget = qobject_cast<EditWidget *>(const_cast<QObject *>(object)))
        return widget->owner();
    return nullptr;
}

void EditView::installEditorEventFilter(QObject *filter)
{
    sci_->installEventFilter(filter);
}

void EditView::removeEditorEventFilter(QObject *filter)
{
    sci_->removeEventFilter(filter);
}

QFont EditView::textFont() const
{
    QFont font;
    // Style 0 (plain text with or without a lexer): its face and size as Scintilla draws them.
    QByteArray face(256, '\0');
    sci_->SendScintilla(SB::SCI_STYLEGETFONT, 0ul, face.data());
    font.setFamily(QString::fromUtf8(face.constData()));
    font.setPointSize(static_cast<int>(sci_->SendScintilla(SB::SCI_STYLEGETSIZE, 0ul)));
    return font;
}

std::vector<QFont> EditView::textStyleFonts() const
{
    std::vector<QFont> fonts;
    for (unsigned long style = 0; style <= SB::STYLE_MAX; ++style) {
        if (style == SB::STYLE_LINENUMBER)
            continue;
        QByteArray face(256, '\0');
        sci_->SendScintilla(SB::SCI_STYLEGETFONT, style, face.data());
        QFont font;
        font.setFamily(QString::fromUtf8(face.constData()));
        font.setPointSizeF(double(sci_->SendScintilla(SB::SCI_STYLEGETSIZEFRACTIONAL, style)) / SB::SC_FONT_SIZE_MULTIPLIER);
        fonts.push_back(font);
    }
    return fonts;
}

// --- caret, selection and text --------------------------------------------------------------------------

LineCharacter EditView::caretLineCharacter() const
{
    if (!document_)
        return {0, 0};
    return document_->positions().lineCharacterFromPosition(sci_->SendScintilla(SB::SCI_GETCURRENTPOS));
}

bool EditView::hasSelectedText() const
{
    return sci_->hasSelectedText();
}

QString EditView::selectedText() const
{
    return sci_->selectedText();
}

void EditView::replaceSelection(const QString &text)
{
    sci_->beginUndoAction();
    sci_->replaceSelectedText(text);
    sci_->endUndoAction();
}

int EditView::selectionStartColumn() const
{
    const long start = sci_->SendScintilla(SB::SCI_GETSELECTIONSTART);
    return static_cast<int>(sci_->SendScintilla(SB::SCI_GETCOLUMN, static_cast<unsigned long>(start)));
}

void EditView::insertAtCaret(const QString &text)
{
    sci_->insert(text);
}

void EditView::newLineCommand()
{
    sci_->SendScintilla(SB::SCI_NEWLINE);
}

void EditView::tabCommand()
{
    sci_->SendScintilla(SB::SCI_TAB);
}

void EditView::unindentCommand()
{
    const long pos = sci_->SendScintilla(SB::SCI_GETCURRENTPOS);
    const long line = sci_->SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    const long indentEnd = sci_->SendScintilla(SB::SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(line));
    const long lineStart = sci_->SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    if (pos == lineStart || pos > indentEnd)
        return;
    // Backspace in the indentation with backspace-unindents on removes one indentation level.
    const bool was = sci_->backspaceUnindents();
    sci_->setBackspaceUnindents(true);
    sci_->SendScintilla(SB::SCI_DELETEBACK);
    sci_->setBackspaceUnindents(was);
}

int EditView::firstVisibleLine() const
{
    return static_cast<int>(sci_->SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, sci_->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE)));
}

void EditView::setFirstVisibleLine(int line)
{
    sci_->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, sci_->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, line));
}

void EditView::ensureLineVisible(int line)
{
    if (sci_->wrapsLazily()) {
        // Unfolded and scrolled to with every line one row, then kept in view as the screen wraps.
        sci_->runUnwrapped([&] { sci_->ensureLineVisible(line); });
        sci_->keepLineShown(line);
        return;
    }
    sci_->ensureLineVisible(line);
}

bool EditView::isLineShown(int line) const
{
    if (line < 0 || line >= sci_->SendScintilla(SB::SCI_GETLINECOUNT) || !isLineVisible(line))
        return false;
    const long row = sci_->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
    const long top = sci_->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE);
    return row >= top && row < top + sci_->SendScintilla(SB::SCI_LINESONSCREEN);
}

void EditView::ensureCaretVisible()
{
    sci_->ensureCursorVisible();
    if (sci_->wrapsLazily())
        sci_->keepCaretShown();
}

void EditView::repaintText()
{
    sci_->viewport()->update();
}

QWidget *EditView::textArea() const
{
    return sci_->viewport();
}

int EditView::lineMiddleY(int line) const
{
    const long pos = sci_->SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return static_cast<int>(sci_->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0ul, pos)) +
           static_cast<int>(sci_->SendScintilla(SB::SCI_TEXTHEIGHT, static_cast<unsigned long>(line))) / 2;
}

int EditView::styleAt(int64_t offset) const
{
    if (!document_)
        return 0;
    const intptr_t pos = document_->positions().positionFromOffset(offset);
    return static_cast<int>(sci_->SendScintilla(SB::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
}

QString EditComponentVersion() { return QStringLiteral(QSCINTILLA_VERSION_STR); }

}  // namespace platform
