// The side panel's cribs page: the crib trees and what inserting a node does to the selection.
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
#include "panel_lists.h"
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

namespace {

// Counts the item's ancestors: a top-level node is level 0, its child level 1 and a grandchild
// level 2. CribInsertion uses it to find a PHP crib's level-1 entry.
int Level(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}

// An element written as a start tag: its name without "<", ">" and a closing " /".
TCribInsertion ElementInsertion(const QString& name, const QString& attrs)
{
    TCribInsertion ins;
    ins.kind = TCribInsertion::Wrap;
    // The first and last characters are cut off. For example, "<br />" (6 characters) becomes "br
    // /", and "<p>" becomes "p".
    QString element = name.mid(1, name.size() - 2);
    // Any '/' in the name marks an element with no end tag. For example, "br /" loses " /" and
    // becomes "br", and HasEnd turns false.
    if (name.contains(QLatin1Char('/'))) {
        element.remove(QStringLiteral(" /"));
        element.remove(QLatin1Char('/'));
        ins.HasEnd = false;
    }
    ins.Text = element.trimmed();
    ins.Attrs = attrs;
    return ins;
}

} // namespace

TCribInsertion CribInsertion(QTreeWidgetItem* selected, int mode, bool full)
{
    // With no node, the result is None and the caller inserts nothing.
    if (!selected)
        return {};
    // For PHP cribs (mode 2), a deeper selection climbs to its level-1 ancestor. A top-level node
    // gives None. The attribute collection is switched off, so only that entry's own text is
    // inserted.
    if (mode == 2) {
        while (selected && Level(selected) > 1)
            selected = selected->parent();
        if (!selected || Level(selected) == 0)
            return {};
        full = false;
    }
    // Full insertion works from the top-level node of the selected branch and gathers what is
    // selected under it, not just the clicked node.
    if (full) {
        QTreeWidgetItem* top = selected;
        while (top->parent())
            top = top->parent();
        const QString name = top->text(0).trimmed();
        QString collected;
        // A child with children adds its text followed directly by the texts of its selected
        // children. A selected leaf child adds its own text, plus empty quotes when it holds '='.
        // For example, a selected leaf "href=" adds ` href=""`.
        for (int i = 0; i < top->childCount(); ++i) {
            QTreeWidgetItem* child = top->child(i);
            if (child->childCount() > 0) {
                QString values;
                for (int j = 0; j < child->childCount(); ++j)
                    if (child->child(j)->isSelected())
                        values += child->child(j)->text(0);
                if (!values.isEmpty())
                    collected += QLatin1Char(' ') + child->text(0) + values;
            } else if (child->isSelected()) {
                collected += QLatin1Char(' ') + child->text(0);
                if (child->text(0).contains(QLatin1Char('=')))
                    collected += QStringLiteral("\"\"");
            }
        }
        // A top-level name without '<' is inserted as plain text followed by the collected parts.
        // In CSS mode (1), "; " closes a non-empty part that does not end in ':'. For example,
        // "color:" with selected child "red" gives "color: red; ".
        if (!name.contains(QLatin1Char('<'))) {
            if (mode == 1 && !collected.isEmpty() && !collected.endsWith(QLatin1Char(':')))
                collected += QStringLiteral("; ");
            TCribInsertion ins;
            ins.kind = TCribInsertion::Replace;
            ins.Text = name + collected;
            return ins;
        }
        return ElementInsertion(name, collected);
    }
    // Without full insertion, only the selected node's own text counts. Element nodes wrap the
    // selection with no attributes.
    const QString text = selected->text(0);
    if (text.contains(QLatin1Char('<')))
        return ElementInsertion(text.trimmed(), QString());
    TCribInsertion ins;
    // Text with '(' surrounds the selection: everything up to and including the bracket goes
    // before it, and ")" goes after. For example, "strlen($s)" gives "strlen(" + selection + ")".
    // Text without '(' replaces the selection.
    const qsizetype bracket = text.indexOf(QLatin1Char('('));
    if (bracket < 0) {
        ins.kind = TCribInsertion::Replace;
        ins.Text = text;
        return ins;
    }
    ins.kind = TCribInsertion::Surround;
    ins.Text = text.left(bracket + 1);
    ins.After = QStringLiteral(")");
    return ins;
}


// ---------------------------------------------------------------- cribs page

void TSidePanel::cbMarksModeClick()
{
    // An index of -1 means the box has no entries, so nothing is loaded.
    const int mode = cbMarksMode->currentIndex();
    if (mode < 0)
        return;
    // Entries 0 to 2 are the built-in cribs named by kBuiltInCribs. Later entries are user cribs,
    // loaded from their item data when it is set, else from their caption.
    const QString name = mode < 3 ? QString::fromLatin1(kBuiltInCribs[mode]) : cbMarksMode->itemText(mode);
    const QString data = cbMarksMode->itemData(mode).toString();
    // The selection mode changes only when the tree loaded. Only mode 0 allows several nodes to be
    // selected, so that full insertion can collect them.
    if (LoadCribTree(*tvMarks, mode >= 3 && !data.isEmpty() ? data : name, &window()))
        tvMarks->setSelectionMode(mode == 0 ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
}

void TSidePanel::InsertCribItem(bool full)
{
    // The current item can be unselected, for example after a Ctrl-click. The first selected item
    // is then used, and with none the insertion does nothing.
    QTreeWidgetItem* selected = tvMarks->currentItem();
    if (!selected || !selected->isSelected()) {
        const QList<QTreeWidgetItem*> sel = tvMarks->selectedItems();
        selected = sel.isEmpty() ? nullptr : sel.first();
    }
    // The combo box's index is the mode, so it must still match the crib tree that is loaded.
    const TCribInsertion ins = CribInsertion(selected, cbMarksMode->currentIndex(), full);
    platform::EditView* ed = docs().DocumentEditor();
    switch (ins.kind) {
    case TCribInsertion::None: return;
    case TCribInsertion::Replace: ed->replaceSelection(ins.Text); break;
    case TCribInsertion::Wrap: InsertOps::WrapSelectionInTag(*ed, ins.Text, ins.Attrs, ins.HasEnd, -1, true); break;
    case TCribInsertion::Surround: InsertOps::SurroundSelection(*ed, QString(), ins.Text, ins.After, false); break;
    }
    // Focus goes back to the editor so that typing continues in the document. The check keeps
    // focus off an editor that cannot take it.
    if (ed->isEnabled() && ed->isVisible())
        ed->setFocus();
}

void TSidePanel::usShowSelWordExecute()
{
    platform::EditView* ed = docs().DocumentEditor();
    const QString text = docs().DocumentText(docs().ActiveTab());
    qsizetype pos = qsizetype(ed->caretOffset());
    // Word characters include '_' and '-', so that with the caret inside "font-size" the whole
    // "font-size" is taken.
    auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'); };
    qsizetype start = pos, end = pos;
    while (start > 0 && isWord(text[start - 1]))
        --start;
    while (end < text.size() && isWord(text[end]))
        ++end;
    // With no word character on either side of the caret, nothing is selected and the crib tree
    // stays as it is.
    if (end <= start)
        return;
    ed->setSelectionOffsets(start, end);
    // The word is lower-cased before matching, but the node texts are compared as they stand.
    const QString word = text.mid(start, end - start).toLower();
    for (int i = 0; i < tvMarks->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tvMarks->topLevelItem(i);
        const qsizetype at = node->text(0).indexOf(word);
        // A match at position 1 lets a node such as "<table>" be found by "table". Only the first
        // matching top-level node is shown: the tree is collapsed, that node is expanded and it
        // becomes the only selection.
        if (at == 0 || at == 1) {
            pcShell->setCurrentWidget(tsMarks);
            tvMarks->collapseAll();
            tvMarks->expandRecursively(tvMarks->indexFromItem(node));
            tvMarks->clearSelection();
            tvMarks->setCurrentItem(node);
            node->setSelected(true);
            return;
        }
    }
}

} // namespace mirex
