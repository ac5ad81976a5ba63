// The main window's life: construction from the action table in the order the program relies on, showing
// and activation, the timers, the mouse X buttons, the guarded close with the window's shutdown steps, and
// the command queue's host operations.
#include "QuorinQEForm.h"
#include "CommandQueue.h"
#include "StatusBar.h"
#include "ProgramState.h"
#include "SpellState.h"
#include "StatusBarState.h"

#include "AccessControlW.h"
#include "DateTimeHelpers.h"
#include "EditViewSetup.h"
#include "FlashLines.h"
#include "FileDialogs.h"
#include "FrameFlags.h"
#include "Htmlquick.h"
#include "IdleDispatcher.h"
#include "KvexRegistryExW.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "Parsers.h"
#include "ResultsViews.h"
#include "SpellCheck.h"
#include "Startup.h"
#include "UnavailableItems.h"
#include "ValidationState.h"
#include "StatusBarPopup.h"
#include "WindowControl.h"
#include "WindowHelpers.h"
#include "WindowNotifications.h"
#include "splashform.h"
#include "inserterclass.h"
#include "fileinfoclass.h"
#include "msginfoclass.h"
#include "tabinfoclass.h"

#include <edit/EditDocument.h>
#include <edit/EditView.h>
#include <Registry.h>
#include <SpellChecker.h>
#include <LiveSpelling.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

QPointer<TQuorinQEForm> QuorinQEForm;

namespace {

constexpr int kResultsMinHeight = 150;

const char16_t* const kReopenKey = u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\Reopen";
const char16_t* const kReopenFoldersKey = u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\ReopenFolders";
const char16_t* const kLastOpenFilesKey = u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\LastOpenFiles";

QWidget* Panel(QWidget* parent, const char* name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A panel of a splitter that the window hides at times (the results below the editors, the second edit
// view). A splitter asks every one of its widgets for its size hints each time it places them, a hidden
// one too, only to leave it out; a hidden panel answers without laying out what it holds (the results'
// tab control in their own font and the wrapped placeholder line would load a font and lay out text for
// nothing), and is asked again once it shows.
class SplitterPanel final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return isHidden() ? QSize() : QWidget::sizeHint(); }
    QSize minimumSizeHint() const override { return isHidden() ? QSize() : QWidget::minimumSizeHint(); }
};

QWidget* SplitterPanelNamed(QWidget* parent, const char* name)
{
    auto* w = new SplitterPanel(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TQuorinQEForm::TQuorinQEForm(QWidget* parent) : QMainWindow(parent)
{
    // No show, activate or resize handling until the window is built; the busy cursor for the whole
    // construction.
    setObjectName(QStringLiteral("QuorinQEForm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    WindowControl busy(WindowControl::GuardScreenCursor, this);
    if (theprogram)
        theprogram->volatileinfo->stateflags |= stateflag::BuildingMainWindow;
    random = [](int n) { return WindowServices().Random(n); };

    // The open dialog, the commands from the action table and the widgets they live in.
    windowServices().SetSplashStatus(QStringLiteral("Entering main form constructor..."));
    opendialog = std::make_unique<TFileDialog>(TFileDialog::Mode::Open);
    opendialog->multiselect = true;

    actions = new ActionSet(this);
    // Its commands are connected below; the ones left without a command are disabled then.
    // A menu's items are placed when it first opens: nobody sees them before.
    actions->BuildForConnecting(this, MainWindowActionTable(), MenuItems::OnShow);
    ApplyActionIcons(*actions);
    // The first layout (a saved one replaces it): the Main and File bars share the top row and the
    // Editor bar's two halves take a row each, so that at 1280 pixels none of their buttons hides
    // behind the arrow.
    for (const char* name : {"EditorToolbarSPX", "EditorViewToolbarSPX"})
        if (QToolBar* editor = findChild<QToolBar*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
            insertToolBarBreak(editor);
    BuildWidgets();
    BuildStatusBar();
    // The components this edition lacks are never made; tab selection may act from now on.
    tabsready = 1;

    QuorinQEForm = this;
    SetWindowServices(this);

    if (theprogram) {
        interfaceclass& ui = *theprogram->interfaceinfo;
        volatileclass& v = *theprogram->volatileinfo;
        // The window's stored position and size.
        SetFormBounds(this, &ui.mainformleft, &ui.mainformtop, &ui.mainformwidth, &ui.mainformheight);
        // The spell checker (hunspell); its dictionaries are looked for in the per-user and program
        // folders' "Dictionary", then the system's.
        AddictSpell = CreateSpellCheckComponent(v);
        SetSpellCheckComponent(AddictSpell.get());
        // The program's icon, when the program folder has it.
        const QString icon = v.programfolder.toQString() + QStringLiteral("/applicationxp.ico");
        if (QFileInfo::exists(icon))
            setWindowIcon(QIcon(icon));
        // The items of features this edition lacks are hidden (the function never fails).
        // A submenu is hidden through its item in the parent menu, so the table's item comes first.
        UnavailableItemOwners owners;
        owners.mainwindow = [this](const QString& name) -> QObject* {
            if (QAction* a = actions->action(name))
                return a;
            return findChild<QObject*>(name);
        };
        HideUnavailableItems(27, owners);

        // Commands act on the first edit view until another one takes the focus.
        windowServices().SetSplashStatus(QStringLiteral("Initializing editors and other controls..."));
        activeview = LMDEdit1;
        // One tab record per tab control and edit view, both over the document list, which starts
        // empty.
        v.ClearDocuments(volatileclass::DeleteDocuments);
        for (auto [view, tabs] : {std::pair{LMDEdit1, LMDTabControl1}, std::pair{LMDEdit2, LMDTabControl2}}) {
            auto* info = new tabinfoclass;
            info->filearray = v.documents.get();
            info->editview = view;
            info->tabcontrol = tabs;
            SetTabControlTag(tabs, info);
            v.tabinfos->addItem(info);
        }
        ConnectTabCaptions(this);
        connect(&windowNotifications(), &WindowNotifications::interfaceUpdateRequested, this,
                [this](uint32_t flags) { UpdateInterface(int(flags)); });

        // The file-type table with the colour scheme, and the element names the Tags menu offers. A file
        // type's syntax scheme is read when the first document of that type takes it (ApplyFileType).
        windowServices().SetSplashStatus(QStringLiteral("Initializing syntax parsers..."));
        if (v.parsers && v.parsers->getCount() == 0) {
            // Each file type's stored settings: many reads, in one read transaction.
            platform::RegReadScope reading;
            AddDefaultParsers(v.parsers.get());
        }
        LoadParserSchemes(v.parsers.get(), MasterEditDocument, SCHEMELOAD_COLORONLY);
        BuildTagNameList(&v.tagnames);

        // The find dialog's options kept from the last run.
        windowServices().SetSplashStatus(QStringLiteral("Initializing other properties..."));
        ReadSearchOptions();

        // Menus and toolbars from the settings, the inserter toolbars that are on, and the toolbar layout
        // put back once for all of them.
        UpdateInterface(uiflag::Docks | uiflag::UnlockDocks);
        SetInserterFileNames(v.inserters.get(), kInserterUpdateToolbars | kInserterNoLayoutReload);
        LoadToolbarLayout(layoutflag::KeepDocksUnlocked);

        // The recent files and folders lists.
        windowServices().SetSplashStatus(QStringLiteral("Updating menus..."));
        ui.reopenfiles.maxStrings = 15;
        ui.reopenfiles.loadStringArray(platform::HKEY_CURRENT_USER, kReopenKey, 15);
        ui.reopenfolders.maxStrings = 15;
        ui.reopenfolders.loadStringArray(platform::HKEY_CURRENT_USER, kReopenFoldersKey, 15);

        // The results panel's stored height below the editors.
        ResultsPanel->setMinimumHeight(kResultsMinHeight);
        EditorResultsSplitter->setSizes({std::max(1, height() - ui.horzsplit1position), ui.horzsplit1position});
    } else {
        activeview = LMDEdit1;
    }
    MessagePanelSPX->setWindowTitle(QStringLiteral("Message Window"));

    // The bookmark items of the edit menus.
    BuildBookmarkItems();

    if (theprogram) {
        // A window closed maximised opens maximised.
        if (theprogram->interfaceinfo->interfaceflags40 & interfaceflag::Maximized)
            ChangeWindowState(this, 2);
        // The view options (toolbars, panels, split view) once, with the layout held meanwhile.
        theprogram->volatileinfo->layoutpending = 1;
        ApplyViewOptions(viewflag::UpdateAll | viewflag::KeepFileType);
    }

    // The two-second timer that carries out a requested quit; the engine's boxes get this window as owner.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TQuorinQEForm::Timer1Timer);
    Timer1->start();
    if (engine::QuorinSetInteger3)
        engine::QuorinSetInteger3(quorinid::kApplicationWindow, EngineOwner(this));

    // The full-screen tip and the start-up tips wait on the command queue for the first idle time.
    if (theprogram) {
        if (theprogram->interfaceinfo->interfaceflags40 & interfaceflag::FullScreen)
            QueueCommandLine(QString::fromUtf16(queuetoken::FullScreenTip), false, true);
        QueueCommandLine(QString::fromUtf16(queuetoken::ShowStartupTips), false, true);
    }

    // The commands of this part of the window.
    actions->Connect(QStringLiteral("FileExit"), [this] { FileExitClick(); });
    ConnectValidationCommands();
    ConnectFileCommands();
    ConnectTextToolCommands();
    ConnectEditCommands();
    ConnectSearchCommands();
    ConnectFrameCommands();
    ConnectTagsCommands();
    ConnectInserterCommands();
    ConnectWebCommands();
    ConnectToolCommands();
    ConnectOptionsCommands();
    ConnectRecentListCommands();
    ConnectTemplateCommands();
    ConnectPrintCommands();
    actions->DisableUnconnected();
    ReleaseEditorKeys();

    idle = new IdleDispatcher([this] { ApplicationEvents1Idle(); }, this);
    // The clipboard is first asked with the put-off work (see StartPutOffWork), then on each change.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TQuorinQEForm::UpdateClipboardCache);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            FormActivate();
    });

    // The handlers act from now on; the mouse X buttons are watched application-wide.
    if (theprogram)
        theprogram->volatileinfo->stateflags &= ~stateflag::BuildingMainWindow;
    windowbuilt = true;
    qApp->installEventFilter(this);
    RefreshCaption(0);
}

TQuorinQEForm::~TQuorinQEForm()
{
    // The core's calls to the window go back to the defaults: nothing may reach a window being destroyed.
    if (&windowServices() == static_cast<WindowServices*>(this))
        SetWindowServices(nullptr);
    if (theprogram && theprogram->volatileinfo->tabinfos) {
        // The tab records point at this window's views and tab controls.
        PointerArrayManagerW& tabs = *theprogram->volatileinfo->tabinfos;
        for (int32_t i = int32_t(tabs.slotsInUse()) - 1; i >= 0; --i)
            if (auto* info = tabs.item<tabinfoclass>(i); info && (info->editview == LMDEdit1 || info->editview == LMDEdit2))
                tabs.removeAt(i, true);
    }
    SetSpellCheckComponent(nullptr);
    for (platform::EditView* view : {LMDEdit1, LMDEdit2})
        RemoveFlashLinesOfView(FlashLineList, view);
    // The inserters outlive the window; their toolbars go with it.
    if (theprogram && theprogram->volatileinfo->inserters) {
        PointerArrayManagerW& list = *theprogram->volatileinfo->inserters;
        for (uint32_t i = 0; i < list.count; ++i)
            if (auto* ins = list.item<inserterclass>(int32_t(i)); ins && ins->toolbar && ins->toolbar->parent() == this)
                ins->toolbar = nullptr;
    }
    if (idle)
        idle->stop();
    if (qApp)
        qApp->removeEventFilter(this);
}

void TQuorinQEForm::BuildWidgets()
{
    // The documents: two edit views with their tab controls side by side (the second only in split view),
    // inside the editors' sheet of the main page control.
    MasterEditDocument = new platform::EditDocument(this);
    MasterEditDocument->setObjectName(QStringLiteral("MasterEditDocument"));
    MainPageControl = new QTabWidget;
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    MainPageControl->tabBar()->hide();
    MainPageControl->setDocumentMode(true);
    LMDEditorsSheet = Panel(nullptr, "LMDEditorsSheet");
    MainPageControl->addTab(LMDEditorsSheet, QStringLiteral("Editors"));
    auto* sheetLayout = new QVBoxLayout(LMDEditorsSheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    EditorsAndWBPanel = Panel(LMDEditorsSheet, "EditorsAndWBPanel");
    sheetLayout->addWidget(EditorsAndWBPanel);
    auto* wbLayout = new QVBoxLayout(EditorsAndWBPanel);
    wbLayout->setContentsMargins(0, 0, 0, 0);
    LMDEditsSplitter = new QSplitter(Qt::Horizontal, EditorsAndWBPanel);
    LMDEditsSplitter->setObjectName(QStringLiteral("LMDEditsSplitter"));
    LMDEditsSplitter->setChildrenCollapsible(false);
    wbLayout->addWidget(LMDEditsSplitter);

    auto makeEditor = [this](const char* panelName, const char* tabsName, QTabBar*& tabs) {
        QWidget* panel = SplitterPanelNamed(LMDEditsSplitter, panelName);
        panel->setMinimumSize(50, 50);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        tabs = new QTabBar(panel);
        tabs->setObjectName(QString::fromLatin1(tabsName));
        tabs->setDocumentMode(true);
        tabs->setExpanding(false);
        tabs->setUsesScrollButtons(true);
        // Long names scroll with the tab row rather than being cut short.
        tabs->setElideMode(Qt::ElideNone);
        SetupDocumentTabControl(tabs, tablook::Construct);
        layout->addWidget(tabs);
        LMDEditsSplitter->addWidget(panel);
        return panel;
    };
    LMDEdit1Panel = makeEditor("LMDEdit1Panel", "LMDTabControl1", LMDTabControl1);
    LMDEdit1 = NewDocumentView(LMDEdit1Panel, "LMDEdit1");
    LMDEdit2Panel = makeEditor("LMDEdit2Panel", "LMDTabControl2", LMDTabControl2);
    LMDEdit2Panel->hide();
    // The second edit view shows only in split view: a window that opens in split view makes it with the
    // first, any other when it is first needed (SecondEditView). Its tab control keeps the tabs meanwhile.
    if (theprogram && (theprogram->interfaceinfo->interfaceflags40 & view40::SplitView))
        LMDEdit2 = NewDocumentView(LMDEdit2Panel, "LMDEdit2");

    // The results: one page (the messages) with the list and its placeholder, below the editors.
    ResultsPanel = SplitterPanelNamed(nullptr, "ResultsPanel");
    auto* resultsLayout = new QVBoxLayout(ResultsPanel);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->setSpacing(0);
    if (QToolBar* bar = actions->toolbar(QStringLiteral("ResultsToolbar"))) {
        removeToolBar(bar);
        bar->setParent(ResultsPanel);
        bar->setIconSize(QSize(16, 16));
        bar->show();
        resultsLayout->addWidget(bar);
    }
    ResultsPageControl = new QTabWidget(ResultsPanel);
    ResultsPageControl->setObjectName(QStringLiteral("ResultsPageControl"));
    ResultsPageControl->setDocumentMode(true);
    ResultsPageControl->tabBar()->hide();
    resultsLayout->addWidget(ResultsPageControl, 1);
    MessagesSheet = Panel(nullptr, "MessagesSheet");
    ResultsPageControl->addTab(MessagesSheet, QStringLiteral("Messages"));
    auto* messagesLayout = new QVBoxLayout(MessagesSheet);
    messagesLayout->setContentsMargins(0, 0, 0, 0);
    // The list above the placeholder is made when it first has rows to show (MakeResultsListView).
    MessagesPanel = new QLabel(
        QStringLiteral("You must first validate the document (F6 or click here) to see the messages."), MessagesSheet);
    MessagesPanel->setObjectName(QStringLiteral("MessagesPanel"));
    MessagesPanel->setAlignment(Qt::AlignCenter);
    MessagesPanel->setWordWrap(true);
    messagesLayout->addWidget(MessagesPanel);

    EditorResultsSplitter = new QSplitter(Qt::Vertical, this);
    EditorResultsSplitter->setObjectName(QStringLiteral("EditorResultsSplitter"));
    EditorResultsSplitter->setChildrenCollapsible(false);
    EditorResultsSplitter->addWidget(MainPageControl);
    EditorResultsSplitter->addWidget(ResultsPanel);
    EditorResultsSplitter->setStretchFactor(0, 1);
    EditorResultsSplitter->setStretchFactor(1, 0);
    setCentralWidget(EditorResultsSplitter);

    // The message text of the selected validator message, in its dockable panel.
    MessagePanelSPX = new QDockWidget(QStringLiteral("Message Window"), this);
    MessagePanelSPX->setObjectName(QStringLiteral("MessagePanelSPX"));
    LMDResultsMessageEdit = new platform::EditView(MessagePanelSPX);
    LMDResultsMessageEdit->setObjectName(QStringLiteral("LMDResultsMessageEdit"));
    // The message text reads as text: no margins, wrapped at the panel's width.
    LMDResultsMessageEdit->hideMargins();
    LMDResultsMessageEdit->setWrap(platform::EditWrap::Word);
    MessagePanelSPX->setWidget(LMDResultsMessageEdit);
    addDockWidget(Qt::BottomDockWidgetArea, MessagePanelSPX);
    MessagePanelSPX->hide();

    // Hints go to the status bar's notice, never to Qt's own status message (it would cover the items).
    for (QToolBar* bar : findChildren<QToolBar*>())
        bar->setContextMenuPolicy(Qt::PreventContextMenu);
}

platform::EditView* TQuorinQEForm::NewDocumentView(QWidget* panel, const char* name)
{
    auto* view = new platform::EditView(panel);
    view->setObjectName(QString::fromLatin1(name));
    view->installEditorEventFilter(this);
    // The status bar follows the caret, the insert mode and the modified state of the active view.
    connect(view, &platform::EditView::cursorPositionChanged, this, [this, view] { EditStatusChanged(view, 1); });
    connect(view, &platform::EditView::modificationChanged, this, [this, view] { EditStatusChanged(view, 2); });
    if (auto* layout = qobject_cast<QVBoxLayout*>(panel->layout()))
        layout->addWidget(view, 1);
    return view;
}

platform::EditView* TQuorinQEForm::SecondEditView()
{
    if (LMDEdit2 || !LMDEdit2Panel)
        return LMDEdit2;
    LMDEdit2 = NewDocumentView(LMDEdit2Panel, "LMDEdit2");
    if (theprogram && theprogram->volatileinfo->tabinfos) {
        PointerArrayManagerW& records = *theprogram->volatileinfo->tabinfos;
        for (uint32_t i = 0; i < records.slotsInUse(); ++i)
            if (auto* info = records.item<tabinfoclass>(int32_t(i)); info && info->tabcontrol == LMDTabControl2)
                info->editview = LMDEdit2;
    }
    // While the window is built, its own steps set up every view that exists by then.
    if (!windowbuilt)
        return LMDEdit2;
    SetUpLateDocumentView(LMDEdit2);
    // The view shows what its tab control has selected, as it would had it been there all along.
    if (fileinfoclass* document = GetTabDocument(LMDTabControl2, -1); document && document->editdocument)
        AttachDocumentToView(LMDEdit2, document);
    return LMDEdit2;
}

void TQuorinQEForm::SetUpLateDocumentView(platform::EditView* view)
{
    // The steps the window's construction takes for each document view, in the same order, then what
    // changed the views since (the view options applied again).
    ApplyEditViewSettingsOf(view);
    ApplyEditViewFontAndColors(view, editviewlook::Document);
    ApplyMessageLineColors(view, Validation().linehighlight);
    SetupEditView(view, editviewkind::Document);
    ApplyEditViewOptions(view, editviewpart::All);
    ApplyEditViewFontAndColors(view, editviewlook::Document);
    ApplyGutterBarsOf(view);
    TakeFileDrops(view);
    for (const int key : releasedkeys)
        view->removeKeyBinding(key);
    // The view options applied since the window was built. (The first idle time's fonts need no second
    // pass: the font and colours above are read from the settings as they are now.)
    if (editviewsettingsapplied)
        ApplyEditViewSettingsOf(view);
    if (theprogram && AddictSpell)
        ApplyLiveSpellingTo(view == LMDEdit2 ? Spelling().livespelling2 : Spelling().livespelling1, view, LiveSpellingOn(false));
}

QTreeView* TQuorinQEForm::MakeResultsListView()
{
    if (ResultsListView || !MessagesSheet)
        return ResultsListView;
    ResultsListView = new QTreeView(MessagesSheet);
    ResultsListView->setObjectName(QStringLiteral("ResultsListView"));
    ResultsListView->setRootIsDecorated(false);
    ResultsListView->setUniformRowHeights(true);
    ResultsListView->setMouseTracking(false);  // no hot tracking
    ResultsListView->header()->setStretchLastSection(true);
    ResultsListView->hide();
    if (auto* layout = qobject_cast<QVBoxLayout*>(MessagesSheet->layout()))
        layout->insertWidget(0, ResultsListView);
    return ResultsListView;
}

void TQuorinQEForm::BuildBookmarkItems()
{
    QMenu* toggle = actions->menu(QStringLiteral("EditorPopupToggleBookmark"));
    QMenu* go = actions->menu(QStringLiteral("EditorPopupGotoBookmark"));
    for (int i = 0; i <= 9; ++i) {
        const QString caption = QStringLiteral("Bookmark &%1").arg(i);
        const auto digit = Qt::Key(Qt::Key_0 + i);
        if (toggle) {
            QAction* a = toggle->addAction(caption);
            a->setObjectName(QStringLiteral("EditorPopupToggleBookmark%1").arg(i));
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | digit));
            a->setData(i);
            a->setEnabled(false);  // the bookmark commands come with the search commands
        }
        if (go) {
            QAction* a = go->addAction(caption);
            a->setObjectName(QStringLiteral("EditorPopupGotoBookmark%1").arg(i));
            a->setShortcut(QKeySequence(Qt::CTRL | digit));
            a->setData(i);
            a->setEnabled(false);
        }
    }
}

void TQuorinQEForm::EditStatusChanged(platform::EditView* view, int changes)
{
    if (ProgramGone() ||
        (theprogram->volatileinfo->stateflags & stateflag::BuildingMainWindow) || view != activeview.data())
        return;
    if (changes & 1)
        UpdateStatusBar(statusflag::Position, false, false);
    if (changes & 2) {
        UpdateStatusBar(statusflag::CurrentDocument, false, false);
        RefreshCaption(0);
    }
}

void TQuorinQEForm::ReleaseEditorKeys()
{
    // A key of a connected command belongs to the window: the edit views' own binding of it goes, so the
    // command runs also while an editor has the focus. Keys of commands not built yet stay with the editor.
    for (const QString& name : actions->Names()) {
        if (!actions->IsBuilt(name))
            continue;
        QAction* a = actions->action(name);
        if (!a || a->shortcut().isEmpty())
            continue;
        const int key = a->shortcut()[0].toCombined();
        releasedkeys.push_back(key);
        for (platform::EditView* view : {LMDEdit1, LMDEdit2})
            if (view)
                view->removeKeyBinding(key);
    }
}

void TQuorinQEForm::ReadSearchOptions()
{
    IntStoreW values;
    if (theprogram->interfaceinfo->editorsearchdlgoptions.readIntegerList(values) < 0)
        return;
    if (values.count > 3)
        for (int i = 0; i < 4; ++i)
            searchoptions.options[size_t(i)] = uint8_t(values[i]);
}

void TQuorinQEForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown) {
        shown = true;
        FormShow();
        // Once the window is on the screen: the bars floating in the stored layout were made before it.
        QTimer::singleShot(0, this, [this] { KeepFloatingToolbarsAbove(true); });
    }
}

void TQuorinQEForm::FormShow()
{
    if (ProgramGone())
        return;
    if (theprogram->interfaceinfo->interfaceflags40 & interfaceflag::Maximized) ChangeWindowState(this, 2);
    ResultsPageControl->setCurrentWidget(MessagesSheet);
    if (ResultsListView)
        ResultsListView->hide();
    MessagesPanel->show();
    // A message panel docked below the editors without a stored layout takes 15 % of their height, and
    // at least 100 pixels when they have 200 or more.
    if (!layoutrestored && MessagePanelSPX->isVisible() && dockWidgetArea(MessagePanelSPX) == Qt::BottomDockWidgetArea) {
        const int area = EditorsAndWBPanel->height() + MessagePanelSPX->height();
        resizeDocks({MessagePanelSPX}, {DefaultDockedSize(DockSite::EditorsTopBottom, DockedBar::MessagePanel, area)},
                    Qt::Vertical);
    }
}

void TQuorinQEForm::FormActivate()
{
    if (ProgramGone() || (theprogram->volatileinfo->stateflags & stateflag::BuildingMainWindow))
        return;
    SetInserterFileNames(theprogram->volatileinfo->inserters.get(), kInserterUpdateToolbars);
    // The check for files changed on disk runs on idle time, where a question may be asked safely.
    QueueCommandLine(QString::fromUtf16(queuetoken::CheckForFileTimeChange), false, true);
    QueueChanged();
}

void TQuorinQEForm::FileExitClick() { close(); }

void TQuorinQEForm::Timer1Timer()
{
    if (!theprogram || !(theprogram->volatileinfo->stateflags & stateflag::QuitRequested))
        return;
    // A quit waits while a modal box is open (its caller still holds what a close would free), and never
    // starts a second close.
    if (closing || closeaccepted || QApplication::activeModalWidget())
        return;
    close();
}

void TQuorinQEForm::closeEvent(QCloseEvent* event)
{
    if (closeaccepted) {
        event->accept();
        return;
    }
    if (closing) {
        event->ignore();
        return;
    }
    bool canclose = false;
    closing = true;
    FormCloseQuery(canclose);
    closing = false;
    if (!canclose) {
        event->ignore();
        return;
    }
    closeaccepted = true;
    Timer1->stop();
    if (idle)
        idle->stop();
    event->accept();
    if (onclosed)
        onclosed();
}

void TQuorinQEForm::FormCloseQuery(bool& canclose)
{
    canclose = !theprogram || ::ShutDownEditor(*theprogram, this) == 1;
}

void TQuorinQEForm::DetachViews(platform::EditDocument* document)
{
    for (platform::EditView* view : {LMDEdit1, LMDEdit2})
        if (view && view->editDocument() == document)
            view->setEditDocument(MasterEditDocument);
}

void TQuorinQEForm::SetSplashStatus(const QString& text)
{
    // On the splash while it is up; afterwards, once start-up is complete, as a green notice; in between
    // the text has nowhere to go.
    if (splashwindow)
        ShowSplashMessage(text);
    else if (StartupComplete())
        ShowStatusMessage(text, noticeflag::Green);
}

std::optional<std::array<int32_t, 4>> TQuorinQEForm::SearchOptions()
{
    std::array<int32_t, 4> values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = searchoptions.options[i];
    return values;
}

void TQuorinQEForm::DetachWindow()
{
    menuBar()->setEnabled(false);
    for (platform::EditView* view : {LMDEdit1, LMDEdit2})
        if (view)
            view->removeEditorEventFilter(this);
    if (idle)
        idle->stop();
}

void TQuorinQEForm::FreeWindowObjects()
{
    FlashLineList.clear(true);
    if (statusbarstate && statusbarstate->popupnotifier)
        statusbarstate->popupnotifier->deleteLater();
    FreeUpdateCheck();
    ReleaseWaitingWebOpens();
}

std::optional<int32_t> TQuorinQEForm::ResultsPanelHeight()
{
    if (ResultsPanel && ResultsPanel->isVisible())
        return ResultsPanel->height();
    return std::nullopt;
}

std::optional<QFont> TQuorinQEForm::EditViewFont()
{
    if (LMDEdit1)
        return LMDEdit1->baseFont();
    return std::nullopt;
}

void TQuorinQEForm::OfferGettingStarted(QObject* sender)
{
    auto* timer = qobject_cast<QTimer*>(sender);
    if (!timer)
        return;
    timer->stop();
    KvexTDInfo info;
    info.SetFooterInfo(u"The Getting Started documentation page can be viewed at any time from the "
                       u"'Help->Getting Started' menu option. This question is asked only once.");
    const int answer = TaskMessageBox(
        this, u"", u"Tagsmith: View Getting Started Page?",
        platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO,
        u"Would you like to view the Getting Started documentation page (recommended)?", &info);
    if (answer == platform::IDYES && engine::QuorinDisplayHelpW)
        engine::QuorinDisplayHelpW(EngineOwner(this), quorinid::kHelpTopic, u"getting_started.htm", 0);
}



void TQuorinQEForm::ShowApplicationHint(const QString& hint)
{
    if (ProgramGone())
        return;
    ShowHintNotice(hint);
}

bool TQuorinQEForm::event(QEvent* e)
{
    if (e->type() == QEvent::StatusTip) {
        // Menu and toolbar hints go to the notice item (Qt's own status message would cover the items).
        ShowApplicationHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

bool TQuorinQEForm::FocusInEditorsOrResults() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    return (LMDEditorsSheet && (LMDEditorsSheet == focus || LMDEditorsSheet->isAncestorOf(focus))) ||
           (ResultsPageControl && (ResultsPageControl == focus || ResultsPageControl->isAncestorOf(focus)));
}

void TQuorinQEForm::TriggerIfEnabled(const char* name)
{
    if (QAction* a = actions->action(QString::fromLatin1(name)); a && a->isEnabled())
        a->trigger();
}

void TQuorinQEForm::HandleMouseXButtons(QObject* receiver, QEvent* e, bool& handled)
{
    handled = false;
    if (e->type() != QEvent::MouseButtonPress || !receiver->isWidgetType())
        return;
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() != Qt::BackButton && me->button() != Qt::ForwardButton)
        return;
    // One press reaches the filter once per widget it propagates to: act on the widget it was meant for.
    auto* w = static_cast<QWidget*>(receiver);
    if (w != QApplication::widgetAt(me->globalPosition().toPoint()) && w->childAt(me->position().toPoint()))
        return;
    if (!FocusInEditorsOrResults())
        return;
    const bool ctrl = me->modifiers() & Qt::ControlModifier;
    if (me->button() == Qt::BackButton)
        TriggerIfEnabled(ctrl ? "ViewPreviousDocument" : "ViewNextMessage");
    else
        TriggerIfEnabled(ctrl ? "ViewNextDocument" : "ViewPreviousMessage");
    handled = true;
}

QAction* TQuorinQEForm::AcceleratorOverMnemonic(QObject* watched, QEvent* e) const
{
    // A command's Alt key wins over the menu bar's letter, as a window's accelerators do (Alt+P is the
    // p item's, not the Options menu's); Qt would call the two ambiguous and run neither.
    auto* ke = static_cast<QKeyEvent*>(e);
    if (!(ke->modifiers() & Qt::AltModifier) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this)
        return nullptr;
    const QKeySequence pressed(ke->keyCombination());
    bool mnemonic = false;
    for (QAction* a : menuBar()->actions())
        if (a->isVisible() && QKeySequence::mnemonic(a->text()) == pressed)
            mnemonic = true;
    if (!mnemonic)
        return nullptr;
    return actions->EnabledWithKey(pressed);
}

bool TQuorinQEForm::eventFilter(QObject* watched, QEvent* e)
{
    if (FrameEventFilter(watched, e))
        return true;
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        if (QAction* a = AcceleratorOverMnemonic(watched, e)) {
            e->accept();
            if (e->type() == QEvent::KeyPress)
                a->trigger();
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
        (watched == DocLocationStatusBarLabel || watched == EditorStatusBarInsOvrLabel)) {
        EditorStatusBarLabelClick(static_cast<QWidget*>(watched));
        return true;
    }
    if (e->type() == QEvent::MouseButtonPress) {
        bool handled = false;
        HandleMouseXButtons(watched, e, handled);
        if (handled)
            return true;
    }
    if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Insert)
        if (auto* view = platform::EditView::of(watched); view && view == activeview.data())
            UpdateStatusBar(statusflag::InsertMode, false, false);
    if (e->type() == QEvent::FocusIn) {
        // The edit view that last had the focus is the one commands act on.
        if (auto* view = platform::EditView::of(watched); view && (view == LMDEdit1 || view == LMDEdit2)) {
            LMDEditEnter(view);
            UpdateStatusBar(statusflag::CurrentDocument | statusflag::InsertMode | statusflag::Position, false, false);
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// --- command queue host ---------------------------------------------------------------------------------

QWidget* TQuorinQEForm::ForegroundWindow() { return QApplication::activeWindow(); }

void TQuorinQEForm::RestoreForeground(QWidget* window)
{
    if (window && window != this && window->isVisible())
        window->activateWindow();
}

void TQuorinQEForm::BringToFront() { BringFormToFront(this, bringflag::All); }

void TQuorinQEForm::OpenEngineOptions(int32_t page) { OpenValidatorOptions(nullptr, page); }

int TQuorinQEForm::OpenDocument(const StrStoreW& name, int flags) { return OpenDocumentInNewTab(name, 0, flags); }

void TQuorinQEForm::QueueChanged()
{
    if (idle)
        idle->requestIdle();
}

void TQuorinQEForm::QueueHandedOverLine(const QString& line, bool atFront)
{
    QueueCommandLine(line, atFront);
    QueueChanged();
}

void TQuorinQEForm::StartIdleProcessing()
{
    if (idle)
        idle->start();
}

// --- frame --------------------------------------------------------------------------------------------

// --- what the core asks of the window ----------------------------------------------------------------

platform::EditView* TQuorinQEForm::ActiveEditView() { return activeview.data(); }

QList<QLabel*> TQuorinQEForm::ResultsPlaceholderPanels() { return {MessagesPanel}; }

QObject* TQuorinQEForm::StatusBarBusyItem() { return StatusTextStatusBarLabel; }

void TQuorinQEForm::ShowEditorPage()
{
    if (MainPageControl && LMDEditorsSheet)
        MainPageControl->setCurrentWidget(LMDEditorsSheet);
}
