// The configuration test's fixture (a window on a private configuration folder) and its helpers, shared by
// test_config.cpp (the options dialog, the programs and the shortcuts), test_config_layout.cpp (the menu
// layout, toolbars and icon files) and test_config_dialogs.cpp (cribs, the about box, the small dialogs,
// the editor options and the screenshots).
#pragma once

#include "config_commands.h"
#include "config_form.h"
#include "editor_options.h"
#include "frmAbout.h"
#include "frmSetProgram.h"
#include "ini_file.h"
#include "ini_man.h"
#include "layout_files.h"
#include "panel_lists.h"
#include "main_commands.h"
#include "main_form.h"
#include "results_panel.h"
#include "side_panel.h"
#include "tool_bars.h"

#include "DialogSeam.h"
#include "EditView.h"
#include "../support/Mnemonics.h"
#include "../support/Painted.h"
#include "../support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <variant>

using namespace mirex;
using platform::DialogAnswer;
using platform::DialogRequest;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using platform::ScriptedDialogs;

namespace {

// QVERIFY here returns only from this helper. The failure is recorded, but the calling test keeps
// running.
inline void WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QVERIFY(testsupport::WriteBytes(path, bytes, executable));
}

inline QByteArray ReadAll(const QString& path) { return testsupport::FileBytes(path); }

// Every plain key's setting as text, straight from the settings (what the file holds may depend on
// other keys).
inline QHash<QString, QString> KeyValues(const TSettings& s) {
    QHash<QString, QString> out;
    for (const TConfigKey& k : ConfigKeys()) {
        // Each key's Field is a variant of pointers to TSettings members. std::visit calls the
        // lambda with the pointer it holds, and s.*member reads that member of s.
        const QString value = std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(s.*member)>;
                // QString members are taken as they are. Any other type becomes its int value as
                // decimal text, so a bool reads "0" or "1".
                if constexpr (std::is_same_v<T, QString>)
                    return s.*member;
                else
                    return QString::number(int(s.*member));
            },
            k.Field);
        // Keyed "Section/Key", the same form the tests build from a TConfigControl.
        out.insert(QString::fromLatin1(k.Section) + QLatin1Char('/') + QString::fromLatin1(k.Key), value);
    }
    return out;
}

inline QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& text) {
    // Searches every level of the tree, in column 0, for text that matches exactly. With no match
    // the result is null, and the caller passes that on.
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The menu layout file's path, the companion file ending in ".menu".
inline QString MenuPath(TfrmMain&) { return CompanionFile(QStringLiteral(".menu")); }

} // namespace

// Fixture for the configuration tests. Before every test slot, init resets the settings and makes
// a new temporary folder, and each form that MakeForm builds keeps its configuration in that
// folder's conf subfolder.
class TestConfig : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // The path of a name in the temporary folder. It is valid only after init has made dir_.
    QString file(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<TfrmMain> MakeForm() {
        // The "-INI:" argument points the form at conf/ in this test's temporary folder.
        auto form = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-INI:") + file(QStringLiteral("conf/"))});
        // A fixed size, so every test sees the same window geometry.
        form->resize(900, 650);
        return form;
    }

    // Opens every dialog and input box the commands show, each answered with Cancel after `look` saw it;
    // the captions of those seen, in order.
    QStringList openEveryCommandDialog(TfrmMain& form, const std::function<void(QWidget*)>& look) {
        form.show();
        // The switch is set and applied to the window before any action is triggered.
        Settings().EnableMetaCreator = true;
        form.ApplyConfiguration();
        QStringList opened;
        for (const char* name : {"sciActions", "sciOptions", "hlpAbout", "insLink", "insGraph", "tabImportTable", "insMeta",
                                 "actSetCodePage", "srAdvSearch", "usSwaps", "insAnchor", "srGoTo", "edtSetLineLength",
                                 "usSetServerPath"}) {
            QAction* a = form.Action(QString::fromLatin1(name));
            // A missing action fails the test and returns the captions seen so far.
            if (!a) {
                QTest::qFail(name, __FILE__, __LINE__);
                return opened;
            }
            // Each action is enabled before it is triggered, whatever state the window gave it.
            a->setEnabled(true);
            // A fresh script for each action: every dialog it opens is recorded by caption, handed
            // to look, and cancelled.
            ScriptedDialogs boxes;
            boxes.drive([&](DialogRequest& r) {
                if (QWidget* d = r.dialog.data()) {
                    opened << r.caption;
                    look(d);
                }
                return DialogAnswer{IDCANCEL, {}, {}};
            });
            a->trigger();
            // qFail records the failure, and the loop goes on to the next action.
            if (!boxes.allUsed())
                QTest::qFail(name, __FILE__, __LINE__);
        }
        return opened;
    }

private slots:
    void init() {
        // Before every test: default settings, and a new temporary folder. The old folder is
        // removed when its QTemporaryDir is destroyed as the unique_ptr takes the new one.
        Settings() = TSettings{};
        dir_ = std::make_unique<QTemporaryDir>();
        QDir().mkpath(file(QStringLiteral("conf")));
    }

    void eachControlChangesExactlyItsKey();
    void conversionsOfTheStoredForms_data();
    void conversionsOfTheStoredForms();
    void closingAppliesAlsoWithEscape();
    void closingAppliesToTheWindow();
    void restoreGivesTheDefaults_data();
    void restoreGivesTheDefaults();
    void loadAndRestoreApplyToTheWindow();
    void recentDocumentsSwitchMakesOrRemovesTheFile();
    void programsPageEditsTheSlots();
    void programDialogShowsAndStores_data();
    void programDialogShowsAndStores();
    void programDialogRefusesTheProgramItself();
    void shortcutConflictAsksAndMoves_data();
    void shortcutConflictAsksAndMoves();
    void everyKeyOfTheListMakesAShortcut();
    void categoriesInActionOrderWithPolishNames();
    void menuLayoutRoundTrip();
    void menuEntryNamesAreUnique();
    void damagedLayoutFileIsSkipped();
    void toolbarSeparatorsCollapse_data();
    void toolbarSeparatorsCollapse();
    void menuPageHidesAndRestores();
    void iconStripRowsSideBySide();
    void programIconsAtTagPlusSlot();
    void iconStripChangesToolbarAndMenuPictures();
    void damagedIconFilesAtStartAreReported();
    void cribTextReadsAsATree_data();
    void cribTextReadsAsATree();
    void cribsFromFilesAndResources();
    void userCribsAndSnippetsFromTheDataFolder();
    void aboutListsOnlyExistingFiles_data();
    void aboutListsOnlyExistingFiles();
    void commandsOpenTheirDialogs();
    void everyDialogHasUniqueDrawnAltKeys();
    void everyDialogIsAsWideAsItsTitle();
    void editorOptionsApplyAndWriteTheSciFile();
    void screenshots();
};
