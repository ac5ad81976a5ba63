// The main window's new documents from templates (the items of the New from Template submenu, its
// Refresh and help) and the local files dropped on the window, opened in tabs with progress on the
// status bar.
#include "QuorinQEForm.h"
#include "ProgramState.h"

#include "Options.h"
#include "WindowControl.h"
#include "tabinfoclass.h"

#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// The bit that ShowTipOnce is given for the transitional-template tip.
constexpr uint32_t kTransitionalTip = 0x1000;  // tipflags
// These flags make a template open as a new untitled document that is kept out of the recent
// lists.
constexpr uint32_t kTemplateOpenFlags = openflag::Untitled | openflag::NoTypeQuestion | openflag::NoValidation |
                                        openflag::NoRecent | openflag::UntitledSaved;  // 0xC49
// Given to every dropped file but the last.
constexpr uint32_t kDropBatchFlags = openflag::MoreFollow | openflag::NotSelected;       // 0x300

// Non-local URLs are skipped, and missing mime data gives an empty list. The drag handlers accept
// only when at least one local file remains.
QStringList LocalFilesOf(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

} // namespace

void TQuorinQEForm::ConnectTemplateCommands() {
    // The int argument is not used.
    newfromtemplate = [this](const QString& path, int) { TemplateItemClick(path); };
    refreshtemplates = [this] { RefreshTemplates(); };
    templatequickhelp = [this] { ShowTemplatesHelp(); };
    // The toolbar's New button drops down the same template menu.
    QMenu* templates = actions->menu(QStringLiteral("FileNewFromTemplate"));
    QAction* newButton = actions->action(QStringLiteral("FileNewBtn"));
    QToolBar* bar = actions->toolbar(QStringLiteral("FileToolbarSPX"));
    // If any of the three is missing, the New button keeps no menu.
    if (templates && newButton && bar) {
        // In MenuButtonPopup mode a click on the button runs New, and its arrow opens the template
        // menu.
        newButton->setMenu(templates);
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(newButton)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // Files dropped on an edit view open as documents too, rather than going into the text as names.
    for (platform::EditView* view : {LMDEdit1, LMDEdit2})
        TakeFileDrops(view);
}

void TQuorinQEForm::TakeFileDrops(platform::EditView* view) {
    if (!view) return;
    // Turned on per view; the dropped names come back through filesDropped to the same opening
    // code as window drops.
    view->setTakesFileDrops(true);
    connect(view, &platform::EditView::filesDropped, this, [this](const QStringList& files) { OpenDroppedFiles(files); });
}

void TQuorinQEForm::TemplateItemClick(const QString& path) {
    if (!theprogram || !StartupComplete()) return;
    // Only the base name is searched, without case, so "HTML 4.01 Transitional.txt" is matched
    // through "HTML 4.01 Transitional".
    const QString name = QFileInfo(path).completeBaseName();
    if (name.indexOf(QLatin1String("transitional"), 0, Qt::CaseInsensitive) > 0)
        ShowTipOnce(QStringLiteral("It is recommended that new documents not be transitional. For example, use HTML "
                                   "4.01 Strict instead of HTML 4.01 Transitional.\n\nThis should improve document "
                                   "structure and compatibility."),
                    kTransitionalTip);
    AddNewFileTabParmClass parms;
    const std::u16string file = path.toStdU16String();
    parms.filename = file.c_str();
    parms.flags = kTemplateOpenFlags;
    AddNewFileTab(&parms);
}

void TQuorinQEForm::RefreshTemplates() {
    if (!theprogram) return;
    // Clearing the flag before UpdateInterface makes the template menu be built again from the
    // folders rather than kept.
    theprogram->volatileinfo->stateflags &= ~stateflag::TemplateMenuBuilt;
    UpdateInterface(uiflag::TemplateMenu);
    ShowMessageBox(QStringLiteral("New document templates refreshed."), QString(),
                   boxflag::Information | boxflag::NoDialog, QStringLiteral("Templates refreshed."), QString());
}

void TQuorinQEForm::ShowTemplatesHelp() {
    if (!theprogram) return;
    const volatileclass& v = *theprogram->volatileinfo;
    // The current-user folder fills %1 and the all-user folder fills %2, matching the order in the
    // text.
    const QString text =
        QStringLiteral("New current-user document templates are stored in the \"%1\" folder. New all-user document "
                       "templates are stored in the \"%2\" folder. The existing templates may be edited or new ones "
                       "may be created by creating new *.txt files in the appropriate folder.\n\nNote that when the "
                       "template menu is created, current-user templates appear before all-user templates and the "
                       "template filenames are alphabetized.\n\nEnding the template filename with a '-' causes it to "
                       "be a separator. Example: \"MyNewTemplate-.txt\". The actual filenames ending in '-' will not "
                       "appear in the template menu because they will only result in a new separator. The filename "
                       "before the '-' is used to determine where the separator will go because it is alphabetized "
                       "with the other filenames.")
            .arg(v.usertemplatesfolder.toQString(), v.templatesfolder.toQString());
    ShowMessageBox(text, QStringLiteral("Tagsmith: New Document Template Help"),
                   boxflag::Information | boxflag::NoStatusEcho,
                   QStringLiteral("Information about adding and editing templates."),
                   QStringLiteral("If a new template is added, then Tagsmith must be restarted or the Refresh menu "
                                  "option chosen so that the new template becomes available."));
}

// --- dropped files ------------------------------------------------------------------------------------------

void TQuorinQEForm::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting here is what lets the move and drop events follow for local files; anything else
    // goes to QMainWindow.
    if (!LocalFilesOf(event->mimeData()).isEmpty()) event->acceptProposedAction();
    else QMainWindow::dragEnterEvent(event);
}

void TQuorinQEForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!LocalFilesOf(event->mimeData()).isEmpty()) event->acceptProposedAction();
    else QMainWindow::dragMoveEvent(event);
}

void TQuorinQEForm::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFilesOf(event->mimeData());
    if (files.isEmpty()) {
        QMainWindow::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    OpenDroppedFiles(files);
}

void TQuorinQEForm::OpenDroppedFiles(const QStringList& dropped) {
    // Nothing is opened while startup is still running or after the program has gone.
    if (ProgramGone() || !StartupComplete()) return;
    WindowControl busy(WindowControl::GuardScreenCursor, this);
    busy.SetBusyCursor();
    raise();
    activateWindow();
    // Folders are passed over; what is left is opened, the last one selected.
    QStringList files;
    // Folders are filtered out: dropping a folder with two files opens two tabs.
    for (const QString& name : dropped)
        if (!QFileInfo(name).isDir()) files << name;
    // The status text is saved so it can be put back once all files are open.
    const QString before = StatusTextStatusBarLabel ? StatusTextStatusBarLabel->text() : QString();
    for (int i = 0; i < files.size(); ++i) {
        const QString& name = files[i];
        // The text shows the position and the total, as in "[2<>3] b.txt".
        SetStatusText(QStringLiteral("[%1<>%2] %3").arg(i + 1).arg(files.size()).arg(QFileInfo(name).fileName()));
        // The files open one after the other without a turn of the event loop between them: painted now,
        // or the progress would show only once it is over.
        if (StatusTextStatusBarLabel) StatusTextStatusBarLabel->repaint();
        AddNewFileTabParmClass parms;
        const std::u16string file = name.toStdU16String();
        parms.filename = file.c_str();
        // With three files, the first two get kDropBatchFlags and the third gets 0, so only the
        // last one ends up selected.
        parms.flags = i + 1 < files.size() ? kDropBatchFlags : 0;
        AddNewFileTab(&parms);
        // Opening a file can end the program; the loop stops at once without touching the window
        // again.
        if (ProgramGone()) return;
    }
    SetStatusText(before);
    // The caption is refreshed once, after the whole batch.
    RefreshCaption(0);
}
