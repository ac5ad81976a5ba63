// The frame's bars and windows around the views: the toolbar layout across a restart, the default bars at
// 1280 pixels, the docks' rules, the help and link commands, the New from Template submenu and the tip
// window.
#include "test_frame.h"

namespace {

// Catches what the help layer would open in the browser.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
    OpenedUrls()
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~OpenedUrls() override
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

// The toolbars and the message panel moved, the window closed and the program started again: the
// layout is back. A damaged layout leaves the built one and the menu bar.
void FrameTest::toolbarLayoutAcrossRestart()
{
    interfaceclass& ui = *theprogram->interfaceinfo;
    ui.flags3 |= view3::FileToolbar | view3::MessageWindow;
    ui.interfaceflags40 |= view40::MainToolbar;
    ui.flags2v45 |= view2v45::EditorToolbar;
    {
        TQuorinQEForm form;
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QToolBar* file = form.actions->toolbar("FileToolbarSPX");
        form.addToolBar(Qt::LeftToolBarArea, file);
        QToolBar* editor = form.actions->toolbar("EditorToolbarSPX");
        form.addToolBar(Qt::BottomToolBarArea, editor);
        form.addDockWidget(Qt::RightDockWidgetArea, form.MessagePanelSPX);
        QTRY_VERIFY(form.MessagePanelSPX->isVisible());
        // Laid out where they were put: the file bar upright at the left, the panel at the right.
        QTRY_VERIFY(file->geometry().left() < 40 && file->height() > file->width());
        // Newly docked, it takes a quarter of the editors' width.
        QTRY_VERIFY(std::abs(form.MessagePanelSPX->width() - (form.MessagePanelSPX->width() + form.EditorsAndWBPanel->width()) / 4) < 8);
        SavePicture(form, QStringLiteral("frame-toolbars-moved.png"));
        // The docks stay draggable while the layout is saved, and are locked again after it.
        ui.flags4 |= view4::LockToolbars;
        form.SaveToolbarLayout(0);
        QVERIFY(!file->isMovable());
        WriteSettings();
    }
    NewProgram();
    {
        theprogram->interfaceinfo->flags4 &= ~view4::LockToolbars;
        TQuorinQEForm form;
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.toolBarArea(form.actions->toolbar("FileToolbarSPX")), Qt::LeftToolBarArea);
        QCOMPARE(form.toolBarArea(form.actions->toolbar("EditorToolbarSPX")), Qt::BottomToolBarArea);
        QCOMPARE(form.dockWidgetArea(form.MessagePanelSPX), Qt::RightDockWidgetArea);
        QVERIFY(form.menuBar()->isVisible());
        // Loaded with the docks left unlocked, they stay draggable until the setting is applied.
        theprogram->interfaceinfo->flags4 |= view4::LockToolbars;
        form.LoadToolbarLayout(layoutflag::KeepDocksUnlocked);
        QVERIFY(form.actions->toolbar("FileToolbarSPX")->isMovable());
        form.UpdateInterface(uiflag::Docks);
        QVERIFY(!form.actions->toolbar("FileToolbarSPX")->isMovable());
    }
    WriteRegistryText(u"ToolbarLayoutQt", u"bm90IGEgbGF5b3V0", platform::HKEY_CURRENT_USER,
                      u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\Interface");
    TQuorinQEForm damaged;
    QCOMPARE(damaged.toolBarArea(damaged.actions->toolbar("FileToolbarSPX")), Qt::TopToolBarArea);
}

// The first layout at 1280 x 900: the Main and File bars hold all their buttons, none behind the
// extension arrow, the Editor bar has a row of its own, and the Format and Fix button (no such tool
// in this engine) is not among them.
void FrameTest::defaultBarsFitAt1280()
{
    interfaceclass& ui = *theprogram->interfaceinfo;
    ui.flags3 |= view3::FileToolbar;
    ui.interfaceflags40 |= view40::MainToolbar;
    ui.flags2v45 |= view2v45::EditorToolbar;
    TQuorinQEForm form;
    form.resize(1280, 900);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Every button of the default bars shows: no bar has its extension arrow, and each action of a
    // bar has a button of its own that lies inside the window.
    for (const char* name : {"MainToolbarSPX", "FileToolbarSPX", "EditorToolbarSPX", "EditorViewToolbarSPX"}) {
        QToolBar* bar = form.actions->toolbar(name);
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY2(!more || !more->isVisible(), name);
        for (QAction* a : bar->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            QWidget* button = bar->widgetForAction(a);
            QVERIFY2(button && button->isVisible(), qPrintable(a->objectName()));
            const QRect onWindow(button->mapTo(&form, QPoint(0, 0)), button->size());
            QVERIFY2(form.rect().contains(onWindow), qPrintable(a->objectName()));
        }
    }
    QVERIFY(form.toolBarBreak(form.actions->toolbar("EditorToolbarSPX")));
    QVERIFY(form.toolBarBreak(form.actions->toolbar("EditorViewToolbarSPX")));
    // One setting for both halves of the Editor bar.
    form.RunViewToggle(QStringLiteral("ViewToolbarsEditorClick"));
    QVERIFY(!form.actions->toolbar("EditorToolbarSPX")->isVisible());
    QVERIFY(!form.actions->toolbar("EditorViewToolbarSPX")->isVisible());
    form.RunViewToggle(QStringLiteral("ViewToolbarsEditorClick"));
    QVERIFY(form.actions->toolbar("EditorViewToolbarSPX")->isVisible());
    QAction* tidy = form.actions->action(QStringLiteral("TidyBtn"));
    QVERIFY(tidy && !tidy->isVisible());
}

// Which dock takes which bar, and the size of a newly docked panel.
void FrameTest::dockRules_data()
{
    QTest::addColumn<int>("site");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepts");
    const int topbottom = int(DockSite::EditorsTopBottom);
    QTest::addRow("bottom, 150") << topbottom << int(DockedBar::Other) << 150 << 37 << true;
    QTest::addRow("bottom, message, 300") << topbottom << int(DockedBar::MessagePanel) << 300 << 100 << true;
    QTest::addRow("bottom, other, 300") << topbottom << int(DockedBar::Other) << 300 << 100 << true;
    QTest::addRow("bottom, message, 1000") << topbottom << int(DockedBar::MessagePanel) << 1000 << 150 << true;
    QTest::addRow("bottom, browser, 1000") << topbottom << int(DockedBar::WebBrowser) << 1000 << 500 << true;
    QTest::addRow("bottom, shell") << topbottom << int(DockedBar::Shell) << 1000 << 250 << false;
    QTest::addRow("left, browser, 800") << int(DockSite::EditorsLeftRight) << int(DockedBar::WebBrowser) << 800 << 400 << true;
    QTest::addRow("left, shell, 800") << int(DockSite::EditorsLeftRight) << int(DockedBar::Shell) << 800 << 200 << true;
    QTest::addRow("beside results, message") << int(DockSite::BesideResults) << int(DockedBar::MessagePanel) << 600 << 150 << true;
    QTest::addRow("beside results, other") << int(DockSite::BesideResults) << int(DockedBar::Other) << 600 << 150 << false;
    QTest::addRow("menu bar dock") << int(DockSite::MenuBar) << int(DockedBar::Other) << 701 << 175 << true;
    QTest::addRow("editor toolbar dock, editor toolbar") << int(DockSite::EditorToolbar) << int(DockedBar::EditorToolbar) << 100 << 0 << true;
    QTest::addRow("editor toolbar dock, message") << int(DockSite::EditorToolbar) << int(DockedBar::MessagePanel) << 100 << 0 << false;
    QTest::addRow("no area") << topbottom << int(DockedBar::Other) << 0 << 0 << true;
}

void FrameTest::dockRules()
{
    QFETCH(int, site);
    QFETCH(int, bar);
    QFETCH(int, area);
    QFETCH(int, size);
    QFETCH(bool, accepts);
    QCOMPARE(DockAccepts(DockSite(site), DockedBar(bar)), accepts);
    QCOMPARE(DefaultDockedSize(DockSite(site), DockedBar(bar), area), size);
}

// The window offers a dragged bar only the docks that take it: toolbars every toolbar area, the message
// panel the editors' four sides; a shell panel would not get the editors' top and bottom.
void FrameTest::docksApplyTheirRules()
{
    TQuorinQEForm form;
    form.UpdateInterface(uiflag::Docks);
    const Qt::ToolBarAreas everywhere = Qt::AllToolBarAreas;
    for (const char* name : {"MainToolbarSPX", "FileToolbarSPX", "EditorToolbarSPX", "ResultsToolbar"}) {
        QToolBar* bar = form.actions->toolbar(QString::fromLatin1(name));
        QVERIFY2(bar, name);
        QCOMPARE(bar->allowedAreas(), everywhere);
    }
    QCOMPARE(form.MessagePanelSPX->allowedAreas(), Qt::DockWidgetAreas(Qt::AllDockWidgetAreas));
    QCOMPARE(DockWidgetAreasFor(DockedBar::Shell), Qt::DockWidgetAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea));
    QCOMPARE(ToolBarAreasFor(DockedBar::Shell), Qt::ToolBarAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea | Qt::RightToolBarArea));
}

// Every help command opens a page the program ships; links open their addresses (a setting overrides
// the default); a topic that would leave the help folder is refused.
void FrameTest::helpAndLinks_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("opens");
    QTest::addRow("help contents") << QStringLiteral("HelpContents") << QStringLiteral("/Documentation/getting_started.htm");
    QTest::addRow("getting started") << QStringLiteral("HelpGettingStarted") << QStringLiteral("/Documentation/getting_started.htm");
    QTest::addRow("tools") << QStringLiteral("ToolsHelp") << QStringLiteral("/Documentation/tools.htm");
    QTest::addRow("tidy") << QStringLiteral("TidyHelpBtn") << QStringLiteral("/Documentation/html_tidy_tool.htm");
    QTest::addRow("help button") << QStringLiteral("HelpBtn") << QStringLiteral("/Documentation/getting_started.htm");
    // A topic whose page is not shipped opens the contents rather than nothing.
    QTest::addRow("selection help") << QStringLiteral("EditorPopupHelp") << QStringLiteral("/Documentation/getting_started.htm");
    QTest::addRow("home") << QStringLiteral("LinksQuorinHome") << QStringLiteral("https://www.orvane.com/");
    QTest::addRow("reference") << QStringLiteral("LinksReference") << QStringLiteral("https://www.orvane.com/reference/?source=tagsmith&v=QuorinLITE90301");
    QTest::addRow("w3c") << QStringLiteral("LinksWorldWideWebConsortium") << QStringLiteral("https://www.w3.org/");
    QTest::addRow("css 2.1") << QStringLiteral("LinksSpecsCSS21") << QStringLiteral("https://www.w3.org/TR/CSS21/");
    QTest::addRow("wcag") << QStringLiteral("LinksWCAG") << QStringLiteral("https://www.w3.org/TR/WCAG10/");
    QTest::addRow("setting") << QStringLiteral("LinksRecommendedResources") << QStringLiteral("https://example.test/help-desk/");
}

void FrameTest::helpAndLinks()
{
    QFETCH(QString, item);
    QFETCH(QString, opens);
    WriteRegistryText(u"RecommendedResourcesAddress", u"https://example.test/help-desk/", platform::HKEY_CURRENT_USER,
                      kSettingsKey);
    TQuorinQEForm form;
    OpenedUrls opened;
    QAction* a = form.actions->action(item);
    QVERIFY(a && a->isEnabled());
    a->trigger();
    QCOMPARE(opened.urls.size(), 1);
    const QUrl url = opened.urls.first();
    if (opens.startsWith(QLatin1Char('/'))) {
        QVERIFY(url.isLocalFile());
        QVERIFY2(url.toLocalFile().endsWith(opens), qPrintable(url.toString()));
        QVERIFY(QFileInfo::exists(url.toLocalFile()));
    } else {
        QCOMPARE(url.toString(), opens);
    }
    QCOMPARE(form.OpenHelpTopic(u"../quorin"), -1);
    QCOMPARE(form.OpenHelpTopic(u"..\\quorin"), -1);
    QCOMPARE(opened.urls.size(), 1);
}

// The New from Template submenu: "Blank Document", the user's and the program's templates in order,
// then Refresh and Quick Help; built once until asked again.
void FrameTest::templateMenu()
{
    QTemporaryDir user;
    QTemporaryDir shipped;
    for (const QString& name : {QStringLiteral("b&c.txt"), QStringLiteral("A.TXT"), QStringLiteral("notes.md")}) {
        QFile f(user.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QFile f(shipped.filePath(QStringLiteral("HTML 4.01 Strict.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    theprogram->volatileinfo->usertemplatesfolder = StrStoreW(user.path());
    theprogram->volatileinfo->templatesfolder = StrStoreW(shipped.path());
    theprogram->volatileinfo->stateflags &= ~stateflag::TemplateMenuBuilt;
    TQuorinQEForm form;
    QStringList opened;
    form.newfromtemplate = [&](const QString& path, int tag) {
        opened << QStringLiteral("%1 %2").arg(QFileInfo(path).fileName()).arg(tag);
    };
    theprogram->volatileinfo->stateflags &= ~stateflag::TemplateMenuBuilt;
    form.UpdateInterface(uiflag::TemplateMenu);
    QMenu* menu = form.actions->menu("FileNewFromTemplate");
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(captions, (QStringList{"Blank Document", "-", "A", "b&&c", "-", "HTML 4.01 Strict", "-", "Refresh",
                                    "Quick Help"}));
    QAction* bc = menu->actions().at(3);
    QCOMPARE(bc->statusTip(), QStringLiteral("New document using \"b&c.txt\" as a template."));
    bc->trigger();
    menu->actions().at(5)->trigger();
    QCOMPARE(opened, (QStringList{"b&c.txt 1", "HTML 4.01 Strict.txt 0"}));
    QCOMPARE(menu->actions().at(2)->data().toString(), user.filePath(QStringLiteral("A.TXT")));
    // Built once: a second request changes nothing.
    QFile(user.filePath(QStringLiteral("later.txt"))).open(QIODevice::WriteOnly);
    form.UpdateInterface(uiflag::TemplateMenu);
    QCOMPARE(menu->actions().size(), captions.size());
    // A separator name.
    form.BuildTemplateMenuItems({QStringLiteral("-")}, 0);
    QVERIFY(menu->actions().last()->isSeparator());
}

// The tips window: the index wraps both ways, a stored index past the end starts at the first tip,
// and the start-up box writes its bit and the index back.
void FrameTest::tipsWindow()
{
    interfaceclass& ui = *theprogram->interfaceinfo;
    ui.tipcurrentindex = 99;
    ui.tipflags |= kTipShowAtStartup;
    const QStringList table = StartupTipsTable();
    QCOMPARE(table.size(), 17);
    QVERIFY(table.last().isEmpty());
    QVERIFY(table[14].endsWith(QLatin1String("web browser\n")));
    ShowTipsWindow(table, false, nullptr);
    QPointer<TKvexTipForm> tips = KvexTipForm;
    QVERIFY(tips && tips->isVisible());
    QCOMPARE(tips->windowTitle(), QStringLiteral("Tip #1 of 16"));
    QVERIFY(tips->TipTextBox->toPlainText().startsWith(QLatin1String("You can reorder document tabs.")));
    QCOMPARE(tips->NotAgainCheckBox->text(), QStringLiteral("&Show tips at startup"));
    QVERIFY(tips->NotAgainCheckBox->isChecked());
    tips->PreviousTipButton->click();
    QCOMPARE(tips->windowTitle(), QStringLiteral("Tip #16 of 16"));
    tips->NextTipButton->click();
    tips->NextTipButton->click();
    QCOMPARE(tips->windowTitle(), QStringLiteral("Tip #2 of 16"));
    // Asked again while it is open: the same window.
    ShowTipsWindow(table, true, nullptr);
    QCOMPARE(KvexTipForm.data(), tips.data());
    tips->NotAgainCheckBox->setChecked(false);
    tips->OKBtn->click();
    QTRY_VERIFY(!tips);
    QCOMPARE(ui.tipcurrentindex, 1);
    QVERIFY(!(ui.tipflags & kTipShowAtStartup));
    // Off: start-up shows nothing, Help > Startup Tips still does.
    ShowTipsWindow(table, false, nullptr);
    QVERIFY(!KvexTipForm);
    TQuorinQEForm form;
    form.actions->action("HelpStartupTips")->trigger();
    QVERIFY(KvexTipForm && KvexTipForm->isVisible());
    QCOMPARE(KvexTipForm->windowTitle(), QStringLiteral("Tip #3 of 16"));
    delete KvexTipForm.data();
    QCOMPARE(ui.tipcurrentindex, 2);
}

// One-time notices: only while their bit is set and after start-up (or always when forced); ticking
// the box clears that bit alone, leaving it unticked sets it.
void FrameTest::tipOnce_data()
{
    QTest::addColumn<uint32_t>("word");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<uint32_t>("after");
    QTest::addRow("set, ticked") << 0x1Fu << true << 0 << true << true << 0x17u;
    QTest::addRow("set, unticked") << 0x1Fu << true << 0 << false << true << 0x1Fu;
    QTest::addRow("clear") << 0x17u << true << 0 << true << false << 0x17u;
    QTest::addRow("clear, forced, unticked") << 0x17u << true << kTipOnceAlways << false << true << 0x1Fu;
    QTest::addRow("before start-up") << 0x1Fu << false << 0 << true << false << 0x1Fu;
}

void FrameTest::tipOnce()
{
    QFETCH(uint32_t, word);
    QFETCH(bool, complete);
    QFETCH(int, flags);
    QFETCH(bool, tick);
    QFETCH(bool, shown);
    QFETCH(uint32_t, after);
    theprogram->volatileinfo->startupcomplete = complete ? 1 : 0;
    platform::ScriptedDialogs dialogs;
    if (shown)
        dialogs.drive([tick](platform::DialogRequest& r) {
            auto* form = qobject_cast<TKvexTipForm*>(r.dialog.data());
            if (!form || r.text != QLatin1String("A tip.") || form->PreviousTipButton->isVisibleTo(form))
                return platform::DialogAnswer{platform::IDCANCEL, {}, {}};
            form->NotAgainCheckBox->setChecked(tick);
            return platform::DialogAnswer{platform::IDOK, {}, {}};
        });
    uint32_t value = word;
    QCOMPARE(ShowTipOnce(QStringLiteral("A tip."), value, 0x8, flags), shown);
    QCOMPARE(value, after);
    QVERIFY(!KvexTipForm);
}

#include "test_frame_bars.moc"
