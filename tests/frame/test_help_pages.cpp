// The shipped help pages say only what the program does: every menu path they name in bold leads to an
// item of the window's menus, and every key they name is the key of the item it follows.
#include "Actions.h"

#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString Plain(const char* caption) {
    QString s = QString::fromUtf8(caption ? caption : "");
    s.replace(QLatin1String("&&"), QLatin1String("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    if (s.endsWith(QLatin1String("...")))
        s.chop(3);
    return s.trimmed();
}

// The item a path such as "View > Editor > Split View" leads to from the menu bar, or null.
const ActionRow* Resolve(const QStringList& path) {
    QString parent = QStringLiteral("EditorMainMenuSPX");
    const ActionRow* found = nullptr;
    for (const QString& segment : path) {
        found = nullptr;
        for (const ActionRow& row : MainWindowActionTable()) {
            if (!row.name || !row.parent || parent != QLatin1String(row.parent))
                continue;
            if (row.kind != ActionKind::Menu && row.kind != ActionKind::Item && row.kind != ActionKind::Check)
                continue;
            if (Plain(row.caption) == segment) {
                found = &row;
                break;
            }
        }
        if (!found)
            return nullptr;
        parent = QString::fromLatin1(found->name);
    }
    return found;
}

QString Normal(const QString& key) { return QKeySequence(key).toString(QKeySequence::PortableText); }

} // namespace

TEST(HelpPages, MenuPathsAndKeysMatchTheProgram) {
    const QDir folder(QStringLiteral(QUORIN_HELP_DIR));
    const QStringList pages = folder.entryList({QStringLiteral("*.htm")}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    static const QRegularExpression kPath(QStringLiteral(R"(<b>([^<]*?&gt;[^<]*)</b>(\s*\(([^)<]+)\))?)"));
    static const QRegularExpression kKey(QStringLiteral(R"(\b(?:(?:Ctrl|Shift|Alt)\+)+[A-Za-z0-9]+\b|\bF\d{1,2}\b)"));
    for (const QString& name : pages) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString html = QString::fromUtf8(f.readAll());
        // Where each key named after a path stands, so that any other key the page names is a stray one.
        QList<qsizetype> placed;
        for (auto m = kPath.globalMatch(html); m.hasNext();) {
            const QRegularExpressionMatch p = m.next();
            QStringList path = p.captured(1).split(QStringLiteral("&gt;"));
            for (QString& s : path)
                s = s.trimmed();
            const ActionRow* item = Resolve(path);
            EXPECT_TRUE(item) << name.toStdString() << ": no menu item " << p.captured(1).toStdString();
            if (!item || p.capturedLength(3) == 0)
                continue;
            const QString key = p.captured(3).trimmed();
            EXPECT_EQ(Normal(key).toStdString(), Normal(QString::fromLatin1(item->shortcut ? item->shortcut : "")).toStdString())
                << name.toStdString() << ": " << p.captured(1).toStdString() << " has another key than " << key.toStdString();
            placed << p.capturedStart(3);
        }
        for (auto m = kKey.globalMatch(html); m.hasNext();) {
            const QRegularExpressionMatch k = m.next();
            EXPECT_TRUE(placed.contains(k.capturedStart()))
                << name.toStdString() << ": the key " << k.captured().toStdString()
                << " is named without the menu item it belongs to (write <b>Menu &gt; Item</b> (" << k.captured().toStdString() << "))";
        }
    }
}

// The rule above holds for what a page could get wrong: a key that belongs to another item, a path to
// nowhere, a key named on its own.
TEST(HelpPages, TheCheckCatchesWrongStatements) {
    const ActionRow* lower = Resolve({QStringLiteral("Tools"), QStringLiteral("Quick Lowercase Tags")});
    ASSERT_TRUE(lower);
    EXPECT_EQ(Normal(QString::fromLatin1(lower->shortcut)), Normal(QStringLiteral("Ctrl+F6")));
    const ActionRow* validateAll = Resolve({QStringLiteral("Tools"), QStringLiteral("Validate All Open Documents")});
    ASSERT_TRUE(validateAll);
    EXPECT_NE(Normal(QString::fromLatin1(validateAll->shortcut ? validateAll->shortcut : "")), Normal(QStringLiteral("Ctrl+F6")));
    EXPECT_FALSE(Resolve({QStringLiteral("Tools"), QStringLiteral("Tidy")}));
    EXPECT_TRUE(Resolve({QStringLiteral("View"), QStringLiteral("Editor"), QStringLiteral("Split View")}));
}
