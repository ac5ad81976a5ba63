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
#include <QVBoxLayout>

namespace {

QString Plural(const char16_t* word, int32_t count) { return MakePlural(word, count).toQString(); }

}  // namespace

// --- rules ------------------------------------------------------------------------------------------

QString ResultsSummaryText(int32_t errors, int32_t warnings, int32_t messages, int32_t comments)
{
    // Gives each count followed by the word MakePlural chooses for it, in the order errors,
    // warnings, messages, comments, with the text ending in a period.
    return QStringLiteral("%1 %2, %3 %4, %5 %6, %7 %8.")
        .arg(errors)
        .arg(Plural(u"error", errors))
        .arg(warnings)
        .arg(Plural(u"warning", warnings))
        .arg(messages)
        .arg(Plural(u"message", messages))
        .arg(comments)
        .arg(Plural(u"comment", comments));
}

QString ValidateAllResultsText(const ValidateAllCounts& c)
{
    // Each line is the count, the plural form of " document" (its leading space included) and the
    // ending; the two totals get no document word, and six lines are joined by newlines.
    const auto line = [](int32_t n, const QString& ending) {
        return QString::number(n) + Plural(u" document", n) + ending;
    };
    return line(c.validated, QStringLiteral(" validated")) + u'\n' +
           line(c.notvalidated, QStringLiteral(" can't be validated")) + u'\n' +
           line(c.witherrors, QStringLiteral(" with errors")) + u'\n' +
           line(c.withwarnings, QStringLiteral(" with warnings")) + u'\n' + QString::number(c.errors) +
           QStringLiteral(" total errors") + u'\n' + QString::number(c.warnings) + QStringLiteral(" total warnings");
}

// Searching starts after the selected row and wraps to row 0 when nothing is selected or the last
// row is: with 5 rows, selected 4 or -1 gives 0. With errorsandwarnings set, it scans forward for
// type 1 or 2 without wrapping a second time, so with 5 rows, selected 2 and only row 0 of type 1,
// the result is -1; a null typeOf treats every row as type 0.
int NextMessageRow(int rowcount, int selected, bool errorsandwarnings, const std::function<int(int)>& typeOf)
{
    if (rowcount <= 0)
        return -1;
    int row = selected + 1;
    if (selected < 0 || row >= rowcount)
        row = 0;
    if (!errorsandwarnings)
        return row;
    for (; row < rowcount; ++row) {
        const int type = typeOf ? typeOf(row) : 0;
        if (type == 1 || type == 2)
            return row;
    }
    return -1;
}

// Selection on row 0, no selection and an out-of-range selection all go to the last row: with 5
// rows, selected 0 gives 4, and selected 3 gives 2.
int PreviousMessageRow(int rowcount, int selected)
{
    if (rowcount <= 0)
        return -1;
    if (selected <= 0 || selected >= rowcount)
        return rowcount - 1;
    return selected - 1;
}

// The minimum height is applied first and the cap of 85% of the area last, so the cap wins in a
// small area; for example, stored 500 in an area of 400 gives 340.
int ClampResultsHeight(int stored, int areaheight)
{
    int height = stored;
    if (height < ResultsViews::kMinimumHeight)
        height = ResultsViews::kMinimumHeight;
    const double most = 0.85 * double(areaheight);
    if (double(height) > most)
        height = int(most);
    return height;
}

// Kinds 1 to 3 get a background and text pair whose values are in the byte order colorFromWin
// reads, with red in the lowest byte, as 0x000080 being dark red shows; other kinds get none.
std::optional<LineColors> MessageLineColors(int kind)
{
    switch (kind) {
    case 1: return LineColors{0x000080, 0xFFFFFF};  // dark red, white
    case 2: return LineColors{0x00FFFF, 0x000000};  // yellow, black
    case 3: return LineColors{0x800000, 0xFFFFFF};  // navy, white
    default: return std::nullopt;
    }
}

void ApplyMessageLineColors(platform::EditView* view, bool highlight)
{
    if (!view)
        return;
    // Each mark kind from 1 to kLineMarkKinds gets its highlight pair only when highlighting is on
    // and a pair exists; otherwise the view's base colors make the mark blend in. The flash colors
    // are set either way.
    for (int kind = 1; kind <= platform::kLineMarkKinds; ++kind) {
        const std::optional<LineColors> c = MessageLineColors(kind);
        if (highlight && c)
            view->setLineMarkColors(kind, platform::colorFromWin(c->background), platform::colorFromWin(c->text));
        else
            view->setLineMarkColors(kind, view->baseBackground(), view->baseTextColor());
    }
    view->setFlashColors(platform::colorFromWin(kFlashLineColors.background),
                         platform::colorFromWin(kFlashLineColors.text));
}

// --- the list -----------------------------------------------------------------------------------------

ResultsListWidget::ResultsListWidget(QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("ResultsListView"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);  // the document sorts its rows
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

// Returns the first selected row, or -1 when there is no selection model or no row is selected.
int ResultsListWidget::SelectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ResultsListWidget::SelectRow(int row)
{
    if (!model() || !selectionModel())
        return;
    // A row outside 0..rowCount-1, such as the -1 from the row search, clears the selection
    // instead.
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    // Making the row current with ClearAndSelect selects it as well, which passes through
    // currentChanged and emits rowSelected.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

bool ResultsListWidget::event(QEvent* e)
{
    // Ctrl+C belongs to the list while it has the focus, not to the window's Copy command.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Copy)) {
        // Accepting the override makes Qt deliver Ctrl+C as an ordinary key press to this list,
        // where keyPressEvent turns it into copyRequested.
        e->accept();
        return true;
    }
    return QTreeView::event(e);
}

void ResultsListWidget::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Copy)) {
        e->accept();
        emit copyRequested();
        return;
    }
    QTreeView::keyPressEvent(e);
}

void ResultsListWidget::focusInEvent(QFocusEvent* e)
{
    QTreeView::focusInEvent(e);
    // entered is emitted only after the base class has handled the focus change.
    emit entered();
}

void ResultsListWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // rowSelected fires only when the current row is also selected, so moving the current row
    // without selecting it emits nothing.
    if (current.isValid() && selectionModel() && selectionModel()->isRowSelected(current.row(), current.parent()))
        emit rowSelected(current.row());
}

// --- the placeholder -----------------------------------------------------------------------------------

ResultsPlaceholder::ResultsPlaceholder(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("MessagesPanel"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // The placeholder takes focus only by Tab, and then reacts to keys the same way as to a click.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setText(QString::fromLatin1(kValidateFirstText));
}

void ResultsPlaceholder::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // clicked fires only when the button is released inside the label, so dragging out of it
    // cancels the click.
    if (rect().contains(e->position().toPoint()))
        emit clicked();
}

void ResultsPlaceholder::keyPressEvent(QKeyEvent* e)
{
    // Return, Enter and Space act as a click; other keys go to QLabel.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        e->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(e);
}

// --- the panel -------------------------------------------------------------------------------------------

ResultsViews::ResultsViews(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ResultsPanel"));
    setMinimumHeight(kMinimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // One sheet holds the list and the placeholder, one above the other; the list starts hidden,
    // so the placeholder shows until a model says otherwise.
    ResultsPageControl = new QTabWidget(this);
    ResultsPageControl->setObjectName(QStringLiteral("ResultsPageControl"));
    ResultsPageControl->setDocumentMode(true);
    ResultsPageControl->tabBar()->hide();  // one sheet: no tabs to choose from
    layout->addWidget(ResultsPageControl);

    MessagesSheet = new QWidget;
    MessagesSheet->setObjectName(QStringLiteral("MessagesSheet"));
    auto* sheet = new QVBoxLayout(MessagesSheet);
    sheet->setContentsMargins(0, 0, 0, 0);
    ResultsListView = new ResultsListWidget(MessagesSheet);
    MessagesPanel = new ResultsPlaceholder(MessagesSheet);
    sheet->addWidget(ResultsListView);
    sheet->addWidget(MessagesPanel);
    ResultsListView->hide();
    ResultsPageControl->addTab(MessagesSheet, tr("Message"));

    LMDResultsMessageEdit = new QPlainTextEdit(this);
    LMDResultsMessageEdit->setObjectName(QStringLiteral("LMDResultsMessageEdit"));
    LMDResultsMessageEdit->setReadOnly(true);
    LMDResultsMessageEdit->hide();  // until the window puts it into its message panel

    ResultsPopupMenu = new QMenu(this);
    ResultsPopupMenu->setObjectName(QStringLiteral("ResultsPopupMenu"));
    // Every entry gets an object name so that UsePopupMenu can find the matching entry in another
    // menu by that name.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    ResultsPopupValidate = item(ResultsPopupMenu, "ResultsPopupValidate", tr("&Validate"));
    ResultsPopupValidate->setShortcut(QKeySequence(Qt::Key_F6));
    ResultsPopupValidate->setShortcutContext(Qt::WidgetShortcut);  // the window's F6 runs the command
    ResultsPopupValidateWithWizard = item(ResultsPopupMenu, "ResultsPopupValidateWithWizard", tr("Validate with &Wizard..."));
    ResultsPopupValidateWithWizard->setEnabled(false);  // the wizard is not part of this edition
    ResultsPopupValidateWithWizard->setVisible(false);
    ResultsPopupOptionsSeparatorItem = ResultsPopupMenu->addSeparator();
    ResultsPopupOptionsSeparatorItem->setObjectName(QStringLiteral("ResultsPopupOptionsSeparatorItem"));
    ResultsPopupOptions = ResultsPopupMenu->addMenu(tr("Message &Options"));
    ResultsPopupOptions->setObjectName(QStringLiteral("ResultsPopupOptions"));
    ResultsPopupMenu->addSeparator();
    ResultsListRefresh = item(ResultsPopupMenu, "ResultsListRefresh", tr("&Refresh View"));
    ResultsListClear = item(ResultsPopupMenu, "ResultsListClear", tr("&Clear Results"));
    ResultsPopupMenu->addSeparator();
    ResultsPopupCopyMessages = ResultsPopupMenu->addMenu(tr("Copy &Messages to Clipboard"));
    ResultsPopupCopyMessages->setObjectName(QStringLiteral("ResultsPopupCopyMessages"));
    ResultsPopupCopyToClipboard = item(ResultsPopupCopyMessages, "ResultsPopupCopyToClipboard", tr("In &Text Format"));
    ResultsPopupCopySelectedToClipboardInText =
        item(ResultsPopupCopyMessages, "ResultsPopupCopySelectedToClipboardInText", tr("&Selected Message Only"));
    ResultsPopupCopySelectedToClipboardInText->setShortcut(QKeySequence::Copy);
    ResultsPopupCopySelectedToClipboardInText->setShortcutContext(Qt::WidgetShortcut);  // shown, the list handles it
    ResultsPopupExportLinks = item(ResultsPopupMenu, "ResultsPopupExportLinks", tr("E&xport Links to Text"));
    ResultsPopupMenu->addSeparator();
    ResultsPopupQuickHelp = item(ResultsPopupMenu, "ResultsPopupQuickHelp", tr("&Quick Help"));
    ResultsPopupHideResultsWindow = item(ResultsPopupMenu, "ResultsPopupHideResultsWindow", tr("&Hide Results Window"));
    connect(ResultsPopupMenu, &QMenu::aboutToShow, this, &ResultsViews::popupAboutToShow);

    // The list's request point is in its viewport's coordinates, so it is mapped from the
    // viewport, while the placeholder maps from itself.
    const auto popup = [this](QWidget* from, const QPoint& pos) { ResultsPopupMenu->popup(from->mapToGlobal(pos)); };
    ResultsListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ResultsListView, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& p) { popup(ResultsListView->viewport(), p); });
    MessagesPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MessagesPanel, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& p) { popup(MessagesPanel, p); });
}

bool ResultsViews::IsMessagesSheetShown() const { return ResultsPageControl->currentWidget() == MessagesSheet; }

bool ResultsViews::ShowMessagesSheet()
{
    ResultsPageControl->setCurrentWidget(MessagesSheet);
    // Reports whether the messages sheet is actually current after the switch.
    return IsMessagesSheetShown();
}

void ResultsViews::SetModel(QAbstractItemModel* model)
{
    // The model is set only when it differs from the current one.
    if (ResultsListView->model() != model)
        ResultsListView->setModel(model);
}

void ResultsViews::BindModel(ResultsListModel* model)
{
    // The old model's connections to this panel are dropped first, so its signals no longer switch
    // the list and the placeholder.
    if (auto* old = qobject_cast<ResultsListModel*>(ResultsListView->model()))
        old->disconnect(this);
    SetModel(model);
    if (!model)
        return;
    connect(model, &ResultsListModel::placeholderChanged, this, [this](bool shown, const QString& caption) {
        if (shown)
            ShowPlaceholder(caption);
        else
            ShowList();
    });
    connect(model, &ResultsListModel::messageTextChanged, this, &ResultsViews::ShowMessageText);
    // The starting state follows the new model: the placeholder when the model shows it, the list
    // when a document is shown, and otherwise the current visibility stays. The message text is
    // synced in every case.
    if (model->placeholderShown())
        ShowPlaceholder(model->placeholderText());
    else if (model->shownDocument())
        ShowList();
    ShowMessageText(model->messageText());
}

void ResultsViews::ShowList()
{
    MessagesPanel->hide();
    ResultsListView->show();
}

void ResultsViews::ShowPlaceholder(const QString& caption)
{
    ResultsListView->hide();
    MessagesPanel->setText(caption);
    MessagesPanel->show();
}

bool ResultsViews::IsListShown() const { return !ResultsListView->isHidden(); }

void ResultsViews::ShowMessageText(const QString& text)
{
    // The box is cleared first, so empty text leaves it blank.
    LMDResultsMessageEdit->clear();
    if (!text.isEmpty())
        LMDResultsMessageEdit->setPlainText(text);
}

namespace {

// An item of a menu or of its submenus by name; a submenu is found by its own name too.
QAction* FindMenuItem(QMenu* menu, const QString& name)
{
    if (!menu)
        return nullptr;
    // Depth-first search in menu order: an entry matches by its own name, or by its submenu's
    // name, in which case the submenu's entry is returned.
    for (QAction* a : menu->actions()) {
        if (a->objectName() == name || (a->menu() && a->menu()->objectName() == name))
            return a;
        if (QAction* inner = FindMenuItem(a->menu(), name))
            return inner;
    }
    return nullptr;
}

}  // namespace

void ResultsViews::UsePopupMenu(QMenu* menu)
{
    // A null menu, or the menu already in use, changes nothing.
    if (!menu || menu == ResultsPopupMenu)
        return;
    // Each entry is bound again by name in the new menu; a name that is not found leaves the slot
    // null, and UpdatePopup skips null slots.
    const auto find = [menu](QAction*& slot, const char* name) {
        if (QAction* a = FindMenuItem(menu, QString::fromLatin1(name)))
            slot = a;
        else
            slot = nullptr;
    };
    find(ResultsPopupValidate, "ResultsPopupValidate");
    find(ResultsPopupValidateWithWizard, "ResultsPopupValidateWithWizard");
    find(ResultsPopupOptionsSeparatorItem, "ResultsPopupOptionsSeparatorItem");
    find(ResultsListRefresh, "ResultsListRefresh");
    find(ResultsListClear, "ResultsListClear");
    find(ResultsPopupCopyToClipboard, "ResultsPopupCopyToClipboard");
    find(ResultsPopupCopySelectedToClipboardInText, "ResultsPopupCopySelectedToClipboardInText");
    find(ResultsPopupExportLinks, "ResultsPopupExportLinks");
    find(ResultsPopupQuickHelp, "ResultsPopupQuickHelp");
    find(ResultsPopupHideResultsWindow, "ResultsPopupHideResultsWindow");
    QAction* options = FindMenuItem(menu, QStringLiteral("ResultsPopupOptions"));
    // The two submenus are kept as menus, taken from their entries.
    ResultsPopupOptions = options ? options->menu() : nullptr;
    QAction* copy = FindMenuItem(menu, QStringLiteral("ResultsPopupCopyMessages"));
    ResultsPopupCopyMessages = copy ? copy->menu() : nullptr;
    // The menu in use is deleted later rather than at once, together with the entries it owns; the
    // popup hook is then attached to the new menu.
    ResultsPopupMenu->deleteLater();
    ResultsPopupMenu = menu;
    connect(ResultsPopupMenu, &QMenu::aboutToShow, this, &ResultsViews::popupAboutToShow);
}

void ResultsViews::UpdatePopup(bool documentempty, bool hasresults)
{
    const auto enable = [](QAction* a, bool on) {
        if (a)
            a->setEnabled(on);
    };
    // Validate needs a non-empty document; the wizard entry is always disabled, and the options
    // submenu and its separator are always hidden.
    enable(ResultsPopupValidate, !documentempty);
    enable(ResultsPopupValidateWithWizard, false);
    if (ResultsPopupOptions)
        ResultsPopupOptions->menuAction()->setVisible(false);
    if (ResultsPopupOptionsSeparatorItem)
        ResultsPopupOptionsSeparatorItem->setVisible(false);
    enable(ResultsListClear, hasresults);
    // When the copy submenu exists, it is enabled or disabled as a whole; otherwise its two
    // entries are set one by one. Refresh, Quick Help and Hide are not changed here.
    if (ResultsPopupCopyMessages)
        ResultsPopupCopyMessages->menuAction()->setEnabled(hasresults);
    else {
        enable(ResultsPopupCopyToClipboard, hasresults);
        enable(ResultsPopupCopySelectedToClipboardInText, hasresults);
    }
    if (ResultsPopupExportLinks)
        ResultsPopupExportLinks->setEnabled(false);
}
