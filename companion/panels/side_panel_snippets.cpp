// The side panel's snippets page: the snippet files and their insertion.
#include "side_panel.h"

#include "code_pages.h"
#include "doc_outline.h"
#include "docs.h"
#include "document_host.h"
#include "files_man.h"
#include "frmAbout.h"
#include "insert_ops.h"
#include "msg_box.h"
#include "RegularFile.h"
#include "notes.h"
#include "results_panel.h"
#include "settings.h"
#include "shell_tree.h"
#include "side_panel_host.h"

#include "DialogSeam.h"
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

// ---------------------------------------------------------------- snippets page

void TSidePanel::lbScriptsClick()
{
    // Previews the chosen snippet; the list item's text is the file's path. The preview is cleared
    // first, so a failed read never leaves the previous file's text behind. A missing file leaves
    // the preview empty, and other failures show their reason.
    QListWidgetItem* item = lbScripts->currentItem();
    memScript->clear();
    if (!item)
        return;
    // The insert handler below reads with the same size cap.
    const platform::WholeFile f = platform::readWholeFile(item->text(), platform::kMaxListFileBytes);
    // The preview decodes as UTF-8 only, while insertion falls back to Windows-1250 when the bytes
    // are not valid UTF-8.
    if (f.ok())
        memScript->setPlainText(QString::fromUtf8(f.bytes));
    else if (f.problem != platform::ReadProblem::Missing)
        memScript->setPlainText(QStringLiteral("Nie wczytano pliku %1: %2").arg(item->text(), ReadFailureText(f)));
}

void TSidePanel::usInsertScriptExecute()
{
    QListWidgetItem* item = lbScripts->currentItem();
    if (!item)
        return;
    const platform::WholeFile f = platform::readWholeFile(item->text(), platform::kMaxListFileBytes);
    if (f.problem == platform::ReadProblem::Missing) {
        MessageBox(&window(), QStringLiteral("Nie można odnaleźć pliku:\n") + item->text(), QStringLiteral("Brak pliku"),
                   MsgIcon::Error);
        // Repaints the list after the missing file is reported.
        lbScripts->viewport()->update();
        return;
    }
    if (!f.ok()) {
        ReportUnreadFile(&window(), item->text(), f, QStringLiteral("Nic nie zostało wstawione."));
        return;
    }
    const QByteArray& bytes = f.bytes;
    // Any invalid UTF-8 sequence makes the whole file decode as Windows-1250 instead.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = decodeWin1250(bytes);
    platform::EditView* ed = docs().DocumentEditor();
    // Anchor and caret may come in either order. The lower one is where the inserted text starts
    // once it replaces the selection.
    int64_t anchor = 0, caret = 0;
    ed->selectionOffsets(anchor, caret);
    const int64_t start = std::min(anchor, caret);
    const QString marker = Settings().InsertionMarker;
    // Only the first marker is removed, and it marks where the caret goes. Example: with marker
    // "|", snippet "<b>|</b>" and a selection starting at 10, "<b></b>" is inserted and the caret
    // lands at 13. An empty marker leaves the caret where replaceSelection put it.
    const qsizetype at = marker.isEmpty() ? -1 : text.indexOf(marker);
    if (at >= 0)
        text.remove(at, marker.size());
    ed->replaceSelection(text);
    if (at >= 0)
        ed->setCaretOffset(start + at);
    ed->setFocus();
}

} // namespace mirex
