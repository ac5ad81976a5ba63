// The side panel test's fixture (a window on a private configuration folder, a site folder) and its
// helpers, shared by test_side_panel.cpp (the file tree), test_side_panel_notes.cpp (notes, cribs and
// snippets) and test_side_panel_window.cpp (the outline, the pages with the window, the local server).
#pragma once

#include "doc_outline.h"
#include "files_man.h"
#include "ini_man.h"
#include "layout_files.h"
#include "panel_lists.h"
#include "main_commands.h"
#include "main_form.h"
#include "notes.h"
#include "preview.h"
#include "results_panel.h"
#include "settings.h"
#include "shell_tree.h"
#include "side_panel.h"
#include "frmAbout.h"

#include "DialogSeam.h"
#include "ProcessLauncher.h"
#include "EditView.h"
#include "../support/Painted.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <unistd.h>

using namespace mirex;
using platform::DialogAnswer;
using platform::DialogRequest;
using platform::IDNO;
using platform::IDYES;
using platform::ScriptedDialogs;

namespace {

// Creates or truncates the file and writes the bytes, leaving it empty by default; if opening
// fails, QVERIFY2 records the failure and returns from this helper only, so the calling test keeps
// running.
inline void Touch(const QString& path, const QByteArray& bytes = QByteArray())
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

// Column-0 texts of the direct children in their current order, so a comparison also checks how
// the tree sorted them.
inline QStringList ChildTexts(const QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

// Returns the first direct child whose column-0 text matches exactly, or null; deeper levels are
// not searched.
inline QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& text)
{
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return node->child(i);
    return nullptr;
}

inline QTreeWidgetItem* CribNode(QTreeWidget& tree, const QString& path)
{
    // "<a>|target=|\"_blank\"": texts from the top level down.
    QTreeWidgetItem* node = nullptr;
    // Each part is matched against one level, starting with the top-level items, taking the first
    // match.
    for (const QString& part : path.split(QLatin1Char('|'))) {
        QTreeWidgetItem* next = nullptr;
        const int count = node ? node->childCount() : tree.topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* c = node ? node->child(i) : tree.topLevelItem(i);
            // Tree texts are trimmed before comparing, so the crib "azimuth: " is found by the
            // part "azimuth:".
            if (c->text(0).trimmed() == part)
                next = c;
        }
        // One unmatched part ends the search with null, even if later parts would match elsewhere.
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

} // namespace

// Each test slot runs on a fresh temporary folder that init makes, with a conf folder inside it.
class TestSidePanel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Only valid after init has created dir_.
    QString file(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<TfrmMain> MakeForm()
    {
        // "-INI:" points the window at conf/ in the temporary folder, so its configuration and
        // notes files are read and written there.
        auto form = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-INI:") + file(QStringLiteral("conf/"))});
        form->resize(1000, 700);
        return form;
    }

    // A site folder: kinds of files, a hidden file, nested folders.
    QString MakeSite()
    {
        const QString site = file(QStringLiteral("site"));
        QDir().mkpath(site + QStringLiteral("/sub/deeper"));
        QDir().mkpath(site + QStringLiteral("/Assets"));
        // Gives names differing only in case, a name without an extension and a dot-file, for the
        // masks, ordering and hidden-file checks.
        for (const char* n : {"b.html", "a.css", "c.html", "A.HTML", "x.php5", "notes", "readme.txt", ".hidden.html"})
            Touch(site + QLatin1Char('/') + QLatin1String(n));
        Touch(site + QStringLiteral("/sub/inner.html"));
        return site;
    }

private slots:
    void init()
    {
        // Settings() is shared by all slots; resetting it stops one test's changes, such as
        // MaxSizePreview or InsertionMarker, from reaching the next.
        Settings() = TSettings{};
        // Replacing the pointer deletes the previous temporary folder and everything in it.
        dir_ = std::make_unique<QTemporaryDir>();
        // conf must exist before MakeForm or a test writes an ini or notes file there.
        QDir().mkpath(file(QStringLiteral("conf")));
    }

    void fileImages_data();
    void fileImages();
    void lettersMasksAndRootTexts();
    void mountsBecomeRoots();
    void masksOrderAndHiddenFiles();
    void foldersAreReadWhenExpanded();
    void unreadableFoldersAndLinkLoops();
    void hundredThousandFilesKeepTheWindowResponsive();
    void noteStoredForm_data();
    void noteStoredForm();
    void stampsAndTheNotesFile();
    void notesMergeWithAnotherInstance();
    void notesFileOfABadKind();
    void notesPageCommands();
    void startUpSelectsTheLastNote();
    void cribInsertion();
    void shippedCribsInsertInTheEditor();
    void cribAndSnippetInTheEditor();
    void outlineJumpAndElements();
    void filesPageFollowsTheDocument();
    void pagesOfThePanel();
    void notesShownAtStart_data();
    void notesShownAtStart();
    void startSelectsTheWorkingFolder_data();
    void startSelectsTheWorkingFolder();
    void windowDrivesThePanel();
    void localServerOnAFakeProcessFolder();
    void previewTimeOutPopupsAndReentry();
    void localServerAddresses_data();
    void localServerAddresses();
};
