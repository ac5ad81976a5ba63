// The side panel's elements page: the lists of the active document's linked files, variables, functions and selectors.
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
#include "text_search.h"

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

// ---------------------------------------------------------------- elements page

QString TSidePanel::ElementFile(const QString& item) const
{
    // An empty item names no file.
    if (item.isEmpty())
        return {};
    QFileInfo direct(item);
    // An absolute path is accepted only when it is an existing file.
    if (direct.isAbsolute() && direct.isFile())
        return direct.absoluteFilePath();
    const TMirexDocument* doc = docs().ActiveDocument();
    // Other paths are taken relative to the active document's folder, so a document with no file
    // name resolves only absolute items. For example, "css/a.css" beside "/site/index.html" gives
    // "/site/css/a.css" if that file exists.
    if (doc && !doc->FileName.isEmpty()) {
        const QFileInfo beside(QFileInfo(doc->FileName).absoluteDir(), item);
        if (beside.isFile())
            return beside.absoluteFilePath();
    }
    return {};
}

void TSidePanel::usRefreshElementsExecute()
{
    const int kind = cbElements->currentIndex();
    const TMirexDocument* doc = docs().ActiveDocument();
    // The list is cleared first, so that it stays empty when no kind is chosen or no document is
    // active.
    lbElem->clear();
    if (kind < 0 || !doc)
        return;
    lbElem->addItems(CollectElements(kind, docs().DocumentText(docs().ActiveTab()), doc->FileName));
    // The command states follow the refilled list.
    UpdateActions();
}

void TSidePanel::usOpenToIntEditExecute()
{
    // The command states are worked out first. The command's enabled state then decides whether an
    // item is opened.
    UpdateActions();
    if (!host_.Action(QStringLiteral("usOpenToIntEdit"))->isEnabled())
        return;
    const QString file = ElementFile(lbElem->currentItem()->text());
    if (!file.isEmpty())
        OpenDocument(docs(), file, false, QStringLiteral(".html"), -1);
}

void TSidePanel::usOpenToEditExecute()
{
    QListWidgetItem* item = lbElem->currentItem();
    if (!item)
        return;
    // The item comes from the document's text: it is opened only as a local file that exists, never
    // handed on as an address another program would act on.
    const QString file = ElementFile(item->text());
    // When the item is no existing file, nothing happens.
    if (!file.isEmpty())
        platform::ProcessLauncher::OpenWithDesktop(file);
}

void TSidePanel::usFindInFileExecute()
{
    QListWidgetItem* item = lbElem->currentItem();
    if (!item)
        return;
    // The caret is moved to the start because the search runs from the caret. This way the first
    // occurrence in the document is found.
    docs().DocumentEditor()->setCaretOffset(0);
    TSearchOptions options;
    // The search runs forward with default options, and its messages are shown as for the Search
    // menu.
    host_.FindInEditor(item->text(), options, false);
}

void TSidePanel::usCopyElementsExecute()
{
    QStringList lines;
    // Every item is copied, selected or not, one per line with no newline after the last.
    for (int i = 0; i < lbElem->count(); ++i)
        lines << lbElem->item(i)->text();
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

} // namespace mirex
