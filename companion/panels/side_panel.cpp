// The side panel: its pages built, its commands connected, the frame and the languages; each page's own
// commands are in side_panel_<page>.cpp.
#include "side_panel.h"
#include "HistoryCombo.h"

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
#include "ReadableColor.h"
#include "StandardDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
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
#include <QStyle>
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

// ---------------------------------------------------------------- pure rules

QString CssSelectorPrefix(const QString& item)
{
    // Chooses the label drawn before a CSS selector on the Elements page from the characters it
    // contains: "a.b#c" gives "class, id", "p.note" gives "class", "#top" gives "id", and "body"
    // gives an empty string, so nothing is drawn.
    const bool dot = item.contains(QLatin1Char('.'));
    const bool hash = item.contains(QLatin1Char('#'));
    if (dot && hash)
        return QStringLiteral("class, id");
    if (dot)
        return QStringLiteral("class");
    if (hash)
        return QStringLiteral("id");
    return {};
}

QString NormalisedMask(const QString& text)
{
    // Lower case first, then trimmed: " *.HTML " becomes "*.html".
    return text.toLower().trimmed();
}

QString LanguageOfCaption(const QString& caption)
{
    // The menu's captions and the language table's names differ in a few words.
    static const QHash<QString, QString> aliases = {{QStringLiteral("Perl"), QStringLiteral("PERL")},
                                                   {QStringLiteral("Schema"), QStringLiteral("Scheme")},
                                                   {QStringLiteral("bez kolorowania"), QStringLiteral("NULL")}};
    // A caption with no alias maps to itself, so "HTML" stays "HTML". Only the three listed
    // captions are renamed. Callers strip the '&' accelerator before the lookup, so "&Perl"
    // arrives as "Perl" and becomes "PERL".
    return aliases.value(caption, caption);
}

// ---------------------------------------------------------------- delegates

namespace {

// A role above Qt::UserRole, so it cannot collide with the roles Qt itself gives item data.
constexpr int kElemKindRole = Qt::UserRole + 10;

// Image 58 of the program's strip: a small sheet with a folded corner.
QPixmap SheetImage(bool disabled)
{
    // A new 16×16 pixmap is drawn on every call. It starts transparent, so only the sheet shape
    // covers the item's background.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(disabled ? QColor(170, 170, 170) : QColor(110, 90, 30));
    p.setBrush(disabled ? QColor(235, 235, 235) : QColor(255, 240, 150));
    // Five corners trace the sheet with its top-right corner cut. The two lines below draw the
    // fold's inner edges.
    p.drawPolygon(QPolygon({QPoint(2, 1), QPoint(10, 1), QPoint(14, 5), QPoint(14, 14), QPoint(2, 14)}));
    p.drawLine(10, 1, 10, 5);
    p.drawLine(10, 5, 14, 5);
    return pm;
}

// Elements: fonts by kind, missing files grey and italic, the class/id prefix of CSS selectors, one
// line shortened in the middle; a hint with the whole text when it does not fit.
class ElementDelegate : public QStyledItemDelegate {
public:
    // The kind callback is read at each paint, size query and hint, so switching the kind combo
    // changes the drawing without replacing the delegate. The exists callback is consulted only
    // for kind 0.
    ElementDelegate(QObject* parent, std::function<int()> kind, std::function<bool(const QString&)> exists)
        : QStyledItemDelegate(parent), kind_(std::move(kind)), exists_(std::move(exists)) {}

    static QFont FontFor(int kind)
    {
        // Kinds 1, 2, 3, 5 and 6 get a 10-point monospace font, and every other kind (0 and 4
        // among them) an 8-point sans font. paint, sizeHint and helpEvent all call this, so the
        // measured and the drawn text use the same font.
        if (kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 6) {
            QFont f(QStringLiteral("Courier New"), 10);
            f.setStyleHint(QFont::TypeWriter);
            return f;
        }
        QFont f(QStringLiteral("Arial"), 8);
        f.setStyleHint(QFont::SansSerif);
        return f;
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int kind = kind_();
        const QString text = index.data().toString();
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // The style draws the item's background and selection with the text removed. The delegate
        // then draws the text itself, so the style's own text does not overlap it.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        QRect r = option.rect.adjusted(2, 0, -2, 0);
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        if (kind == 3) {
            QFont bold(QStringLiteral("Arial"), 8, QFont::Bold);
            p->setFont(bold);
            p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, CssSelectorPrefix(text));
            // Selectors start after a fixed column as wide as "class,id" in bold plus 6 pixels.
            // Every selector therefore lines up, whatever prefix (or none) was drawn before it.
            r.setLeft(r.left() + QFontMetrics(bold).horizontalAdvance(QStringLiteral("class,id")) + 6);
        }
        QFont f = FontFor(kind);
        // Only file items (kind 0) are checked. One whose file cannot be found is drawn italic,
        // and in the disabled text colour unless selected, where the highlighted-text pen keeps it
        // readable.
        if (kind == 0 && !exists_(text)) {
            f.setItalic(true);
            if (!selected)
                p->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
        }
        p->setFont(f);
        // Long items lose characters from the middle to fit the rectangle left after the margins
        // and any prefix column, so both ends stay visible.
        const QString shown = QFontMetrics(f).elidedText(text, Qt::ElideMiddle, r.width());
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // As wide as the list: long items are shortened in the middle, not scrolled.
        const QSize s = QStyledItemDelegate::sizeHint(option, index);
        // A width of 1 keeps any item from asking for more room than the viewport, which is why
        // the horizontal scroll bar can stay off. The height is at least the kind's font height
        // plus 4.
        return QSize(1, std::max(s.height(), QFontMetrics(FontFor(kind_())).height() + 4));
    }

    bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        const QString text = index.data().toString();
        // The 90 extra pixels stand for the selector prefix column of kind 3. The tooltip shows
        // whenever the text plus that column would reach the viewport width, which is when paint
        // would have shortened it.
        const int extra = kind_() == 3 ? 90 : 0;
        if (QFontMetrics(FontFor(kind_())).horizontalAdvance(text) + extra >= view->viewport()->width())
            QToolTip::showText(e->globalPos(), text, view);
        else
            QToolTip::hideText();
        (void)option;
        // Returning true in both branches stops the base delegate from showing its own tooltip.
        return true;
    }

private:
    // Called on every paint and hint; in this file it returns the Elements combo's current index.
    std::function<int()> kind_;
    std::function<bool(const QString&)> exists_;
};

// Snippets: the sheet image, the file name alone, italic and a grey image for a missing file.
class ScriptDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // Text and icon are cleared so the style paints only the background. The sheet and the
        // file name are drawn by hand below.
        o.text.clear();
        o.icon = QIcon();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        const QString path = index.data().toString();
        // Existence is checked on each paint, so a snippet file deleted or restored on disk
        // changes its look at the next repaint.
        const bool exists = QFileInfo(path).isFile();
        const QRect r = option.rect;
        // The sheet sits 1 pixel from the left, centred vertically: in an 18-pixel row its top is
        // at 1.
        p->drawPixmap(r.left() + 1, r.top() + (r.height() - 16) / 2, SheetImage(!exists));
        QFont f = option.font;
        f.setItalic(!exists);
        p->save();
        p->setFont(f);
        p->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // Text starts 18 pixels in, past the 16-pixel sheet and its margin.
        const QRect tr = r.adjusted(18, 0, -2, 0);
        p->drawText(tr, Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetrics(f).elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, tr.width()));
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize s = QStyledItemDelegate::sizeHint(option, index);
        // At least 18 pixels high, so the 16-pixel sheet fits with a pixel above and below.
        return QSize(1, std::max(s.height(), 18));
    }
    bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem&, const QModelIndex& index) override
    {
        const QString text = index.data().toString();
        // Uses the same 18-pixel offset as paint. The tooltip carries the full path even though
        // only the file name is drawn.
        if (view->fontMetrics().horizontalAdvance(QFileInfo(text).fileName()) + 18 >= view->viewport()->width())
            QToolTip::showText(e->globalPos(), text, view);
        else
            QToolTip::hideText();
        return true;
    }
};

// Notes: the sheet image, the stamp in bold, the text below wrapped, a line under each note. A note
// without a stamp shows the present time on top.
class NoteDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // If the decoded note's first line passes IsNoteStamp, that line is the stamp and the rest is
    // the body: "<stamp>\nBuy milk" gives the stamp and "Buy milk". Otherwise, and for empty text,
    // the stamp is the current time and the whole text is the body. Such a note therefore shows a
    // different time at each repaint.
    static void Split(const QString& stored, QString& stamp, QString& body)
    {
        const QString text = DecodeNote(stored);
        const qsizetype nl = text.indexOf(QLatin1Char('\n'));
        const QString first = nl < 0 ? text : text.left(nl);
        if (!text.isEmpty() && IsNoteStamp(first)) {
            stamp = first;
            body = nl < 0 ? QString() : text.mid(nl + 1);
        } else {
            stamp = NoteStamp(QDateTime::currentDateTime());
            body = text;
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QString stamp, body;
        Split(index.data().toString(), stamp, body);
        // Text width is the widget width less 30 and less the 24-pixel sheet column, never under
        // 40. A 300-pixel list gives 246. With no widget it is 200 − 24 = 176.
        const int width = std::max(40, (option.widget ? option.widget->width() - 30 : 200) - 24);
        const QFontMetrics fm(option.font);
        // Measures the wrapped body in a very tall rectangle, so only the width limits it. An
        // empty body is measured as one space, so the note keeps one body line of height.
        const QRect need = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, body.isEmpty() ? QStringLiteral(" ") : body);
        // Height is the stamp line (font height + 4), then the wrapped body, then 4 pixels of room
        // before the separator.
        return QSize(width + 24, fm.height() + 4 + need.height() + 4);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QString stamp, body;
        Split(index.data().toString(), stamp, body);
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        // The whole row is filled here instead of through the style, so the separator and sheet
        // are drawn on a known background.
        p->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        p->drawPixmap(option.rect.left() + 3, option.rect.top() + 3, SheetImage(false));
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetrics fm(option.font);
        // Same stamp-line height as sizeHint, so the body starts exactly where the size was
        // reserved for it.
        const int line = fm.height() + 4;
        QRect r = option.rect.adjusted(24, 2, -2, 0);
        p->setFont(bold);
        p->drawText(QRect(r.left(), r.top(), r.width(), line), Qt::AlignVCenter | Qt::TextSingleLine, stamp);
        p->setFont(option.font);
        p->drawText(QRect(r.left(), r.top() + line, r.width(), r.height() - line), Qt::TextWordWrap, body);
        // The separator uses the plain text colour even on a selected row, so every note keeps a
        // visible bottom line.
        p->setPen(option.palette.color(QPalette::Text));
        // Drawn on the row's last pixel line, inside the height sizeHint reserved.
        p->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
        p->restore();
    }
};

// Outline nodes: the text trimmed and cut at its last "<" (the positions are not shown).
class OutlineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        // "div  <12:4>" becomes "div". The cut happens only when '<' is past position 0, so text
        // starting with '<' is left whole apart from trimming.
        QString s = value.toString().trimmed();
        const qsizetype lt = s.lastIndexOf(QLatin1Char('<'));
        if (lt > 0)
            s = s.left(lt).trimmed();
        return s;
    }
};

// Crib nodes: level 1 (attributes) in the dark shadow colour.
class CribDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(o, index);
        // Level 1 means the parent is valid but the grandparent is not: the children of top-level
        // items. Their text takes the Dark colour darkened further and made readable against the
        // Base colour.
        if (index.parent().isValid() && !index.parent().parent().isValid())
            o->palette.setColor(QPalette::Text, platform::readableOn(o->palette.color(QPalette::Dark).darker(150),
                                                                     o->palette.color(QPalette::Base)));
    }
};

// Every command this file uses is found by its object name. The assert stops a debug build at a
// name the host does not know.
QAction* Act(const TSidePanelHost& host, const char* name)
{
    QAction* a = host.Action(QString::fromLatin1(name));
    Q_ASSERT(a);
    return a;
}

QPushButton* ActionButton(QWidget* parent, QAction* action, const QString& caption)
{
    // The button triggers the action on click and follows its enabled state through the changed
    // signal. It is named "btn" plus the action's name.
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QStringLiteral("btn") + action->objectName());
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
    // Set once here because the changed signal only fires on later changes.
    b->setEnabled(action->isEnabled());
    // Two of them share a row of the panel: they give way when the panel is narrow.
    b->setMinimumWidth(32);
    return b;
}

} // namespace

// ---------------------------------------------------------------- the panel

TSidePanel::TSidePanel(TSidePanelHost& host) : host_(host)
{
    // Pages must exist before ConnectActions, which connects to their widgets and adds buttons to
    // their layouts.
    CreatePages();
    ConnectActions();
    host_.AddCommandUpdater([this] { UpdateActions(); }, false);
    // The page commands follow the lists' selections.
    const auto request = [this] { host_.RequestCommandUpdate(); };
    connect(cbElements, &QComboBox::currentIndexChanged, this, request);
    // Row inserts, removals and resets count as well as selection changes, because some commands
    // depend on the list's count (clear, copy, select all).
    for (QListWidget* list : {lbElem, lbScripts, lbToDo}) {
        connect(list, &QListWidget::itemSelectionChanged, this, request);
        connect(list, &QListWidget::currentRowChanged, this, request);
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, request);
        connect(list->model(), &QAbstractItemModel::rowsRemoved, this, request);
        connect(list->model(), &QAbstractItemModel::modelReset, this, request);
    }
    connect(tvMarks, &QTreeWidget::itemSelectionChanged, this, request);
    // At this point the outline view may have no selection model yet; SyncPanelsWithDocument calls
    // this again after building a tree.
    WatchOutline();

}

TSidePanel::~TSidePanel() = default;

void TSidePanel::CreatePages()
{
    // The window's existing central widget is taken out without being deleted, so it can move into
    // the splitter's right side. setCentralWidget at the end would otherwise delete it.
    QWidget* editorSide = window().takeCentralWidget(); // pcMain
    auto* central = new QWidget(&window());
    central->setObjectName(QStringLiteral("pnCentral"));
    auto* hbox = new QHBoxLayout(central);
    hbox->setContentsMargins(0, 0, 0, 0);
    hbox->setSpacing(0);
    splShell = new QSplitter(Qt::Horizontal, central);
    splShell->setObjectName(QStringLiteral("splShell"));
    // Panes cannot be collapsed by dragging. The side panel disappears only when pnLefter is
    // hidden, which keeps the isHidden checks elsewhere in this file accurate.
    splShell->setChildrenCollapsible(false);
    pnLefter = new QWidget(splShell);
    pnLefter->setObjectName(QStringLiteral("pnLefter"));
    auto* leftLayout = new QVBoxLayout(pnLefter);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    pcShell = new QTabWidget(pnLefter);
    pcShell->setObjectName(QStringLiteral("pcShell"));
    pcShell->setDocumentMode(true);
    pcShell->setUsesScrollButtons(true);
    leftLayout->addWidget(pcShell);

    auto* right = new QWidget(splShell);
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    // A 12-pixel strip between panel and editor; its "<" or ">" text shows whether clicking will
    // hide or show the panel.
    pnSidebar = new QToolButton(right);
    pnSidebar->setObjectName(QStringLiteral("pnSidebar"));
    pnSidebar->setToolTip(QStringLiteral("Pokaż/ukryj panel pomocniczy"));
    pnSidebar->setText(QStringLiteral("<"));
    pnSidebar->setAutoRaise(true);
    pnSidebar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pnSidebar->setFixedWidth(12);
    rightLayout->addWidget(pnSidebar);
    rightLayout->addWidget(editorSide, 1);
    splShell->addWidget(pnLefter);
    splShell->addWidget(right);
    // Extra width on resize goes to the editor side, so the panel keeps its width.
    splShell->setStretchFactor(0, 0);
    splShell->setStretchFactor(1, 1);
    hbox->addWidget(splShell);
    // Lets eventFilter apply a stored panel width once the splitter first gets a real size.
    splShell->installEventFilter(this);
    window().setCentralWidget(central);

    // Tabs are added in creation order: Files 0, Elements 1, Snippets 2, Cribs 3, Notes 4, Outline
    // 5. Settings().ShellTab stores this index, so reordering the pages changes which tab a saved
    // setting opens.
    auto page = [this](const char* name, const QString& caption) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(2, 2, 2, 2);
        l->setSpacing(2);
        pcShell->addTab(w, caption);
        return w;
    };

    // Files.
    tsFile = page("tsFile", QStringLiteral(" Pliki"));
    cbFilters = new QComboBox(tsFile);
    cbFilters->setObjectName(QStringLiteral("cbFilters"));
    platform::makeHistoryCombo(cbFilters);
    ShellTree = new TShellTree(tsFile);
    ShellTree->SetSortByExtension(true);
    ShellTree->setContextMenuPolicy(Qt::CustomContextMenu);
    tsFile->layout()->addWidget(cbFilters);
    tsFile->layout()->addWidget(ShellTree);

    // Elements.
    tsInfos = page("tsInfos", QStringLiteral(" Elementy "));
    // This row becomes the first item of the Elements layout. ConnectActions relies on it being at
    // index 0 when it adds the refresh button.
    auto* elemBar = new QHBoxLayout;
    cbElements = new QComboBox(tsInfos);
    cbElements->setObjectName(QStringLiteral("cbElements"));
    cbElements->addItems(ElementKindNames());
    cbElements->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    elemBar->addWidget(cbElements);
    lbElem = new QListWidget(tsInfos);
    lbElem->setObjectName(QStringLiteral("lbElem"));
    lbElem->setContextMenuPolicy(Qt::CustomContextMenu);
    lbElem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The kind is the combo's index, and an item counts as existing when ElementFile finds a file
    // for it.
    lbElem->setItemDelegate(new ElementDelegate(
        lbElem, [this] { return cbElements->currentIndex(); },
        [this](const QString& item) { return !ElementFile(item).isEmpty(); }));
    qobject_cast<QVBoxLayout*>(tsInfos->layout())->addLayout(elemBar);
    tsInfos->layout()->addWidget(lbElem);

    // Snippets.
    tsScripts = page("tsScripts", QStringLiteral(" Wstawki "));
    // Snippet list above and its read-only preview below, with a draggable split between them.
    auto* scriptSplit = new QSplitter(Qt::Vertical, tsScripts);
    lbScripts = new QListWidget(scriptSplit);
    lbScripts->setObjectName(QStringLiteral("lbScripts"));
    lbScripts->setItemDelegate(new ScriptDelegate(lbScripts));
    lbScripts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memScript = new QPlainTextEdit(scriptSplit);
    memScript->setObjectName(QStringLiteral("memScript"));
    memScript->setReadOnly(true);
    memScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    tsScripts->layout()->addWidget(scriptSplit);

    // Cribs.
    tsMarks = page("tsMarks", QStringLiteral(" Ściąga "));
    cbMarksMode = new QComboBox(tsMarks);
    cbMarksMode->setObjectName(QStringLiteral("cbMarksMode"));
    // The built-in cribs come first. LoadLists starts looking for user cribs at index 3.
    cbMarksMode->addItems(BuiltInCribCaptions());
    tvMarks = new QTreeWidget(tsMarks);
    tvMarks->setObjectName(QStringLiteral("tvMarks"));
    tvMarks->setHeaderHidden(true);
    tvMarks->setContextMenuPolicy(Qt::CustomContextMenu);
    tvMarks->setItemDelegate(new CribDelegate(tvMarks));
    // Several crib entries can be selected at once, and the insert commands are enabled for any
    // non-empty selection.
    tvMarks->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tsMarks->layout()->addWidget(cbMarksMode);
    tsMarks->layout()->addWidget(tvMarks);

    // Notes.
    tsToDo = page("tsToDo", QStringLiteral(" Notatki"));
    lbToDo = new QListWidget(tsToDo);
    lbToDo->setObjectName(QStringLiteral("lbToDo"));
    lbToDo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbToDo->setItemDelegate(new NoteDelegate(lbToDo));
    // Adjust makes the list lay out again when its width changes, which matters because
    // NoteDelegate's row height depends on the widget's width.
    lbToDo->setResizeMode(QListView::Adjust);
    lbToDo->setWordWrap(true);
    lbToDo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbToDo->setContextMenuPolicy(Qt::CustomContextMenu);
    tsToDo->layout()->addWidget(lbToDo);

    // The lists' long items ("Znaczniki i atrybuty XHTML") do not set how narrow the panel may be.
    for (QComboBox* box : {cbFilters, cbElements, cbMarksMode}) {
        // The combos' width follows a six-character minimum instead of their longest entry, so a
        // long caption does not hold the splitter wide.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(6);
    }

    // Outline.
    tsOutline = page("tsOutline", QStringLiteral(" Drzewo dokumentu"));
    tvOutline = new QTreeView(tsOutline);
    tvOutline->setObjectName(QStringLiteral("tvOutline"));
    tvOutline->setHeaderHidden(true);
    tvOutline->setItemDelegate(new OutlineDelegate(tvOutline));
    tvOutline->setContextMenuPolicy(Qt::CustomContextMenu);
    tsOutline->layout()->addWidget(tvOutline);
}

void TSidePanel::ConnectActions()
{
    TSidePanelHost& f = host_;
    // Plain commands map straight to a member handler. Commands needing an argument or a guard are
    // connected separately below.
    const std::pair<const char*, void (TSidePanel::*)()> commands[] = {
        {"usShowTree", &TSidePanel::usShowTreeExecute},
        {"usRefreshShell", &TSidePanel::usRefreshShellExecute},
        {"usAsRoot", &TSidePanel::usAsRootExecute},
        {"usAsSite", &TSidePanel::usAsSiteExecute},
        {"actOpenFromShell", &TSidePanel::actOpenFromShellExecute},
        {"usRefreshElements", &TSidePanel::usRefreshElementsExecute},
        {"usOpenToIntEdit", &TSidePanel::usOpenToIntEditExecute},
        {"usOpenToEdit", &TSidePanel::usOpenToEditExecute},
        {"usFindInFile", &TSidePanel::usFindInFileExecute},
        {"usCopyElements", &TSidePanel::usCopyElementsExecute},
        {"usInsertScript", &TSidePanel::usInsertScriptExecute},
        {"usShowSelWord", &TSidePanel::usShowSelWordExecute},
        {"tdDel", &TSidePanel::tdDelExecute},
        {"tdClear", &TSidePanel::tdClearExecute},
        {"tdCopyToDo", &TSidePanel::tdCopyToDoExecute},
        {"tdPasteToDo", &TSidePanel::tdPasteToDoExecute},
        {"tdSaveToDoNow", &TSidePanel::tdSaveToDoNowExecute},
        {"actCreateOutline", &TSidePanel::actCreateOutlineExecute},
        {"actFromResults", &TSidePanel::actFromResultsExecute},
        {"actGotoOutlineItem", &TSidePanel::actGotoOutlineItemExecute},
    };
    for (const auto& [name, handler] : commands)
        connect(Act(f, name), &QAction::triggered, this, handler);
    connect(Act(f, "usInsertMark"), &QAction::triggered, this, [this] { InsertCribItem(false); });
    connect(Act(f, "usInsertFullMark"), &QAction::triggered, this, [this] { InsertCribItem(true); });
    // Adding passes -1 to EditToDoItem where editing passes the row of the one selected note.
    connect(Act(f, "tdAdd"), &QAction::triggered, this, [this] { EditToDoItem(-1); });
    connect(Act(f, "tdEdit"), &QAction::triggered, this, [this] {
        const QList<QListWidgetItem*> sel = lbToDo->selectedItems();
        // Editing needs exactly one selected note. With none or several, the trigger does nothing,
        // matching the enabled rule in UpdateActions.
        if (sel.size() == 1)
            EditToDoItem(lbToDo->row(sel.first()));
    });
    connect(Act(f, "tdSelAll"), &QAction::triggered, lbToDo, &QListWidget::selectAll);
    connect(Act(f, "actExpandItemChildren"), &QAction::triggered, this, [this] {
        ExpandOutlineBranch(tvOutline, tvOutline->currentIndex());
    });
    connect(Act(f, "actCollapseItemChildren"), &QAction::triggered, this, [this] {
        // Each node before the nodes below it: its branch leaves the view at once, so they need no
        // relayout. A list of nodes to visit, not recursion: an outline can nest tens of thousands deep.
        const QAbstractItemModel* model = tvOutline->model();
        std::vector<QModelIndex> todo;
        if (const QModelIndex i = tvOutline->currentIndex(); i.isValid())
            todo.push_back(i);
        while (!todo.empty()) {
            const QModelIndex i = todo.back();
            todo.pop_back();
            if (tvOutline->isExpanded(i))
                tvOutline->collapse(i);
            // Children are queued after their parent was collapsed; the last pushed is visited
            // first, so the walk goes depth first.
            for (int c = 0, count = model->rowCount(i); c < count; ++c)
                todo.push_back(model->index(c, 0, i));
        }
    });
    // Every language action except langSetLanguage becomes checkable. UpdateActions checks the one
    // matching the active document's language.
    for (QAction* a : f.Actions())
        if (a->property("category").toString() == QLatin1String("Languages") &&
            a->objectName() != QLatin1String("langSetLanguage")) {
            a->setCheckable(true);
            connect(a, &QAction::triggered, this,
                    [this, a] { LanguageExecute(LanguageOfCaption(a->text().remove(QLatin1Char('&')))); });
        }

    // The strip does exactly what the show-tree command does, including its check state and saved
    // visibility.
    connect(pnSidebar, &QToolButton::clicked, Act(f, "usShowTree"), &QAction::trigger);

    // Files page.
    connect(cbFilters, qOverload<int>(&QComboBox::activated), this, [this](int) { cbFiltersClick(); });
    // Picking an entry and pressing Enter in the edit field take separate paths: cbFiltersClick
    // and cbFiltersEnter.
    connect(cbFilters->lineEdit(), &QLineEdit::returnPressed, this, &TSidePanel::cbFiltersEnter);
    connect(ShellTree, &TShellTree::fileActivated, this, [this](const QString&) { actOpenFromShellExecute(); });
    // Commands are refreshed right before the menu opens, so its items match the selection at the
    // moment of the click. Item views report the click in viewport coordinates, hence mapToGlobal
    // on the viewport.
    auto popup = [this](QWidget* on, const char* menu) {
        connect(static_cast<QAbstractItemView*>(on), &QWidget::customContextMenuRequested, this,
                [this, on, menu](const QPoint& at) {
                    UpdateActions();
                    if (QMenu* m = host_.Menu(QString::fromLatin1(menu)))
                        m->popup(static_cast<QAbstractItemView*>(on)->viewport()->mapToGlobal(at));
                });
    };
    popup(ShellTree, "pmShell");
    popup(lbElem, "pmElements");
    popup(tvMarks, "pmMarksTree");
    popup(lbToDo, "pmToDo");
    popup(tvOutline, "pmOutline");

    // Elements page.
    // A picture, not the command's caption: the button stands beside the kind list in a narrow panel.
    auto* refresh = new QToolButton(tsInfos);
    // An icon is supplied only when the action has none, since the button below shows the icon
    // alone.
    if (Act(f, "usRefreshElements")->icon().isNull())
        Act(f, "usRefreshElements")->setIcon(refresh->style()->standardIcon(QStyle::SP_BrowserReload));
    refresh->setDefaultAction(Act(f, "usRefreshElements"));
    refresh->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Reaches the kind combo's row built in CreatePages as the first item of the Elements layout.
    qobject_cast<QHBoxLayout*>(qobject_cast<QVBoxLayout*>(tsInfos->layout())->itemAt(0)->layout())->addWidget(refresh);
    // The kind is saved at once. The list is emptied because its items belong to the previous
    // kind; the refresh command fills it again.
    connect(cbElements, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int kind) {
        Settings().ShellElement = kind;
        lbElem->clear();
        lbElem->viewport()->update();
    });
    connect(lbElem, &QListWidget::itemDoubleClicked, this, [this] {
        const int kind = cbElements->currentIndex();
        // Double click opens a file item (kind 0) and searches for other kinds. An index of -1
        // does nothing.
        if (kind == 0)
            Act(host_, "usOpenToIntEdit")->trigger();
        else if (kind > 0)
            Act(host_, "usFindInFile")->trigger();
    });
    lbElem->setMouseTracking(true);

    // Snippets page.
    connect(lbScripts, &QListWidget::currentRowChanged, this, [this] { lbScriptsClick(); });
    // Double clicking a snippet triggers the insert command, which is enabled only when the
    // snippet's file exists.
    connect(lbScripts, &QListWidget::itemDoubleClicked, Act(f, "usInsertScript"), &QAction::trigger);
    tsScripts->layout()->addWidget(ActionButton(tsScripts, Act(f, "usInsertScript"), QStringLiteral(" Wstaw do dokumentu")));

    // Cribs page.
    connect(cbMarksMode, qOverload<int>(&QComboBox::activated), this, [this](int) { cbMarksModeClick(); });
    connect(tvMarks, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Only leaves insert on double click; double clicking a branch keeps the tree's own expand
        // and collapse.
        if (item && item->childCount() == 0)
            Act(host_, "usInsertMark")->trigger();
    });
    auto* cribButtons = new QHBoxLayout;
    cribButtons->addWidget(ActionButton(tsMarks, Act(f, "usInsertMark"), QStringLiteral(" Wstaw")));
    cribButtons->addWidget(ActionButton(tsMarks, Act(f, "usInsertFullMark"), QStringLiteral(" Wstaw całość")));
    qobject_cast<QVBoxLayout*>(tsMarks->layout())->addLayout(cribButtons);

    // Notes page: its commands on a bar above the list.
    auto* notesBar = new QToolBar(tsToDo);
    notesBar->setObjectName(QStringLiteral("tbToDo"));
    notesBar->setIconSize(QSize(12, 12));
    for (const char* name : {"tdAdd", "tdEdit", "tdDel", "tdSaveToDoNow"})
        notesBar->addAction(Act(f, name));
    // The bar goes in at index 0, above the notes list added in CreatePages.
    qobject_cast<QVBoxLayout*>(tsToDo->layout())->insertWidget(0, notesBar);
    connect(lbToDo, &QListWidget::itemDoubleClicked, Act(f, "tdEdit"), &QAction::trigger);

    // Outline page.
    connect(tvOutline, &QTreeView::doubleClicked, Act(f, "actGotoOutlineItem"), &QAction::trigger);

    connect(pcShell, &QTabWidget::currentChanged, this, [](int page) { Settings().ShellTab = page; });
    // The width is remembered only while the panel is shown; a hidden panel's zero width is never
    // saved.
    connect(splShell, &QSplitter::splitterMoved, this, [this] {
        if (!pnLefter->isHidden())
            Settings().ShellWidth = panelWidth_ = pnLefter->width();
    });
}

void TSidePanel::LoadLists()
{
    LoadScriptsList(*lbScripts);
    LoadUserCribs(*cbMarksMode);
    // A user crib shows its title; its file stays with the item.
    for (int i = 3; i < cbMarksMode->count(); ++i) {
        const QString text = cbMarksMode->itemText(i);
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        cbMarksMode->setItemData(i, text);
        cbMarksMode->setItemText(i, text.mid(tab + 1));
    }
    // The tree is filled with the first built-in crib only when empty, so calling this again keeps
    // whatever crib is shown.
    if (tvMarks->topLevelItemCount() == 0)
        LoadCribTree(*tvMarks, QString::fromLatin1(kBuiltInCribs[0]), &window());
}

void TSidePanel::ApplyConfiguration(bool reloadTree)
{
    TSettings& s = Settings();
    TShellTree& t = *ShellTree;
    t.SetDisabledDrives(s.DisabledDrives);
    t.SetDisabledLabels(s.DisabledLabels);
    t.ShowHidden = s.ShowHidden;
    t.ShowOptical = s.ShowOptical;
    t.ShowRemoveable = s.ShowRemoveable;
    t.ShowRemote = s.ShowRemote;
    t.ShowDesktop = s.ShowDesktop;
    t.ShowMyDocuments = s.ShowMyDocuments;
    t.ShowLabels = s.ShowLabels;
    t.SetShowOnlyLabels(s.ShowOnlyLabels);
    cbFilters->clear();
    // Items are split at "|" when the text has one, else at ";".
    const QChar sep = s.UserMasks.contains(QLatin1Char('|')) ? QLatin1Char('|') : QLatin1Char(';');
    for (const QString& m : s.UserMasks.split(sep, Qt::SkipEmptyParts))
        if (!m.trimmed().isEmpty() && cbFilters->findText(m.trimmed()) < 0)
            cbFilters->addItem(m.trimmed());
    cbFilters->setEditText(s.LastMask);
    t.SetMask(s.LastMask);
    // The root changes only on request or when the tree is empty. An explorer-style tree gets an
    // empty root path, while a site tree gets SitePath.
    if (reloadTree || t.topLevelItemCount() == 0) {
        t.SetRootPath(s.AsExplorer ? QString() : s.SitePath);
        // StartPath is preferred once over the work folder and cleared below, so later calls fall
        // back to WorkPath.
        const QString path = StartPath.isEmpty() ? s.WorkPath : StartPath;
        if (!s.DontSetShellPath && !path.isEmpty())
            t.SelectPath(path);
    }
    StartPath.clear();
    // A missing or zero saved width becomes 200 pixels.
    panelWidth_ = s.ShellWidth > 0 ? s.ShellWidth : 200;
    pnLefter->setVisible(s.ShellVisible);
    pnSidebar->setText(s.ShellVisible ? QStringLiteral("<") : QStringLiteral(">"));
    // Sizes can be set only once the splitter has a width; before that, widthPending_ lets
    // eventFilter set them. The editor side keeps at least 200 pixels.
    if (splShell->isVisible() && splShell->width() > 0)
        splShell->setSizes({panelWidth_, std::max(splShell->width() - panelWidth_, 200)});
    else
        widthPending_ = true;
    pcShell->setTabPosition(s.VerticalTabs ? QTabWidget::West : QTabWidget::North);
    // Saved tab and kind indexes are applied only when in range, so a stale setting leaves the
    // current choice.
    if (s.ShellTab >= 0 && s.ShellTab < pcShell->count())
        pcShell->setCurrentIndex(s.ShellTab);
    if (s.ShellElement >= 0 && s.ShellElement < cbElements->count())
        cbElements->setCurrentIndex(s.ShellElement);
    UpdateActions();
}

bool TSidePanel::eventFilter(QObject* watched, QEvent* event)
{
    // After the splitter's own handling of its first size, which would spread it again.
    if (watched == splShell && event->type() == QEvent::Resize && widthPending_ && splShell->width() > 0) {
        widthPending_ = false;
        // Queued, so the sizes are set after the splitter has finished laying out this resize,
        // which would otherwise spread the width again.
        QMetaObject::invokeMethod(
            this, [this] { splShell->setSizes({panelWidth_, std::max(splShell->width() - panelWidth_, 200)}); },
            Qt::QueuedConnection);
    }
    // The event is passed on, so the splitter still handles its own resize.
    return QObject::eventFilter(watched, event);
}

void TSidePanel::ShowNotesPage()
{
    // Shows the panel without touching Settings().ShellVisible or hiddenForPreview_.
    pnLefter->setVisible(true);
    pnSidebar->setText(QStringLiteral("<"));
    pcShell->setCurrentWidget(tsToDo);
}

void TSidePanel::StoreState()
{
    TSettings& s = Settings();
    // A panel hidden only for the preview still counts as visible, so the next start shows it.
    s.ShellVisible = !pnLefter->isHidden() || hiddenForPreview_;
    // The width is saved only while shown, since a hidden widget's width is not the one to
    // restore.
    if (!pnLefter->isHidden())
        s.ShellWidth = pnLefter->width();
    s.ShellTab = pcShell->currentIndex();
    s.ShellElement = cbElements->currentIndex();
    s.LastMask = cbFilters->currentText();
    // An empty site path means the tree runs as an explorer, and SitePath is then kept as it was.
    s.AsExplorer = ShellTree->SitePath.isEmpty();
    if (!s.AsExplorer)
        s.SitePath = ShellTree->SitePath;
}

void TSidePanel::UpdateActions()
{
    TSidePanelHost& f = host_;
    auto enable = [&f](const char* name, bool on) { Act(f, name)->setEnabled(on); };
    const int kind = cbElements->currentIndex();
    QListWidgetItem* elem = lbElem->currentItem();
    const bool elemSelected = elem && elem->isSelected();
    bool intEdit = false;
    // A file item can go to the internal editor when its lower-case extension is found in the
    // lower-case dialog filter: "page.HTML" gives "html", found in "*.htm;*.html".
    if (kind == 0 && elemSelected) {
        const QString ext = QFileInfo(elem->text()).suffix().toLower();
        intEdit = !ext.isEmpty() && DialogFilterLower().contains(ext);
    }
    enable("usOpenToIntEdit", intEdit);
    enable("usOpenToEdit", kind == 0 && elemSelected);
    enable("usFindInFile", kind > 0 && elemSelected);
    enable("usCopyElements", lbElem->count() > 0);
    QListWidgetItem* script = lbScripts->currentItem();
    // Inserting needs the current snippet's path to be an existing file at this moment.
    enable("usInsertScript", script && QFileInfo(script->text()).isFile());
    const bool markSelected = !tvMarks->selectedItems().isEmpty();
    enable("usInsertMark", markSelected);
    enable("usInsertFullMark", markSelected);
    const int notesSelected = int(lbToDo->selectedItems().size());
    enable("tdEdit", notesSelected == 1);
    enable("tdDel", notesSelected > 0);
    enable("tdClear", lbToDo->count() > 0);
    enable("tdSelAll", lbToDo->count() > 0);
    enable("tdCopyToDo", notesSelected > 0);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // Pasting needs clipboard text that is not empty.
    enable("tdPasteToDo", clip && clip->hasText() && !clip->text().isEmpty());
    const TMirexDocument* doc = docs().ActiveDocument();
    const QString lang = doc ? doc->Language : QString();
    // The outline can be built only for documents whose language is HTML or XML, and the match is
    // exact.
    enable("actCreateOutline", lang == QLatin1String("HTML") || lang == QLatin1String("XML"));
    const QString results = host_.ResultsText();
    // Building from results needs "<html" or "<?xml" in the results text, matched with case.
    enable("actFromResults", results.contains(QLatin1String("<html")) || results.contains(QLatin1String("<?xml")));
    const bool outlineSelected = tvOutline->currentIndex().isValid();
    enable("actGotoOutlineItem", outlineSelected);
    enable("actExpandItemChildren", outlineSelected);
    enable("actCollapseItemChildren", outlineSelected);
    Act(f, "usShowTree")->setChecked(!pnLefter->isHidden());
    // Each checkable language action is checked when its mapped caption equals the active
    // language, ignoring case. With no document the language is empty, so none is checked.
    for (QAction* a : f.Actions())
        if (a->isCheckable() && a->property("category").toString() == QLatin1String("Languages"))
            a->setChecked(LanguageOfCaption(a->text().remove(QLatin1Char('&'))).compare(lang, Qt::CaseInsensitive) == 0);
}

void TSidePanel::WatchOutline()
{
    // The outline's model is made with its first tree; its current node decides the outline commands.
    if (QItemSelectionModel* selection = tvOutline->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, this, &TSidePanel::CommandsChanged,
                Qt::UniqueConnection);
}

QMainWindow& TSidePanel::window() const
{
    return host_.PanelWindow();
}

TDocumentHost& TSidePanel::docs() const
{
    return host_.PanelDocuments();
}

void TSidePanel::CommandsChanged()
{
    host_.RequestCommandUpdate();
}

QString TSidePanel::DialogFilterLower() const
{
    // Lower-cased so UpdateActions can compare it with a lower-cased extension.
    return Settings().DialogFilter.toLower();
}

// ---------------------------------------------------------------- panel frame

void TSidePanel::usShowTreeExecute()
{
    // Toggles the panel: the width is saved before hiding, and on showing the editor side keeps at
    // least 100 pixels.
    const bool show = pnLefter->isHidden();
    if (!show)
        panelWidth_ = pnLefter->width();
    pnLefter->setVisible(show);
    if (show)
        splShell->setSizes({panelWidth_, std::max(splShell->width() - panelWidth_, 100)});
    // A manual toggle ends any hiding for the preview, so leaving the preview will not show the
    // panel again.
    hiddenForPreview_ = false;
    pnSidebar->setText(show ? QStringLiteral("<") : QStringLiteral(">"));
    Settings().ShellVisible = show;
    UpdateActions();
}

void TSidePanel::SyncPanelsWithDocument()
{
    const TMirexDocument* doc = docs().ActiveDocument();
    if (!doc)
        return;
    // The tree follows the document's file unless turned off or the document has no file.
    if (!Settings().DontSetPathOnLoad && doc->hasFile())
        ShellTree->SelectPath(doc->FileName);
    // Builds the outline from the active tab's text and the document's language, expanded fully if
    // set.
    if (Settings().AutoOutline)
        BuildDocumentOutline(doc->FileName, docs().DocumentText(docs().ActiveTab()), doc->Language, tvOutline,
                             Settings().OutlineFullExpand);
    // Called after building because the build may have given the outline view its first model.
    WatchOutline();
    // On the files kind, a repaint runs the exists check again, so missing files are greyed
    // against the current state.
    if (cbElements->currentIndex() == 0)
        lbElem->viewport()->update();
}

void TSidePanel::ApplyPreviewLayout(bool previewShown)
{
    // Without the maximised-preview setting, showing or hiding the preview leaves the layout
    // alone.
    if (!Settings().MaxSizePreview)
        return;
    if (previewShown) {
        if (!pnLefter->isHidden()) {
            panelWidth_ = pnLefter->width();
            // Hidden only if shown. The flag records that the preview hid it, so leaving the
            // preview restores only what it hid.
            pnLefter->hide();
            hiddenForPreview_ = true;
        }
        // Only direct-child toolbars that are visible are hidden and remembered; a bar already
        // hidden stays hidden afterwards.
        for (QToolBar* bar : window().findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->isVisible()) {
                bar->hide();
                barsHiddenForPreview_ << bar;
            }
    } else {
        if (hiddenForPreview_) {
            pnLefter->show();
            // Restores the width saved when the preview hid the panel, keeping at least 100 pixels
            // for the editor.
            splShell->setSizes({panelWidth_, std::max(splShell->width() - panelWidth_, 100)});
            hiddenForPreview_ = false;
        }
        for (QWidget* bar : std::as_const(barsHiddenForPreview_))
            bar->show();
        barsHiddenForPreview_.clear();
    }
    // "<" while the panel is shown or only hidden for the preview, ">" when the user hid it.
    pnSidebar->setText(!pnLefter->isHidden() || hiddenForPreview_ ? QStringLiteral("<") : QStringLiteral(">"));
}

// ---------------------------------------------------------------- languages

void TSidePanel::LanguageExecute(const QString& language)
{
    // With no active tab (index below 0), there is no document to change.
    if (docs().ActiveTab() < 0)
        return;
    docs().SetDocumentLanguage(docs().ActiveTab(), language);
    // Refreshes the check marks so the chosen language is the checked one.
    UpdateActions();
}

} // namespace mirex
