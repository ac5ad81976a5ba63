// The main window's recent files and recent folders: keeping them (newest first, 15 each, paths compared
// exactly, the load code page kept with a file), the Open Recent File submenu and the Open button's
// drop-down, opening from and saving to a recent folder, and clearing the lists. Submenus with nothing in
// them are disabled.
#include "QuorinQEForm.h"
#include "ProgramState.h"

#include "FileDialogs.h"
#include "Options.h"
#include "StringArrayStoreW.h"
#include "tabinfoclass.h"

#include <DialogSeam.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>

#include <algorithm>

namespace {

// Limits how many items each menu builder makes: both take the smaller of the list's count and
// this value.
constexpr int32_t kRecentMaximum = 15;
// Passed to every addString call here, so the recent files and the recent folders follow one rule
// for equal entries.
constexpr int32_t kRecentAddFlags = StringArrayStoreW::AddRemoveEqual | StringArrayStoreW::AddCaseSensitive;

// A null text from getText becomes an empty QString instead of reaching fromUtf16.
QString EntryText(const StringArrayStoreW& list, int32_t index) {
    const char16_t* text = list.getText(index);
    return text ? QString::fromUtf16(text) : QString();
}

// Doubles every '&' so Qt shows it as a literal character rather than taking it as a mnemonic
// marker: "C:/R&D/a.txt" becomes "C:/R&&D/a.txt". The parameter is taken by value, so the caller's
// string is left alone.
QString MenuCaption(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Puts a name at the front of a list (an equal entry moves there); true when the list changed.
bool PutAtFront(StringArrayStoreW& list, const QString& name, int32_t* index) {
    // Fast path for reopening the newest file: the list is not touched and false is returned, so
    // the caller skips the rebuild, but index is still set to 0 so a new code page can be stored.
    if (list.getCount() > 0 && EntryText(list, 0) == name) {
        *index = 0;
        return false;
    }
    // The UTF-16 copy has to outlive addString, which is handed only its raw pointer.
    const std::u16string text = name.toStdU16String();
    // A nonzero result from addString counts as a change; index gets the entry's position, or
    // stays -1 if nothing was added.
    return list.addString(text.c_str(), index, kRecentAddFlags) != 0;
}

} // namespace

void TQuorinQEForm::ConnectRecentListCommands() {
    // This callback is what the rest of the program calls to record an opened file; the signature
    // byte is not used.
    addtorecentlists = [this](const StrStoreW& name, int32_t codepage, uint8_t signature) {
        AddToRecentLists(name.toQString(), codepage, signature);
    };
    // The folder submenus are rebuilt each time they are about to show, so they always match the
    // folder list. The recent files menu is rebuilt when the list changes instead.
    if (QMenu* folders = actions->menu(QStringLiteral("FileOpenFromRecentFolder")))
        connect(folders, &QMenu::aboutToShow, this, [this] { FileOpenFromRecentFolderPopup(); });
    if (QMenu* folders = actions->menu(QStringLiteral("FileSaveAsToRecentFolder")))
        connect(folders, &QMenu::aboutToShow, this, [this] { FileSaveAsToRecentFolderPopup(); });
    // The Open button's drop-down: Open from Recent Folder, a separator, then the recent files.
    if (QMenu* drop = actions->menu(QStringLiteral("FileOpenBtn"))) {
        // The drop-down's first two items are fixed. BuildRecentFilesMenu removes everything from
        // position 2 onward, so these items must be added before the first build.
        if (QAction* folders = actions->action(QStringLiteral("FileOpenFromRecentFolder"))) drop->addAction(folders);
        drop->addSeparator();
    }
    BuildRecentFilesMenu(theprogram->interfaceinfo->reopenfiles);
    UpdateRecentMenuStates();
}

void TQuorinQEForm::AddToRecentLists(const QString& given, int32_t codepage, uint8_t /*signature*/) {
    if (given.isEmpty() || !theprogram) return;
    interfaceclass& ui = *theprogram->interfaceinfo;
    // QDir::cleanPath turns native separators into '/' and drops redundant parts, so
    // "C:\docs\..\a.txt" and "C:/a.txt" become the same entry under the exact comparison, and the
    // '/' search below works on every platform.
    const QString name = QDir::cleanPath(given);
    int32_t index = -1;
    bool changed = PutAtFront(ui.reopenfiles, name, &index);
    // A code page is stored only when it is positive and differs from the one kept. A value of 0
    // or less leaves the stored one in place. The index check skips a file that addString did not
    // place.
    if (index >= 0 && codepage > 0 && ui.reopenfiles.getIntValue(index, 0) != codepage) {
        ui.reopenfiles.setIntValue(index, 0, codepage);
        changed = true;
    }
    // Only the files menu is rebuilt here; the folder menus rebuild themselves when shown.
    if (changed) BuildRecentFilesMenu(ui.reopenfiles);
    const qsizetype slash = name.lastIndexOf(u'/');
    // The folder is the part before the last '/'. "/home/a/x.txt" gives "/home/a". "/x.txt" gives
    // "/". "x.txt" has no slash (-1), which is clamped to 0 and gives an empty string, so no
    // folder is recorded.
    const QString folder = slash == 0 ? QStringLiteral("/") : name.left(std::max<qsizetype>(slash, 0));
    if (!folder.isEmpty()) {
        int32_t folderindex = -1;
        PutAtFront(ui.reopenfolders, folder, &folderindex);
    }
    // Runs even when the files menu was not rebuilt, because the folder list may just have gained
    // its first entry.
    UpdateRecentMenuStates();
}

void TQuorinQEForm::UpdateRecentMenuStates() {
    if (!theprogram) return;
    const interfaceclass& ui = *theprogram->interfaceinfo;
    const bool files = ui.reopenfiles.getCount() > 0;
    const bool folders = ui.reopenfolders.getCount() > 0;
    if (QAction* a = actions->action(QStringLiteral("FileReopen"))) a->setEnabled(files);
    if (QAction* a = actions->action(QStringLiteral("FileOpenFromRecentFolder"))) a->setEnabled(folders);
    if (QAction* a = actions->action(QStringLiteral("FileSaveAsToRecentFolder"))) a->setEnabled(folders);
}

int TQuorinQEForm::BuildRecentFilesMenu(const StringArrayStoreW& list) {
    QMenu* menu = actions->menu(QStringLiteral("FileReopen"));
    QMenu* drop = actions->menu(QStringLiteral("FileOpenBtn"));
    // Without the Open Recent File submenu nothing is rebuilt, and the drop-down keeps its old
    // items too.
    if (!menu) return 0;
    menu->clear();
    if (drop) {
        // Everything after the two fixed items goes.
        const QList<QAction*> items = drop->actions();
        // Starting at 2 keeps Open from Recent Folder and its separator.
        for (qsizetype i = 2; i < items.size(); ++i) {
            drop->removeAction(items[i]);
            // Only actions the drop-down owns are deleted, and only later. A shared action is just
            // removed, and a rebuild can run from the triggered handler of one of these very
            // items.
            if (items[i]->parent() == drop) items[i]->deleteLater();
        }
    }
    const int32_t count = std::min<int32_t>(int32_t(list.getCount()), kRecentMaximum);
    for (QMenu* target : {menu, drop}) {
        if (!target) continue;
        for (int32_t i = 0; i < count; ++i) {
            const QString path = EntryText(list, i);
            QAction* item = target->addAction(MenuCaption(path));
            // Each entry is bound to its position in the list, not to its text. This works because
            // every change to the list rebuilds these items.
            item->setData(i);
            item->setStatusTip(QStringLiteral("Open \"%1\".").arg(path));
            connect(item, &QAction::triggered, this, [this, i] {
                // With Shift held, the file opens through OpenFiles with a code page choice
                // instead of straight into a tab.
                OpenRecentFile(i, ShiftKeyHeld());
            });
        }
        if (count > 0) {
            target->addSeparator();
            QAction* clear = target->addAction(QStringLiteral("Clear Recent Files List"));
            // Each copy of the Clear item gets its own object name, so the two can be told apart.
            clear->setObjectName(target == menu ? QStringLiteral("FileReopenClear") : QStringLiteral("FileOpenBtnClear"));
            clear->setStatusTip(QStringLiteral("Clear all entries in the recent files list."));
            connect(clear, &QAction::triggered, this, [this] { ClearRecentFiles(); });
        }
    }
    UpdateRecentMenuStates();
    return 1;
}

int TQuorinQEForm::BuildRecentFolderMenu(const StringArrayStoreW& list, bool saving) {
    QMenu* menu = actions->menu(saving ? QStringLiteral("FileSaveAsToRecentFolder")
                                       : QStringLiteral("FileOpenFromRecentFolder"));
    if (!menu) return 0;
    menu->clear();
    const int32_t count = std::min<int32_t>(int32_t(list.getCount()), kRecentMaximum);
    for (int32_t i = 0; i < count; ++i) {
        const QString folder = EntryText(list, i);
        QAction* item = menu->addAction(MenuCaption(folder));
        item->setData(folder);
        item->setStatusTip((saving ? QStringLiteral("Save to folder \"%1\".") : QStringLiteral("Open from folder \"%1\"."))
                               .arg(folder));
        // Folder items capture their path text, so a click acts on the shown folder even if the
        // list changed since the menu opened.
        connect(item, &QAction::triggered, this, [this, folder, saving] {
            if (saving) SaveAsToRecentFolder(folder);
            else OpenFromRecentFolder(folder);
        });
    }
    // An empty list gives an empty menu; UpdateRecentMenuStates disables its entry.
    if (count > 0) {
        menu->addSeparator();
        QAction* clear = menu->addAction(QStringLiteral("Clear Recent Folders List"));
        clear->setStatusTip(QStringLiteral("Clear all entries in the recent folders list."));
        connect(clear, &QAction::triggered, this, [this] { ClearRecentFolders(); });
    }
    return 1;
}

int TQuorinQEForm::BuildOpenFromRecentFolderMenu(const StringArrayStoreW& list) {
    return BuildRecentFolderMenu(list, false);
}

int TQuorinQEForm::BuildSaveAsToRecentFolderMenu(const StringArrayStoreW& list) {
    return BuildRecentFolderMenu(list, true);
}

void TQuorinQEForm::FileOpenFromRecentFolderPopup() {
    if (theprogram) BuildOpenFromRecentFolderMenu(theprogram->interfaceinfo->reopenfolders);
}

void TQuorinQEForm::FileSaveAsToRecentFolderPopup() {
    if (theprogram) BuildSaveAsToRecentFolderMenu(theprogram->interfaceinfo->reopenfolders);
}

void TQuorinQEForm::OpenRecentFile(int32_t index, bool withEncoding) {
    if (!theprogram || !StartupComplete()) return;
    const StringArrayStoreW& list = theprogram->interfaceinfo->reopenfiles;
    // The index was captured when the menu was built, so it is checked against the list as it is
    // now.
    if (index < 0 || uint32_t(index) >= list.getCount()) return;
    const QString path = EntryText(list, index);
    const int32_t stored = list.getIntValue(index, 0);
    if (withEncoding) {
        // The stored code page is handed to OpenFiles as its starting value, with 0 when none is
        // stored.
        int codepage = stored > 0 ? stored : 0;
        OpenFiles(nullptr, nullptr, 3, &codepage, &path);
        return;
    }
    AddNewFileTabParmClass parms;
    // name must stay alive until AddNewFileTab returns, since parms only holds its pointer.
    const std::u16string name = path.toStdU16String();
    parms.filename = name.c_str();
    // A negative stored value is passed as 0.
    parms.codepage = stored >= 0 ? stored : 0;
    AddNewFileTab(&parms);
}

void TQuorinQEForm::OpenFromRecentFolder(const QString& folder) {
    OpenFiles(nullptr, &folder, 0, nullptr, nullptr);
}

void TQuorinQEForm::SaveAsToRecentFolder(const QString& folder) {
    if (!StartupComplete()) return;
    QTabBar* tabcontrol = GetCurrentTabControl();
    // With no tab control, or no current tab (index -1), nothing is saved.
    if (!tabcontrol || tabcontrol->currentIndex() < 0) return;
    SaveTabAtIndex(tabcontrol, tabcontrol->currentIndex(), 1, &folder);
}

void TQuorinQEForm::ClearRecentFiles() {
    if (!theprogram) return;
    // Any answer other than Yes counts as a cancel.
    if (ShowMessageBox(QStringLiteral("Are you sure you want to clear the recent files list?"),
                       QStringLiteral("Tagsmith: Clear List?"), boxflag::Question,
                       QStringLiteral("Are you sure?"), QString()) != platform::IDYES) {
        ShowStatusMessage(QStringLiteral("Clear cancelled."), noticeflag::Green);
        return;
    }
    theprogram->interfaceinfo->reopenfiles.clear(true);
    // Rebuilding the menus also refreshes their enabled states.
    BuildRecentFilesMenu(theprogram->interfaceinfo->reopenfiles);
    ShowStatusMessage(QStringLiteral("Recent files list cleared."), noticeflag::Green);
}

void TQuorinQEForm::ClearRecentFolders() {
    if (!theprogram) return;
    if (ShowMessageBox(QStringLiteral("Are you sure you want to clear the recent folder list?"),
                       QStringLiteral("Tagsmith: Clear List?"), boxflag::Question,
                       QStringLiteral("Are you sure?"), QString()) != platform::IDYES) {
        ShowStatusMessage(QStringLiteral("Clear cancelled."), noticeflag::Green);
        return;
    }
    theprogram->interfaceinfo->reopenfolders.clear(true);
    // Both folder menus are rebuilt here, and the states updated explicitly, because
    // BuildRecentFolderMenu does not call UpdateRecentMenuStates.
    BuildOpenFromRecentFolderMenu(theprogram->interfaceinfo->reopenfolders);
    BuildSaveAsToRecentFolderMenu(theprogram->interfaceinfo->reopenfolders);
    UpdateRecentMenuStates();
    ShowStatusMessage(QStringLiteral("Recent folder list cleared."), noticeflag::Green);
}
