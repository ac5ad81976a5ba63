// mirex2's main window: its documents and their tabs over the one editor.
#include "main_form.h"

#include "AltLetters.h"
#include "drawn_interface.h"
#include "insert_dialogs.h"
#include "status_panel.h"
#include "main_commands.h"
#include "edit_commands.h"
#include "auto_complete.h"
#include "action_table.h"
#include "config_commands.h"
#include "doc_commands.h"
#include "doc_dialogs.h"
#include "editor_settings.h"
#include "files_man.h"
#include "ini_man.h"
#include "layout_files.h"
#include "msg_box.h"
#include "results_panel.h"
#include "side_panel.h"
#include "tool_bars.h"
#include "OpenProgress.h"
#include "StandardDialogs.h"
#include "StatusPanelHolder.h"
#include <QAction>
#include <QDockWidget>
#include <QToolBar>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPainter>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace mirex {

namespace {

// Tab icons: a page, the page with a red mark when modified, grey when read-only.
QIcon tabIcon(int kind) {
    // Each icon kind is drawn once on its first request and cached in the static array, so `kind`
    // must be 0, 1 or 2; RepaintTabs picks 2 for read-only, 1 for modified and 0 otherwise.
    static QIcon icons[3];
    if (icons[kind].isNull()) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(QColor(90, 90, 90));
        p.setBrush(kind == 2 ? QColor(200, 200, 200) : QColor(255, 255, 255));
        p.drawRect(3, 1, 10, 13);
        p.drawLine(5, 5, 11, 5);
        p.drawLine(5, 8, 11, 8);
        p.drawLine(5, 11, 9, 11);
        // The red dot sits over the lower right of the page and covers part of its lines.
        if (kind == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(210, 30, 30));
            p.drawEllipse(8, 8, 7, 7);
        }
        icons[kind] = QIcon(pm);
    }
    return icons[kind];
}

} // namespace

// ---------------------------------------------------------------- documents and tabs

TMirexDocument* TfrmMain::Document(int tab) const {
    // Any index outside m_docs gives nullptr, including the -1 that m_shownTab holds while no
    // document is shown, so callers guard with this one check.
    return tab >= 0 && tab < int(m_docs.size()) ? m_docs[size_t(tab)].get() : nullptr;
}

int TfrmMain::ActiveTab() const { return MultiDoc->currentIndex(); }

// The new document takes the default code page and language from Settings and is appended, so its
// index in m_docs matches the index addTab returns.
int TfrmMain::AddDocumentTab() {
    auto doc = std::make_unique<TMirexDocument>();
    doc->Caption = FreshCaption;
    doc->CodePage = uint8_t(Settings().DefaultCodePage);
    doc->Language = Settings().DefaultLanguage;
    m_docs.push_back(std::move(doc));
    // The guard keeps onTabChanged from activating the tab when addTab makes it current, such as
    // the first tab of an empty widget; the caller decides what is shown.
    m_switching = true;
    const int index = MultiDoc->addTab(DisplayCaption(FreshCaption));
    m_switching = false;
    RepaintTabs();
    return index;
}

// Stores the editor's view state in the shown document so that ActivateTab can restore it later;
// does nothing while m_shownTab is -1.
void TfrmMain::SyncActiveDocument() {
    TMirexDocument* doc = Document(m_shownTab);
    if (!doc)
        return;
    doc->View = SciEditor->saveState();
}

void TfrmMain::ActivateTab(int tab) {
    TMirexDocument* doc = Document(tab);
    if (!doc)
        return;
    // The document is already in the editor, so only the tab control's selection is corrected; the
    // view is neither saved nor restored.
    if (tab == m_shownTab) {
        if (MultiDoc->currentIndex() != tab) {
            m_switching = true;
            MultiDoc->setCurrentIndex(tab);
            m_switching = false;
        }
        return;
    }
    // This must come before setEditDocument, or the old document would be stored with the new
    // one's view.
    SyncActiveDocument();
    // Swapping documents fires modification and tab-change signals that onEditorModified and
    // onTabChanged must ignore.
    m_switching = true;
    SciEditor->setEditDocument(&doc->Doc);
    ApplyDocumentSettings(*SciEditor, Settings());
    m_shownTab = tab;
    SetDocumentLanguage(tab, doc->Language); // sets the highlighter
    doc->Doc.setReadOnly(doc->ReadOnly);
    // A document never shown before restores its default View.
    SciEditor->restoreState(doc->View);
    MultiDoc->setCurrentIndex(tab);
    m_shownTab = tab;
    m_switching = false;
    setWindowTitle(WindowCaption());
}

void TfrmMain::RemoveDocumentTab(int tab) {
    if (!Document(tab))
        return;
    if (m_docs.size() == 1) {
        // The tab control always keeps one document: the last one becomes a fresh empty one.
        auto fresh = std::make_unique<TMirexDocument>();
        fresh->Caption = FreshCaption;
        fresh->CodePage = uint8_t(Settings().DefaultCodePage);
        fresh->Language = Settings().DefaultLanguage;
        // The editor points at the fresh document before the old one is destroyed on assignment,
        // so the editor never refers to a destroyed document.
        m_switching = true;
        SciEditor->setEditDocument(&fresh->Doc);
        ApplyDocumentSettings(*SciEditor, Settings());
        m_docs[0] = std::move(fresh);
        m_switching = false;
        m_shownTab = 0;
        SetDocumentLanguage(0, m_docs[0]->Language);
        RepaintTabs();
        return;
    }
    // Keeps m_shownTab on the same document after the erase: shown 3, closing 1 gives 2. Closing
    // the shown tab gives -1, so the next ActivateTab saves no view into another document.
    if (tab == m_shownTab)
        m_shownTab = -1;
    else if (tab < m_shownTab)
        --m_shownTab;
    m_docs.erase(m_docs.begin() + tab);
    m_switching = true;
    MultiDoc->removeTab(tab);
    m_switching = false;
    // The tab now at the closed tab's position (or the last one) is shown.
    ActivateTab(std::min(tab, DocumentCount() - 1));
    RepaintTabs();
}

// Returns true only when the user agreed and the tab was removed; the tab is first activated so
// the question concerns the visible document.
bool TfrmMain::CloseTabAsked(int tab) {
    if (!Document(tab))
        return false;
    ActivateTab(tab);
    platform::EditDocument& text = Document(tab)->Doc;
    // Read-only is lifted for QueryCloseDocument and put back only when the close is cancelled.
    const bool wasReadOnly = text.isReadOnly();
    text.setReadOnly(false);
    if (!QueryCloseDocument(*this, tab)) {
        text.setReadOnly(wasReadOnly);
        return false;
    }
    MultiDoc->OpeningTag = 0;
    RemoveDocumentTab(tab);
    // This runs whenever exactly one document remains after the close.
    if (DocumentCount() == 1)
        ResetEmptyDocument(*this);
    return true;
}

QString TfrmMain::DocumentText(int tab) const {
    const TMirexDocument* doc = Document(tab);
    return doc ? doc->Doc.text() : QString();
}

void TfrmMain::SetDocumentText(int tab, const QString& text) {
    if (TMirexDocument* doc = Document(tab))
        doc->Doc.replaceText(text);
}

void TfrmMain::SetDocumentSaved(int tab) {
    TMirexDocument* doc = Document(tab);
    if (!doc)
        return;
    // Both the editor document's flag and the tab's own Modified copy are cleared; RepaintTabs and
    // WindowCaption read the copy, but no repaint happens here.
    doc->Doc.setModified(false);
    doc->Modified = false;
}

void TfrmMain::SetDocumentLanguage(int tab, const QString& language) {
    TMirexDocument* doc = Document(tab);
    if (!doc)
        return;
    doc->Language = language;
    // The view colours the document it shows with the document's lexer.
    doc->Doc.setBuiltInLexer(LexerForLanguage(language));
    LoadCallTips(language);
}

void TfrmMain::RepaintTabs() {
    // While start-up documents open in a slice, the captions are brought up to date once at its end:
    // every tab again for each of thousands of documents would cost more than opening them.
    if (m_tabsRepaintDeferred) {
        // The deferral is recorded so that the repaint can still happen once the slice ends.
        m_tabsRepaintWanted = true;
        return;
    }
    for (int i = 0; i < DocumentCount(); ++i) {
        const TMirexDocument* d = Document(i);
        MultiDoc->setTabText(i, DisplayCaption(d->Caption));
        // The tooltip adds the file name on a second line when the document has a file.
        MultiDoc->setTabToolTip(i, d->FileName.isEmpty() ? DisplayCaption(d->Caption)
                                                         : DisplayCaption(d->Caption) + QLatin1Char('\n') + d->FileName);
        // Read-only wins over modified, so a modified read-only tab shows the grey icon.
        MultiDoc->setTabIcon(i, tabIcon(d->ReadOnly ? 2 : d->Modified ? 1 : 0));
    }
    setWindowTitle(WindowCaption());
}

QString TfrmMain::WindowCaption() const {
    const TMirexDocument* d = ActiveDocument();
    QString caption = QStringLiteral("Mirex ") + GetProgramVersion() + QStringLiteral(" - ");
    // For example "Mirex <version> - <FileName> *"; UntitledName is used when no document is
    // active or it has no file name.
    caption += d && !d->FileName.isEmpty() ? d->FileName : UntitledName;
    if (d && d->Modified)
        caption += QStringLiteral(" *");
    return caption;
}

void TfrmMain::onEditorModified(bool modified) {
    // Swapping documents changes the modified state without an edit by the user.
    if (m_switching)
        return;
    // Any edit brings pcMain back to its page 0.
    if (pcMain->currentIndex() != 0)
        pcMain->setCurrentIndex(0);
    TMirexDocument* doc = Document(m_shownTab);
    // Tabs repaint only when the flag actually flips, not on every keystroke.
    if (doc && doc->Modified != modified) {
        doc->Modified = modified;
        RepaintTabs();
    }
}

void TfrmMain::onTabChanged(int index) {
    // Programmatic switches are ignored, as is -1, which the tab widget reports when it has no
    // current tab.
    if (m_switching || index < 0)
        return;
    ActivateTab(index);
    CheckDocumentChanged(*this, index);
    if (const TMirexDocument* d = Document(index))
        LoadCallTips(d->Language);
    SyncPanelsWithDocument();
}

} // namespace mirex
