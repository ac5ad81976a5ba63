// The companion's main window test: its fixture (a window on a private configuration folder), shared by
// test_window.cpp (documents and files), test_window_config.cpp (closing and the configuration) and
// test_window_interface.cpp (menus, tabs, tool bars and commands).
#pragma once

#include "action_table.h"
#include "doc_commands.h"
#include "files_man.h"
#include "ini_man.h"
#include "main_form.h"
#include "main_commands.h"
#include "insert_actions.h"
#include "side_panel.h"
#include "tool_bars.h"

#include "DialogSeam.h"
#include "SingleInstance.h"

#include "../support/ChildProcess.h"
#include "../support/TestFiles.h"

#include <QAction>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMenu>
#include <QMenuBar>
#include <QLayout>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include "EditTextWriter.h"

#include <QStringEncoder>
#include <QtTest>

#include <sys/stat.h>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>

#include "EditView.h"
#include "ProcessLauncher.h"

#include <sys/stat.h>

using namespace mirex;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using platform::ScriptedDialogs;

namespace {

// Whole contents of the file at path, through the shared test support; tests compare it with what
// they wrote to show that a file stayed byte for byte.
inline QByteArray readAll(const QString& path) { return testsupport::FileBytes(path); }
// QVERIFY returns from this helper only, so a failed write is recorded as a failure while the
// calling test goes on to its next step.
inline void writeFile(const QString& path, const QByteArray& bytes) { QVERIFY(testsupport::WriteBytes(path, bytes)); }

} // namespace

// Qt Test runs init before every private slot below, so each test starts with default settings and
// its own empty temporary folder.
class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString dir() const { return m_dir->path(); }
    QString file(const QString& name) const { return m_dir->path() + QLatin1Char('/') + name; }
    // Configuration file the window uses under the -INI switch; with ConfigUserName() giving u it
    // is <dir>/conf/mirex2_u.ini. Tests write it before makeForm to seed settings and read it
    // after a close or WriteConfiguration.
    QString iniPath() const { return file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral(".ini")); }

    // A main window on a private configuration folder.
    std::unique_ptr<TfrmMain> makeForm(QStringList args = {}, std::vector<TfrmMain::TFormInstaller> installers = {}) {
        // The -INI switch goes first, ahead of any file names the test passes, and points the
        // window at the conf folder that init creates.
        args.prepend(QStringLiteral("-INI:") + file(QStringLiteral("conf/")));
        return std::make_unique<TfrmMain>(args, std::move(installers));
    }

    // Bare file names of the open documents in tab order, so a test can compare which documents
    // remain, as in d2.html, d3.html, d4.html after a refused close-all.
    static QStringList fileNames(const TfrmMain& f) {
        QStringList out;
        for (int i = 0; i < f.DocumentCount(); ++i)
            out << QFileInfo(f.Document(i)->FileName).fileName();
        return out;
    }

private slots:
    void init() {
        // Settings() is one object shared by every window; resetting it first keeps one test's
        // settings, such as CaseSensitive set directly, from reaching the next.
        Settings() = TSettings{};
        // Assigning a new directory destroys the previous test's QTemporaryDir, which removes its
        // folder and files.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // conf must exist before makeForm, since iniPath and the -INI switch both point inside it
        // and tests write the ini file there first.
        QDir().mkpath(file(QStringLiteral("conf")));
    }

    void startsWithOneEmptyDocumentAndPolishMenus();
    void commandLineFilesOpenBeforeLastDocuments();
    void openDocumentChoosesTheTab();
    void devicesPipesAndHugeFilesAreRefused();
    void fileWithNulSavesBackWhole();
    void laterStartHandsItsFileOver();
    void instanceMessagesAreCheckedPaths();
    void droppedFilesOpenAndTheFirstIsShown();
    void loaderStepsRunOnceAfterPaints();
    void changedOnDiskIsAskedOnce();
    void saveAsksWhenTheFileChangedOnDisk();
    void bytesThatAreNoUtf8AreToldAndKept();
    void unreadableBytesAreAskedAboutBeforeTheSave();
    void readOnlyFileIsNeverOverwritten();
    // Each _data slot adds rows that Qt Test feeds through QFETCH, one run per row, to the slot of
    // the same name without the suffix.
    void closeQueryFollowsTheAnswer_data();
    void closeQueryFollowsTheAnswer();
    void autoSaveOffWritesNothing();
    void closeWritesConfigurationAndLastDocuments();
    void secondInstanceChangesSurviveOurExit();
    void secondInstanceToolBarsSurviveOurExit();
    void damagedConfigurationIsKeptAndTold();
    void indentationReachesEveryDocumentAndIsWrittenAsSet();
    void panelMasksAndMaximisedKeptOverARestart();
    void reopenAsksBeforeDroppingEdits();
    void helpAndLinksSayWhenNothingOpensThem();
    void failedSaveIsToldInPolish();
    void insertCaptionsShowTheirAmpersands();
    void tabsWrapIntoRowsWithWholeCaptions_data();
    void tabsWrapIntoRowsWithWholeCaptions();
    void drawnInterfaceOnMenusToolBarsAndWindow();
    void everyLanguageKeepsTheEditorFontInEveryStyle();
    void cancelledCloseAllGivesTheKeyboardBack();
    void rightClickMenusOnTabsAndText();
    void shortcutsFromTheConfiguration();
    void olderVersionOffersABackup();
    void backupNameStaysInTheFolder();
    void templatesOpenUntitledInTheirDeclaredCodePage_data();
    void templatesOpenUntitledInTheirDeclaredCodePage();
    void unsavableCharactersAreAskedAbout();
    void bigFilesSaveBackInEveryCodePage();
    void closeAllStopsAtARefusal();
    void projectFileOpensItsDocuments();
    void changeCheckOfEveryTab();
    void closeQuestionYesSavesAndPlacementIsRead();
    void configurationSaveCutPartWayKeepsOldIni();
    void editorSettingsFileReadsBack();
    void highlighterStylesWhatIsShown();
    void closingAnUntitledDocumentAsksForAName();
    void actionTableBuildsEveryRow();
    void dialogFiltersListTheFilesTheyName();
    void toolBarsPointToTheWindowsActions();
    void toolBarVisibilityAndLock();
    void toolBarSectionsPlaceAndAreWrittenBack();
    void toolBarSectionsOnlyWithConfigureToolbars();
    void layoutFileHidesButtonsNotCommands();
    void commandStatesFollowTypingAndTheCaret();
    void commandStatesFollowChangesNotAClock();
    void splashSwitch_data();
    void splashSwitch();
};
