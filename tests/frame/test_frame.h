// The frame test's fixture (a new shipped program on the real engine for each case) and its helpers, shared
// by test_frame.cpp (view options, toggles, interface bits, the results window), test_frame_views.cpp
// (split view, full screen) and test_frame_bars.cpp (toolbars, docks, help, templates, tips).
#pragma once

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

// Gives a reference to one live settings word picked by its short name, so a test can clear or set
// a bit in place with `Word(w) &= ~bit`. "f40", "f2v45", "f3" and "f4" pick the interface's words.
inline uint32_t& Word(const QString& name)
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
    // Any other name, an unmatched one included, lands on the program configuration's
    // configflags40.
    return theprogram->prgconfig->configflags40;
}

// The window as it is laid out now, painted by its widgets, for a person to look at.
inline void SavePicture(QWidget& window, const QString& name)
{
    // The folder is read from QUORIN_BINARY_DIR on each call. mkpath makes any missing levels, and
    // grab paints the widgets as they are laid out at that moment.
    const QString folder = qEnvironmentVariable("QUORIN_BINARY_DIR") + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    window.grab().save(folder + QLatin1Char('/') + name);
}

// Answers the file's full path, or an empty QString when the file cannot be opened, so a caller
// can test isEmpty before using it.
inline QString WriteDocument(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(text);
    return f.fileName();
}

// What a document view's settings made of it, to compare two views.
inline QStringList ViewLook(platform::EditView* v)
{
    // One entry per setting, as text, so that a QCOMPARE of two views' lists names the setting
    // that differs. The wrap mode shows as its enum's integer value.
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

} // namespace

// Fixture: `validator` loads the real engine once for the whole run, and every case then gets a
// fresh shipped program wired to that engine's handle.
class FrameTest : public QObject {
    Q_OBJECT
    testsupport::TestEngine validator;

    // Replaces the global program, attaches the shared engine handle and marks start-up as
    // complete, so code that waits for start-up runs as it would after launch. A failed QVERIFY
    // here returns from this function only.
    void NewProgram()
    {
        QVERIFY(testsupport::NewShippedProgram());
        theprogram->volatileinfo->enginehandle = validator.handle;
        theprogram->volatileinfo->startupcomplete = 1;
    }

private slots:
    void initTestCase()
    {
        // A program exists before the engine is loaded.
        QVERIFY(testsupport::NewShippedProgram());
        QVERIFY(validator.loadReal());
    }
    // Runs before every case, so no case sees settings left by an earlier one.
    void init() { NewProgram(); }
    void cleanupTestCase()
    {
        // The pointer is cleared after the delete so that nothing later finds a dangling program,
        // and the engine is unloaded last.
        delete theprogram;
        theprogram = nullptr;
        validator.unload();
    }

    // Fills the shared row table for viewOptionsReachBothViews_data: each setting, with the second
    // view made first and made when needed.
    void viewOptionRows();
    void viewOptionsReachBothViews_data();
    void viewOptionsReachBothViews();
    void wrapAtTheMarginLineWrapsAtItsColumn();
    void largeDocumentKeepsFixedScrollBars();
    void applyViewOptionsAnswers();
    // Each `_data` slot fills a table, and QtTest runs the matching case once per row.
    void viewToggles_data();
    void viewToggles();
    void submenuChecksAndInterfaceBits();
    void resultsHeightRange();
    void resultsShownLaterAsShownAtOnce();
    void splitViewShare();
    void secondViewMadeWhenSplitViewComesOn_data();
    void secondViewMadeWhenSplitViewComesOn();
    void startInSplitViewShowsBothViews();
    void commandsOverBothViews_data();
    void commandsOverBothViews();
    void fullScreenAndBack();
    void toolbarLayoutAcrossRestart();
    void defaultBarsFitAt1280();
    void dockRules_data();
    void dockRules();
    void docksApplyTheirRules();
    void helpAndLinks_data();
    void helpAndLinks();
    void templateMenu();
    void tipsWindow();
    void tipOnce_data();
    void tipOnce();
};
