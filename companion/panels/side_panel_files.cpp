// The side panel's files page: the mask box, the tree's root and site folder, opening from the tree.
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

// ---------------------------------------------------------------- files page

void TSidePanel::cbFiltersClick()
{
    // The mask is set before the reload so that the reload lists files by it. It is also
    // remembered as the last mask.
    ShellTree->SetMask(cbFilters->currentText());
    Settings().LastMask = cbFilters->currentText();
    ShellTree->Reload(nullptr, true);
}

void TSidePanel::cbFiltersEnter()
{
    // The typed mask is normalised first. For example, "  *.PHP " becomes "*.php", and it is added
    // only when it is not empty and not already listed.
    const QString mask = NormalisedMask(cbFilters->currentText());
    if (!mask.isEmpty() && cbFilters->findText(mask) < 0)
        cbFilters->addItem(mask);
    // The drop-down shows at least 10 rows, or every mask when there are more.
    cbFilters->setMaxVisibleItems(std::max(10, cbFilters->count()));
    // The edit text is set to the normalised form because cbFiltersClick reads it from the box.
    cbFilters->setEditText(mask);
    // The box's items are the stored masks: written at the next configuration write.
    QStringList items;
    for (int i = 0; i < cbFilters->count(); ++i)
        items << cbFilters->itemText(i);
    Settings().UserMasks = items.join(QLatin1Char(';'));
    cbFiltersClick();
}

void TSidePanel::usRefreshShellExecute()
{
    // The reload starts at the current node.
    ShellTree->Reload(ShellTree->currentItem(), true);
}

void TSidePanel::usAsRootExecute()
{
    // The current node's path is taken before the root is reset, then selected again in the new
    // tree, so the selection survives the change.
    const QString path = ShellTree->NodePath(ShellTree->currentItem());
    ShellTree->SetRootPath(QString());
    if (!path.isEmpty())
        ShellTree->SelectPath(path);
}

void TSidePanel::usAsSiteExecute()
{
    QTreeWidgetItem* node = ShellTree->currentItem();
    if (!node)
        return;
    QString path = ShellTree->NodePath(node);
    // For a file node, its folder becomes the site root. A folder node becomes the root itself.
    if (TShellTree::IsFilePath(path))
        path = QFileInfo(path).absolutePath();
    ShellTree->SetRootPath(path);
    // The new root is expanded and made current so that its contents show at once.
    if (QTreeWidgetItem* root = ShellTree->topLevelItem(0)) {
        root->setExpanded(true);
        ShellTree->setCurrentItem(root);
    }
}

void TSidePanel::actOpenFromShellExecute()
{
    QTreeWidgetItem* node = ShellTree->currentItem();
    // Only nodes whose image value is at least siHtml are opened. The path must also be an
    // existing file.
    if (!node || node->data(0, TShellTree::ImageRole).toInt() < siHtml)
        return;
    const QString path = ShellTree->NodePath(node);
    if (!QFileInfo(path).isFile())
        return;
    OpenDocument(docs(), path, false, QStringLiteral(".html"), -1);
    // The panels follow the document that has just opened.
    SyncPanelsWithDocument();
}

} // namespace mirex
