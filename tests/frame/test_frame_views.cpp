// The frame's two edit views: split view with its share, the second view made when split view comes on
// or at the start, commands over both views, and full screen and back.
#include "test_frame.h"

// Split view takes the stored share, keeps the share the splitter was moved to through a resize, and
// a splitter without length changes nothing.
void FrameTest::splitViewShare()
{
    theprogram->interfaceinfo->splitviewratio = 0.3f;
    theprogram->interfaceinfo->interfaceflags40 &= ~(view40::SplitView | view40::HorizontalSplit);
    TQuorinQEForm form;
    form.resize(1000, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A document in each view, for the picture.
    QTemporaryDir dir;
    const QString first = WriteDocument(dir, QStringLiteral("left.html"),
                                        "<!DOCTYPE html>\r\n<html>\r\n<head><title>Left</title></head>\r\n"
                                        "<body>\r\n<p>The first view.</p>\r\n</body>\r\n</html>\r\n");
    const QString second = WriteDocument(dir, QStringLiteral("right.css"),
                                         "body {\r\n  color: navy;\r\n  margin: 0 auto;\r\n}\r\n");
    QVERIFY(form.OpenDocumentInNewTab(StrStoreW(first), 0, 0) >= 0);
    form.RunViewToggle("ViewSplitViewClick");
    form.LMDEditEnter(form.LMDEdit2);
    QVERIFY(form.OpenDocumentInNewTab(StrStoreW(second), 0, 0) >= 0);
    QVERIFY(form.LMDEdit2Panel->isVisible());
    QCOMPARE(form.LMDEditsSplitter->orientation(), Qt::Horizontal);
    const auto share = [&] {
        const QList<int> s = form.LMDEditsSplitter->sizes();
        return double(s[0]) / double(s[0] + s[1]);
    };
    QTRY_VERIFY(std::abs(share() - 0.3) < 0.01);
    form.LMDEditsSplitter->setSizes({600, 400});
    form.LMDEditsSplitterMoved();
    QVERIFY(std::abs(theprogram->interfaceinfo->splitviewratio - 0.6f) < 0.01f);
    form.resize(700, 700);
    QTRY_VERIFY(form.LMDEditsSplitter->width() < 800);
    QTRY_VERIFY(std::abs(share() - 0.6) < 0.01);
    // Above each other, with the same share of the height.
    form.RunViewToggle("ViewHorzSplitBtnClick");
    QCOMPARE(form.LMDEditsSplitter->orientation(), Qt::Vertical);
    QTRY_VERIFY(std::abs(share() - 0.6) < 0.02);
    form.RunViewToggle("ViewHorzSplitBtnClick");
    QTRY_VERIFY(std::abs(share() - 0.6) < 0.02);
    QTRY_VERIFY(form.LMDEdit2Panel->geometry().left() > form.LMDEdit1Panel->geometry().right());
    SavePicture(form, QStringLiteral("frame-split-view.png"));
    // A zero-sized panel: the stored share stays a number.
    form.LMDEditsSplitter->setSizes({0, 0});
    form.LMDEditsSplitterMoved();
    const float ratio = theprogram->interfaceinfo->splitviewratio;
    QVERIFY(ratio > 0.f && ratio < 1.f);
    // Off: the second view goes, the first has the focus.
    form.RunViewToggle("ViewSplitViewClick");
    QVERIFY(!form.LMDEdit2Panel->isVisible());
}

// The split view's second view is made when split view first comes on, with the first view's look
// from the settings as they are then, showing the current document; until then nothing makes it.
void FrameTest::secondViewMadeWhenSplitViewComesOn_data()
{
    QTest::addColumn<QString>("change");
    QTest::addRow("defaults") << QString();
    QTest::addRow("gutter off") << QStringLiteral("gutter");
    QTest::addRow("no line numbers, wrap at the margin, symbols") << QStringLiteral("wrap");
    QTest::addRow("another font and tab width") << QStringLiteral("font");
}

void FrameTest::secondViewMadeWhenSplitViewComesOn()
{
    QFETCH(QString, change);
    interfaceclass& ui = *theprogram->interfaceinfo;
    prgconfigclass& c = *theprogram->prgconfig;
    ui.interfaceflags40 &= ~view40::SplitView;
    TQuorinQEForm form;
    form.resize(900, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTemporaryDir dir;
    const QString name = WriteDocument(dir, QStringLiteral("page.html"), "<p>one</p>\r\n<p>two</p>\r\n");
    QVERIFY(form.OpenDocumentInNewTab(StrStoreW(name), 0, 0) >= 0);
    if (change == "gutter") {
        ui.interfaceflags40 &= ~view40::Gutter;
    } else if (change == "wrap") {
        ui.interfaceflags40 &= ~view40::LineNumbers;
        ui.interfaceflags40 |= view40::WordWrap | view40::WrapAtRuler;
        ui.flags2v45 |= view2v45::SpecialSymbols;
        c.rightmargin = 64;
    } else if (change == "font") {
        c.editorfont = std::make_unique<QFont>(QStringLiteral("Monospace"), 15);
        c.tabwidth = 8;
        c.indentwidth = 3;
    }
    form.ApplyViewOptions(viewflag::UpdateAll | viewflag::KeepFileType);
    form.UpdateInterface(uiflag::FontsAndColours);
    // Everything that goes over both views passes the missing one by.
    form.UpdateInterface(uiflag::All);
    form.ApplyLineColours();
    QVERIFY(!form.LMDEdit2);
    QCOMPARE(TabControlTag(form.LMDTabControl2)->editview, nullptr);
    QCOMPARE(form.LMDTabControl2->count(), form.LMDTabControl1->count());

    form.RunViewToggle("ViewSplitViewClick");
    platform::EditView* second = form.LMDEdit2;
    QVERIFY(second);
    QVERIFY(form.LMDEdit2Panel->isVisible());
    QTRY_VERIFY(second->isVisible());
    QCOMPARE(TabControlTag(form.LMDTabControl2)->editview, second);
    QCOMPARE(second->editDocument(), form.LMDEdit1->editDocument());
    QCOMPARE(second->editDocument()->text(), QStringLiteral("<p>one</p>\r\n<p>two</p>\r\n"));
    QCOMPARE(ViewLook(second), ViewLook(form.LMDEdit1));
    // Its tab row shows as the first view's does (its tabs were added while it was hidden).
    QTRY_COMPARE(form.LMDTabControl2->height(), form.LMDTabControl1->height());
    QVERIFY(form.LMDTabControl2->height() > 0);
    // It paints like the first (it was made while the window held its painting).
    QVERIFY(second->updatesEnabled());
    const auto background = [](platform::EditView* v) {
        return v->grab().toImage().pixelColor(v->width() / 2, v->height() - 30);
    };
    QCOMPARE(background(second), background(form.LMDEdit1));
    // Commands act on it once it has the focus: its tab control is the current one.
    form.LMDEditEnter(second);
    QCOMPARE(form.GetCurrentTabControl(), form.LMDTabControl2);
    QCOMPARE(form.GetCurrentDocument()->editdocument.get(), second->editDocument());
    // Off and on again: the same view, which follows later settings like the first.
    form.RunViewToggle("ViewSplitViewClick");
    QVERIFY(!form.LMDEdit2Panel->isVisible());
    QCOMPARE(form.ActiveEditView(), form.LMDEdit1);
    form.RunViewToggle("ViewGutterClick");
    form.RunViewToggle("ViewSplitViewClick");
    QCOMPARE(form.LMDEdit2, second);
    QCOMPARE(ViewLook(second), ViewLook(form.LMDEdit1));
    c.editorfont.reset();
}

// A window that opens in split view makes both views at once, and after the first idle time each
// shows the first of the documents reopened from the last session.
void FrameTest::startInSplitViewShowsBothViews()
{
    interfaceclass& ui = *theprogram->interfaceinfo;
    QTemporaryDir dir;
    StringArrayStoreW list(-1);
    QStringList texts;
    for (int n = 0; n < 2; ++n) {
        const QByteArray page = "<p>" + QByteArray::number(n) + "</p>\r\n";
        texts << QString::fromUtf8(page);
        const std::u16string w = WriteDocument(dir, QStringLiteral("s%1.html").arg(n), page).toStdU16String();
        list.addString(w.c_str(), nullptr, StringArrayStoreW::AddAtEnd);
    }
    QVERIFY(list.saveStringArray(platform::HKEY_CURRENT_USER,
                                 u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\LastOpenFiles",
                                 StringArrayStoreW::CountStored));
    theprogram->prgconfig->configflags40 |= 0x400000;  // reopen the last session's documents
    theprogram->volatileinfo->startupcomplete = 0;
    ui.interfaceflags40 |= view40::SplitView;
    TQuorinQEForm form;
    QVERIFY(form.LMDEdit2);
    QCOMPARE(TabControlTag(form.LMDTabControl2)->editview, form.LMDEdit2);
    form.resize(900, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Both documents in the start's first slice, however slow the machine.
    qputenv("QUORIN_TEST_OPENING_SLICE_MS", "600000");
    form.CompleteStartup();
    qunsetenv("QUORIN_TEST_OPENING_SLICE_MS");
    QVERIFY(form.LMDEdit1Panel->isVisible() && form.LMDEdit2Panel->isVisible());
    QCOMPARE(form.LMDTabControl2->count(), 2);
    QCOMPARE(form.LMDEdit1->editDocument()->text(), texts[0]);
    QCOMPARE(form.LMDEdit2->editDocument()->text(), texts[0]);
    QCOMPARE(ViewLook(form.LMDEdit2), ViewLook(form.LMDEdit1));
    // The second tab control selects on its own: its view follows.
    form.SelectTabWithIndex(form.LMDTabControl2, 1, 0);
    QCOMPARE(form.LMDEdit2->editDocument()->text(), texts[1]);
    QCOMPARE(form.LMDEdit1->editDocument()->text(), texts[0]);
    ui.interfaceflags40 &= ~view40::SplitView;
    theprogram->prgconfig->configflags40 &= ~0x400000u;
    StringArrayStoreW(-1).saveStringArray(platform::HKEY_CURRENT_USER,
                                          u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\LastOpenFiles",
                                          StringArrayStoreW::CountStored);
}

// The commands that go over both edit views (closing, saving, search, print, spelling, templates)
// act right whether the second view was never made or was made and shows a document.
void FrameTest::commandsOverBothViews_data()
{
    QTest::addColumn<bool>("made");
    QTest::addRow("second view never made") << false;
    QTest::addRow("second view made") << true;
}

void FrameTest::commandsOverBothViews()
{
    QFETCH(bool, made);
    theprogram->interfaceinfo->interfaceflags40 &= ~view40::SplitView;
    TQuorinQEForm form;
    form.resize(900, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTemporaryDir dir;
    const QString first = WriteDocument(dir, QStringLiteral("a.html"), "<p>alpha</p>\r\n");
    const QString other = WriteDocument(dir, QStringLiteral("b.html"), "<p>beta</p>\r\n");
    const QString tmpl = WriteDocument(dir, QStringLiteral("Plain page.txt"), "<p>template</p>\r\n");
    QVERIFY(form.OpenDocumentInNewTab(StrStoreW(first), 0, 0) >= 0);
    if (made) {
        form.RunViewToggle("ViewSplitViewClick");
        QVERIFY(form.LMDEdit2);
    }
    QVERIFY(form.OpenDocumentInNewTab(StrStoreW(other), 0, 0) >= 0);
    QCOMPARE(form.LMDTabControl1->count(), 2);
    QCOMPARE(form.LMDTabControl2->count(), 2);

    // Search: the last search goes to the other view's record either way.
    form.SyncSearchToOtherView(form.LMDEdit1);
    // Printing: the focused document view prints.
    form.LMDEdit1->setFocus();
    QTRY_COMPARE(form.PrintableView(), form.LMDEdit1);
    QVERIFY(form.PrintTitle(form.LMDEdit1).contains(QStringLiteral("b.html")));
    // Spelling: both views' live checks, the missing one passed by.
    form.AddictSpellCompleteCheck();
    form.ApplyLiveSpelling();
    // A template opens a new tab in both tab controls.
    form.TemplateItemClick(tmpl);
    QCOMPARE(form.LMDTabControl1->count(), 3);
    QCOMPARE(form.LMDTabControl2->count(), 3);
    // Saving every document: the changed one is written.
    fileinfoclass* b = form.GetTabDocument(form.LMDTabControl1, 1);
    b->editdocument->insertText(0, QStringLiteral("<!-- saved -->"));
    form.SelectTab(form.LMDTabControl1, b, 0);
    form.FileSaveClick(nullptr);
    QFile saved(other);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().startsWith("<!-- saved -->"));
    // Closing every document frees their texts: a made view shows none of them afterwards.
    QCOMPARE(form.CloseALLFiles(2), 0);
    form.UpdateTabControls();
    QCOMPARE(form.LMDTabControl2->count(), 1);
    QCOMPARE(bool(form.LMDEdit2), made);
    if (form.LMDEdit2) {
        fileinfoclass* shown = form.GetTabDocument(form.LMDTabControl2, -1);
        QVERIFY(form.LMDEdit2->editDocument() == form.MasterDocument() ||
                (shown && form.LMDEdit2->editDocument() == shown->editdocument.get()));
    }
    // Split view on at the end: the second view shows its tab control's document.
    if (!made)
        form.RunViewToggle("ViewSplitViewClick");
    QVERIFY(form.LMDEdit2);
    fileinfoclass* shown = form.GetTabDocument(form.LMDTabControl2, -1);
    QVERIFY(shown);
    form.SelectTabWithIndex(form.LMDTabControl2, 0, 0);
    QCOMPARE(form.LMDEdit2->editDocument(), shown->editdocument.get());
    theprogram->interfaceinfo->interfaceflags40 &= ~view40::SplitView;
}

// Full screen hides the status bar and (without "results also in full screen") the results; leaving
// it gives back the window state and both panels.
void FrameTest::fullScreenAndBack()
{
    interfaceclass& ui = *theprogram->interfaceinfo;
    ui.interfaceflags40 |= view40::Results | view40::StatusBar;
    ui.interfaceflags40 &= ~(view40::FullScreen | view40::ResultsInFullScreen);
    TQuorinQEForm form;
    form.resize(800, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ApplyViewOptions(0);
    QVERIFY(form.ResultsPanel->isVisible() && form.TBXStatusBar->isVisible());
    const Qt::WindowStates before = form.windowState();
    form.ViewFullScreenClick();
    QVERIFY(ui.interfaceflags40 & view40::FullScreen);
    QTRY_VERIFY(form.windowState() & Qt::WindowFullScreen);
    QVERIFY(!form.ResultsPanel->isVisible());
    QVERIFY(!form.TBXStatusBar->isVisible());
    QCOMPARE(theprogram->volatileinfo->fullscreenstate, 1);
    QVERIFY(form.actions->action("ViewFullScreen")->isChecked());
    form.ViewFullScreenClick();
    QTRY_VERIFY(!(form.windowState() & Qt::WindowFullScreen));
    QCOMPARE(form.windowState(), before);
    QVERIFY(form.ResultsPanel->isVisible() && form.TBXStatusBar->isVisible());
    QCOMPARE(theprogram->volatileinfo->fullscreenstate, -1);
    // With "results also in full screen" they stay.
    ui.interfaceflags40 |= view40::ResultsInFullScreen;
    form.ViewFullScreenClick();
    QVERIFY(form.ResultsPanel->isVisible());
    form.ViewFullScreenClick();
}
