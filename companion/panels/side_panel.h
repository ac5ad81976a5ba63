// The side panel on the left of the main window: the file tree, the element lists of the active
// document, the snippets, the cribs, the notes and the document outline, with the commands of each
// page; and the window's follow-up after a document was opened or another tab activated. The pages'
// lists come from doc_outline (collectors, outline), panel_lists (cribs, snippets) and notes. The panel
// reaches its window through TSidePanelHost alone.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "RegularFile.h"

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QMainWindow;
class QWidget;

namespace mirex {

class TDocumentHost;
class TfrmNote;
class TShellTree;
class TSidePanelHost;

// What inserting a crib item does to the selection.
struct TCribInsertion {
    enum Kind { None, Replace, Wrap, Surround } kind = None;
    QString Text;     // Replace: the new text; Wrap: the element name; Surround: before
    QString Attrs;    // Wrap: the attributes
    bool HasEnd = true;
    QString After;    // Surround
};
// The insertion for the selected node of a crib tree (mode: 0 XHTML, 1 CSS, 2 PHP, else a user crib);
// `full` collects the selected attributes and values of the node's element or property.
TCribInsertion CribInsertion(QTreeWidgetItem* selected, int mode, bool full);

// The prefix drawn before a CSS selector of the elements page: "class", "id" or "class, id".
QString CssSelectorPrefix(const QString& item);
// The document language a language command's caption stands for ("Perl" -> "PERL", ...).
QString LanguageOfCaption(const QString& caption);
// The mask box's Enter: the mask lower-cased and trimmed.
QString NormalisedMask(const QString& text);

class TSidePanel : public QObject {
    Q_OBJECT
public:

    explicit TSidePanel(TSidePanelHost& host);
    ~TSidePanel() override;

    // Components.
    QWidget* pnLefter = nullptr;
    QTabWidget* pcShell = nullptr;
    QToolButton* pnSidebar = nullptr;
    QSplitter* splShell = nullptr;
    QWidget *tsFile = nullptr, *tsInfos = nullptr, *tsScripts = nullptr, *tsMarks = nullptr, *tsToDo = nullptr,
            *tsOutline = nullptr;
    QComboBox* cbFilters = nullptr;
    TShellTree* ShellTree = nullptr;
    QComboBox* cbElements = nullptr;
    QListWidget* lbElem = nullptr;
    QListWidget* lbScripts = nullptr;
    QPlainTextEdit* memScript = nullptr;
    QComboBox* cbMarksMode = nullptr;
    QTreeWidget* tvMarks = nullptr;
    QListWidget* lbToDo = nullptr;
    QTreeView* tvOutline = nullptr;

    void SyncPanelsWithDocument();
    // The snippets and the user's cribs (once the window has painted), and the first crib's tree.
    void LoadLists();
    void InsertCribItem(bool full);
    void EditToDoItem(int index);
    // Notes file beside the configuration (".todo").
    void LoadNotes();
    void SaveNotes();
    bool WriteNotes(QString* error = nullptr);
    // Applies the [Shell] settings (after the configuration was read) and stores the panel's state.
    // A tree rooted again selects the working folder unless DontSetShellPath is on: at start, the folder
    // the configuration gave (StartPath, set when it was read), later the working folder of the moment.
    void ApplyConfiguration(bool reloadTree = true);
    QString StartPath;
    // At start with AutoShowToDo: the panel shown on its notes page.
    void ShowNotesPage();
    void StoreState();
    void UpdateActions();

    // Commands.
    void usShowTreeExecute();
    void cbFiltersClick();
    void cbFiltersEnter();
    void usRefreshShellExecute();
    void usAsRootExecute();
    void usAsSiteExecute();
    void actOpenFromShellExecute();
    void usRefreshElementsExecute();
    void usOpenToIntEditExecute();
    void usOpenToEditExecute();
    void usFindInFileExecute();
    void usCopyElementsExecute();
    void lbScriptsClick();
    void usInsertScriptExecute();
    void cbMarksModeClick();
    void usShowSelWordExecute();
    void tdDelExecute();
    void tdClearExecute();
    void tdCopyToDoExecute();
    void tdPasteToDoExecute();
    void tdSaveToDoNowExecute();
    void actCreateOutlineExecute();
    void actFromResultsExecute();
    void actGotoOutlineItemExecute();
    void LanguageExecute(const QString& language);
    // The preview layout with MaxSizePreview on: the page shown now is the preview (true) or the code.
    void ApplyPreviewLayout(bool previewShown);

    // The path an elements-page item of kind 0 names: as it stands, else beside the active document;
    // empty when neither is an existing file.
    QString ElementFile(const QString& item) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchOutline();
    void CreatePages();
    void ConnectActions();
    QString DialogFilterLower() const;
    void CommandsChanged();
    QMainWindow& window() const;
    TDocumentHost& docs() const;

    TSidePanelHost& host_;
    std::unique_ptr<TfrmNote> frmNote_;
    int panelWidth_ = 200;
    // The panel's width waits for the splitter's first real size: one given to a splitter that has not
    // been laid out yet is scaled with it.
    bool widthPending_ = false;
    bool hiddenForPreview_ = false;
    QList<QWidget*> barsHiddenForPreview_;
    // The notes as the file held them when this run read or last wrote it, and what kept the file
    // from being read (then it is not written over).
    QStringList notesAsRead_;
    platform::WholeFile notesRead_;
};

} // namespace mirex
