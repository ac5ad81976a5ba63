// The edit views' setup from the settings, the tab controls' and results views' looks, templates and
// line sorting.
#include "EditViewSetup.h"

#include "EditDocument.h"
#include "EditView.h"
#include "Options.h"
#include "PointerArrayManagerW.h"
#include "QuorinQEForm.h"
#include "StrStoreExW.h"
#include "WinColor.h"
#include "WindowControl.h"
#include "WindowServices.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <exception>

namespace {
constexpr int kDefaultTabWidth = 4;
constexpr int kDefaultIndentWidth = 1;
constexpr int kLineNumberLeftPadding = 4;
constexpr int kLineNumberRightPadding = 7;

bool HaveSettings() { return theprogram && theprogram->interfaceinfo && theprogram->prgconfig; }

QColor Win(uint32_t bgr) { return platform::colorFromWin(bgr); }

// Tab and indent width from the settings; a width the view cannot take resets both settings.
bool ApplyWidths(platform::EditView* view)
{
    prgconfigclass& c = *theprogram->prgconfig;
    bool refused = false;
    if (c.tabwidth < 1 || c.tabwidth > kMaxTabWidth || c.indentwidth < 0 || c.indentwidth > kMaxTabWidth) {
        c.tabwidth = kDefaultTabWidth;
        c.indentwidth = kDefaultIndentWidth;
        refused = true;
    }
    view->setTabWidth(c.tabwidth);
    view->setIndentationWidth(c.indentwidth);
    return !refused;
}

QMenu* WindowMenu(const char* name)
{
    if (!QuorinQEForm || !QuorinQEForm->actions)
        return nullptr;
    return QuorinQEForm->actions->menu(QString::fromLatin1(name));
}
} // namespace

void SetupEditView(platform::EditView* view, int32_t kind)
{
    if (!view)
        return;
    if (kind & editviewkind::ReadOnly) {
        view->setReadOnly(true);
        view->setTabMovesFocus(true);
        view->setWrap(platform::EditWrap::Word);
        // The read-only views' pop-up offers copying and selecting (GenericEditViewPopup).
        view->setContextMenu(WindowMenu("GenericEditViewPopup"));
    } else if (kind == editviewkind::Document) {
        view->setContextMenu(WindowMenu("EditorPopupMenu"));
        // A new lexer colours what the window shows; the rest is coloured when it comes into view or in
        // idle time, so a big document opens without a pass of the lexer over all of it.
        view->setStyleVisibleOnly(true);
        if (HaveSettings()) {
            const interfaceclass& ui = *theprogram->interfaceinfo;
            view->setKeepBlanks(ui.flags3 & editviewbit::KeepBlanks);
            view->setAutoIndent(ui.interfaceflags40 & editviewbit::AutoIndent);
            view->setBackspaceUnindents(ui.interfaceflags40 & editviewbit::BackspaceUnindents);
            view->setIndentationsUseTabs(ui.interfaceflags40 & editviewbit::UseTabs);
            // With tabs on, Tab types a tab character (the indent width is for the indent commands).
            view->setTabIndents(!(ui.interfaceflags40 & editviewbit::UseTabs));
        }
    }
    if (!HaveSettings())
        return;
    const prgconfigclass& c = *theprogram->prgconfig;
    if (!ApplyWidths(view) && QuorinQEForm)
        QuorinQEForm->UpdateInterface(uiflag::Documents);
    view->setBaseStyle(Win(c.editorfontcolor), Win(c.editorbackgroundcolor), view->baseFont());
    view->setLineNumberColor(Win(c.editorlinenumbercolor));
    view->setFoldMarginLineColor(Qt::black);
    view->setPreciseScrollBars(true);
}

void TQuorinQEForm::SetupEditView(platform::EditView* view, int32_t kind) { ::SetupEditView(view, kind); }

int ApplyEditViewOptions(platform::EditView* view, int32_t part)
{
    if (!view || !HaveSettings())
        return -1;
    const interfaceclass& ui = *theprogram->interfaceinfo;
    if (part == editviewpart::All || part == editviewpart::Gutter) {
        // With the gutter off no bar shows; each bar keeps its own setting for when it comes back.
        const bool gutter = ui.interfaceflags40 & editviewbit::Gutter;
        const bool fold = gutter && (ui.flags4 & editviewbit::FoldBar);
        view->setLineNumbersVisible(gutter && (ui.interfaceflags40 & editviewbit::LineNumbers));
        view->setLineNumberPadding(kLineNumberLeftPadding, fold ? 0 : kLineNumberRightPadding);
        view->setFoldMarginVisible(fold);
        view->setBookmarkMarginVisible(gutter && (ui.flags4 & editviewbit::BookmarkBar));
    }
    if (part == editviewpart::All || part == editviewpart::SpecialCharacters) {
        const bool special = ui.flags2v45 & editviewbit::SpecialChars;
        view->setWhitespaceVisible(special);
        // A new document's line ends show as the break its save writes.
        if (theprogram->prgconfig)
            view->setLineBreakOfNewDocuments(platform::lineBreakFromSaveFileFormat(theprogram->prgconfig->savefileformat));
        view->setLineBreaksVisible(special);
        view->setWrapSymbolInMargin(ui.flags3 & editviewbit::WrapSigns);
    }
    if (part == editviewpart::All || part == editviewpart::TabsAndIndents)
        ApplyWidths(view);
    return 0;
}

void ApplyEditViewFontAndColors(platform::EditView* view, int32_t flags)
{
    if (!view || !HaveSettings())
        return;
    const prgconfigclass& c = *theprogram->prgconfig;
    if (flags & editviewlook::ResultsMessage) {
        QFont font = QuorinQEForm && QuorinQEForm->ResultsPageControl ? QuorinQEForm->ResultsPageControl->font()
                                                                     : view->baseFont();
        if (font.pointSize() > 0)
            font.setPointSize(font.pointSize() + 1);
        view->setBaseStyle(Win(c.editorfontcolor), Win(c.editorbackgroundcolor), font);
        return;
    }
    if (!(flags & editviewlook::Document))
        return;
    // Scintilla draws the tab arrows, space dots and line-break signs itself, in the view's font.
    const QFont font = c.editorfont ? *c.editorfont : view->baseFont();
    view->setBaseStyle(Win(c.editorfontcolor), Win(c.editorbackgroundcolor), font);
    view->setCaretLineBackground(Win(c.editorselectedlinebgcolor));
    view->setLineNumberColor(Win(c.editorlinenumbercolor));
    view->setFoldMarginLineColor(Qt::black);
}

void AttachDocumentToView(platform::EditView* view, platform::EditDocument* document)
{
    if (!view)
        return;
    const bool updates = view->updatesEnabled();
    view->setUpdatesEnabled(false);
    const int64_t limit = HaveSettings() ? theprogram->interfaceinfo->editorprecisescrollbarsmaxsize : 0;
    view->setEditDocument(document);
    const int64_t characters = document ? document->positions().length() : 0;
    view->setPreciseScrollBars(limit <= 0 || characters <= limit);
    view->setUpdatesEnabled(updates);
}

int SetupDocumentTabControl(QTabBar* tabcontrol, int32_t flags)
{
    if (!tabcontrol)
        return -1;
    if (flags & tablook::Construct) {
        while (tabcontrol->count() > 0)
            tabcontrol->removeTab(0);
        // Tabs may be dragged into another order: each tab carries its document, and the document list
        // follows the move (see FileCommands.cpp).
        tabcontrol->setMovable(true);
        tabcontrol->setFocusPolicy(Qt::NoFocus);
        tabcontrol->setDrawBase(true);
        flags |= tablook::Colours;
    }
    if (flags & tablook::Colours) {
        QPalette palette = tabcontrol->palette();
        palette.setColor(QPalette::Button, tabcontrol->palette().color(QPalette::Light));
        tabcontrol->setPalette(palette);
    }
    return 0;
}

int SetTabControlLook(QTabWidget* pages, int32_t flags)
{
    if (!pages)
        return -1;
    if (flags & tablook::ResultsPages)
        pages->setTabPosition(QTabWidget::North);
    return 0;
}

int SetupResultsTreeView(QTreeView* tree, int32_t flags, int32_t itemheight)
{
    (void)flags;
    if (!tree)
        return -1;
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setExpandsOnDoubleClick(false);
    tree->setIndentation(19);
    tree->setUniformRowHeights(true);
    tree->setMouseTracking(false);
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Button));
    tree->setPalette(palette);
    // Rows of the given height: the font's line height decides it in Qt, so only a minimum is set.
    const int height = itemheight > 0 ? itemheight : 18;
    tree->setStyleSheet(QStringLiteral("QTreeView::item { min-height: %1px; }").arg(height));
    return 0;
}

namespace {
int CompareNamesNoCase(const void* key, const void* item)
{
    return QString::compare(static_cast<const StrStoreW*>(key)->toQString(),
                            static_cast<const StrStoreW*>(item)->toQString(), Qt::CaseInsensitive);
}
} // namespace

int ListDocumentTemplates(PointerArrayManagerW& sorted, const StrStoreW& pattern)
{
    const QFileInfo where(pattern.toQString());
    QDir folder = where.dir();
    const QString filter = where.fileName().isEmpty() ? QStringLiteral("*.txt") : where.fileName();
    const QFileInfoList files =
        folder.entryInfoList({filter}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (!name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
            continue;
        auto* entry = new StrStoreExW;
        entry->setQString(name.left(name.size() - 4));
        sorted.addItemSorted(entry, CompareNamesNoCase);
    }
    return 0;
}

bool RunTextToolOnView(platform::EditView* view, const std::function<texttools::Result(const QString&)>& tool)
{
    if (!view || !view->editDocument() || !view->hasSelectedText())
        return false;
    WindowControl busy(WindowControl::GuardScreenCursor, view->window());
    int64_t anchor = 0, caret = 0;
    view->selectionOffsets(anchor, caret);
    const int64_t start = std::min(anchor, caret);
    texttools::Result result;
    try {
        result = tool(view->selectedText());
        if (result.changed) {
            view->replaceSelection(result.text);
            // The result stays selected, so another tool can follow on it.
            view->setSelectionOffsets(start, start + result.text.size());
        }
    } catch (const std::exception&) {
        // Out of memory on a huge selection: the text stays as it was.
        result = texttools::Result();
        result.failed = true;
        result.notice = QStringLiteral("Not enough memory to change the selection. Select less text and try again.");
    }
    if (!result.notice.isEmpty())
        windowServices().ShowStatusMessage(result.notice, result.failed ? noticeflag::Red | noticeflag::Beep
                                                                        : noticeflag::Green);
    return true;
}

void SortSelectedLines(platform::EditView* view, int32_t flags)
{
    RunTextToolOnView(view, [flags](const QString& text) {
        return texttools::sortLines(text, (flags & sortflag::CaseSensitive ? texttools::SortCaseSensitive : 0) |
                                              (flags & sortflag::Descending ? texttools::SortDescending : 0));
    });
}
