// The results views of the main window: the results panel below the editors with its page control, the
// Message sheet holding the results list (a view over the current document's message model) and the
// placeholder shown before a validation, the message text view, the results popup menu and the results
// height rule. The window builds these widgets with the rest of its form; ResultsViews takes them over
// (or builds a stand-alone panel) and gives them their behaviour. Also the small rules the validation
// commands are made of (summary and validate-all texts, moving through the messages, the colours of message
// lines), kept here so they can be tested alone. Filling the list from a document's messages is the
// document's business; this file only shows it.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTreeView>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class ResultsListModel;
namespace platform {
class EditView;
}

// The placeholder text before a validation.
inline constexpr const char* kValidateFirstText =
    "You must first validate the document (F6 or click here) to see the messages.";

// --- rules ------------------------------------------------------------------------------------------

// "1 error, 0 warnings, 2 messages, 1 comment." (singular only for a count of 1).
QString ResultsSummaryText(int32_t errors, int32_t warnings, int32_t messages, int32_t comments);
// What follows the summary when the engine's message cap cut the list (" 1000 of 1921 messages shown.");
// empty when nothing was cut (shown -1).
QString MessageCapText(int32_t shown, int32_t found);

// What a validate-all pass counted.
struct ValidateAllCounts {
    int32_t validated = 0;
    int32_t notvalidated = 0;
    int32_t witherrors = 0;
    int32_t withwarnings = 0;
    int32_t errors = 0;
    int32_t warnings = 0;
};
// The six lines of the validate-all results box.
QString ValidateAllResultsText(const ValidateAllCounts& counts);

// The row Next Message goes to from `selected` (-1: none): the row after it, wrapping to row 0; with
// `errorsandwarnings` the first error or warning from there on without wrapping, -1 when there is none
// (the selection then stays). `typeOf` gives a row's message type (1 error, 2 warning, ...).
int NextMessageRow(int rowcount, int selected, bool errorsandwarnings, const std::function<int(int)>& typeOf);
// The row Previous Message goes to: the one before the selection, the last row from the first or from none.
int PreviousMessageRow(int rowcount, int selected);

// The stored results height brought into range: at least 150, at most 85 % of the area (truncated).
int ClampResultsHeight(int stored, int areaheight);

// Background and text colour (Windows colour values) of a message line kind: 1 error, 2 warning, 3 the
// third kind; nothing for other kinds.
struct LineColors {
    uint32_t background;
    uint32_t text;
};
std::optional<LineColors> MessageLineColors(int kind);
// The flashed line's default colours: white on green.
inline constexpr LineColors kFlashLineColors{0x008000, 0xFFFFFF};
// Gives a view the message-line colours of the table, or with `highlight` off the view's own colours,
// so marked lines look like any other; the flashed line keeps its own colours either way.
void ApplyMessageLineColors(platform::EditView* view, bool highlight);

// --- widgets ----------------------------------------------------------------------------------------

// The widgets of the results views, by the form's names. Any may be null (then what needs it is skipped).
struct ResultsWidgets {
    QWidget* ResultsPanel = nullptr;
    QTabWidget* ResultsPageControl = nullptr;
    QWidget* MessagesSheet = nullptr;
    QTreeView* ResultsListView = nullptr;
    // The list's viewport as the event filter knows it: asked of a list that is being destroyed, viewport()
    // would call into a half-destroyed object.
    QWidget* resultsviewport_ = nullptr;
    QLabel* MessagesPanel = nullptr;          // the placeholder: a click validates
    QWidget* LMDResultsMessageEdit = nullptr; // a QPlainTextEdit or an edit view
    QMenu* ResultsPopupMenu = nullptr;
    // The popup's items by name, for a popup that places its items only when it first opens; unset, the
    // items are looked for in the popup.
    std::function<QAction*(const QString&)> ResultsPopupItem;
};

// The results views' behaviour over the window's widgets: the list's own Ctrl+C (the window's Copy
// shortcut does not take it), its selection, click and focus signals, the placeholder's click, the popup
// with its enabled states, and what the results model says the page shows.
class ResultsViews : public QObject, public ResultsWidgets {
    Q_OBJECT
public:
    static constexpr int kMinimumHeight = 150;

    // Takes over widgets the window made. Without a list, `makelist` makes it when the list is first
    // shown or asked for (the list then takes the bound model).
    ResultsViews(const ResultsWidgets& widgets, QObject* parent, std::function<QTreeView*()> makelist = {});
    // Builds a stand-alone results panel (with its own popup) as a child of `parent`.
    explicit ResultsViews(QWidget* parent);

    // The popup's items, by the names of the window's commands (found in the popup; null when absent).
    QAction* ResultsPopupValidate = nullptr;
    QAction* ResultsPopupValidateWithWizard = nullptr;
    QMenu* ResultsPopupOptions = nullptr;
    QAction* ResultsPopupOptionsSeparatorItem = nullptr;
    QAction* ResultsListRefresh = nullptr;
    QAction* ResultsListClear = nullptr;
    QMenu* ResultsPopupCopyMessages = nullptr;
    QAction* ResultsPopupCopyToClipboard = nullptr;
    QAction* ResultsPopupCopySelectedToClipboardInText = nullptr;
    QAction* ResultsPopupExportLinks = nullptr;
    QAction* ResultsPopupQuickHelp = nullptr;
    QAction* ResultsPopupHideResultsWindow = nullptr;

    // True when the Message sheet is the page shown (it is the only one of this edition).
    bool IsMessagesSheetShown() const;
    // Shows the Message sheet; false when it cannot be shown.
    bool ShowMessagesSheet();

    // The list over a model (not owned).
    void SetModel(QAbstractItemModel* model);
    // The list over the documents' results model, following what it says the page shows: its rows or its
    // placeholder, and the message panel's line.
    void BindModel(ResultsListModel* model);
    void ShowList();
    // The list, made now when it is made on demand; null when there is none.
    QTreeView* List();
    void ShowPlaceholder(const QString& caption);
    bool IsListShown() const;
    // The message text view holds one line, or nothing for an empty text.
    void ShowMessageText(const QString& text);

    // The selected row, -1 when none.
    int SelectedRow() const;
    int RowCount() const;
    // Selects a row and makes it fully visible (-1 clears the selection).
    void SelectRow(int row);

    // The popup's enabled states, set right before it opens: Validate when the document is not empty,
    // Clear and Copy when there are results; the message options and the links export stay off.
    void UpdatePopup(bool documentempty, bool hasresults);

signals:
    // Ctrl+C in the list (the key is consumed).
    void copyRequested();
    // A row became selected (never for a deselection).
    void rowSelected(int row);
    // A left click in the list, on a row or on its empty space (after the list has handled it).
    void rowClicked();
    void rowDoubleClicked();
    void columnClicked(int column);
    // The focus entered the list.
    void listEntered();
    void placeholderClicked();
    // Right before the popup opens.
    void popupAboutToShow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Attach();
    void AttachList();
    void FindPopupItems();
    void ConnectSelection();

    QMetaObject::Connection selectionconnection_;
    std::function<QTreeView*()> makelist_;
    QPointer<QAbstractItemModel> model_;
};
