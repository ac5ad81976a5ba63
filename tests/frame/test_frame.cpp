// The main window's frame on a real window: the view options against both edit views, the View toggles,
// the interface bits, the results window's range, split view with its share, full screen and back, the
// toolbar layout across a restart, the docks' rules, the help and link commands, the New from Template
// submenu and the tip window. Under xvfb-run the same tests also leave pictures in build/artefacts.
#include "FrameFlags.h"
#include "Htmlquick.h"
#include "KvexRegistryExW.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "EditViewSetup.h"
#include "ResultsViews.h"
#include "Settings.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"
#include "tipform.h"
#include "../support/ShippedProgram.h"
#include "../support/TestEngine.h"

#include <DialogSeam.h>
#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

uint32_t& Word(const QString& name)
{
    interfaceclass& ui = *theprogram->interfaceinfo;
    if (name == QLatin1String("f40"))
        return ui.interfaceflags40;
    if (name == QLatin1String("f2v45"))
        return ui.flags2v45;
    if (name == QLatin1String("f3"))
        return ui.flags3;
    if (name == QLatin1String("f4"))
        return ui.flags4;
    return theprogram->prgconfig->configflags40;
}

// The window as it is laid out now, painted by its widgets, for a person to look at.
void SavePicture(QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORIN_BINARY_DIR") + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    window.grab().save(folder + QLatin1Char('/') + name);
}

QString WriteDocument(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(text);
    return f.fileName();
}

// What a document view's settings made of it, to compare two views.
QStringList ViewLook(platform::EditView* v)
{
    const auto b = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    return {v->baseFont().toString(),
            QStringLiteral("line numbers ") + b(v->lineNumbersVisible()),
            QStringLiteral("bookmarks ") + b(v->bookmarkMarginVisible()),
            QStringLiteral("folds ") + b(v->foldMarginVisible()),
            QStringLiteral("wrap symbol ") + b(v->wrapSymbolInMargin()),
            QStringLiteral("wrap %1 at %2").arg(int(v->wrap())).arg(v->wrapColumn()),
            QStringLiteral("ruler %1 at %2").arg(b(v->wrapRulerVisible())).arg(v->wrapRulerColumn()),
            QStringLiteral("tabs %1/%2 %3").arg(v->tabWidth()).arg(v->indentationWidth()).arg(b(v->indentationsUseTabs())),
            QStringLiteral("caret line ") + b(v->caretLineVisible()),
            QStringLiteral("auto indent ") + b(v->autoIndent()),
            QStringLiteral("backspace ") + b(v->backspaceUnindents()),
            QStringLiteral("bound ") + b(v->cursorBoundToCharacters()),
            QStringLiteral("blanks ") + b(v->keepBlanks()),
            QStringLiteral("precise ") + b(v->preciseScrollBars()),
            QStringLiteral("menu ") + (v->contextMenu() ? v->contextMenu()->objectName() : QString())};
}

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

class FrameTest : public QObject {
    Q_OBJECT
    testsupport::TestEngine validator;

    void NewProgram()
    {
        QVERIFY(testsupport::NewShippedProgram());
        theprogram->volatileinfo->enginehandle = validator.handle;
        theprogram->volatileinfo->startupcomplete = 1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::NewShippedProgram());
        QVERIFY(validator.loadReal());
    }
    void init() { NewProgram(); }
    void cleanupTestCase()
    {
        delete theprogram;
        theprogram = nullptr;
        validator.unload();
    }

    // Each setting bit reaches both edit views: off, then on.
    void viewOptionRows()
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
    void viewOptionsReachBothViews_data()
    {
        viewOptionRows();
    }
    void viewOptionsReachBothViews()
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
    void wrapAtTheMarginLineWrapsAtItsColumn()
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
    void largeDocumentKeepsFixedScrollBars()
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
    void applyViewOptionsAnswers()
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
    void viewToggles_data()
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
    void viewToggles()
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
    void submenuChecksAndInterfaceBits()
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
    void resultsHeightRange()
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
    void resultsShownLaterAsShownAtOnce()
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

    // Split view takes the stored share, keeps the share the splitter was moved to through a resize, and
    // a splitter without length changes nothing.
    void splitViewShare()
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
    void secondViewMadeWhenSplitViewComesOn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addRow("defaults") << QString();
        QTest::addRow("gutter off") << QStringLiteral("gutter");
        QTest::addRow("no line numbers, wrap at the margin, symbols") << QStringLiteral("wrap");
        QTest::addRow("another font and tab width") << QStringLiteral("font");
    }
    void secondViewMadeWhenSplitViewComesOn()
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
    void startInSplitViewShowsBothViews()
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
    void commandsOverBothViews_data()
    {
        QTest::addColumn<bool>("made");
        QTest::addRow("second view never made") << false;
        QTest::addRow("second view made") << true;
    }
    void commandsOverBothViews()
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
    void fullScreenAndBack()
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

    // The toolbars and the message panel moved, the window closed and the program started again: the
    // layout is back. A damaged layout leaves the built one and the menu bar.
    void toolbarLayoutAcrossRestart()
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
    void defaultBarsFitAt1280()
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
    void dockRules_data()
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
    void dockRules()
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
    void docksApplyTheirRules()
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
    void helpAndLinks_data()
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
    void helpAndLinks()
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
    void templateMenu()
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
    void tipsWindow()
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
    void tipOnce_data()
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
    void tipOnce()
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
};

QTEST_MAIN(FrameTest)
#include "test_frame.moc"
