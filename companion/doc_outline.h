// What the side panels read out of a document: the outline (the tag structure of an HTML or XML text,
// each node with the character range of its tag) and the element lists (linked files, PHP variables,
// functions, CSS selectors, links, anchors, colours, comments). The collectors are functions on text;
// BuildDocumentOutline also fills a tree widget with the outline's images.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QIcon;
class QTreeWidget;

namespace mirex {

// Outline images by index.
enum TOutlineImage { oiElement = 0, oiEmpty = 1, oiParent = 2, oiDeclaration = 3, oiInstruction = 4, oiRoot = 5 };

struct TOutlineNode {
    QString Text;      // the tag, the start of the text after it, " <start - end>"
    int Image = oiElement;
    int Parent = -1;   // index of the parent node, -1 at the tree's top level
    qsizetype Start = 0; // 1-based positions of the tag's "<" and ">"
    qsizetype End = 0;
};

// The outline of a text in document order, the root (caption, image 5) first; empty when the text is
// blank or the language is neither "HTML" nor "XML".
std::vector<TOutlineNode> OutlineNodes(const QString& caption, const QString& text, const QString& language);
// The tree widget cleared and filled with the outline; `fullExpand` expands every node, else the top
// level only. Each item keeps its two positions in Qt::UserRole and Qt::UserRole + 1.
void BuildDocumentOutline(const QString& caption, const QString& text, const QString& language, QTreeWidget* tree,
                          bool fullExpand);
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
