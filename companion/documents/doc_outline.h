// What the side panels read out of a document: the outline (the tag structure of an HTML or XML text,
// each node with the character range of its tag) and the element lists (linked files, PHP variables,
// functions, CSS selectors, links, anchors, colours, comments). The collectors are functions on text;
// BuildDocumentOutline also shows the outline in a tree view with the outline's images.
#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

#include <vector>

class QIcon;
class QTreeView;

namespace mirex {

// Outline images by index.
enum TOutlineImage { oiElement = 0, oiEmpty = 1, oiParent = 2, oiDeclaration = 3, oiInstruction = 4, oiRoot = 5 };

// One node of an outline. It keeps places in the outline's text, not a text of its own: a large page
// has hundreds of thousands of tags, and a node's text is only needed while the node is on screen.
// Places are ints, which keeps a node small (texts past two thousand million characters get no outline).
struct TOutlineNode {
    int Start = 0;            // 1-based positions of the tag's "<" and ">"
    int End = 0;
    int AfterStart = 0;       // the text shown after the tag: its index in the text and its length
    int AfterLength = 0;
    int Parent = -1;          // index of the parent node, -1 at the tree's top level
    int Row = 0;              // place among the parent's children
    unsigned char Image = oiElement;
    bool Cut = false;         // the text after the tag was cut at its length limit
    bool Unclosed = false;    // a construct that runs to the end of the text without its ">"
};

// The outline of a text in document order, the root (caption, image 5) first; empty when the text is
// blank, too long for a node's places, or the language is neither "HTML" nor "XML". It shares the text
// it was made from.
class TOutline {
public:
    TOutline() = default;
    TOutline(const QString& caption, const QString& text, const QString& language);
    TOutline(const TOutline&) = default;
    TOutline(TOutline&&) noexcept = default;
    TOutline& operator=(const TOutline&) = default;
    // The outline moved from gets this one's nodes (and gives their memory back when it goes).
    TOutline& operator=(TOutline&& other) noexcept;
    ~TOutline();

    bool isEmpty() const { return nodes_.empty(); }
    int size() const { return int(nodes_.size()); }
    const TOutlineNode& node(int k) const { return nodes_[size_t(k)]; }
    // The node's text: the tag, the start of the text after it, " <start - end>"; the root's caption.
    QString text(int k) const;
    // The children of a node in order; `parent` -1 stands for the tree's top level.
    int childCount(int parent) const;
    int child(int parent, int row) const;

private:
    void keepArrays() noexcept;

    QString caption_;
    QString text_;
    std::vector<TOutlineNode> nodes_;
    // The children of node p are children_[childStart_[p + 1]] up to children_[childStart_[p + 2]].
    std::vector<int> childStart_;
    std::vector<int> children_;
};

TOutline OutlineNodes(const QString& caption, const QString& text, const QString& language);

// The outline as a one-column tree; rows are made as the view asks for them. Each node's index gives
// its text, its image and its two positions in Qt::UserRole and Qt::UserRole + 1.
class TOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;
    void setOutline(TOutline outline);
    const TOutline& outline() const { return outline_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    TOutline outline_;
};

// The tree view shows the outline (its model made on first use); `fullExpand` expands every node, else
// the top level only.
void BuildDocumentOutline(const QString& caption, const QString& text, const QString& language, QTreeView* tree,
                          bool fullExpand);
// The node and its whole branch expanded, down to the outline's deepest expanded level
// (kOutlineExpandDepth below the top level); a node below that level is expanded alone.
void ExpandOutlineBranch(QTreeView* tree, const QModelIndex& index);
// The tree view lays out an expanded branch by recursion, one call a level; a page whose void elements
// stand open ("<img>", "<br>") nests a level deeper at each of them, tens of thousands deep on a large
// page, which would overflow the stack. Real nesting is far shallower than this.
constexpr int kOutlineExpandDepth = 1000;
// The icon of an outline image.
QIcon OutlineImage(int image);

// The element-list kinds, in the kinds list's order.
const QStringList& ElementKindNames();

// Script comments removed ("/* */" and "//" to the end of the line, the line break with it).
QString StripScriptComments(const QString& text);
// Links in href and src values; one naming an existing file (absolute, or relative to the document's
// folder) is given as that file's full path.
QStringList CollectLinks(const QString& text, const QString& documentPath);
QStringList CollectPhpVariables(const QString& text);
QStringList CollectFunctions(const QString& text);
QStringList CollectCssSelectors(const QString& text);
QStringList CollectAnchors(const QString& text);
QStringList CollectNamedAnchors(const QString& text);
QStringList CollectColors(const QString& text);
// In text order, duplicates dropped (every other collector sorts, ignoring case).
QStringList CollectComments(const QString& text);
// The entries of kind 0-7.
QStringList CollectElements(int kind, const QString& text, const QString& documentPath);
// The named anchors with each "id=" or "name=" and its quote turned into "#", for the link dialog.
QString CollectAnchorTargets(const QString& text);

} // namespace mirex
