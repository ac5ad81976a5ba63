// The side panel's notes page: the notes list and its commands.
#include "side_panel.h"

#include "code_pages.h"
#include "config_files.h"
#include "doc_outline.h"
#include "docs.h"
#include "document_host.h"
#include "files_man.h"
#include "frmAbout.h"
#include "insert_ops.h"
#include "msg_box.h"
#include "notes.h"
#include "results_panel.h"
#include "settings.h"
#include "shell_tree.h"
#include "side_panel_host.h"

#include "DialogSeam.h"
#include "FileUpdateLock.h"
#include "EditView.h"
#include "ProcessLauncher.h"
#include "StandardDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QHash>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace mirex {

// ---------------------------------------------------------------- notes page

void TSidePanel::LoadNotes()
{
    // The list is cleared before reading, so a failed read leaves it empty.
    lbToDo->clear();
    const QString path = CompanionFile(QStringLiteral(".todo"));
    // The notes as read are kept as the common base for the merge in WriteNotes.
    notesAsRead_ = ReadNotesFile(path, &notesRead_);
    lbToDo->addItems(notesAsRead_);
    // A failed read is reported with a message that the list is empty and the file will not be
    // written again.
    ReportUnreadFile(&window(), path, notesRead_,
                     QStringLiteral("Lista notatek jest pusta, a plik nie zostanie zapisany na nowo."));
    // The newest note (the last) is the one shown and selected, so that its commands ("Edycja", "Usuń")
    // work at once from the keyboard and the pop-up menu.
    if (QListWidgetItem* last = lbToDo->item(lbToDo->count() - 1)) {
        // With no notes, item(-1) gives no item and nothing is selected.
        lbToDo->setCurrentItem(last, QItemSelectionModel::ClearAndSelect);
        lbToDo->scrollToBottom();
    }
}

bool TSidePanel::WriteNotes(QString* error)
{
    const QString path = CompanionFile(QStringLiteral(".todo"));
    // A missing file is no obstacle: the write then creates it.
    if (!notesRead_.ok() && notesRead_.problem != platform::ReadProblem::Missing) {
        // What the list shows is not what the file holds: writing it would replace the whole file.
        if (error)
            *error = QStringLiteral("Pliku %1 nie wczytano, więc nie jest zapisywany na nowo: %2")
                         .arg(path, ReadFailureText(notesRead_));
        return false;
    }
    QStringList notes;
    for (int i = 0; i < lbToDo->count(); ++i)
        notes << lbToDo->item(i)->text();
    // Another instance may have written the file since: its additions and deletions are kept, under
    // the same lock the configuration takes.
    const platform::FileUpdateLock lock(path);
    platform::WholeFile now;
    // The file is read again under the lock. The merge of the base, the file's notes and the list
    // runs only when this read succeeds; otherwise the list is written as it stands.
    const QStringList theirs = ReadNotesFile(path, &now);
    if (now.ok())
        notes = MergeNotes(notesAsRead_, theirs, notes);
    if (!WriteNotesFile(path, notes, error))
        return false;
    // The list is refilled only when the merged notes differ from it in number.
    if (notes.size() != lbToDo->count()) {
        lbToDo->clear();
        lbToDo->addItems(notes);
    }
    // The written notes become the new merge base. Clearing the read problem allows later writes.
    notesAsRead_ = notes;
    notesRead_.problem = platform::ReadProblem::None;
    return true;
}

void TSidePanel::SaveNotes()
{
    QString error;
    // A successful save stays silent; only a failure is reported.
    if (!WriteNotes(&error))
        MessageBox(&window(), QStringLiteral("Nie można było zapisać notatek do pliku!\n\n") + error,
                   QStringLiteral("Błąd zapisu"), MsgIcon::Error);
}

void TSidePanel::tdSaveToDoNowExecute()
{
    QString error;
    // Unlike SaveNotes, this command reports both success and failure.
    if (WriteNotes(&error))
        MessageBox(&window(), QStringLiteral("Notatki zostały poprawnie zapisane do pliku."),
                   QStringLiteral("Zapisywanie notatek"), MsgIcon::Information);
    else
        MessageBox(&window(), QStringLiteral("Nie można było zapisać notatek do pliku!\n\n") + error,
                   QStringLiteral("Błąd zapisu"), MsgIcon::Error);
}

void TSidePanel::EditToDoItem(int index)
{
    // The cursor is taken in window coordinates before the dialog opens. The dialog is placed
    // there when it is not centred.
    const QPoint mouse = window().mapFromGlobal(QCursor::pos());
    QListWidgetItem* item = index >= 0 ? lbToDo->item(index) : nullptr;
    // A non-negative index must name an existing note. A negative index starts a new note.
    if (index >= 0 && !item)
        return;
    QString text = item ? DecodeNote(item->text()) : QString();
    // The note dialog is created on first use and reused afterwards.
    if (!frmNote_)
        frmNote_ = std::make_unique<TfrmNote>(&window());
    QString stamp = NoteStamp(QDateTime::currentDateTime());
    if (item && !text.isEmpty()) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'));
        const QString first = nl < 0 ? text : text.left(nl);
        // A first line that is a stamp is kept for the title and left out of the text being
        // edited. For example, a note whose first line is a stamp followed by "buy milk" opens
        // with just "buy milk".
        if (IsNoteStamp(first)) {
            stamp = first;
            text = nl < 0 ? QString() : text.mid(nl + 1);
        }
    }
    frmNote_->memNote->setPlainText(text);
    frmNote_->memNote->selectAll();
    frmNote_->setWindowTitle(QStringLiteral("Notatka: ") + stamp);
    if (Settings().CenterNoteWindow)
        frmNote_->move(window().geometry().center() - QPoint(frmNote_->width() / 2, frmNote_->height() / 2));
    else
        frmNote_->move(window().mapToGlobal(mouse));
    // A cancelled dialog leaves the list unchanged.
    if (!platform::runModalDialog(frmNote_.get(), QStringLiteral("TfrmNote")))
        return;
    // The edited note gets a new stamp with the current time, replacing the one shown in the
    // title.
    const QString note = MakeNote(frmNote_->memNote->toPlainText(), QDateTime::currentDateTime());
    if (item)
        item->setText(note);
    else
        lbToDo->addItem(note);
    UpdateActions();
}

void TSidePanel::tdDelExecute()
{
    const QList<QListWidgetItem*> sel = lbToDo->selectedItems();
    if (sel.isEmpty())
        return;
    // One selected note is deleted without asking. Several need Yes, and No is the default button.
    if (sel.size() > 1 &&
        MessageBox(&window(), QStringLiteral("Na pewno chcesz usunąć zaznaczone notatki?"), QStringLiteral("Wyczyść notatki"),
                   MsgIcon::Question, MsgButtons::YesNo, platform::IDNO) != platform::IDYES)
        return;
    // Deleting a QListWidgetItem also takes it out of the list.
    qDeleteAll(sel);
    UpdateActions();
}

void TSidePanel::tdClearExecute()
{
    // An empty list asks nothing.
    if (lbToDo->count() == 0)
        return;
    if (MessageBox(&window(), QStringLiteral("Na pewno chcesz usunąć wszystkie notatki?"),
                   QStringLiteral("Wyczyść listę notatek"), MsgIcon::Question, MsgButtons::YesNo,
                   platform::IDNO) != platform::IDYES)
        return;
    lbToDo->clear();
    UpdateActions();
}

void TSidePanel::tdCopyToDoExecute()
{
    QStringList parts;
    // The selected notes are copied in list order, one body per line. With none selected, the
    // clipboard is left as it was.
    for (int i = 0; i < lbToDo->count(); ++i)
        if (lbToDo->item(i)->isSelected())
            parts << NoteBody(lbToDo->item(i)->text());
    if (!parts.isEmpty())
        QApplication::clipboard()->setText(parts.join(QLatin1Char('\n')));
}

void TSidePanel::tdPasteToDoExecute()
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    // The whole clipboard text becomes one new note at the end, stamped with the current time.
    lbToDo->addItem(MakeNote(text, QDateTime::currentDateTime()));
    UpdateActions();
}

} // namespace mirex
