// The lists the side panel's pages read from files: the crib trees (built in, or "*.crib" files in the
// cribs folders) and the snippets (every file in the scripts folders). A file that cannot be read is
// reported and skipped.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QComboBox;
class QListWidget;
class QTreeWidget;
class QWidget;

namespace mirex {

// The built-in cribs, as the mode box lists them.
inline const char* const kBuiltInCribs[3] = {"MARKS_RC", "CSS_RC", "PHP_RC"};
QStringList BuiltInCribCaptions();

// One line of a TAB-indented tree: its depth and text.
struct TCribLine {
    int Depth = 0;
    QString Text;
};
// Lines of a TAB-indented text; empty lines are skipped, a line indented deeper than one level below
// the line before it hangs under the deepest node there is.
std::vector<TCribLine> ParseCribText(const QString& text);
void FillCribTree(QTreeWidget& tree, const std::vector<TCribLine>& lines);

// Fills the tree from a crib: the part before a TAB names a "*.crib" file (its title line is dropped),
// otherwise the whole name a built-in crib. False (tree unchanged, the user told) when neither exists.
bool LoadCribTree(QTreeWidget& tree, const QString& name, QWidget* owner = nullptr);

// The mode box: the three built-in cribs, then "path TAB title" for every "*.crib" file with a line;
// item 0 selected. Without a cribs folder the box is left as it is.
void LoadUserCribs(QComboBox& box);
// The snippet list: the full path of every file in the scripts folders.
void LoadScriptsList(QListWidget& list);

} // namespace mirex
