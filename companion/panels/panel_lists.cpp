/*
 * Builds the side panel's crib trees and snippet list from files and resources. A crib's text
 * comes from a "*.crib" file in the cribs data folders or from a ":/cribs/" resource.
 * ParseCribText turns it into depth-tagged lines, and FillCribTree rebuilds the tree from them.
 * LoadUserCribs fills the mode box with "path TAB title" items that LoadCribTree later splits at
 * the TAB. File reads go through the bounded whole-file reader, and each failure is reported to
 * the user.
 */
#include "panel_lists.h"

#include "code_pages.h"
#include "data_folders.h"
#include "msg_box.h"
#include "RegularFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTreeWidget>

namespace mirex {

namespace {

// A crib file is UTF-8 (with or without its signature) or, failing that, Windows-1250.
QString textOfFile(const QByteArray& bytes) {
    QByteArray b = bytes;
    int mark = 0;
    // Only a UTF-8 signature is stripped before the validity check; any other signature stays in
    // the bytes.
    if (detectSignature(b, &mark) == Signature::Utf8)
        b.remove(0, mark);
    return isValidUtf8(b) ? QString::fromUtf8(b) : decodeWin1250(b);
}

} // namespace

QStringList BuiltInCribCaptions() {
    return {QStringLiteral("Znaczniki i atrybuty XHTML"), QStringLiteral("Właściwości i wartości CSS"),
            QStringLiteral("Funkcje PHP")};
}

std::vector<TCribLine> ParseCribText(const QString& text) {
    std::vector<TCribLine> out;
    int previous = -1;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        int depth = 0;
        // Leading tabs give the depth. Other leading blanks are then stripped. At the end, blanks
        // are chopped only back to a plain space, so "color: \t" keeps "color: ".
        while (depth < line.size() && line[depth] == QLatin1Char('\t'))
            ++depth;
        // Trailing blanks are the text's: a CSS property is written "name: " to insert as it reads.
        QString body = line.mid(depth);
        while (!body.isEmpty() && body.front().isSpace())
            body.remove(0, 1);
        while (!body.isEmpty() && body.back() != QLatin1Char(' ') && body.back().isSpace())
            body.chop(1);
        // Depth can rise by at most one per line: tab counts 0 then 3 give depths 0 then 1. Since
        // previous starts at -1, the first line always gets depth 0.
        depth = std::min(depth, previous + 1);
        out.push_back({depth, body});
        previous = depth;
    }
    return out;
}

void FillCribTree(QTreeWidget& tree, const std::vector<TCribLine>& lines) {
    tree.clear();
    std::vector<QTreeWidgetItem*> path;
    for (const TCribLine& line : lines) {
        // `path` holds the chain of ancestors. Cut to the line's depth, its last item is the
        // parent; at depth 0 the item goes at the top level.
        path.resize(size_t(std::min<int>(line.Depth, int(path.size()))));
        auto* item = path.empty() ? new QTreeWidgetItem(&tree) : new QTreeWidgetItem(path.back());
        item->setText(0, line.Text);
        path.push_back(item);
    }
}

bool LoadCribTree(QTreeWidget& tree, const QString& name, QWidget* owner) {
    const qsizetype tab = name.indexOf(QLatin1Char('\t'));
    const QString file = tab >= 0 ? name.left(tab) : name;
    // A missing file falls through to the resource lookup with the whole name. A file that exists
    // but cannot be read is reported and ends the load with the tree unchanged.
    if (!file.isEmpty() && platform::fileKind(file) != platform::FileKind::Missing) {
        const platform::WholeFile f = platform::readWholeFile(file, platform::kMaxListFileBytes);
        if (!f.ok()) {
            ReportUnreadFile(owner, file, f, QStringLiteral("Ściąga nie została wczytana."));
            return false;
        }
        QString text = textOfFile(f.bytes);
        // The first line is the crib's title, not part of its tree.
        const qsizetype eol = text.indexOf(QLatin1Char('\n'));
        // A file holding only its title line gives an empty tree.
        text = eol < 0 ? QString() : text.mid(eol + 1);
        FillCribTree(tree, ParseCribText(text));
        return true;
    }
    const platform::WholeFile resource =
        platform::readWholeFile(QStringLiteral(":/cribs/") + name, platform::kMaxListFileBytes);
    if (!resource.ok()) {
        MessageBox(owner, QStringLiteral("Nie można odnaleźć ściągi:\n") + file, QStringLiteral("Ściąga"),
                   MsgIcon::Error);
        return false;
    }
    FillCribTree(tree, ParseCribText(QString::fromUtf8(resource.bytes)));
    return true;
}

void LoadUserCribs(QComboBox& box) {
    const QStringList folders = DataFolders(QStringLiteral("cribs"));
    // With no cribs folder, even the built-in captions are not re-added.
    if (folders.isEmpty())
        return;
    box.clear();
    box.addItems(BuiltInCribCaptions());
    for (const QString& folder : folders)
        for (const QFileInfo& fi : QDir(folder).entryInfoList({QStringLiteral("*.crib")}, QDir::Files, QDir::Name)) {
            const platform::WholeFile f = platform::readWholeFile(fi.absoluteFilePath(), platform::kMaxListFileBytes);
            if (!f.ok()) {
                ReportUnreadFile(box.window(), fi.absoluteFilePath(), f, QStringLiteral("Ta ściąga jest pominięta."));
                continue;
            }
            const QString text = textOfFile(f.bytes);
            QString title = text.section(QLatin1Char('\n'), 0, 0);
            if (title.endsWith(QLatin1Char('\r')))
                title.chop(1);
            // An empty file is skipped; a file whose only content is a title line is still listed.
            if (text.isEmpty())
                continue;
            box.addItem(fi.absoluteFilePath() + QLatin1Char('\t') + title);
        }
    box.setCurrentIndex(0);
}

void LoadScriptsList(QListWidget& list) {
    list.clear();
    for (const QString& folder : DataFolders(QStringLiteral("scripts")))
        for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            list.addItem(fi.absoluteFilePath());
}

} // namespace mirex
