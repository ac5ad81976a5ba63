// The main window test's fixture (a new shipped program on the real engine for each case) and its helpers,
// shared by test_main_window.cpp (the window from the action table, its menus, caption, status bar and
// mouse buttons, a validation), test_main_window_startup.cpp (start-up to the first idle time, reopening,
// lines from a later start) and test_main_window_close.cpp ("-Quit", the close guards, notices, the
// message box).
#pragma once

#include "CommandQueue.h"
#include "Htmlquick.h"
#include "IdleDispatcher.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "StatusBar.h"
#include "StatusBarState.h"
#include "ValidationFlags.h"
#include "fileinfoclass.h"
#include "msginfoclass.h"
#include "../support/ShippedProgram.h"
#include "../support/TestEngine.h"
#include "Settings.h"
#include "StatusBarPopup.h"
#include "Startup.h"
#include "WindowServices.h"

#include <Clock.h>
#include <DialogSeam.h>
#include <SingleInstance.h>
#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStyle>
#include <QSet>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Whether a notice's style sheet gives it a red text: a red hue, whatever lightness the palette's
// background asked for.
inline bool ShowsRed(const QString& sheet)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("color: *([#0-9a-zA-Z]+)")).match(sheet);
    if (!m.hasMatch())
        return false;
    const QColor c(m.captured(1));
    const int hue = c.toHsl().hslHue();
    return c.isValid() && c.toHsl().hslSaturation() > 100 && (hue <= 10 || hue >= 350);
}

const char16_t* const kLastOpenFilesKey = u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\LastOpenFiles";

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

inline QStringList Queue()
{
    QStringList out;
    StringArrayStoreW& q = theprogram->volatileinfo->commandqueue;
    for (uint32_t i = 0; i < q.getCount(); ++i)
        out << QString::fromUtf16(q.getText(int32_t(i)));
    return out;
}

// Runs idle time until the condition holds; the limit only matters on a failure, so it is generous.
inline bool IdleUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// What a menu shows as it opens: each item's name ("-" for an unnamed separator), caption, key, hint,
// picture and states, and under a submenu's item what that submenu shows as it opens in turn. A submenu
// without items of the table (the recent files, the bookmarks) is told by its item alone.
inline QStringList Shown(QMenu* menu, const QSet<QString>& withItems, const QString& indent = QString())
{
    QStringList out;
    menu->popup(QPoint(20, 20));
    for (QAction* a : menu->actions()) {
        out << indent + QStringLiteral("%1|%2|%3|%4|%5%6%7%8%9")
                            .arg(a->isSeparator() && a->objectName().isEmpty() ? QStringLiteral("-") : a->objectName(),
                                 a->text(), a->shortcut().toString(QKeySequence::PortableText), a->statusTip())
                            .arg(a->isEnabled() ? 'e' : '_')
                            .arg(a->isCheckable() ? (a->isChecked() ? 'X' : 'o') : '_')
                            .arg(a->isVisible() ? 'v' : '_')
                            .arg(a->icon().isNull() ? '_' : 'i')
                            .arg(a->isSeparator() ? 's' : '_');
        if (a->menu() && withItems.contains(a->menu()->objectName()))
            out << Shown(a->menu(), withItems, indent + QStringLiteral("  "));
    }
    menu->hide();
    return out;
}

// The table's menus that hold items of the table.
inline QSet<QString> MenusWithItems()
{
    QSet<QString> out;
    for (const ActionRow& s : MainWindowActionTable())
        if (s.parent && s.kind != ActionKind::Hidden)
            out.insert(QString::fromLatin1(s.parent));
    return out;
}

// Every menu a user opens first: the menu bar's, the pop-ups and the toolbar buttons' drop-downs.
inline QStringList FirstMenus()
{
    QStringList out;
    for (const ActionRow& s : MainWindowActionTable())
        if ((s.kind == ActionKind::Menu && QByteArray(s.parent) == "EditorMainMenuSPX") || s.kind == ActionKind::Popup ||
            s.kind == ActionKind::MenuButton)
            out << QString::fromLatin1(s.name);
    return out;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
    testsupport::TestEngine validator;

    void NewProgram()
    {
        QVERIFY(testsupport::NewShippedProgram());
        theprogram->volatileinfo->enginehandle = validator.handle;
        // No test reopens what an earlier one left in the last session's list.
        StringArrayStoreW(-1).saveStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey,
                                              StringArrayStoreW::CountStored);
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
        // The documents free their results through the engine: they go before it.
        delete theprogram;
        theprogram = nullptr;
        validator.unload();
    }

    void actionTableBuiltAsWritten();
    void actionTableBuiltForConnecting();
    void menusFilledWhenFirstShownAsBuiltAtOnce();
    void windowMenusFilledWhenFirstOpened();
    void everyMenuHasItsOwnMnemonics();
    void windowFromTheActionTable();
    void startupTokens_data();
    void startupTokens();
    void firstIdleWithoutDocuments();
    void firstIdleOpensTheCommandLine();
    void putOffWorkFollowsTheFirstIdleTime();
    void idleRunsChangeNoCommandWhenNothingChanged();
    void idleNeverRunsInsideItself();
    void firstIdleReopensTheLastDocuments();
    void schemesReadWhenTheirFirstDocumentOpens();
    void reopenHandsTheHiddenTextsOverAfterTheFirstScreen();
    void reopenGoesOnInLaterTurnsWhenItTakesLong();
    void documentsOpenedBehindHaveTheirWholeText_data();
    void documentsOpenedBehindHaveTheirWholeText();
    void secondStartLineQueuedAndOpened();
    void quit_data();
    void quit();
    void closeGuards();
    void anOlderWindowGoingLeavesTheNewerOneConnected();
    void noticeHold_data();
    void noticeHold();
    void heldNoticeShowsWhenTheHoldEnds();
    void closingAnUntitledDocumentNamesIt();
    void noticeLooks();
    void longNoticeLeavesThePanelsWhole();
    void failingCommandIsToldAndTheWindowGoesOn();
    void updateNotificationOnce();
    void messageBox_data();
    void messageBox();
    void caption_data();
    void caption();
    void captionOfTheWindow();
    void statusBar();
    void mouseXButtons_data();
    void mouseXButtons();
    void gettingStarted();
    void validatesAndGoesToTheFirstMessage();
};
