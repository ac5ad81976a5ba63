// The main window's frame on a real window: the view options against both edit views, the View toggles,
// the interface bits, the results window's range, split view with its share, full screen and back, the
// toolbar layout across a restart, the docks' rules, the help and link commands, the New from Template
// submenu and the tip window. Under xvfb-run the same tests also leave pictures in build/artefacts.
#include "test_frame.h"

// Each setting bit reaches both edit views: off, then on.
void FrameTest::viewOptionRows()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<uint32_t>("bit");
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("madefirst");
    struct Row {
        const char* name;
        const char* word;
        uint32_t bit;
        const char* property;
    };
    const Row rows[] = {
        {"right margin line", "f40", view40::WrapRuler, "wrapruler"},
        {"use tabs", "f40", view40::UseTabs, "tabs"},
        {"highlight the caret line", "f4", view4::HighlightLine, "caretline"},
        {"auto indent", "f40", view40::AutoIndent, "autoindent"},
        {"cursor bound to characters", "f40", view40::CursorBoundToChars, "bound"},
        {"backspace unindents", "f40", view40::BackspaceUnindents, "backspace"},
        {"wrap symbol", "f3", view3::WrapSymbol, "wrapsymbol"},
        {"line numbers", "f40", view40::LineNumbers, "linenumbers"},
        {"word wrap at the window", "f40", view40::WordWrap, "wrapwindow"},
        {"word wrap at the margin", "f40", view40::WordWrap | view40::WrapAtRuler, "wrapmargin"},
    };
    for (const bool madefirst : {true, false})
        for (const Row& r : rows)
            QTest::addRow("%s, second view made %s", r.name, madefirst ? "first" : "when needed")
                << QString::fromLatin1(r.word) << r.bit << QString::fromLatin1(r.property) << madefirst;
}

// The split view's second view made before the settings change, or first made after it (it is made
// when first needed): either way it shows what the first one shows.
void FrameTest::viewOptionsReachBothViews_data()
{
    viewOptionRows();
}

void FrameTest::viewOptionsReachBothViews()
{
    QFETCH(QString, word);
    QFETCH(uint32_t, bit);
    QFETCH(QString, property);
    QFETCH(bool, madefirst);
    TQuorinQEForm form;
    theprogram->prgconfig->rightmargin = 72;
    if (madefirst)
        QVERIFY(form.SecondEditView());
    else
        QVERIFY(!form.LMDEdit2);
    const auto value = [&](platform::EditView* v) -> bool {
        if (property == "wrapruler")
            return v->wrapRulerVisible() && v->wrapRulerColumn() == 72;
        if (property == "tabs")
            return v->indentationsUseTabs();
        if (property == "caretline")
            return v->caretLineVisible();
        if (property == "autoindent")
            return v->autoIndent();
        if (property == "bound")
            return v->cursorBoundToCharacters();
        if (property == "backspace")
            return v->backspaceUnindents();
        if (property == "wrapsymbol")
            return v->wrapSymbolInMargin();
        if (property == "linenumbers")
            return v->lineNumbersVisible();
        if (property == "wrapwindow")
            return v->wrap() == platform::EditWrap::Word && v->wrapColumn() == 0;
        if (property == "wrapmargin")
            return v->wrap() == platform::EditWrap::Word && v->wrapColumn() == 72;
        return false;
    };
    Word(word) &= ~bit;
    QCOMPARE(form.ApplyViewOptions(viewflag::EditViewsOnly), 0);
    QVERIFY(!value(form.LMDEdit1) && !value(form.SecondEditView()));
    Word(word) |= bit;
    QCOMPARE(form.ApplyViewOptions(viewflag::EditViewsOnly), 0);
    QVERIFY(value(form.LMDEdit1) && value(form.SecondEditView()));
    // Scroll bars follow the text in every state.
    QVERIFY(form.LMDEdit1->preciseScrollBars() && form.SecondEditView()->preciseScrollBars());
}

// View > Editor > Wrap at Right Margin Line, as the user sees it: with word wrap on, a long line of
// words breaks into rows of at most the margin's columns (read from the rows the view shows, before
// and after a resize and a change of the margin), and off again it breaks at the window's width.
void FrameTest::wrapAtTheMarginLineWrapsAtItsColumn()
{
    interfaceclass& ui = *theprogram->interfaceinfo;
    ui.interfaceflags40 &= ~(view40::WordWrap | view40::WrapAtRuler);
    theprogram->prgconfig->rightmargin = 30;
    TQuorinQEForm form;
    form.resize(1000, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    platform::EditDocument doc;
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("WWWW ");
    doc.setText(text.trimmed() + QStringLiteral("\nshort\n"));
    AttachDocumentToView(form.LMDEdit1, &doc);
    // The characters of line 0 on each row of the screen.
    const auto rows = [&] {
        QCoreApplication::processEvents();
        form.LMDEdit1->repaint();
        const std::vector<int> r = form.LMDEdit1->rowLengthsOfLine(0);
        return QList<int>(r.begin(), r.end());
    };
    const auto widest = [](const QList<int>& r) { return r.isEmpty() ? 0 : *std::max_element(r.begin(), r.end()); };
    QCOMPARE(rows().size(), 1);  // no wrapping yet

    form.actions->action(QStringLiteral("OptionsWrapAtMargin"))->trigger();
    QVERIFY(ui.interfaceflags40 & view40::WordWrap);  // margin wrapping turns word wrap on
    QVERIFY(form.actions->action(QStringLiteral("OptionsWrapAtMargin"))->isChecked());
    QList<int> r = rows();
    QVERIFY2(r.size() >= 7 && widest(r) <= 30 && widest(r) >= 25, qPrintable(QString::number(widest(r))));
    // Narrower and wider windows keep the column.
    form.resize(800, 700);
    r = rows();
    QVERIFY2(widest(r) <= 30 && widest(r) >= 25, qPrintable(QString::number(widest(r))));
    form.resize(1200, 700);
    r = rows();
    QVERIFY2(widest(r) <= 30 && widest(r) >= 25, qPrintable(QString::number(widest(r))));
    // Line numbers shown later take room from the window, not from the column.
    ui.interfaceflags40 |= view40::Gutter | view40::LineNumbers;
    theprogram->volatileinfo->layoutpending = 1;
    QCOMPARE(form.ApplyViewOptions(viewflag::EditViewsOnly), 0);
    r = rows();
    QVERIFY2(widest(r) <= 30 && widest(r) >= 25, qPrintable(QString::number(widest(r))));
    // Another margin: the rows follow it.
    theprogram->prgconfig->rightmargin = 50;
    theprogram->volatileinfo->layoutpending = 1;
    QCOMPARE(form.ApplyViewOptions(uiflag::WrapRuler), 0);
    r = rows();
    QVERIFY2(widest(r) <= 50 && widest(r) >= 45, qPrintable(QString::number(widest(r))));

    // Off: the rows are as wide as the window lets them be.
    form.actions->action(QStringLiteral("OptionsWrapAtMargin"))->trigger();
    QVERIFY(!form.actions->action(QStringLiteral("OptionsWrapAtMargin"))->isChecked());
    r = rows();
    QVERIFY2(widest(r) > 50, qPrintable(QString::number(widest(r))));
    AttachDocumentToView(form.LMDEdit1, static_cast<platform::EditDocument*>(nullptr));
}

// A document too large for precise scroll bars keeps them off when the view settings apply again
// (measuring every line of a huge document would stall each settings change).
void FrameTest::largeDocumentKeepsFixedScrollBars()
{
    TQuorinQEForm form;
    theprogram->interfaceinfo->editorprecisescrollbarsmaxsize = 10;
    platform::EditDocument big;
    big.setText(QStringLiteral("a document longer than the limit"));
    AttachDocumentToView(form.LMDEdit1, &big);
    QVERIFY(!form.LMDEdit1->preciseScrollBars());
    theprogram->volatileinfo->layoutpending = 1;
    QCOMPARE(form.ApplyViewOptions(viewflag::EditViewsOnly), 0);
    QVERIFY(!form.LMDEdit1->preciseScrollBars());
    AttachDocumentToView(form.LMDEdit1, nullptr);
}

// Answers and guards: nothing without a program going, nothing while another run holds the flag, and
// the flag and painting back after every run.
void FrameTest::applyViewOptionsAnswers()
{
    TQuorinQEForm form;
    volatileclass& v = *theprogram->volatileinfo;
    v.layoutpending = 0;
    QCOMPARE(form.ApplyViewOptions(0), 0);
    v.layoutpending = 1;
    QCOMPARE(form.ApplyViewOptions(0), 0);
    QCOMPARE(int(v.layoutpending), 1);
    QVERIFY(form.updatesEnabled());
    v.shuttingdown = 1;
    QCOMPARE(form.ApplyViewOptions(0), 2);
    QCOMPARE(form.UpdateInterface(uiflag::All), 2);
    v.shuttingdown = 0;
}

// Every View toggle flips its bit and the window follows; twice gives the old state back.
void FrameTest::viewToggles_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("word");
    QTest::addColumn<uint32_t>("bit");
    QTest::addColumn<QString>("follow");
    QTest::addRow("gutter") << QStringLiteral("ViewGutterClick") << QStringLiteral("f40") << view40::Gutter << QStringLiteral("gutter");
    QTest::addRow("line numbers") << QStringLiteral("ViewLineNumbersClick") << QStringLiteral("f40") << view40::LineNumbers << QStringLiteral("linenumbers");
    QTest::addRow("right margin") << QStringLiteral("ViewRightMarginClick") << QStringLiteral("f40") << view40::WrapRuler << QStringLiteral("wrapruler");
    QTest::addRow("symbols") << QStringLiteral("ViewSymbolsButtonClick") << QStringLiteral("f2v45") << view2v45::SpecialSymbols << QStringLiteral("check:ViewSymbols");
    QTest::addRow("wrap symbol") << QStringLiteral("ViewWrapBookmarkClick") << QStringLiteral("f3") << view3::WrapSymbol << QStringLiteral("wrapsymbol");
    QTest::addRow("horizontal ruler") << QStringLiteral("ViewHorzRulerClick") << QStringLiteral("f3") << view3::HorizontalRuler << QStringLiteral("");
    QTest::addRow("vertical ruler") << QStringLiteral("ViewVertRulerClick") << QStringLiteral("f3") << view3::VerticalRuler << QStringLiteral("");
    QTest::addRow("bookmark bar") << QStringLiteral("ViewBookmarkGutterClick") << QStringLiteral("f4") << view4::BookmarkBar << QStringLiteral("bookmarks");
    QTest::addRow("fold bar") << QStringLiteral("ViewFoldBarClick") << QStringLiteral("f4") << view4::FoldBar << QStringLiteral("folds");
    QTest::addRow("split view") << QStringLiteral("ViewSplitViewClick") << QStringLiteral("f40") << view40::SplitView << QStringLiteral("split");
    QTest::addRow("horizontal split") << QStringLiteral("ViewHorzSplitBtnClick") << QStringLiteral("f40") << view40::HorizontalSplit << QStringLiteral("check:ViewHorzSplit");
    QTest::addRow("status bar") << QStringLiteral("ViewStatusBarClick") << QStringLiteral("f40") << view40::StatusBar << QStringLiteral("statusbar");
    QTest::addRow("main toolbar") << QStringLiteral("ViewToolbarsMainClick") << QStringLiteral("f40") << view40::MainToolbar << QStringLiteral("toolbar:MainToolbarSPX");
    QTest::addRow("file toolbar") << QStringLiteral("ViewToolbarsFileClick") << QStringLiteral("f3") << view3::FileToolbar << QStringLiteral("toolbar:FileToolbarSPX");
    QTest::addRow("editor toolbar") << QStringLiteral("ViewToolbarsEditorClick") << QStringLiteral("f2v45") << view2v45::EditorToolbar << QStringLiteral("toolbar:EditorToolbarSPX");
    QTest::addRow("large icons") << QStringLiteral("ViewToolbarsLargeIconsClick") << QStringLiteral("f3") << view3::LargeIcons << QStringLiteral("icons");
    QTest::addRow("lock toolbars") << QStringLiteral("ViewToolbarsLockToolbarsClick") << QStringLiteral("f4") << view4::LockToolbars << QStringLiteral("locked");
    QTest::addRow("drag and drop menu") << QStringLiteral("ViewMenusDragAndDropClick") << QStringLiteral("f4") << view4::DragDropMenu << QStringLiteral("menu:DragAndDropMenu");
    QTest::addRow("tags menu") << QStringLiteral("ViewMenusTagClick") << QStringLiteral("f4") << view4::TagsMenu << QStringLiteral("menu:TagsMenu");
    QTest::addRow("live spelling") << QStringLiteral("OptionsLiveSpellClick") << QStringLiteral("f3") << view3::LiveSpelling << QStringLiteral("");
    QTest::addRow("message window") << QStringLiteral("ViewMessageClick") << QStringLiteral("f3") << view3::MessageWindow << QStringLiteral("message");
}

void FrameTest::viewToggles()
{
    QFETCH(QString, handler);
    QFETCH(QString, word);
    QFETCH(uint32_t, bit);
    QFETCH(QString, follow);
    TQuorinQEForm form;
    form.resize(900, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto shows = [&]() -> bool {
        if (follow == "linenumbers")
            return form.LMDEdit1->lineNumbersVisible() && form.SecondEditView()->lineNumbersVisible();
        if (follow == "gutter")
            return form.LMDEdit1->lineNumbersVisible() && form.actions->action("ViewLineNumbers")->isEnabled();
        if (follow == "bookmarks")
            return form.LMDEdit1->bookmarkMarginVisible() && form.SecondEditView()->bookmarkMarginVisible();
        if (follow == "folds")
            return form.LMDEdit1->foldMarginVisible() && form.SecondEditView()->foldMarginVisible();
        if (follow == "wrapruler")
            return form.LMDEdit1->wrapRulerVisible();
        if (follow == "wrapsymbol")
            return form.SecondEditView()->wrapSymbolInMargin();
        if (follow == "split")
            return form.LMDEdit2Panel->isVisible();
        if (follow == "statusbar")
            return form.TBXStatusBar->isVisible();
        if (follow == "icons")
            return form.actions->toolbar("MainToolbarSPX")->iconSize() == QSize(24, 24);
        if (follow == "locked")
            return !form.actions->toolbar("FileToolbarSPX")->isMovable() &&
                   !(form.MessagePanelSPX->features() & QDockWidget::DockWidgetMovable);
        if (follow == "message")
            return form.MessagePanelSPX->isVisible() &&
                   form.actions->action("ResultsWindowMsgWindowBtn")->isChecked();
        if (follow.startsWith("toolbar:"))
            return form.actions->toolbar(follow.mid(8))->isVisible();
        if (follow.startsWith("menu:"))
            return form.actions->menu(follow.mid(5))->menuAction()->isVisible();
        if (follow.startsWith("check:"))
            return form.actions->action(follow.mid(6))->isChecked();
        return (Word(word) & bit) != 0;
    };
    const uint32_t before = Word(word) & bit;
    const bool shownBefore = shows();
    form.RunViewToggle(handler);
    QCOMPARE(Word(word) & bit, before ^ bit);
    if (follow == "check:ViewHorzSplit")
        QCOMPARE(shows(), bool(Word(word) & bit));
    else
        QCOMPARE(shows(), !shownBefore);
    form.RunViewToggle(handler);
    QCOMPARE(Word(word) & bit, before);
    QCOMPARE(shows(), shownBefore);
}

// View > Toolbars shows the bits, also after a toolbar was hidden by the user; UpdateInterface(1)
// leaves the Validate and New from Template submenus alone.
void FrameTest::submenuChecksAndInterfaceBits()
{
    TQuorinQEForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QToolBar* file = form.actions->toolbar("FileToolbarSPX");
    theprogram->interfaceinfo->flags3 |= view3::FileToolbar;
    form.ApplyViewOptions(0);
    QVERIFY(file->isVisible());
    file->toggleViewAction()->trigger(); // the user hides it
    QVERIFY(!file->isVisible());
    QVERIFY(!(theprogram->interfaceinfo->flags3 & view3::FileToolbar));
    form.ViewToolbarsPopup();
    QVERIFY(!form.actions->action("ViewToolbarsFile")->isChecked());
    const interfaceclass& ui = *theprogram->interfaceinfo;
    QCOMPARE(form.actions->action("ViewToolbarsMain")->isChecked(), bool(ui.interfaceflags40 & view40::MainToolbar));
    QCOMPARE(form.actions->action("ViewToolbarsEditor")->isChecked(), bool(ui.flags2v45 & view2v45::EditorToolbar));
    QCOMPARE(form.actions->action("ViewToolbarsLargeIcons")->isChecked(), bool(ui.flags3 & view3::LargeIcons));
    QCOMPARE(form.actions->action("ViewToolbarsLockToolbars")->isChecked(), bool(ui.flags4 & view4::LockToolbars));

    QCOMPARE(uiflag::AllParts, 0x3FF9FCE);
    QVERIFY(!(uiflag::AllParts & (uiflag::ValidateMenu | uiflag::TemplateMenu)));
    theprogram->volatileinfo->stateflags &= ~stateflag::TemplateMenuBuilt;
    form.UpdateInterface(uiflag::All);
    QVERIFY(!(theprogram->volatileinfo->stateflags & stateflag::TemplateMenuBuilt));
    // The strong/em shortcuts are part of it.
    theprogram->interfaceinfo->flags3 |= view3::StrongAndEm;
    form.UpdateInterface(uiflag::All);
    QCOMPARE(form.actions->action("TagsTextSTRONG")->shortcut(), QKeySequence("Ctrl+B"));
    QVERIFY(form.actions->action("TagsBold")->shortcut().isEmpty());
    theprogram->interfaceinfo->flags3 &= ~view3::StrongAndEm;
    form.UpdateInterface(uiflag::Shortcuts);
    QCOMPARE(form.actions->action("TagsItalic")->shortcut(), QKeySequence("Ctrl+I"));
    QVERIFY(form.actions->action("TagsTextEM")->shortcut().isEmpty());
}

// The results window keeps at least 150 pixels and at most 85 % of the editors-and-results panel.
void FrameTest::resultsHeightRange()
{
    TQuorinQEForm form;
    theprogram->interfaceinfo->interfaceflags40 |= view40::Results;
    form.ApplyViewOptions(0);
    // Tall enough that 15 % of the panel still holds the editors' tab row and their least height.
    form.resize(900, 900);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int area = form.EditorResultsSplitter->height();
    QVERIFY(area > 300);
    theprogram->interfaceinfo->horzsplit1position = 2000;
    form.resize(900, 901); // a resize applies the range again
    QTRY_COMPARE(theprogram->interfaceinfo->horzsplit1position, int(0.85 * form.EditorResultsSplitter->height()));
    QTRY_COMPARE(form.ResultsPanel->height(), theprogram->interfaceinfo->horzsplit1position);
    theprogram->interfaceinfo->horzsplit1position = 20;
    form.ShowResultsWindow(1, 1);
    QCOMPARE(theprogram->interfaceinfo->horzsplit1position, 150);
    // Hiding keeps the height it had; showing again gives it back.
    form.ShowResultsWindow(0, 0);
    QVERIFY(form.ResultsPanel->isHidden());
    QCOMPARE(theprogram->interfaceinfo->horzsplit1position, 150);
    form.ShowResultsWindow(1, 0);
    QTRY_COMPARE(form.ResultsPanel->height(), 150);
}

// Results hidden when the window first shows are laid out when they first show: the panel takes the
// size, and its tool bar and placeholder line the places, they have in a window that opened with them
// shown.
void FrameTest::resultsShownLaterAsShownAtOnce()
{
    const auto places = [](bool atonce) {
        uint32_t& flags = theprogram->interfaceinfo->interfaceflags40;
        flags = atonce ? (flags | view40::Results) : (flags & ~view40::Results);
        theprogram->interfaceinfo->horzsplit1position = 200;
        TQuorinQEForm form;
        form.ApplyViewOptions(0);
        form.resize(900, 800);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return QList<QRect>();
        if (!atonce) {
            if (!form.ResultsPanel->isHidden())
                return QList<QRect>();
            form.ShowResultsWindow(1, 0);
        }
        QCoreApplication::processEvents();
        QWidget* bar = form.ResultsPanel->findChild<QToolBar*>(QStringLiteral("ResultsToolbar"));
        return QList<QRect>{form.ResultsPanel->rect(), bar ? bar->geometry() : QRect(),
                            QRect(form.MessagesPanel->mapTo(form.ResultsPanel, QPoint()), form.MessagesPanel->size())};
    };
    const QList<QRect> atonce = places(true);
    QCOMPARE(atonce.size(), 3);
    QVERIFY(atonce[2].height() > 0 && atonce[2].width() > 0);
    QCOMPARE(places(false), atonce);
}

QTEST_MAIN(FrameTest)
