// The main window of mirex2: components, the action list and menus, tab switching over one editor,
// and the life cycle from creation to close.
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


// Resources of a static library are linked in only when asked for by name.
static void initMirexResources() { Q_INIT_RESOURCE(mirex2); }

namespace mirex {

namespace {

// Start-up documents opened before the window shows; the rest open after it, a slice of this many
// milliseconds at a time, with the window's events between the slices.
constexpr qsizetype kDocumentsOpenedBeforeWindow = 32;
constexpr qint64 kOpeningSliceMs = 100;

QStringList localFiles(const QMimeData* data) {
    QStringList out;
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl& u : data->urls())
        if (u.isLocalFile())
            out << u.toLocalFile();
    return out;
}

// The program's icon: a page with the letter M.
QIcon programIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2B, 0x57, 0x97));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 1, 30, 30, 6, 6);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Sans Serif"), 16, QFont::Bold);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("M"));
    return QIcon(pm);
}

// The platform's file dialog, on the dialog seam like every box (a test answers there).
QStringList chooseOpenNames(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
    return platform::chooseOpenFiles(parent, caption, start, filter);
}
} // namespace

// ---------------------------------------------------------------- tabs

// Whole captions, the code page too ("(ISO)"): the tabs wrap into rows, or on a single line the ones that do
// not fit are reached by the scroll buttons.
TDocumentTabs::TDocumentTabs(QWidget* parent) : platform::WrappingTabBar(parent) {}

void TDocumentTabs::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        const int i = tabAt(e->position().toPoint());
        if (i >= 0)
            setCurrentIndex(i);
    }
    platform::WrappingTabBar::mousePressEvent(e);
}

// ---------------------------------------------------------------- main window

TfrmMain::TfrmMain(const QStringList& arguments, std::vector<TFormInstaller> installers, QWidget* parent)
    : QMainWindow(parent), m_installers(std::move(installers)), m_arguments(arguments) {
    initMirexResources();
    setObjectName(QStringLiteral("frmMain"));
    CreateComponents();
    CreateActionsAndMenus();
    m_commands = std::make_unique<TMainCommands>(*this);
    m_editCommands = std::make_unique<TEditCommands>(*this);
    new TAutoCompletion(*this); // a child of the editor
    m_sidePanel = std::make_unique<TSidePanel>(*this);
    // The side panel's lists are filled once the window has painted; its notes come and go with the
    // window, and it follows the documents and the preview page.
    TSidePanel* panel = m_sidePanel.get();
    LoaderSteps.push_back([panel] { panel->LoadLists(); });
    LoadNotesFile = [panel] { panel->LoadNotes(); };
    SaveNotesFile = [panel] { panel->SaveNotes(); };
    SyncPanelsWithDocument = [panel] { panel->SyncPanelsWithDocument(); };
    // By the page shown once the switch has settled: a switch to the preview that the window refuses
    // turns the page back from within the same signal, and the panel must not follow the refused page.
    connect(pcMain, &QTabWidget::currentChanged, panel,
            [this, panel] { panel->ApplyPreviewLayout(pcMain->currentIndex() == 1); });
    InstallConfigCommands(*this);
    InstallInsertDialogs(*this);
    TDocumentDialogs* documentDialogs = InstallDocumentDialogs(*this);
    FormCreate();
    CreatePopupMenus();
    ApplyConfiguration();
    if (Settings().AutoShowToDo)
        m_sidePanel->ShowNotesPage();
    m_sidePanel->SyncPanelsWithDocument();
    (void)documentDialogs;
    WatchForCommandUpdates();
    UpdateCommandsNow();
    // The captions are written without Alt letters; every menu and dialog gets them as it shows.
    platform::keepMenuLetters(this);
    platform::setDialogLettersGiven(true);
}

void TfrmMain::CreatePopupMenus() {
    auto fill = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (!*name)
                menu->addSeparator();
            else if (QAction* a = Action(QString::fromLatin1(name)))
                menu->addAction(a);
        }
        // Enabled states as the commands decide them now.
        connect(menu, &QMenu::aboutToShow, this, &TfrmMain::UpdateCommandsNow);
    };
    pmMultiDoc = new QMenu(this);
    pmMultiDoc->setObjectName(QStringLiteral("pmMultiDoc"));
    fill(pmMultiDoc, {"actSaveFile", "actSaveFileAs", "actSaveAllFiles", "", "actReOpen", "actSetCodePage", "",
                      "actShowInInt", "actShowInExt", "", "actCloseFile", "actCloseAllFiles"});
    MultiDoc->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click on a tab shows that tab's document before the menu opens.
    connect(MultiDoc, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int tab = MultiDoc->tabAt(at);
        if (tab < 0)
            return;
        ActivateTab(tab);
        pmMultiDoc->popup(MultiDoc->mapToGlobal(at));
    });
    pmEditor = new QMenu(this);
    pmEditor->setObjectName(QStringLiteral("pmEditor"));
    fill(pmEditor, {"edtUndo", "edtRedo", "", "edtCut", "edtCopy", "edtPaste", "edtDelete", "", "edtSelectAll",
                    "edtSelectCurrentLine", "", "srSearch", "srSearchAndReplace", "", "usShowSelWord", "edtShowTips"});
    SciEditor->setContextMenu(pmEditor);
}

void TfrmMain::ApplyConfiguration(bool reloadTree) {
    MultiDoc->setSingleLine(Settings().TabsInSingleLine);
    // New documents take the default language's extension from now on.
    MultiDoc->DefaultExt = DefaultExtForLanguage(Settings().DefaultLanguage);
    ApplyDrawnInterface(*this);
    m_commands->ApplyConfiguration();
    m_editCommands->ApplyConfiguration();
    InsertDialogsOf(*this)->ApplyConfiguration();
    m_sidePanel->ApplyConfiguration(reloadTree);
    if (TDocumentDialogs* d = DocumentDialogsOf(*this))
        d->ApplyConfiguration();
}

TfrmMain::~TfrmMain() {
    // Closing the window (in QWidget's destructor, after this one's members are gone) hides its dock
    // windows and tool bars, whose handlers reach this window's actions and settings: cut them off first.
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        QObject::disconnect(dock, nullptr, nullptr, nullptr);
    for (QToolBar* bar : findChildren<QToolBar*>())
        QObject::disconnect(bar, nullptr, nullptr, nullptr);
    // The commands reach into the window's widgets; they go while those still exist.
    m_commandUpdaters.clear();
    m_fileStateUpdaters.clear();
    m_commandUpdate->stop();
    m_sidePanel.reset();
    m_editCommands.reset();
    m_commands.reset();
    // The editor may still show a document of a record; let it go before the records do.
    SciEditor->setEditDocument(nullptr);
}

bool TfrmMain::SplashRequested(const QStringList& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const QString& a) { return a.toUpper() == QLatin1String("-S"); });
}

QString TfrmMain::GetProgramVersion() { return ProgramVersion(); }

void TfrmMain::AddCommandUpdater(std::function<void()> update, bool readsFiles) {
    (readsFiles ? m_fileStateUpdaters : m_commandUpdaters).push_back(std::move(update));
}

void TfrmMain::RequestCommandUpdate() {
    if (m_commandUpdate && !m_commandUpdate->isActive())
        m_commandUpdate->start();
}

TfrmMain::TEditorCommandState TfrmMain::EditorCommandState() const {
    TEditorCommandState state;
    const TMirexDocument* doc = ActiveDocument();
    state.Document = doc;
    state.Page = pcMain ? pcMain->currentIndex() : -1;
    state.ReadOnly = !doc || doc->ReadOnly || doc->Doc.isReadOnly();
    if (SciEditor) {
        state.Selection = SciEditor->hasSelectedText();
        state.Undo = SciEditor->isUndoAvailable();
        state.Redo = SciEditor->isRedoAvailable();
        state.HasText = SciEditor->editDocument() && SciEditor->editDocument()->byteLength() > 0;
    }
    return state;
}

void TfrmMain::RequestEditorCommandUpdate() {
    if (EditorCommandState() != m_editorCommandState)
        RequestCommandUpdate();
}

void TfrmMain::UpdateCommandsNow() {
    m_commandUpdate->stop();
    m_editorCommandState = EditorCommandState();
    for (const std::function<void()>& update : m_commandUpdaters)
        update();
    for (const std::function<void()>& update : m_fileStateUpdaters)
        update();
}

void TfrmMain::WatchForCommandUpdates() {
    const auto request = [this] { RequestCommandUpdate(); };
    connect(m_commandUpdate, &QTimer::timeout, this, [this] {
        m_editorCommandState = EditorCommandState();
        for (const std::function<void()>& update : m_commandUpdaters)
            update();
    });
    const auto editorRequest = [this] { RequestEditorCommandUpdate(); };
    connect(SciEditor, &platform::EditView::textChanged, this, editorRequest);
    connect(SciEditor, &platform::EditView::cursorPositionChanged, this, editorRequest);  // the caret and the selection
    connect(SciEditor, &platform::EditView::modificationChanged, this, request);
    connect(MultiDoc, &TDocumentTabs::currentChanged, this, request);
    connect(pcMain, &QTabWidget::currentChanged, this, request);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, request);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            UpdateCommandsNow();
    });
    // Every command run may change what the others can do.
    for (QAction* a : m_actions)
        connect(a, &QAction::triggered, this, request);
    // A menu shows what is true now: its items' states are brought up to date before it opens.
    for (QMenu* menu : findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &TfrmMain::UpdateCommandsNow, Qt::UniqueConnection);
}

void TfrmMain::CreateComponents() {
    m_commandUpdate = new QTimer(this);
    m_commandUpdate->setSingleShot(true);
    m_commandUpdate->setInterval(0);
    setWindowIcon(programIcon());
    ctTray = new QSystemTrayIcon(windowIcon(), this);
    ctTray->setToolTip(QStringLiteral("Mirex"));
    connect(ctTray, &QSystemTrayIcon::activated, this, [this] { BringToFront(); });

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setTabPosition(QTabWidget::South);
    pcMain->setDocumentMode(true);

    tsCode = new QWidget;
    tsCode->setObjectName(QStringLiteral("tsCode"));
    auto* codeLayout = new QVBoxLayout(tsCode);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->setSpacing(0);
    MultiDoc = new TDocumentTabs(tsCode);
    MultiDoc->setObjectName(QStringLiteral("MultiDoc"));
    SciEditor = new platform::EditView(tsCode);
    SciEditor->setObjectName(QStringLiteral("SciEditor"));
    {
        // A fixed-width font for the text and the margins, line numbers as the one margin, a tinted
        // caret line, braces matched; only what shows is styled, and files dropped on the editor open.
        QFont font(QStringLiteral("Monospace"), 10);
        font.setStyleHint(QFont::TypeWriter);
        SciEditor->setBaseStyle(Qt::black, Qt::white, font);
        SciEditor->setMarginsFont(font);
        SciEditor->hideMargins();
        SciEditor->setLineNumbersVisible(true);
        SciEditor->setLineNumberWidth(QStringLiteral("00000"));
        SciEditor->setBraceMatching(true);
        SciEditor->setCaretLineVisible(true);
        SciEditor->setCaretLineBackground(QColor(0xF0, 0xF4, 0xFF));
        SciEditor->setStyleVisibleOnly(true);
        SciEditor->setTakesFileDrops(true);
    }
    codeLayout->addWidget(MultiDoc, 0);
    codeLayout->addWidget(SciEditor, 1);

    tsPreview = new QWidget;
    tsPreview->setObjectName(QStringLiteral("tsPreview"));
    new QVBoxLayout(tsPreview);
    tsPreview->layout()->setContentsMargins(0, 0, 0, 0);

    pcMain->addTab(tsCode, QStringLiteral("Kod"));
    pcMain->addTab(tsPreview, QStringLiteral("Podgląd"));
    setCentralWidget(pcMain);

    // Hints, INS, CAPS, NUM, document size, caret position: the hints take what the others leave.
    static const int widths[6] = {360, 36, 36, 36, 160, 50};
    // The panels after the hints are held: their texts change with every key and caret move, and a text
    // that still fits asks nothing of the window's layout.
    for (int i = 0; i < 6; ++i) {
        StatusPanels[i] = new TStatusPanel(i == 0 ? 0 : widths[i], i == 0, statusBar());
        if (i == 0)
            statusBar()->addWidget(StatusPanels[i], 1);
        else
            platform::StatusPanelHolder::addTo(statusBar(), StatusPanels[i]);
    }

    m_docs.push_back(std::make_unique<TMirexDocument>());
    m_docs.back()->Caption = FreshCaption;
    m_switching = true;
    MultiDoc->addTab(DisplayCaption(FreshCaption));
    m_switching = false;
    m_shownTab = -1;
    ActivateTab(0);

    connect(MultiDoc, &TDocumentTabs::currentChanged, this, &TfrmMain::onTabChanged);
    connect(MultiDoc, &TDocumentTabs::tabCloseRequested, this, [this](int i) {
        ActivateTab(i);
        actCloseFileExecute();
    });
    connect(SciEditor, &platform::EditView::modificationChanged, this, &TfrmMain::onEditorModified);
    connect(SciEditor, &platform::EditView::filesDropped, this, [this](const QStringList& files) { OpenFilesFromOutside(files); });
    connect(SciEditor, &platform::EditView::painted, this, &TfrmMain::StartLoader);
}

QAction* TfrmMain::AddAction(const QString& name, const QString& caption, const QString& category,
                             const QKeySequence& shortcut) {
    Q_ASSERT(!m_actionByName.contains(name));
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setProperty("category", category);
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    m_actions.push_back(a);
    m_actionByName.insert(name, a);
    m_designShortcuts.insert(name, shortcut);
    return a;
}

QAction* TfrmMain::Action(const QString& name) const { return m_actionByName.value(name, nullptr); }

QKeySequence TfrmMain::DesignShortcut(const QString& name) const { return m_designShortcuts.value(name); }

void TfrmMain::CreateActionsAndMenus() {
    for (const TActionRow& row : MainActionTable()) {
        const QString name = QString::fromLatin1(row.Name);
        const QString parentName = QString::fromLatin1(row.Parent);
        QMenu* parent = m_menuByName.value(parentName, nullptr);
        Q_ASSERT(!row.Parent || parentName == QLatin1String("-") || parent);
        switch (row.Kind) {
        case TActionKind::Menu: {
            QMenu* m = nullptr;
            if (!row.Parent)
                m = menuBar()->addMenu(QString::fromUtf8(row.Caption));
            else if (parent)
                m = parent->addMenu(QString::fromUtf8(row.Caption));
            else
                m = new QMenu(QString::fromUtf8(row.Caption), this);
            m->setObjectName(name);
            m_menuByName.insert(name, m);
            break;
        }
        case TActionKind::Item:
        case TActionKind::Check: {
            QAction* a = AddAction(name, QString::fromUtf8(row.Caption), QString::fromLatin1(row.Category),
                                   QKeySequence(QString::fromLatin1(row.ShortCut), QKeySequence::PortableText));
            a->setCheckable(row.Kind == TActionKind::Check);
            if (row.Opens)
                a->setMenu(Menu(QString::fromLatin1(row.Opens)));
            if (parent)
                parent->addAction(a);
            break;
        }
        case TActionKind::Separator:
            if (parent)
                parent->addSeparator();
            break;
        }
    }
    mnFile = Menu(QStringLiteral("mnFile"));
    mnEdit = Menu(QStringLiteral("mnEdit"));
    mnSearching = Menu(QStringLiteral("mnSearching"));
    mnXHTML = Menu(QStringLiteral("mnXHTML"));
    mnPHP = Menu(QStringLiteral("mnPHP"));
    mnJavaScript = Menu(QStringLiteral("mnJavaScript"));
    mnSettings = Menu(QStringLiteral("mnSettings"));
    mnHelp = Menu(QStringLiteral("mnHelp"));
    mnRecent = Menu(QStringLiteral("mnRecent"));

    for (int i = 0; i < 10; ++i) {
        QAction* r = Action(QStringLiteral("recFile%1").arg(i + 1));
        r->setData(i);
        r->setVisible(false);
        connect(r, &QAction::triggered, this, [this, i] { RecentFileExecute(i); });
    }
    const std::pair<const char*, void (TfrmMain::*)()> fileCommands[] = {
        {"actNewFile", &TfrmMain::actNewFileExecute},       {"actOpenFile", &TfrmMain::actOpenFileExecute},
        {"actSaveFile", &TfrmMain::actSaveFileExecute},     {"actSaveFileAs", &TfrmMain::actSaveFileAsExecute},
        {"actCloseFile", &TfrmMain::actCloseFileExecute},   {"actCloseAllFiles", &TfrmMain::actCloseAllFilesExecute},
    };
    for (const auto& [name, handler] : fileCommands)
        connect(Action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    connect(Action(QStringLiteral("actCloseProgram")), &QAction::triggered, this, &QWidget::close);

    const std::pair<const char*, void (platform::EditView::*)()> editCommands[] = {
        {"edtUndo", &platform::EditView::undo}, {"edtRedo", &platform::EditView::redo},
        {"edtCut", &platform::EditView::cut},   {"edtCopy", &platform::EditView::copy},
        {"edtPaste", &platform::EditView::paste}, {"edtSelectAll", &platform::EditView::selectAll},
    };
    for (const auto& [name, slot] : editCommands)
        connect(Action(QString::fromLatin1(name)), &QAction::triggered, SciEditor, slot);
}

QMenu* TfrmMain::Menu(const QString& name) const { return m_menuByName.value(name, nullptr); }

// ---------------------------------------------------------------- life cycle

void TfrmMain::FormCreate() {
    TSettings& s = Settings();
    for (const TFormInstaller& install : m_installers)
        install(*this);
    // The tool bars point to the actions of every unit, so they come after the last one is made.
    CreateToolBars(*this);
    // The configuration reads the working folder afresh.
    s.WorkPath.clear();
    ParseConfigDirSwitch(m_arguments);
    s.ConfigFileName = GetConfigFileName();

    // HTML Tidy defaults, before the configuration may replace them.
    const TSettings defaults = DefaultSettings();
    s.TidyPath = defaults.TidyPath;
    s.TidyParams = defaults.TidyParams;
    ChangeQuestionShowing = false;

    ReadConfiguration(*this);
    ApplyTraySetting();
    // The tree selects the working folder the configuration gave, before documents change it.
    m_sidePanel->StartPath = s.WorkPath;

    // The documents of the command line, then those of the last run. A few open before the window
    // shows; beyond them the window comes first and the rest open in steps between its events.
    // A folder, pipe or device named there is refused with the box the open dialog's choice would get;
    // only a name that stands for nothing is passed over in silence.
    QStringList toOpen;
    for (const QString& arg : m_arguments)
        if (NamesSomethingOnDisk(arg))
            toOpen << QFileInfo(arg).absoluteFilePath();
    const QString lastDocuments = CompanionFile(QStringLiteral(".mirex"));
    if (QFileInfo::exists(lastDocuments))
        toOpen << lastDocuments;
    const qsizetype now = std::min<qsizetype>(toOpen.size(), kDocumentsOpenedBeforeWindow);
    SciEditor->hide();
    for (qsizetype i = 0; i < now; ++i)
        OpenDocument(*this, toOpen[i], false, QStringLiteral(".html"), -1);
    SciEditor->show();
    SyncPanelsWithDocument();
    m_pendingOpens = toOpen.mid(now);
    m_pendingTotal = int(toOpen.size());
    if (!m_pendingOpens.isEmpty())
        QTimer::singleShot(0, this, &TfrmMain::OpenPendingDocuments);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            AppActivate();
    });
    setAcceptDrops(true);
    if (QFileInfo::exists(CompanionFile(QStringLiteral(".todo"))))
        LoadNotesFile();
    if (QFileInfo::exists(CompanionFile(QStringLiteral(".menu"))))
        LoadMenuLayout();
    platform::keepMenuLetters(this);  // the menus made since the window was built
    RepaintTabs();
}

void TfrmMain::OpenPendingDocuments() {
    if (m_closing || m_pendingOpens.isEmpty()) {
        m_pendingOpens.clear();
        return;
    }
    // A box or dialog is up (a question of an earlier document, the close question): its answer first.
    if (QApplication::activeModalWidget() || platform::openProgressRunning()) {
        QTimer::singleShot(100, this, &TfrmMain::OpenPendingDocuments);
        return;
    }
    QElapsedTimer slice;
    slice.start();
    SciEditor->setUpdatesEnabled(false);
    m_tabsRepaintDeferred = true;
    m_tabsRepaintWanted = false;
    while (!m_pendingOpens.isEmpty() && slice.elapsed() < kOpeningSliceMs && !QApplication::activeModalWidget()) {
        const QString path = m_pendingOpens.takeFirst();
        if (NamesSomethingOnDisk(path))
            OpenDocument(*this, path, false, QStringLiteral(".html"), -1);
    }
    m_tabsRepaintDeferred = false;
    if (m_tabsRepaintWanted)
        RepaintTabs();
    SciEditor->setUpdatesEnabled(true);
    if (!m_pendingOpens.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("Otwieranie dokumentów: %1 z %2...")
                                     .arg(m_pendingTotal - m_pendingOpens.size())
                                     .arg(m_pendingTotal));
        QTimer::singleShot(0, this, &TfrmMain::OpenPendingDocuments);
        return;
    }
    statusBar()->clearMessage();
    SyncPanelsWithDocument();
}

void TfrmMain::AppActivate() {
    if (!m_closing)
        CheckDocumentChanged(*this, ActiveTab());
}

void TfrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!property("mi_shown").toBool()) {
        setProperty("mi_shown", true);
        FormShow();
    }
}

void TfrmMain::FormShow() {
    if (const TMirexDocument* d = ActiveDocument(); d && d->hasFile())
        CheckDocumentChanged(*this, ActiveTab());
    SciEditor->setFocus();
}

void TfrmMain::StartLoader() {
    if (m_loaderStarted)
        return;
    m_loaderStarted = true;
    // The steps run on this thread once the first paint is done, one after the other.
    QTimer::singleShot(0, this, [this] {
        for (const auto& step : LoaderSteps)
            step();
    });
}

void TfrmMain::OpenFilesFromOutside(const QStringList& paths) {
    QString first;
    for (const QString& p : paths) {
        if (!NamesSomethingOnDisk(p))
            continue;
        OpenDocument(*this, QFileInfo(p).absoluteFilePath(), false, QStringLiteral(".html"), -1);
        if (first.isEmpty() && QFileInfo(p).isFile())
            first = p;
    }
    SyncPanelsWithDocument();
    if (Settings().TabsInSingleLine && !first.isEmpty()) {
        // The first of the newly opened documents is the one shown.
        const QString canonical = QFileInfo(first).canonicalFilePath();
        for (int i = 0; i < DocumentCount(); ++i)
            if (QFileInfo(Document(i)->FileName).canonicalFilePath() == canonical) {
                ActivateTab(i);
                break;
            }
    }
}

void TfrmMain::ReceiveInstanceMessage(const QByteArray& message) {
    const QString path = QFile::decodeName(message);
    if (!path.isEmpty() && QFileInfo(path).isAbsolute() && NamesSomethingOnDisk(path)) {
        OpenDocument(*this, path, false, QStringLiteral(".html"), -1);
        SyncPanelsWithDocument();
    }
    BringToFront();
}

void TfrmMain::ShowCodePage() {
    if (pcMain->currentIndex() != 0)
        pcMain->setCurrentIndex(0);
}

QString& TfrmMain::NewDocumentExt() {
    return MultiDoc->DefaultExt;
}

int& TfrmMain::OpeningTag() {
    return MultiDoc->OpeningTag;
}

void TfrmMain::BringToFront() {
    if (isMinimized() || (isHidden() && !m_closing && property("mi_shown").toBool()))
        showNormal();
    if (!isVisible())
        return;
    raise();
    activateWindow();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* e) {
    if (!localFiles(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* e) {
    const QStringList files = localFiles(e->mimeData());
    if (files.isEmpty())
        return;
    e->acceptProposedAction();
    OpenFilesFromOutside(files);
}

void TfrmMain::ApplyTraySetting() {
    ctTray->setVisible(Settings().ShowInTray && QSystemTrayIcon::isSystemTrayAvailable());
}

QString TfrmMain::ResultsText() const {
    return m_commands ? m_commands->pnValidator()->memValidResults()->toPlainText() : QString();
}

bool TfrmMain::FindInEditor(const QString& text, const TSearchOptions& options, bool backwards) {
    return m_editCommands->FindNext(text, options, backwards);
}

void TfrmMain::ReadConfigurationFile() { ReadConfiguration(*this); }

bool TfrmMain::WriteConfigurationFile() { return WriteConfiguration(*this); }

void TfrmMain::RebuildProgramMenus() { BuildExternalProgramMenus(*this, true); }

QIcon TfrmMain::ProgramIcon(int slot) {
    const TIconList& icons = IconList(*this);
    return icons.Icon(icons.Tag + slot);
}

void TfrmMain::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Minimising goes to the tray only where there is a tray to come back from.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && ctTray->isVisible())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
}

bool TfrmMain::FormCloseQuery() {
    TSettings& s = Settings();
    const QString lastDocuments = CompanionFile(QStringLiteral(".mirex"));
    // While start-up documents still wait to open, the last run's list may not be read in yet: written
    // now, it would lose its documents. It stays as it is then.
    if (QFileInfo::exists(lastDocuments) && m_pendingOpens.isEmpty()) {
        const QString workPath = s.WorkPath;
        SaveProjectFile(*this, lastDocuments);
        s.WorkPath = workPath;
    }
    actCloseAllFilesExecute();
    return DocumentCount() == 1 && !Document(0)->Modified;
}

void TfrmMain::FormClose() {
    TSettings& s = Settings();
    if (isVisible())
        StoreWindowPlacement(*this);
    hide();
    if (!PreviewTempFile.isEmpty()) {
        if (QFileInfo::exists(PreviewTempFile))
            QFile::remove(PreviewTempFile);
        const QString results = QFileInfo(PreviewTempFile).absolutePath() + QStringLiteral("/$mirex_res_file$.tmp");
        if (QFileInfo::exists(results))
            QFile::remove(results);
    }
    disconnect(qApp, &QGuiApplication::applicationStateChanged, this, nullptr);
    if (m_sidePanel)
        m_sidePanel->StoreState();
    if (s.AutoSaveINI) {
        WriteConfiguration(*this);
        if (s.AutoSaveToDo)
            SaveNotesFile();
    }
}

void TfrmMain::closeEvent(QCloseEvent* e) {
    if (m_closing) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    m_closing = true;
    FormClose();
    e->accept();
}

// ---------------------------------------------------------------- document actions

void TfrmMain::actNewFileExecute() { OpenDocument(*this, QString(), true, QStringLiteral(".html"), -1); }

void TfrmMain::actOpenFileExecute() {
    const QStringList files = chooseOpenNames(this, QStringLiteral("Otwórz plik"), Settings().WorkPath,
                                             DialogFilterForQt(Settings().DialogFilter));
    if (files.isEmpty())
        return;
    SciEditor->hide();
    for (const QString& f : files)
        OpenDocument(*this, f, false, QStringLiteral(".html"), -1);
    SciEditor->show();
    SciEditor->setFocus();
    SyncPanelsWithDocument();
}

void TfrmMain::actSaveFileExecute() {
    TMirexDocument* doc = ActiveDocument();
    if (!doc)
        return;
    if (doc->hasFile())
        SaveDocument(*this, doc->FileName, ActiveTab());
    else
        actSaveFileAsExecute();
}

void TfrmMain::actSaveFileAsExecute() { m_commands->actSaveFileAsExecute(); }

void TfrmMain::actCloseFileExecute() { CloseTabAsked(ActiveTab()); }

void TfrmMain::actCloseAllFilesExecute() {
    // Hiding the editor hands the keyboard to the next control (the mask box); it comes back after.
    const QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && (focus == SciEditor || SciEditor->isAncestorOf(focus));
    SciEditor->hide();
    for (;;) {
        const int before = DocumentCount();
        const bool closed = CloseTabAsked(0);
        if (before == 1 || !closed)
            break;
    }
    ResetEmptyDocument(*this);
    SciEditor->show();
    if (hadFocus && !m_closing)
        SciEditor->setFocus();
}

void TfrmMain::RecentFileExecute(int index) {
    const auto& recent = Settings().RecentFiles;
    if (index < 0 || index >= int(recent.size()))
        return;
    const QString path = recent[size_t(index)];
    if (!QFileInfo(path).isFile())
        return;
    OpenDocument(*this, path, false, QStringLiteral(".html"), -1);
    SyncPanelsWithDocument();
}

void TfrmMain::RefreshRecentActions() {
    const auto& recent = Settings().RecentFiles;
    for (int i = 0; i < 10; ++i) {
        QAction* a = Action(QStringLiteral("recFile%1").arg(i + 1));
        if (!a)
            continue;
        QString caption = recent[size_t(i)];
        a->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setVisible(QFileInfo(recent[size_t(i)]).isFile());
    }
}

} // namespace mirex
