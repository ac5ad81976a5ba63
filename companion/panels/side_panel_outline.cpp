// The side panel's outline page: the document's tag structure and jumps into it.
#include "side_panel.h"

#include "code_pages.h"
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

// ---------------------------------------------------------------- outline page

void TSidePanel::actCreateOutlineExecute()
{
    // Builds the tree from the active tab's current text, so unsaved edits show, under the
    // document's file name. The jump handler below follows only an outline whose first top-level
    // row reads exactly as the active document's file name.
    const TMirexDocument* doc = docs().ActiveDocument();
    if (!doc)
        return;
    BuildDocumentOutline(doc->FileName, docs().DocumentText(docs().ActiveTab()), doc->Language, tvOutline,
                         Settings().OutlineFullExpand);
    WatchOutline();
    pcShell->setCurrentWidget(tsOutline);
}

void TSidePanel::actFromResultsExecute()
{
    const QString text = host_.ResultsText();
    // The check is case-sensitive. Any "<html" in the results makes the outline HTML, while a text
    // holding only "<HTML>" is outlined as XML.
    const QString language = text.contains(QLatin1String("<html")) ? QStringLiteral("HTML") : QStringLiteral("XML");
    // This caption takes the place of a file name, so the jump handler does not treat the results
    // tree as a map of the active document.
    BuildDocumentOutline(QStringLiteral("drzewo z zawartości konsoli"), text, language, tvOutline,
                         Settings().OutlineFullExpand);
    WatchOutline();
    pcShell->setCurrentWidget(tsOutline);
}

void TSidePanel::actGotoOutlineItemExecute()
{
    const QModelIndex node = tvOutline->currentIndex();
    const TMirexDocument* doc = docs().ActiveDocument();
    if (!node.isValid() || !doc || tvOutline->model()->rowCount() == 0)
        return;
    // An outline of another document, of the results or of an untitled text is no map of this one.
    const QString root = tvOutline->model()->index(0, 0).data().toString();
    if (doc->FileName.isEmpty() || root != doc->FileName)
        return;
    const QString text = node.data().toString();
    // A node's text is expected to end in "<start-end>" offsets. Taking the last "<" and ">" skips
    // any tag text earlier in the node. Example: "div <120-135>" gives start 120 and end 135.
    const qsizetype lt = text.lastIndexOf(QLatin1Char('<'));
    const qsizetype gt = text.lastIndexOf(QLatin1Char('>'));
    if (lt < 0 || gt <= lt)
        return;
    const QStringList parts = text.mid(lt + 1, gt - lt - 1).split(QLatin1Char('-'));
    bool okStart = false, okEnd = false;
    const qint64 start = parts.value(0).trimmed().toLongLong(&okStart);
    // Without a readable end, the jump only places the caret at start.
    const qint64 end = parts.size() > 1 ? parts.value(1).trimmed().toLongLong(&okEnd) : -1;
    if (!okStart || start < 0)
        return;
    platform::EditView* ed = docs().DocumentEditor();
    // Offsets are capped by the current text length, because the outline can be older than later
    // edits.
    const qint64 length = docs().DocumentText(docs().ActiveTab()).size();
    const qint64 from = std::min(start, length);
    // The selection stops one before end, so 120 and 135 select 120 to 134. An end below start
    // leaves an empty selection at start.
    if (okEnd && end >= 0)
        ed->setSelectionOffsets(from, std::clamp(from + end - start - 1, from, length));
    else
        ed->setCaretOffset(from);
    ed->setFocus();
}

} // namespace mirex
