// The results views and the rules of the validation commands.
#include "ResultsViews.h"

#include "ResultsListModel.h"
#include "StrStoreW.h"
#include "TextConversions.h"

#include <EditDocument.h>
#include <EditView.h>
#include <WinColor.h>


#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// --- rules ------------------------------------------------------------------------------------------

QString ResultsSummaryText(int32_t errors, int32_t warnings, int32_t messages, int32_t comments) {
    // Each count is followed by its word as MakePluralText gives it for that count, and the four
    // pairs are joined with commas and end with a full stop.
    return QStringLiteral("%1 %2, %3 %4, %5 %6, %7 %8.")
        .arg(errors)
        .arg(MakePluralText(u"error", errors))
        .arg(warnings)
        .arg(MakePluralText(u"warning", warnings))
        .arg(messages)
        .arg(MakePluralText(u"message", messages))
        .arg(comments)
        .arg(MakePluralText(u"comment", comments));
}

// Text to append to a summary when the list was cut short, which is why it starts with a space. A
// negative shown, or found not above shown, gives an empty string. For example, shown 100 and
// found 250 give " 100 of 250 messages shown.", while shown 250 and found 250 give nothing.
QString MessageCapText(int32_t shown, int32_t found) {
    if (shown < 0 || found <= shown) return QString();
    return QStringLiteral(" %1 of %2 messages shown.").arg(shown).arg(found);
}

// Six lines joined by '\n' with no newline after the last. The four document lines pass "
// document" with its leading space to MakePluralText so the number and word stay apart. The two
// totals are plain numbers with a fixed ending.
QString ValidateAllResultsText(const ValidateAllCounts& c) {
    const auto line = [](int32_t n, const QString& ending) {
        return QString::number(n) + MakePluralText(u" document", n) + ending;
    };
    return line(c.validated, QStringLiteral(" validated")) + u'\n' +
           line(c.notvalidated, QStringLiteral(" can't be validated")) + u'\n' +
           line(c.witherrors, QStringLiteral(" with errors")) + u'\n' +
           line(c.withwarnings, QStringLiteral(" with warnings")) + u'\n' + QString::number(c.errors) +
           QStringLiteral(" total errors") + u'\n' + QString::number(c.warnings) +
           QStringLiteral(" total warnings");
}

// Picks the row after the selection, wrapping to row 0 when nothing is selected or the selection
// is the last row. With rowcount 5, selected 4 and selected -1 both give 0, and selected 2 gives
// 3.
int NextMessageRow(int rowcount, int selected, bool errorsandwarnings,
                   const std::function<int(int)>& typeOf) {
    // An empty list has no next row whatever the filter.
    if (rowcount <= 0) return -1;
    int row = selected + 1;
    if (selected < 0 || row >= rowcount) row = 0;
    // Without the filter the wrapped row is the answer as it stands.
    if (!errorsandwarnings) return row;
    // The filter scans forward only from the start row to the end and returns the first row whose
    // type is 1 or 2. It does not go round to the rows before the start, so it gives -1 when none
    // follows. A null typeOf counts every row as type 0, so the result is then always -1.
    for (; row < rowcount; ++row) {
        const int type = typeOf ? typeOf(row) : 0;
        if (type == 1 || type == 2) return row;
    }
    return -1;
}

// Moves up one row and wraps to the last row. With rowcount 5, selected 3 gives 2, and selected 0,
// -1 or 7 all give 4.
int PreviousMessageRow(int rowcount, int selected) {
    if (rowcount <= 0) return -1;
    if (selected <= 0 || selected >= rowcount) return rowcount - 1;
    return selected - 1;
}

// Raises the stored height to kMinimumHeight first and then caps it at 85% of the area, truncated.
// With area 400 and stored 500 the result is 340. The cap comes last, so on a short area the
// result can fall below kMinimumHeight.
int ClampResultsHeight(int stored, int areaheight) {
    int height = stored;
    if (height < ResultsViews::kMinimumHeight) height = ResultsViews::kMinimumHeight;
    const double most = 0.85 * double(areaheight);
    if (double(height) > most) height = int(most);
    return height;
}

// Colors are given as Windows color values, which ApplyMessageLineColors converts with
// colorFromWin. Kinds other than 1 to 3 have no colors of their own.
std::optional<LineColors> MessageLineColors(int kind) {
    switch (kind) {
    case 1:
        return LineColors{0x000080, 0xFFFFFF}; // dark red, white
    case 2:
        return LineColors{0x00FFFF, 0x000000}; // yellow, black
    case 3:
        return LineColors{0x800000, 0xFFFFFF}; // navy, white
    default:
        return std::nullopt;
    }
}

// A missing view is ignored.
void ApplyMessageLineColors(platform::EditView* view, bool highlight) {
    if (!view) return;
    // Every mark kind the view knows is set on each call. A kind with no colors of its own, or any
    // kind while highlight is off, gets the view's base background and text colors, so its marks
    // look like plain text.
    for (int kind = 1; kind <= platform::kLineMarkKinds; ++kind) {
        const std::optional<LineColors> c = MessageLineColors(kind);
        if (highlight && c)
            view->setLineMarkColors(kind, platform::colorFromWin(c->background),
                                    platform::colorFromWin(c->text));
        else
            view->setLineMarkColors(kind, view->baseBackground(), view->baseTextColor());
    }
    // The flash colors are set whether or not highlighting is on.
    view->setFlashColors(platform::colorFromWin(kFlashLineColors.background),
                         platform::colorFromWin(kFlashLineColors.text));
}

// --- the views ----------------------------------------------------------------------------------------

namespace {

// An item of a menu or of its submenus by name; a submenu is found by its own name too.
QAction* FindMenuItem(QMenu* menu, const QString& name) {
    // A null menu ends this branch of the recursion, which also covers actions that have no
    // submenu.
    if (!menu) return nullptr;
    for (QAction* a : menu->actions()) {
        // Depth-first and in menu order, the first match wins. A submenu found by its own object
        // name yields the action that opens it, so callers reach the QMenu through menu().
        if (a->objectName() == name || (a->menu() && a->menu()->objectName() == name)) return a;
        if (QAction* inner = FindMenuItem(a->menu(), name)) return inner;
    }
    return nullptr;
}

// The built-in popup of a stand-alone panel, with the items the window's popup has.
QMenu* BuildPopup(QWidget* parent) {
    // The object names given here are the names FindPopupItems looks up, so renaming one here
    // leaves its member null.
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("ResultsPopupMenu"));
    const auto item = [](QMenu* m, const char* name, const QString& caption) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    item(menu, "ResultsPopupValidate", QObject::tr("&Validate"));
    item(menu, "ResultsPopupValidateWithWizard", QObject::tr("Validate with Wi&zard"));
    // The separator is named so that UpdatePopup can hide it together with the options submenu.
    menu->addSeparator()->setObjectName(QStringLiteral("ResultsPopupOptionsSeparatorItem"));
    // The options submenu is left empty.
    menu->addMenu(QObject::tr("&Options for this Message"))
        ->setObjectName(QStringLiteral("ResultsPopupOptions"));
    menu->addSeparator();
    item(menu, "ResultsListRefresh", QObject::tr("&Refresh View"));
    item(menu, "ResultsListClear", QObject::tr("&Clear Results"));
    // The copy submenu is a named QMenu, which FindMenuItem matches by the submenu's own name.
    QMenu* copy = menu->addMenu(QObject::tr("Copy &Messages to Clipboard"));
    copy->setObjectName(QStringLiteral("ResultsPopupCopyMessages"));
    item(copy, "ResultsPopupCopyToClipboard", QObject::tr("In &Text Format"));
    item(copy, "ResultsPopupCopySelectedToClipboardInText", QObject::tr("&Selected Message Only"));
    item(menu, "ResultsPopupExportLinks", QObject::tr("E&xport Links to Text"));
    menu->addSeparator();
    item(menu, "ResultsPopupQuickHelp", QObject::tr("&Quick Help"));
    item(menu, "ResultsPopupHideResultsWindow", QObject::tr("&Hide Results Window"));
    return menu;
}

} // namespace

// The widgets come from a window. The list may still be null here, in which case makelist builds
// it the first time List() needs it.
ResultsViews::ResultsViews(const ResultsWidgets& widgets, QObject* parent, std::function<QTreeView*()> makelist)
    : QObject(parent), ResultsWidgets(widgets), makelist_(std::move(makelist)) {
    Attach();
}

// Builds its own widget tree: a panel holding a tab widget whose single sheet holds the list and
// the placeholder label.
ResultsViews::ResultsViews(QWidget* parent) : QObject(parent) {
    ResultsPanel = new QWidget(parent);
    ResultsPanel->setObjectName(QStringLiteral("ResultsPanel"));
    ResultsPanel->setMinimumHeight(kMinimumHeight);
    auto* layout = new QVBoxLayout(ResultsPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    ResultsPageControl = new QTabWidget(ResultsPanel);
    ResultsPageControl->setObjectName(QStringLiteral("ResultsPageControl"));
    ResultsPageControl->setDocumentMode(true);
    ResultsPageControl->tabBar()->hide(); // one sheet: no tabs to choose from
    layout->addWidget(ResultsPageControl);
    MessagesSheet = new QWidget;
    MessagesSheet->setObjectName(QStringLiteral("MessagesSheet"));
    auto* sheet = new QVBoxLayout(MessagesSheet);
    sheet->setContentsMargins(0, 0, 0, 0);
    ResultsListView = new QTreeView(MessagesSheet);
    ResultsListView->setObjectName(QStringLiteral("ResultsListView"));
    // The placeholder starts with kValidateFirstText and is shown in place of the list.
    MessagesPanel = new QLabel(QString::fromLatin1(kValidateFirstText), MessagesSheet);
    MessagesPanel->setObjectName(QStringLiteral("MessagesPanel"));
    sheet->addWidget(ResultsListView);
    sheet->addWidget(MessagesPanel);
    // The list stays hidden until ShowList.
    ResultsListView->hide();
    ResultsPageControl->addTab(MessagesSheet, tr("Message"));
    auto* edit = new QPlainTextEdit(ResultsPanel);
    edit->setObjectName(QStringLiteral("LMDResultsMessageEdit"));
    edit->setReadOnly(true);
    edit->hide(); // a window puts it into its message panel
    LMDResultsMessageEdit = edit;
    // The popup is parented to the panel, so it is destroyed with it.
    ResultsPopupMenu = BuildPopup(ResultsPanel);
    Attach();
}

// Shared set-up for both constructors. FindPopupItems runs last and looks items up either through
// the ResultsPopupItem callback or by name in the popup menu.
void ResultsViews::Attach() {
    // When the list is still to be made, AttachList does nothing here, and List() calls it once
    // the list exists.
    AttachList();
    // An edit view as the message text shows a read-only document of its own, which only the program
    // writes.
    if (auto* view = qobject_cast<platform::EditView*>(LMDResultsMessageEdit); view && !view->editDocument()) {
        auto* text = new platform::EditDocument(view);
        text->setReadOnly(true);
        view->setEditDocument(text);
    }
    // The placeholder acts as a button. Tab focus lets the keyboard reach it, and eventFilter
    // turns a left click inside it, or Return, Enter or Space, into placeholderClicked.
    if (QLabel* panel = MessagesPanel) {
        panel->setAlignment(Qt::AlignCenter);
        panel->setWordWrap(true);
        panel->setCursor(Qt::PointingHandCursor);
        panel->setFocusPolicy(Qt::TabFocus);
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::Base);
        panel->installEventFilter(this);
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(panel, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            if (ResultsPopupMenu) ResultsPopupMenu->popup(MessagesPanel->mapToGlobal(p));
        });
    }
    if (ResultsPanel) ResultsPanel->setMinimumHeight(kMinimumHeight);
    if (ResultsPopupMenu)
        connect(ResultsPopupMenu, &QMenu::aboutToShow, this, &ResultsViews::popupAboutToShow);
    FindPopupItems();
}

// The factory runs at most once, because it is cleared even when it returns null.
QTreeView* ResultsViews::List() {
    if (!ResultsListView && makelist_) {
        ResultsListView = makelist_();
        makelist_ = nullptr;
        AttachList();
        // A model set before the list existed is applied now. Setting a model replaces the
        // selection model, so the selection must be connected again.
        if (ResultsListView && model_) {
            ResultsListView->setModel(model_);
            ConnectSelection();
        }
    }
    return ResultsListView;
}

// A null list is skipped.
void ResultsViews::AttachList() {
    if (QTreeView* list = ResultsListView) {
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setItemsExpandable(false);
        list->setAllColumnsShowFocus(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setSortingEnabled(false); // the document sorts its rows
        list->header()->setSectionsClickable(true);
        list->header()->setStretchLastSection(true);
        // The filter on the list handles Ctrl+C and focus entry.
        list->installEventFilter(this);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            if (ResultsPopupMenu) ResultsPopupMenu->popup(ResultsListView->viewport()->mapToGlobal(p));
        });
        // A click anywhere in the list counts, also on its empty space (which clears the selection).
        resultsviewport_ = list->viewport();
        resultsviewport_->installEventFilter(this);
        // Header clicks are passed on as columnClicked, since the list itself does no sorting.
        connect(list, &QAbstractItemView::doubleClicked, this, &ResultsViews::rowDoubleClicked);
        connect(list->header(), &QHeaderView::sectionClicked, this, &ResultsViews::columnClicked);
        ConnectSelection();
    }
}

// Each lookup that fails leaves its member null, and every later use checks for that.
void ResultsViews::FindPopupItems() {
    QMenu* menu = ResultsPopupMenu;
    const auto find = [this, menu](const char* name) {
        const QString n = QString::fromLatin1(name);
        return ResultsPopupItem ? ResultsPopupItem(n) : FindMenuItem(menu, n);
    };
    ResultsPopupValidate = find("ResultsPopupValidate");
    ResultsPopupValidateWithWizard = find("ResultsPopupValidateWithWizard");
    ResultsPopupOptionsSeparatorItem = find("ResultsPopupOptionsSeparatorItem");
    ResultsListRefresh = find("ResultsListRefresh");
    ResultsListClear = find("ResultsListClear");
    ResultsPopupCopyToClipboard = find("ResultsPopupCopyToClipboard");
    ResultsPopupCopySelectedToClipboardInText = find("ResultsPopupCopySelectedToClipboardInText");
    ResultsPopupExportLinks = find("ResultsPopupExportLinks");
    ResultsPopupQuickHelp = find("ResultsPopupQuickHelp");
    ResultsPopupHideResultsWindow = find("ResultsPopupHideResultsWindow");
    QAction* options = find("ResultsPopupOptions");
    // Options and copy are submenus, so the QMenu is taken from the action that opens each one.
    ResultsPopupOptions = options ? options->menu() : nullptr;
    QAction* copy = find("ResultsPopupCopyMessages");
    ResultsPopupCopyMessages = copy ? copy->menu() : nullptr;
}

// Only one selection connection is live at a time. It is dropped and made again because setModel
// replaces the selection model.
void ResultsViews::ConnectSelection() {
    disconnect(selectionconnection_);
    if (!ResultsListView || !ResultsListView->selectionModel()) return;
    selectionconnection_ = connect(ResultsListView->selectionModel(), &QItemSelectionModel::selectionChanged,
                                   this, [this](const QItemSelection& selected, const QItemSelection&) {
                                       // A cleared selection emits nothing. With whole-row
                                       // selection, the first index gives the selected row.
                                       if (!selected.isEmpty())
                                           emit rowSelected(selected.indexes().first().row());
                                   });
}

// Only the list's viewport, the list and the placeholder are handled; all other events go on to
// QObject.
bool ResultsViews::eventFilter(QObject* watched, QEvent* event) {
    if (resultsviewport_ && watched == resultsviewport_) {
        // rowClicked is posted rather than called, so it runs after the viewport has handled this
        // release. The event itself is not consumed.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            QMetaObject::invokeMethod(this, &ResultsViews::rowClicked, Qt::QueuedConnection);
    } else if (watched == ResultsListView) {
        // Ctrl+C belongs to the list while it has the focus, not to the window's Copy command.
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            // Accepting the ShortcutOverride stops the window's Copy shortcut and lets Ctrl+C
            // arrive as a key press.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            // The key press is consumed and turned into copyRequested.
            event->accept();
            emit copyRequested();
            return true;
        }
        // listEntered is sent and focus-in still reaches the list.
        if (event->type() == QEvent::FocusIn) emit listEntered();
    } else if (watched == MessagesPanel) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            // A release outside the label, after dragging off it, does not count as a click.
            if (e->button() == Qt::LeftButton && MessagesPanel->rect().contains(e->position().toPoint()))
                emit placeholderClicked();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                emit placeholderClicked();
                // Activation keys are consumed, and other keys pass on.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ResultsViews::IsMessagesSheetShown() const {
    // Without a page control the messages sheet counts as shown.
    return !ResultsPageControl || ResultsPageControl->currentWidget() == MessagesSheet;
}

bool ResultsViews::ShowMessagesSheet() {
    if (ResultsPageControl && MessagesSheet) ResultsPageControl->setCurrentWidget(MessagesSheet);
    // The caller learns whether the sheet ended up current.
    return IsMessagesSheetShown();
}

void ResultsViews::SetModel(QAbstractItemModel* model) {
    // The model is kept even while the list does not exist, so that List() can apply it later.
    model_ = model;
    // Setting the same model again is skipped, since it would replace the selection model and lose
    // the selection.
    if (!ResultsListView || ResultsListView->model() == model) return;
    ResultsListView->setModel(model);
    ConnectSelection();
}

void ResultsViews::BindModel(ResultsListModel* model) {
    // Only a previous ResultsListModel is disconnected from this object.
    if (auto* old = qobject_cast<ResultsListModel*>(model_.data())) old->disconnect(this);
    SetModel(model);
    if (!model) return;
    connect(model, &ResultsListModel::placeholderChanged, this, [this](bool shown, const QString& caption) {
        if (shown)
            ShowPlaceholder(caption);
        else
            ShowList();
    });
    connect(model, &ResultsListModel::messageTextChanged, this, &ResultsViews::ShowMessageText);
    // The views are brought to the model's present state. When neither the placeholder nor a shown
    // document applies, both views stay as they are.
    if (model->placeholderShown())
        ShowPlaceholder(model->placeholderText());
    else if (model->shownDocument())
        ShowList();
    // The message text is pushed in every case.
    ShowMessageText(model->messageText());
}

void ResultsViews::ShowList() {
    if (MessagesPanel) MessagesPanel->hide();
    // List() can create the list here.
    if (QTreeView* list = List()) list->show();
}

void ResultsViews::ShowPlaceholder(const QString& caption) {
    // The placeholder never creates the list.
    if (ResultsListView) ResultsListView->hide();
    if (MessagesPanel) {
        MessagesPanel->setText(caption);
        MessagesPanel->show();
    }
}

bool ResultsViews::IsListShown() const {
    // isHidden reflects show and hide calls made on the list itself, even while its parent window
    // is not visible.
    return ResultsListView && !ResultsListView->isHidden();
}

void ResultsViews::ShowMessageText(const QString& text) {
    // Other widget types, and an edit view without a document, are left unchanged.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(LMDResultsMessageEdit))
        plain->setPlainText(text);
    else if (auto* view = qobject_cast<platform::EditView*>(LMDResultsMessageEdit)) {
        // The view is read-only to the user; the program writes its one line (a read-only document
        // takes the program's text).
        if (platform::EditDocument* doc = view->editDocument())
            doc->setText(text);
    }
}

int ResultsViews::RowCount() const {
    // The list's model is counted when there is one; otherwise the stored model, or 0 when there
    // is none.
    if (ResultsListView && ResultsListView->model()) return ResultsListView->model()->rowCount();
    return model_ ? model_->rowCount() : 0;
}

int ResultsViews::SelectedRow() const {
    if (!ResultsListView || !ResultsListView->selectionModel()) return -1;
    // selectedRows lists only rows with every column selected, so a partial selection counts as
    // none.
    const QModelIndexList rows = ResultsListView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ResultsViews::SelectRow(int row) {
    // A row to select is a row shown: the list is made for it when it is still to be made.
    if (row >= 0 && row < RowCount()) List();
    // The call returns quietly when the list could not be made.
    if (!ResultsListView || !ResultsListView->model() || !ResultsListView->selectionModel()) return;
    if (row < 0 || row >= RowCount()) {
        // Clearing emits nothing through rowSelected, because the new selection is empty.
        ResultsListView->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = ResultsListView->model()->index(row, 0);
    // This selects the whole row and makes it current, which emits rowSelected through
    // ConnectSelection.
    ResultsListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    ResultsListView->scrollTo(index, QAbstractItemView::EnsureVisible);
}

// The wizard and export items are always disabled, and the options submenu with its separator is
// always hidden. Refresh, Quick Help and Hide are left untouched.
void ResultsViews::UpdatePopup(bool documentempty, bool hasresults) {
    const auto enable = [](QAction* a, bool on) {
        if (a) a->setEnabled(on);
    };
    enable(ResultsPopupValidate, !documentempty);
    enable(ResultsPopupValidateWithWizard, false);
    if (ResultsPopupOptions) ResultsPopupOptions->menuAction()->setVisible(false);
    if (ResultsPopupOptionsSeparatorItem) ResultsPopupOptionsSeparatorItem->setVisible(false);
    enable(ResultsListClear, hasresults);
    if (ResultsPopupCopyMessages) ResultsPopupCopyMessages->menuAction()->setEnabled(hasresults);
    enable(ResultsPopupCopyToClipboard, hasresults);
    enable(ResultsPopupCopySelectedToClipboardInText, hasresults);
    enable(ResultsPopupExportLinks, false);
}
