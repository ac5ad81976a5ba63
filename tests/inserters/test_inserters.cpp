// The inserters' configuration files and their menu toolbars (offscreen, a bare main window behind the
// window services): items read and completed from a file, menus built from the items as a tree, broken
// files refused with the box that names the file and the line while the user's file stays as it was,
// the toolbar's life (built once, shown and hidden, rebuilt on request) and the five shipped files.
#include "DialogSeam.h"
#include "Options.h"
#include "WindowServices.h"
#include "inserterclass.h"
#include "../support/ShippedProgram.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using platform::ScriptedDialogs;

namespace {

QString Wrap(const QString& tags) {
    return QStringLiteral("<?xml version=\"1.0\"?>\n<quorintaginserterconfiguration version=\"3\">\n") + tags +
           QStringLiteral("\n</quorintaginserterconfiguration>\n");
}

// One line per item: "caption|hint|inserttext|flags|command|image" (control characters as \r \t \b).
QString DumpItems(PointerArrayManagerW* items) {
    QStringList out;
    for (uint32_t i = 0; items && i < items->count; ++i) {
        const auto* t = items->item<ticlass>(int32_t(i));
        QString text = t->inserttext.toQString();
        text.replace(u'\r', QStringLiteral("\\r")).replace(u'\t', QStringLiteral("\\t")).replace(QChar(8), QStringLiteral("\\b"));
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(t->caption.toQString(), t->hint.toQString(), text)
                   .arg(t->flags)
                   .arg(t->command)
                   .arg(t->image);
    }
    return out.join(u'\n');
}

// The menus as an indented tree: "-" a separator, "name >" a submenu, "[hint]" a hint, "*" an item
// that refers to its configuration item.
void DumpMenu(const QMenu* menu, int depth, QStringList& out) {
    for (QAction* a : menu->actions()) {
        QString line = QString(depth * 2, u' ');
        if (a->isSeparator()) {
            out << line + u'-';
            continue;
        }
        line += a->text();
        if (a->menu()) line += QStringLiteral(" >");
        if (!a->statusTip().isEmpty()) line += QStringLiteral(" [") + a->statusTip() + u']';
        if (InserterItemOf(a)) line += QStringLiteral(" *");
        out << line;
        if (a->menu()) DumpMenu(a->menu(), depth + 1, out);
    }
}
// The toolbar as a user sees it opening each of its menus in turn.
QString DumpToolbar(const QToolBar* toolbar) {
    QStringList out;
    for (QAction* a : toolbar->actions())
        if (a->menu()) FillInserterMenu(a->menu());
    for (QAction* a : toolbar->actions()) {
        if (!a->menu()) continue; // the close button
        out << a->text() + (a->statusTip().isEmpty() ? QString() : QStringLiteral(" [") + a->statusTip() + u']');
        DumpMenu(a->menu(), 1, out);
    }
    return out.join(u'\n');
}

// Only the toolbar's own buttons: their captions, hints and whether they show a picture, with the
// number of entries their menus hold so far.
QString DumpButtons(const QToolBar* toolbar) {
    QStringList out;
    for (QAction* a : toolbar->actions()) {
        if (!a->menu()) continue;
        out << QStringLiteral("%1 [%2]%3 %4")
                   .arg(a->text(), a->statusTip(), a->icon().isNull() ? QString() : QStringLiteral(" icon"))
                   .arg(a->menu()->actions().size());
    }
    return out.join(u'\n');
}

// The window the toolbars live in, and a count of what the inserters asked of it.
class BareWindow : public WindowServices {
public:
    QMainWindow window;
    int layoutloads = 0, layoutsaves = 0, menuchecks = 0;
    QWidget* MainWindow() override { return &window; }
    void LoadToolbarLayout(int) override { ++layoutloads; }
    void SaveToolbarLayout(int) override { ++layoutsaves; }
    void UpdateMenuChecks() override { ++menuchecks; }
};

QByteArray Digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class InsertersTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<BareWindow> services;

    QString Write(const QString& name, const QString& text) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        f.write(text.toUtf8());
        return path;
    }
    inserterclass* Tag() { return FindInserterByKind(theprogram->volatileinfo->inserters.get(), inserterkind::Tag, 1); }

private slots:
    void init() {
        QVERIFY(dir.isValid());
        QVERIFY(testsupport::NewShippedProgram());
        services = std::make_unique<BareWindow>();
        SetWindowServices(services.get());
    }
    void cleanup() {
        // The inserters go with the program before the window their toolbars live in.
        delete theprogram;
        theprogram = nullptr;
        SetWindowServices(nullptr);
        services.reset();
    }

    // Items as read: attributes, the derived caption and hint, separators, the number rules.
    void readsItems_data() {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("items");
        QTest::addRow("caption from the text, bar kept; hint without it")
            << "<tag inserttext=\"&lt;b&gt;|&lt;/b&gt;\"/>" << "<b>|</b>|<b></b>|<b>|</b>|0|0|0";
        QTest::addRow("tab, CR and backspace leave the caption, not the text")
            << "<tag inserttext=\"&lt;ul&gt;&#13;&#9;|&#8;x\"/>" << "<ul>|x|<ul>x|<ul>\\r\\t|\\bx|0|0|0";
        QTest::addRow("caption and hint as given")
            << "<tag caption=\"&amp;Bold\" hint=\"Bold text\" inserttext=\"&lt;b&gt;|&lt;/b&gt;\" menu=\"Text\"/>"
            << "&Bold|Bold text|<b>|</b>|0|0|0";
        QTest::addRow("a hint from a caption loses its bars") << "<tag caption=\"a|b\"/>" << "a|b|ab||0|0|0";
        QTest::addRow("separator") << "<tag flags=\"4\" caption=\"ignored\"/>" << "-|||4|0|0";
        QTest::addRow("16 reads as 18") << "<tag caption=\"c\" flags=\"16\"/>" << "c|c||18|0|0";
        QTest::addRow("numbers from their leading digits")
            << "<tag caption=\"c\" flags=\"  +65abc\" command=\"-2\" image=\"x41\"/>" << "c|c||65|-2|0";
        QTest::addRow("a huge number is held, not wrapped")
            << "<tag caption=\"c\" command=\"99999999999999\"/>" << "c|c||0|2147483647|0";
        QTest::addRow("commands and icons") << "<tag caption=\"e\" command=\"1\" image=\"2\"/>" << "e|e||0|1|2";
        QTest::addRow("other elements, text and what a tag holds are ignored")
            << "text<other caption=\"x\"/><!-- c --><tag caption=\"t\"><tag caption=\"inner\"/></tag>"
            << "t|t||0|0|0";
        QTest::addRow("an unknown attribute is ignored")
            << "<tag caption=\"t\" colour=\"red\"/>" << "t|t||0|0|0";
        QTest::addRow("no items") << "" << "";
    }
    void readsItems() {
        QFETCH(QString, tags);
        QFETCH(QString, items);
        std::unique_ptr<PointerArrayManagerW> list;
        ErrorStoreW error;
        QCOMPARE(LoadInserterConfiguration(list, Write("cfg.txt", Wrap(tags)), &error, 0), 0);
        QVERIFY(!error.getHasError());
        QVERIFY(list && list->unchanged);
        QCOMPARE(DumpItems(list.get()), items);
        // A second load empties the list first.
        QCOMPARE(LoadInserterConfigurationText(list, Wrap(tags), &error, 0), 0);
        QCOMPARE(DumpItems(list.get()), items);
    }

    // The menus built from items: containers by menu and path, found again or made.
    void buildsMenus_data() {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("tree");
        QTest::addRow("three levels by ->")
            << "<tag menu=\"M\" submenu=\"a->b->c\" caption=\"x\"/>"
            << "M\n  a >\n    b >\n      c >\n        x [x] *";
        QTest::addRow("a leading -> is dropped")
            << "<tag menu=\"M\" submenu=\"->a\" caption=\"x\"/><tag menu=\"M\" submenu=\"b\" caption=\"y\"/>"
               "<tag menu=\"M\" submenu=\"a\" caption=\"z\"/>"
            << "M\n  a >\n    x [x] *\n    z [z] *\n  b >\n    y [y] *";
        QTest::addRow("-->> keeps -> inside a caption")
            << "<tag menu=\"M\" submenu=\"a->b-->>c\" flags=\"128\" caption=\"x\"/>"
            << "M\n  a->b >\n    c >\n      x [x] *";
        QTest::addRow("letter case shares a container with the item before")
            << "<tag menu=\"Text\" submenu=\"Sub\" caption=\"one\"/><tag menu=\"TEXT\" submenu=\"SUB\" caption=\"two\"/>"
            << "Text\n  Sub >\n    one [one] *\n    two [two] *";
        QTest::addRow("a later item finds its menu by the exact caption")
            << "<tag menu=\"A\" caption=\"one\"/><tag menu=\"B\" caption=\"two\"/><tag menu=\"A\" caption=\"three\"/>"
               "<tag menu=\"B\" caption=\"four\"/><tag menu=\"a\" caption=\"five\"/>"
            << "A\n  one [one] *\n  three [three] *\nB\n  two [two] *\n  four [four] *\na\n  five [five] *";
        QTest::addRow("a hint-only tag describes its submenu")
            << "<tag menu=\"M\" submenu=\"S\" hint=\"About S\"/><tag menu=\"M\" submenu=\"S\" caption=\"x\"/>"
            << "M\n  S > [About S] *\n    x [x] *";
        QTest::addRow("separators")
            << "<tag menu=\"M\" caption=\"x\"/><tag menu=\"M\" flags=\"4\"/><tag menu=\"M\" caption=\"y\"/>"
            << "M\n  x [x] *\n  -\n  y [y] *";
        QTest::addRow("a tag with nothing adds nothing") << "<tag menu=\"M\"/>" << "M";
        QTest::addRow("a hint-only tag without path describes the toolbar's button")
            << "<tag menu=\"M\" hint=\"About M\" image=\"41\"/><tag menu=\"M\" caption=\"x\"/>"
               "<tag menu=\"M\" submenu=\"->\" hint=\"Later\"/>"
            << "M [Later]\n  x [x] *";
        QTest::addRow("a path in another case, after another menu, makes a submenu of its own")
            << "<tag menu=\"A\" submenu=\"Sub\" caption=\"one\"/><tag menu=\"B\" caption=\"two\"/>"
               "<tag menu=\"A\" submenu=\"sub\" caption=\"three\"/><tag menu=\"a\" submenu=\"SUB\" caption=\"four\"/>"
            << "A\n  Sub >\n    one [one] *\n  sub >\n    three [three] *\n    four [four] *\nB\n  two [two] *";
        QTest::addRow("the item before decides the container, not the item's own separator")
            << "<tag menu=\"M\" submenu=\"->\" flags=\"128\" caption=\"a\"/><tag menu=\"M\" submenu=\"->\" hint=\"About\"/>"
               "<tag menu=\"M\" submenu=\"->\" caption=\"b\"/><tag menu=\"N\" caption=\"c\"/>"
               "<tag menu=\"M\" submenu=\"->\" caption=\"d\"/>"
            << "M\n  -> > [About] *\n    a [a] *\n    b [b] *\n  d [d] *\nN\n  c [c] *";
    }
    void buildsMenus() {
        QFETCH(QString, tags);
        QFETCH(QString, tree);
        std::unique_ptr<PointerArrayManagerW> list;
        QCOMPARE(LoadInserterConfigurationText(list, Wrap(tags), nullptr, 0), 0);
        QToolBar bar;
        QCOMPARE(BuildInserterMenu(&bar, list.get()), 0);
        QCOMPARE(DumpToolbar(&bar), tree);
        // Building again starts from an empty toolbar.
        QCOMPARE(BuildInserterMenu(&bar, list.get()), 0);
        QCOMPARE(DumpToolbar(&bar), tree);
        QCOMPARE(BuildInserterMenu(nullptr, list.get()), -1);
        QCOMPARE(BuildInserterMenu(&bar, nullptr), -1);

        // Built for filling on show: the same buttons at once, their menus' items the same once asked.
        QCOMPARE(BuildInserterMenu(&bar, list.get()), 0);
        QString buttons = DumpButtons(&bar);
        QToolBar later;
        QCOMPARE(BuildInserterMenu(&later, list.get(), kInserterMenusOnShow), 0);
        buttons.replace(QRegularExpression(QStringLiteral(" \\d+(\n|$)")), QStringLiteral(" 0\\1"));
        QCOMPARE(DumpButtons(&later), buttons);
        QCOMPARE(DumpToolbar(&later), tree);
        // Asked again, nothing is added twice.
        QCOMPARE(DumpToolbar(&later), tree);
        QCOMPARE(BuildInserterMenu(&later, list.get(), kInserterMenusOnShow), 0);
        QCOMPARE(DumpToolbar(&later), tree);
    }

    // A menu built for filling on show gets its items when it is about to show, submenus included, and
    // its items insert through the window as those of a menu built whole.
    void menuFilledWhenShown() {
        std::unique_ptr<PointerArrayManagerW> list;
        QCOMPARE(LoadInserterConfigurationText(
                     list, Wrap("<tag menu=\"A\" caption=\"one\"/><tag menu=\"B\" submenu=\"s\" caption=\"two\"/>"),
                     nullptr, 0),
                 0);
        services->window.show();
        auto* bar = new QToolBar(&services->window);
        services->window.addToolBar(bar);
        QCOMPARE(BuildInserterMenu(bar, list.get(), kInserterMenusOnShow), 0);
        QMenu* a = bar->actions().at(0)->menu();
        QMenu* b = bar->actions().at(1)->menu();
        QVERIFY(a->actions().isEmpty() && b->actions().isEmpty());
        b->popup(bar->mapToGlobal(QPoint(0, bar->height())));
        QTRY_VERIFY(b->isVisible());
        QCOMPARE(b->actions().size(), 1);
        QMenu* sub = b->actions().at(0)->menu();
        QVERIFY(sub);
        QCOMPARE(sub->actions().size(), 1);
        QCOMPARE(InserterItemOf(sub->actions().at(0)), list->item<ticlass>(1));
        b->hide();
        // The other menu still waits.
        QVERIFY(a->actions().isEmpty());
        delete bar;
        services->window.hide();
    }

    // A path of many levels (the file is the user's) is walked without running out of stack.
    void longSubmenuPath() {
        QString path;
        for (int i = 0; i < 20000; ++i) path += QStringLiteral("->");
        path += QStringLiteral("deep");
        QToolBar bar;
        QMenu top(QStringLiteral("M"), &bar);
        ticlass item;
        QMenu* inner = FindOrAddSubmenuPath(&top, path, &item, 0);
        QVERIFY(inner);
        QCOMPARE(inner->title(), QStringLiteral("deep"));
        QVERIFY(path.isEmpty());
    }

    // Broken files: refused with a result and an error that names the line; the file is never written.
    void refusesBrokenFiles_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");
        QTest::addRow("bad nesting") << "bad-nesting.txt" << -2 << "near/on line 4";
        QTest::addRow("attribute without value") << "missing-equals.txt" << -2 << "near/on line 2";
        QTest::addRow("binary bytes") << "binary.txt" << -3 << "2004120701";
        QTest::addRow("no root") << "no-root.txt" << -3 << "2004120701: can't find \"quorintaginserterconfiguration\" tag";
        QTest::addRow("root in another case") << "root-in-other-case.txt" << -3 << "2004120701";
        QTest::addRow("missing file") << "no-such-file.txt" << -2 << "";
        QTest::addRow("unknown attribute loads") << "unknown-attribute.txt" << 0 << "";
    }
    void refusesBrokenFiles() {
        QFETCH(QString, fixture);
        QFETCH(int, result);
        QFETCH(QString, error);
        const QString path = qEnvironmentVariable("QUORIN_FIXTURES") + QStringLiteral("/inserters/") + fixture;
        const QByteArray before = Digest(path);
        std::unique_ptr<PointerArrayManagerW> list;
        ErrorStoreW err;
        err.setError(1, u"left from before");
        QCOMPARE(LoadInserterConfiguration(list, path, &err, 0), result);
        StrStoreW text;
        err.getErrorString(text);
        if (result != 0) QVERIFY2(err.getHasError(), qPrintable(text.toQString()));
        else QVERIFY(!err.getHasError());
        QVERIFY2(text.toQString().contains(error), qPrintable(text.toQString()));
        QCOMPARE(Digest(path), before);
    }

    // A large file with an element left open at its end: refused, and the error names its line.
    void hugeBrokenFile() {
        QString tags;
        for (int i = 0; i < 60000; ++i) tags += QStringLiteral("<tag menu=\"M%1\" caption=\"item %2\"/>\n").arg(i % 40).arg(i);
        tags += QStringLiteral("<tag menu=\"M\" caption=\"open\">\n");
        std::unique_ptr<PointerArrayManagerW> list;
        ErrorStoreW err;
        QCOMPARE(LoadInserterConfiguration(list, Write("huge.txt", Wrap(tags)), &err, 0), -2);
        StrStoreW text;
        err.getErrorString(text);
        QVERIFY2(text.toQString().contains(QStringLiteral("line 60005")), qPrintable(text.toQString().left(400)));
    }

    // A configuration path held as "\" (or empty) becomes the per-user default; others stay.
    void defaultPaths() {
        PointerArrayManagerW list;
        CreateDefaultInserters(list);
        list.item<inserterclass>(0)->configfile = StrStoreW(u"\\");
        list.item<inserterclass>(1)->configfile = StrStoreW(u"/home/me/mine.txt");
        SetInserterFileNames(&list, kInserterDefaultNames, QStringLiteral("/data"));
        QCOMPARE(list.item<inserterclass>(0)->configfile.toQString(), QStringLiteral("/data/taginsertercfg.txt"));
        QCOMPARE(list.item<inserterclass>(1)->configfile.toQString(), QStringLiteral("/home/me/mine.txt"));
        QCOMPARE(list.item<inserterclass>(2)->configfile.toQString(), QStringLiteral("/data/userinsertercfg.txt"));
    }

    // Shown: built once from the file; shown again: the file is not read again; a rebuild reads it.
    void toolbarLife() {
        inserterclass* ins = Tag();
        ins->configfile = StrStoreW(Write("tag.txt", Wrap("<tag menu=\"M\" caption=\"first\"/>")));
        uint32_t& bits = theprogram->interfaceinfo->textinserterflags;
        bits = inserterkind::Tag;
        QCOMPARE(ins->UpdateToolbar(toolbarflag::Show), 0);
        QVERIFY(ins->toolbar);
        QCOMPARE(ins->toolbar->objectName(), QStringLiteral("TagInserterMenuSPX"));
        QCOMPARE(ins->toolbar->windowTitle(), QStringLiteral("Tag Inserter"));
        QCOMPARE(ins->toolbar->parent(), &services->window);
        QCOMPARE(InserterOfToolbar(ins->toolbar), ins);
        QCOMPARE(services->layoutloads, 1);
        // The menu's items wait for its first show.
        QCOMPARE(DumpButtons(ins->toolbar), QStringLiteral("M [] 0"));
        QCOMPARE(DumpToolbar(ins->toolbar), QStringLiteral("M\n  first [first] *"));

        Write("tag.txt", Wrap("<tag menu=\"M\" caption=\"second\"/>"));
        QToolBar* first = ins->toolbar;
        bits = 0;
        QCOMPARE(ins->UpdateToolbar(toolbarflag::Show), 0);  // bit clear: hidden
        QVERIFY(ins->toolbar->isHidden());
        bits = inserterkind::Tag;
        QCOMPARE(ins->UpdateToolbar(toolbarflag::Show | toolbarflag::NoLayoutReload), 0);
        QCOMPARE(ins->toolbar, first);
        QVERIFY(!ins->toolbar->isHidden());
        QCOMPARE(DumpToolbar(ins->toolbar), QStringLiteral("M\n  first [first] *"));

        // The rebuild keeps the bits whatever the toolbar's going does, and saves the layout first.
        QPointer<QToolBar> old = ins->toolbar;
        ins->UpdateToolbar(toolbarflag::Destroy);
        QVERIFY(!ins->toolbar);
        QCOMPARE(bits, uint32_t(inserterkind::Tag));
        QCOMPARE(services->layoutsaves, 1);
        QVERIFY(!services->window.findChild<QToolBar*>(QStringLiteral("TagInserterMenuSPX")) ||
                services->window.findChild<QToolBar*>(QStringLiteral("TagInserterMenuSPX")) != old);
        QTRY_VERIFY(old.isNull());
        QCOMPARE(ins->UpdateToolbar(toolbarflag::Show), 0);
        QCOMPARE(DumpToolbar(ins->toolbar), QStringLiteral("M\n  second [second] *"));
        // Its items call the window's handlers, and the close button counts as the user's close.
        ins->toolbar->actions().last()->trigger();
        QVERIFY(ins->toolbar->isHidden());
    }

    // The files of the toolbars that will show, read ahead on threads of their own: the build takes
    // what was read when the inserter still names that file, reads a file named since itself, reports a
    // failure as it does for its own read, and a rebuild reads the file again.
    void readAhead_data() {
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QString>("menus");
        QTest::newRow("the same file") << false << false << QStringLiteral("M\n  first [first] *");
        QTest::newRow("another file named since") << true << false << QStringLiteral("N\n  other [other] *");
        QTest::newRow("a broken file") << false << true << QString();
    }
    void readAhead() {
        QFETCH(bool, renamed);
        QFETCH(bool, broken);
        QFETCH(QString, menus);
        inserterclass* ins = Tag();
        const QString path = Write("tag.txt", broken ? Wrap("<tag menu=\"M\" caption=\"a\">\n<tag/>")
                                                     : Wrap("<tag menu=\"M\" caption=\"first\"/>"));
        ins->configfile = StrStoreW(path);
        uint32_t& bits = theprogram->interfaceinfo->textinserterflags;
        bits = inserterkind::Tag;
        // Only the shown toolbars' files are read.
        QCOMPARE(ReadShownInserterConfigurationsAhead(theprogram->volatileinfo->inserters.get(), bits), 1);
        QVERIFY(!ins->items);
        if (renamed) ins->configfile = StrStoreW(Write("other.txt", Wrap("<tag menu=\"N\" caption=\"other\"/>")));
        ScriptedDialogs dialogs;
        if (broken)
            dialogs.answerIf(
                [&](const platform::DialogRequest& r) {
                    return r.caption == QLatin1String("Tagsmith: Failed to Load Inserter Configuration") &&
                           r.text.contains(path) && r.text.contains(QStringLiteral("near/on line 5"));
                },
                platform::DialogAnswer{platform::IDOK, std::nullopt, std::nullopt}, QStringLiteral("the load failure"));
        QCOMPARE(ins->UpdateToolbar(toolbarflag::Show), 0);
        QVERIFY(dialogs.allUsed());
        if (broken) {
            QVERIFY(!ins->toolbar);
            QCOMPARE(bits, 0u);
            return;
        }
        QVERIFY(ins->toolbar);
        QCOMPARE(DumpToolbar(ins->toolbar), menus);
        // The read ahead counted once: a rebuild reads the file as it is now.
        Write(renamed ? "other.txt" : "tag.txt", Wrap("<tag menu=\"R\" caption=\"again\"/>"));
        ins->UpdateToolbar(toolbarflag::Destroy);
        QCOMPARE(ins->UpdateToolbar(toolbarflag::Show), 0);
        QCOMPARE(DumpToolbar(ins->toolbar), QStringLiteral("R\n  again [again] *"));
        // Nothing is read ahead once items are loaded.
        QCOMPARE(ReadShownInserterConfigurationsAhead(theprogram->volatileinfo->inserters.get(), bits), 0);
    }

    // A file that fails to load while the bit is set: the bit goes first, one box names the file and
    // the line, the menu checks follow; the other inserters go on; the file stays as it was.
    void loadFailureReportedOnce() {
        const QString path = Write("broken.txt", Wrap("<tag menu=\"M\" caption=\"a\">\n<tag/>"));
        const QByteArray before = Digest(path);
        {
            std::unique_ptr<PointerArrayManagerW> list;
            ErrorStoreW err;
            StrStoreW text;
            const int result = LoadInserterConfiguration(list, path, &err, 0);
            err.getErrorString(text);
            QVERIFY2(result == -2, qPrintable(QString::number(result) + u' ' + text.toQString()));
        }
        inserterclass* ins = Tag();
        ins->configfile = StrStoreW(path);
        inserterclass* css = FindInserterByKind(theprogram->volatileinfo->inserters.get(), inserterkind::CSS, 1);
        css->configfile = StrStoreW(Write("css.txt", Wrap("<tag menu=\"P\" caption=\"margin\"/>")));
        theprogram->interfaceinfo->textinserterflags = inserterkind::Tag | inserterkind::CSS;
        ScriptedDialogs dialogs;
        dialogs.answerIf(
            [&](const platform::DialogRequest& r) {
                return r.caption == QLatin1String("Tagsmith: Failed to Load Inserter Configuration") &&
                       r.instruction == QLatin1String("Error loading inserter configuration file.") &&
                       r.text.startsWith(QStringLiteral("Failed to load inserter configuration file \"") + path +
                                         QStringLiteral("\". Make sure that the file exists and that it is in the "
                                                        "correct format.\n\nError(s): ")) &&
                       r.text.contains(QStringLiteral("near/on line 5")) && r.icon == 0x10;
            },
            platform::DialogAnswer{platform::IDOK, std::nullopt, std::nullopt}, QStringLiteral("the load failure"));
        QCOMPARE(SetInserterFileNames(theprogram->volatileinfo->inserters.get(), kInserterUpdateToolbars), 0);
        QVERIFY(dialogs.allUsed());
        QVERIFY(!ins->toolbar);
        QCOMPARE(theprogram->interfaceinfo->textinserterflags, uint32_t(inserterkind::CSS));
        QCOMPARE(services->menuchecks, 1);
        QVERIFY(css->toolbar && !css->toolbar->isHidden());
        // The next round shows nothing again.
        QCOMPARE(SetInserterFileNames(theprogram->volatileinfo->inserters.get(), kInserterUpdateToolbars), 0);
        QCOMPARE(Digest(path), before);
    }

    // The five shipped files read whole and give menus, each with its edit, reload and hide items.
    void shippedFilesLoad() {
        for (uint32_t i = 0; i < theprogram->volatileinfo->inserters->count; ++i) {
            auto* ins = theprogram->volatileinfo->inserters->item<inserterclass>(int32_t(i));
            const QString shipped = qEnvironmentVariable("QUORIN_PROGRAM_DIR") + u'/' + QString::fromUtf16(ins->DefaultFileName());
            std::unique_ptr<PointerArrayManagerW> list;
            ErrorStoreW err;
            StrStoreW text;
            const int result = LoadInserterConfiguration(list, shipped, &err, 0);
            err.getErrorString(text);
            QVERIFY2(result == 0, qPrintable(shipped + u' ' + text.toQString()));
            QVERIFY2(list->count > 8, qPrintable(shipped));
            QToolBar bar;
            QCOMPARE(BuildInserterMenu(&bar, list.get()), 0);
            int commands = 0, hides = 0, separators = 0;
            for (uint32_t k = 0; k < list->count; ++k) {
                const auto* t = list->item<ticlass>(int32_t(k));
                commands += t->command == ticommand::Edit || t->command == ticommand::Reload;
                hides += (t->flags & tiflag::HidesInserter) != 0;
                separators += (t->flags & tiflag::Separator) != 0;
                // Every item that inserts has a text and a hint of its own.
                if (!(t->flags & (tiflag::Separator | tiflag::HidesInserter)) && t->command == 0 &&
                    t->caption.getStringLength() > 0)
                    QVERIFY2(t->inserttext.getStringLength() > 0 && t->hint.getStringLength() > 0,
                             qPrintable(t->caption.toQString()));
            }
            QCOMPARE(commands, 2);
            QCOMPARE(hides, 1);
            QVERIFY(separators > 0);
            // The copy in the per-user data folder is the shipped one.
            QCOMPARE(Digest(ins->configfile.toQString()), Digest(shipped));
        }
    }
};

QTEST_MAIN(InsertersTest)
#include "test_inserters.moc"
