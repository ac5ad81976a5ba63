// The Tags menu and the inserter toolbars on the real window (offscreen): each item's texts around the
// selection of a real edit view with the caret where it belongs, as one undoable change; read-only
// documents and a focus outside the editors; the upper-case option; the strong/em keys; the colour; the
// split of an inserter item's text; the inserter toolbars shown, hidden, closed and their layout kept.
// A picture of the window with an inserter toolbar and the Tags menu open goes to build/artefacts.
#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditView.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "TagItems.h"
#include "fileinfoclass.h"
#include "inserterclass.h"
#include "tabinfoclass.h"
#include "../support/ShippedWindow.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using platform::DialogAnswer;
using platform::ScriptedDialogs;

namespace {

constexpr uint32_t kUpperCase = 0x400;       // configflags40
constexpr uint32_t kStrongEm = 0x4000000;    // interfaceclass flags3
const QString kXhtml = QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">\r\n");

// "|" marks the caret and "[" "]" the selection (anchor at "[" when the caret is at "]", and the other
// way round for "]...[" ); the text without the marks and the offsets.
struct Marked {
    QString text;
    int64_t anchor = 0, caret = 0;
};
Marked Parse(QString s) {
    Marked m;
    const qsizetype open = s.indexOf(u'['), close = s.indexOf(u']'), bar = s.indexOf(u'|');
    if (bar >= 0) {
        m.anchor = m.caret = bar;
        s.remove(bar, 1);
    } else if (open >= 0 && close >= 0) {
        const qsizetype first = std::min(open, close);
        const qsizetype second = std::max(open, close) - 1;
        s.remove(std::max(open, close), 1);
        s.remove(first, 1);
        // "[...]" caret at the end; "]...[" caret at the start.
        m.anchor = open < close ? first : second;
        m.caret = open < close ? second : first;
    }
    m.text = s;
    return m;
}
QString Mark(const QString& text, int64_t anchor, int64_t caret) {
    QString s = text;
    if (anchor == caret) return s.insert(qsizetype(caret), u'|');
    const int64_t from = std::min(anchor, caret), to = std::max(anchor, caret);
    const bool forward = caret == to;
    s.insert(qsizetype(to), forward ? u']' : u'[');
    s.insert(qsizetype(from), forward ? u'[' : u']');
    return s;
}

// A menu as lines: caption, hint, picture, the item it refers to, its submenus indented.
QString DumpInserterMenu(const QMenu* menu, int depth = 0) {
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out << QString(depth * 2, u' ') + u'-';
            continue;
        }
        out << QStringLiteral("%1%2 [%3] %4 %5")
                   .arg(QString(depth * 2, u' '), a->text(), a->statusTip(),
                        a->icon().isNull() ? QStringLiteral("-") : QStringLiteral("icon"))
                   .arg(quintptr(InserterItemOf(a)));
        if (a->menu()) out << DumpInserterMenu(a->menu(), depth + 1);
    }
    return out.join(u'\n');
}

} // namespace

class TagsMenuTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<TQuorinQEForm> form;
    fileinfoclass* doc = nullptr;

    platform::EditView* View() const { return form->LMDEdit1; }
    platform::EditDocument* Text() const { return doc->editdocument.get(); }
    QString Shown() const {
        int64_t a = 0, c = 0;
        View()->selectionOffsets(a, c);
        return Mark(Text()->text(), a, c);
    }
    void Open(const QString& marked) {
        const Marked m = Parse(marked);
        const QString path = dir.filePath(QStringLiteral("page.html"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(m.text.toUtf8());
        f.close();
        const StrStoreW name(path);
        fileinfoclass* opened = nullptr;
        AddNewFileTabParmClass parms;
        parms.filename = name.getString();
        parms.flags = 0x400;
        parms.result = &opened;
        QCOMPARE(form->AddNewFileTab(&parms), 0);
        QVERIFY(opened);
        doc = opened;
        QCOMPARE(View()->editDocument(), Text());
        QCOMPARE(Text()->text(), m.text);
        View()->setFocus();
        QTRY_VERIFY(form->GetFocusedEditView(TQuorinQEForm::kFocusedDocumentView) == View());
        View()->setSelectionOffsets(m.anchor, m.caret);
    }
    void Trigger(const QString& name) {
        QAction* a = form->actions->action(name);
        QVERIFY2(a, qPrintable(name));
        QVERIFY2(a->isEnabled(), qPrintable(name));
        a->trigger();
    }
    // The focus in a control of the window that is not an editor.
    void FocusElsewhere() {
        auto* other = new QLineEdit(form.get());
        other->show();
        other->setFocus();
        QTRY_VERIFY(!form->GetFocusedEditView(TQuorinQEForm::kFocusedDocumentView));
    }
    // A top-level menu of an inserter toolbar opened below its button and closed again, as a user
    // glancing into it.
    QMenu* Opened(QToolBar* bar, int index) {
        QAction* a = bar->actions().value(index);
        if (!a || !a->menu()) return nullptr;
        QWidget* button = bar->widgetForAction(a);
        a->menu()->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
        if (!QTest::qWaitFor([&] { return a->menu()->isVisible(); })) return nullptr;
        a->menu()->hide();
        return a->menu();
    }
    inserterclass* Inserter(int32_t kind) {
        return FindInserterByKind(theprogram->volatileinfo->inserters.get(), kind, 1);
    }
    QString Write(const QString& name, const QString& tags) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        f.write((QStringLiteral("<quorintaginserterconfiguration version=\"1\">\n") + tags +
                 QStringLiteral("\n</quorintaginserterconfiguration>\n"))
                    .toUtf8());
        return path;
    }

private slots:
    void init() {
        QVERIFY(dir.isValid());
        form = testsupport::NewShippedWindow([] { theprogram->interfaceinfo->textinserterflags = 0; });
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
    }
    void cleanup() {
        testsupport::CloseShippedWindow(form);
        doc = nullptr;
    }

    // Items on a real edit view: the text and where the caret and selection end up; one undo brings
    // the text back.
    void items_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("upper");
        QTest::addRow("bold, no selection: caret between") << "TagsBold" << "a|b" << "a<b>|</b>b" << false;
        QTest::addRow("bold wraps a forward selection") << "TagsBold" << "x[word]y" << "x<b>[word]</b>y" << false;
        QTest::addRow("bold wraps a backward selection") << "TagsBold" << "x]word[y" << "x<b>]word[</b>y" << false;
        QTest::addRow("upper-case option") << "TagsBold" << "[w]" << "<B>[w]</B>" << true;
        QTest::addRow("upper-case: XHTML stays lower") << "TagsBold" << kXhtml + "[w]" << kXhtml + "<b>[w]</b>" << true;
        QTest::addRow("entities never upper-cased") << "TagsEntitiesSpace" << "a|" << "a&nbsp;|" << true;
        QTest::addRow("paragraph wraps the line break too")
            << "TagsParagraph" << "[line\r\n]next" << "<p>[line\r\n]</p>next" << false;
        QTest::addRow("break replaces the selection") << "TagsBreak" << "a[sel]b" << "a<br>|b" << false;
        QTest::addRow("break in XHTML") << "TagsBreak" << kXhtml + "|" << kXhtml + "<br />|" << false;
        QTest::addRow("break and new line") << "TagsBreakAndNewline" << "a|" << "a<br>\r\n|" << false;
        QTest::addRow("keywords: new line between the texts")
            << "TagsMetaKeywords" << "|" << "<meta name=\"keywords\" content=\"\r\n|\">" << false;
        QTest::addRow("keywords wrap: the selection follows the new line")
            << "TagsMetaKeywords" << "[k]" << "<meta name=\"keywords\" content=\"\r\n[k]\">" << false;
        QTest::addRow("image in XHTML") << "TagsMediaIMG" << kXhtml + "|" << kXhtml + "<img src=\"|\" alt=\"\" />" << false;
        QTest::addRow("link") << "TagsA" << "[here]" << "<a href=\"[here]\"></a>" << false;
        QTest::addRow("comment") << "TagsComment" << "[c]" << "<!-- [c] -->" << false;
        QTest::addRow("start tag") << "TagsStartTag" << "[td]" << "<[td]>" << false;
        QTest::addRow("doctype: never upper-cased, new line")
            << "TagsHTML401Strict" << "|"
            << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\r\n|"
            << true;
        QTest::addRow("WML prologue: two insertions")
            << "TagsWMLPrologue" << "|"
            << "<?xml version=\"1.0\"?>\r\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.2//EN\" "
               "\"http://www.wapforum.org/DTD/wml12.dtd\">\r\n|"
            << false;
        QTest::addRow("heading") << "TagsHeadingsH3" << "[t]" << "<h3>[t]</h3>" << false;
    }
    void items() {
        QFETCH(QString, item);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, upper);
        if (upper) theprogram->prgconfig->configflags40 |= kUpperCase;
        Open(before);
        Trigger(item);
        QCOMPARE(Shown(), after);
        // One change: one undo gives the text back.
        if (item != QLatin1String("TagsWMLPrologue")) {
            Text()->undo();
            QCOMPARE(Text()->text(), Parse(before).text);
        }
    }

    // InsertTagPair itself: an end text with a line break leaves a selected trailing line break behind
    // it, a start text with one leaves the selection's leading blanks in front; "\r\n" is one new line;
    // the unindent flag; null texts.
    void insertTagPair_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addRow("end with CR: trailing line break stays out")
            << "<li>" << "</li>\r" << 2 << "[item\r\n]" << "<li>[item]</li>\r\n\r\n";
        QTest::addRow("start with CR: leading blanks stay out")
            << "<div>\r" << "</div>" << 2 << "[  text]" << "  <div>\r\n[text]</div>";
        QTest::addRow("CR LF is one new line") << "a\r\nb" << "" << 2 << "|" << "a\r\nb|";
        QTest::addRow("tab through the tab command") << "\tx" << "" << 2 << "|" << "\tx|";
        QTest::addRow("unindent after the new line")
            << "\t<ul>" << "" << (2 | tagflag::NewLine | tagflag::Unindent) << "|" << "\t<ul>\r\n|";
        QTest::addRow("null texts") << QString() << QString() << 0 << "a|" << "a|";
    }
    void insertTagPair() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, flags);
        QFETCH(QString, before);
        QFETCH(QString, after);
        Open(before);
        View()->setAutoIndent(flags & tagflag::Unindent);
        // The tab command indents as the view is set: here by whole tabs, so the rows can show one.
        View()->setIndentationsUseTabs(true);
        View()->setIndentationWidth(0);
        QCOMPARE(form->InsertTagPair(start, end, flags), 0);
        QCOMPARE(Shown(), after);
    }

    // A read-only document shows the box and keeps its text (the date items too); without an editor
    // with the focus nothing happens.
    void refusals() {
        Open(QStringLiteral("a|"));
        Text()->setReadOnly(true);
        {
            ScriptedDialogs dialogs;
            dialogs.answerIf(QStringLiteral("Document is read only. Cannot insert text."), platform::IDOK);
            dialogs.answerIf(QStringLiteral("Document is read only. Cannot insert text."), platform::IDOK);
            QCOMPARE(form->InsertTagPair(QStringLiteral("<b>"), QStringLiteral("</b>"), 0), 1);
            QAction* date = form->actions->action(QStringLiteral("TagsDateTimeTimeDate"));
            date->trigger();
            QVERIFY(dialogs.allUsed());
            QCOMPARE(dialogs.seen().at(0).caption, QStringLiteral("Tagsmith: Read Only"));
            QCOMPARE(dialogs.seen().at(0).instruction, QStringLiteral("Can't insert text."));
        }
        QCOMPARE(Text()->text(), QStringLiteral("a"));
        Text()->setReadOnly(false);
        FocusElsewhere();
        QCOMPARE(form->InsertTagPair(QStringLiteral("<b>"), QStringLiteral("</b>"), 0), 0);
        QCOMPARE(Text()->text(), QStringLiteral("a"));
    }

    // The Tags menu's keys, and Ctrl+B / Ctrl+I moving to strong and em with the option.
    void keys() {
        const auto keys = [this](const char* name) {
            return form->actions->action(QString::fromLatin1(name))->shortcut().toString(QKeySequence::PortableText);
        };
        theprogram->interfaceinfo->flags3 &= ~kStrongEm;
        form->UpdateInterface(uiflag::Shortcuts);
        QCOMPARE(keys("TagsParagraph"), QStringLiteral("Alt+P"));
        QCOMPARE(keys("TagsHeadingsH1"), QStringLiteral("Alt+1"));
        QCOMPARE(keys("TagsHeadingsH6"), QStringLiteral("Alt+6"));
        QCOMPARE(keys("TagsListsUL"), QStringLiteral("Ctrl+Alt+U"));
        QCOMPARE(keys("TagsColor"), QStringLiteral("Alt+I"));
        QCOMPARE(keys("TagsStartTag"), QStringLiteral("Alt+,"));
        QCOMPARE(keys("TagsBold"), QStringLiteral("Ctrl+B"));
        QCOMPARE(keys("TagsTextSTRONG"), QString());
        theprogram->interfaceinfo->flags3 |= kStrongEm;
        form->UpdateInterface(uiflag::Shortcuts);
        QCOMPARE(keys("TagsBold"), QString());
        QCOMPARE(keys("TagsItalic"), QString());
        QCOMPARE(keys("TagsTextSTRONG"), QStringLiteral("Ctrl+B"));
        QCOMPARE(keys("TagsTextEM"), QStringLiteral("Ctrl+I"));
        form->SetMenuHints();
        QCOMPARE(form->actions->action(QStringLiteral("TagsTextSTRONG"))->statusTip(),
                 QStringLiteral("Emphasize text strongly. (%1)").arg(QKeySequence(QStringLiteral("Ctrl+B")).toString(QKeySequence::NativeText)));
        // Typed in the editor, the keys reach the window's commands.
        Open(QStringLiteral("[w]"));
        QTest::keyClick(View()->focusWidget() ? View()->focusWidget() : View(), Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(Shown(), QStringLiteral("<strong>[w]</strong>"));
        View()->setSelectionOffsets(8, 9);
        QTest::keyClick(View()->focusWidget() ? View()->focusWidget() : View(), Qt::Key_P, Qt::AltModifier);
        QCOMPARE(Shown(), QStringLiteral("<strong><p>[w]</p></strong>"));
    }

    // Insert Color through the colour dialog; the upper-case option reaches its digits; Cancel inserts
    // nothing.
    void colour() {
        Open(QStringLiteral("|"));
        {
            ScriptedDialogs dialogs;
            DialogAnswer ok;
            ok.button = platform::IDOK;
            ok.inputText = QStringLiteral("#ff8000");
            dialogs.answer(ok);
            dialogs.answer(platform::IDCANCEL);
            Trigger(QStringLiteral("TagsColor"));
            Trigger(QStringLiteral("TagsColor"));
            QCOMPARE(dialogs.seen().at(1).inputText, QStringLiteral("#ff8000")); // the last colour is kept
        }
        QCOMPARE(Shown(), QStringLiteral("#ff8000|"));
        theprogram->prgconfig->configflags40 |= kUpperCase;
        QCOMPARE(FormatColourValue(QColor(255, 128, 0)), QStringLiteral("#ff8000"));
        form->InsertTagPair(FormatColourValue(QColor(255, 128, 0)), QString(), 0);
        QCOMPARE(Shown(), QStringLiteral("#ff8000#FF8000|"));
    }

    // An inserter item's text split for InsertTagPair.
    void inserterInsertion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("itemflags");
        QTest::addColumn<bool>("xhtml");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("flags");
        QTest::addRow("no bar") << "<hr>" << 0 << false << "<hr>" << "" << 0;
        QTest::addRow("bar") << "<li>|</li>" << 0 << false << "<li>" << "</li>" << 0;
        QTest::addRow("split at the first bar") << "a|b|c" << 0 << false << "a" << "b|c" << 0;
        QTest::addRow("tab bar CR backspace loses the backspace")
            << "<ul>\t|\r\b</ul>" << 0 << false << "<ul>\t" << "\r</ul>" << 0;
        QTest::addRow("XHTML form without a bar") << "<hr>" << 0x40 << true << "<hr />" << "" << 0;
        QTest::addRow("XHTML form: the end's last >") << "<img src=\"|\" alt=\"\">" << 0x40 << true
                                                      << "<img src=\"" << "\" alt=\"\" />" << 0;
        QTest::addRow("XHTML form: end without >, start's last >") << "<br>|x" << 0x40 << true << "<br />" << "x" << 0;
        QTest::addRow("XHTML form in HTML: unchanged") << "<hr>" << 0x40 << false << "<hr>" << "" << 0;
        QTest::addRow("keep case in XHTML only") << "x" << 0x20 << true << "x" << "" << 2;
        QTest::addRow("keep case in XHTML: not in HTML") << "x" << 0x20 << false << "x" << "" << 0;
        QTest::addRow("flags masked to new line and keep case") << "x" << (0xff & ~0x40) << false << "x" << "" << 3;
    }
    void inserterInsertion() {
        QFETCH(QString, text);
        QFETCH(int, itemflags);
        QFETCH(bool, xhtml);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, flags);
        const TagInsertion got = BuildInserterInsertion(text, itemflags, xhtml);
        QCOMPARE(got.start, start);
        QCOMPARE(got.end, end);
        QCOMPARE(got.flags, flags);
    }

    // The inserter toolbars from the View menu: one toggled, all, none; an item clicked inserts around
    // the selection; its hover shows the hint in the caption; the close button clears the bit; the
    // hide item hides; the reload item rebuilds from the file after its menu closed.
    void inserterToolbars() {
        inserterclass* tag = Inserter(inserterkind::Tag);
        tag->configfile = StrStoreW(Write(QStringLiteral("tag.txt"),
                                          QStringLiteral("<tag menu=\"Lists\" caption=\"li\" inserttext=\"&lt;li&gt;|&lt;/li&gt;\" hint=\"A list item.\"/>\n"
                                                         "<tag menu=\"Lists\" caption=\"Reload\" command=\"2\"/>\n"
                                                         "<tag menu=\"Lists\" caption=\"Hide\" flags=\"8\"/>")));
        for (int32_t kind : {inserterkind::CSS, inserterkind::PHP, inserterkind::User, inserterkind::JavaScript})
            Inserter(kind)->configfile = StrStoreW(Write(QStringLiteral("k%1.txt").arg(kind), QStringLiteral("<tag menu=\"M\" caption=\"x\"/>")));
        uint32_t& bits = theprogram->interfaceinfo->textinserterflags;
        Trigger(QStringLiteral("ViewTagInserter"));
        QCOMPARE(bits, uint32_t(inserterkind::Tag));
        QVERIFY(tag->toolbar && tag->toolbar->isVisible());
        QCOMPARE(form->findChild<QToolBar*>(QStringLiteral("TagInserterMenuSPX")), tag->toolbar);
        form->ViewInsertersPopup();
        QVERIFY(form->actions->action(QStringLiteral("ViewTagInserter"))->isChecked());
        QVERIFY(!form->actions->action(QStringLiteral("ViewCSSInserter"))->isChecked());

        // Clicked with a selection in the editor: wrapped.
        Open(QStringLiteral("[one]"));
        QMenu* lists = Opened(tag->toolbar, 0);
        QVERIFY(lists);
        QAction* li = lists->actions().at(0);
        emit lists->hovered(li);
        QCOMPARE(tag->toolbar->windowTitle(), QStringLiteral("A list item."));
        li->trigger();
        QCOMPARE(Shown(), QStringLiteral("<li>[one]</li>"));
        QCOMPARE(tag->toolbar->windowTitle(), QStringLiteral("Tag Inserter"));
        // With the focus outside the editors nothing is inserted, the caption is still put back.
        emit lists->hovered(li);
        FocusElsewhere();
        li->trigger();
        QCOMPARE(Text()->text(), QStringLiteral("<li>one</li>"));
        QCOMPARE(tag->toolbar->windowTitle(), QStringLiteral("Tag Inserter"));

        // All adds the missing ones, None hides all.
        Trigger(QStringLiteral("ViewInsertersAll"));
        QCOMPARE(bits & 0x7003u, 0x7003u);
        for (int32_t kind : {inserterkind::Tag, inserterkind::CSS, inserterkind::PHP, inserterkind::User, inserterkind::JavaScript})
            QVERIFY(Inserter(kind)->toolbar && Inserter(kind)->toolbar->isVisible());
        // Each on a row of its own, every menu of it in view (none behind a row's extension button).
        QSet<int> rows;
        for (int32_t kind : {inserterkind::Tag, inserterkind::CSS, inserterkind::PHP, inserterkind::User, inserterkind::JavaScript}) {
            QToolBar* bar = Inserter(kind)->toolbar;
            QVERIFY(form->toolBarBreak(bar));
            QTRY_VERIFY(bar->width() >= bar->sizeHint().width());
            rows.insert(bar->y());
        }
        QCOMPARE(rows.size(), 5);
        Trigger(QStringLiteral("ViewInsertersNone"));
        QCOMPARE(bits & 0x7003u, 0u);
        for (int32_t kind : {inserterkind::Tag, inserterkind::CSS, inserterkind::PHP, inserterkind::User, inserterkind::JavaScript})
            QVERIFY(Inserter(kind)->toolbar && !Inserter(kind)->toolbar->isVisible());

        // The close button: the bit goes, the View menu shows no check.
        Trigger(QStringLiteral("ViewTagInserter"));
        QVERIFY(tag->toolbar->isVisible());
        tag->toolbar->actions().last()->trigger();
        QVERIFY(!tag->toolbar->isVisible());
        QCOMPARE(bits & uint32_t(inserterkind::Tag), 0u);
        form->ViewInsertersPopup();
        QVERIFY(!form->actions->action(QStringLiteral("ViewTagInserter"))->isChecked());

        // The hide item; the reload item rebuilds from the file once its click is over.
        Trigger(QStringLiteral("ViewTagInserter"));
        tag->toolbar->actions().first()->menu()->actions().at(2)->trigger();
        QVERIFY(!tag->toolbar->isVisible());
        QCOMPARE(bits & uint32_t(inserterkind::Tag), 0u);
        Trigger(QStringLiteral("ViewTagInserter"));
        QPointer<QToolBar> before = tag->toolbar;
        Write(QStringLiteral("tag.txt"), QStringLiteral("<tag menu=\"Other\" caption=\"new\"/>"));
        tag->toolbar->actions().first()->menu()->actions().at(1)->trigger();
        QCOMPARE(tag->toolbar, before.data()); // not while its own item runs
        QTRY_VERIFY(tag->toolbar && tag->toolbar != before.data());
        QCOMPARE(tag->toolbar->actions().first()->text(), QStringLiteral("Other"));
        QMenu* other = Opened(tag->toolbar, 0);
        QVERIFY(other);
        QCOMPARE(other->actions().size(), 1);
        QCOMPARE(other->actions().at(0)->text(), QStringLiteral("new"));
        QTRY_VERIFY(before.isNull());
    }

    // The shipped Tag Inserter once the window is up: each menu, opened, holds what a menu built whole
    // from the same items holds (captions, hints, pictures, submenus, the items they refer to), and an
    // item of an opened menu wraps the selection.
    void shippedInserterMenusOpened() {
        theprogram->interfaceinfo->textinserterflags = inserterkind::Tag;
        SetInserterFileNames(theprogram->volatileinfo->inserters.get(), kInserterUpdateToolbars);
        inserterclass* tag = Inserter(inserterkind::Tag);
        QVERIFY(tag->toolbar && tag->toolbar->isVisible() && tag->items);
        QToolBar whole;
        QCOMPARE(BuildInserterMenu(&whole, tag->items.get()), 0);
        const QList<QAction*> shown = tag->toolbar->actions();
        const QList<QAction*> built = whole.actions();
        // The close button comes last on the window's toolbar only.
        QCOMPARE(shown.size(), built.size() + 1);
        QStringList captions;
        for (int i = 0; i < built.size(); ++i) {
            QCOMPARE(shown[i]->text(), built[i]->text());
            QCOMPARE(shown[i]->statusTip(), built[i]->statusTip());
            QCOMPARE(InserterItemOf(shown[i]), InserterItemOf(built[i]));
            captions << shown[i]->text();
        }
        QVERIFY2(captions.contains(QStringLiteral("&Text")) && captions.contains(QStringLiteral("T&ables")),
                 qPrintable(captions.join(u',')));
        for (int i = 0; i < built.size(); ++i) {
            QMenu* menu = Opened(tag->toolbar, i);
            QVERIFY2(menu, qPrintable(captions[i]));
            QCOMPARE(DumpInserterMenu(menu), DumpInserterMenu(built[i]->menu()));
        }
        // Text > Phrase > <strong> around the selection.
        Open(QStringLiteral("<p>[text]</p>"));
        QMenu* text = tag->toolbar->actions().at(int(captions.indexOf(QStringLiteral("&Text"))))->menu();
        QAction* strong = nullptr;
        for (QAction* a : text->actions())
            if (a->menu() && a->text() == QLatin1String("&Phrase"))
                for (QAction* b : a->menu()->actions())
                    if (b->text() == QLatin1String("<&strong>")) strong = b;
        QVERIFY(strong);
        // As it shows, kept as a picture.
        QWidget* button = tag->toolbar->widgetForAction(text->menuAction());
        QVERIFY(button);
        text->popup(button->mapToGlobal(QPoint(0, button->height())));
        QTRY_VERIFY(text->isVisible());
        const QString folder = qEnvironmentVariable("QUORIN_BINARY_DIR") + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        QVERIFY(text->grab().save(folder + QStringLiteral("/tag-inserter-text-menu.png")));
        text->hide();
        strong->trigger();
        QCOMPARE(Shown(), QStringLiteral("<p><strong>[text]</strong></p>"));
    }

    // With upper-case tags on, the shipped Tag Inserter writes lower case into an XHTML document, as the
    // Tags menu does there: Text > <br> and <hr> go in as "<br />" and "<hr />", and no item that inserts
    // a tag leaves its case to the option in XHTML.
    void shippedInserterKeepsXhtmlCase() {
        theprogram->prgconfig->configflags40 |= kUpperCase;
        theprogram->interfaceinfo->textinserterflags = inserterkind::Tag;
        SetInserterFileNames(theprogram->volatileinfo->inserters.get(), kInserterUpdateToolbars);
        inserterclass* tag = Inserter(inserterkind::Tag);
        QVERIFY(tag->toolbar && tag->items);
        QStringList uppercased;
        for (int32_t i = 0; i < int32_t(tag->items->slotsInUse()); ++i) {
            const ticlass* item = tag->items->item<ticlass>(i);
            if (!item || !item->inserttext.toQString().startsWith(u'<')) continue;
            if (!(BuildInserterInsertion(item->inserttext.toQString(), item->flags, true).flags & tagflag::KeepCase))
                uppercased << item->caption.toQString();
        }
        QVERIFY2(uppercased.isEmpty(), qPrintable(uppercased.join(u',')));

        Open(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n<p>[]</p>"));
        QMenu* text = nullptr;
        for (QAction* a : tag->toolbar->actions())
            if (a->menu() && a->text() == QLatin1String("&Text")) text = a->menu();
        QVERIFY(text);
        QVERIFY(Opened(tag->toolbar, int(tag->toolbar->actions().indexOf(text->menuAction()))));
        for (const char* caption : {"<&br>", "<h&r>"}) {
            QAction* item = nullptr;
            for (QAction* a : text->actions())
                if (a->text() == QLatin1String(caption)) item = a;
            QVERIFY2(item, caption);
            item->trigger();
        }
        QVERIFY2(Text()->text().endsWith(QStringLiteral("<p><br /><hr /></p>")), qPrintable(Text()->text()));
        theprogram->prgconfig->configflags40 &= ~kUpperCase;
    }

    // Every shipped inserter file, not only the Tag Inserter's: with upper-case tags on, no item that
    // inserts markup leaves its case to the option in an XHTML document. The User Inserter's note paragraph
    // then goes into an XHTML page as it is written.
    void everyShippedInserterKeepsXhtmlCase() {
        static const QRegularExpression markup(QStringLiteral("<[A-Za-z/!?]"));
        QStringList uppercased;
        int markupItems = 0;
        for (int32_t kind : {inserterkind::Tag, inserterkind::CSS, inserterkind::User, inserterkind::JavaScript,
                             inserterkind::PHP}) {
            const inserterclass* ins = Inserter(kind);
            QVERIFY(ins);
            const QString shipped =
                qEnvironmentVariable("QUORIN_PROGRAM_DIR") + u'/' + QString::fromUtf16(ins->DefaultFileName());
            std::unique_ptr<PointerArrayManagerW> list;
            ErrorStoreW err;
            QCOMPARE(LoadInserterConfiguration(list, shipped, &err, 0), 0);
            for (int32_t i = 0; i < int32_t(list->slotsInUse()); ++i) {
                const ticlass* item = list->item<ticlass>(i);
                if (!item || item->command != 0 || !item->inserttext.toQString().contains(markup)) continue;
                ++markupItems;
                if (!(BuildInserterInsertion(item->inserttext.toQString(), item->flags, true).flags & tagflag::KeepCase))
                    uppercased << QFileInfo(shipped).fileName() + u':' + item->caption.toQString();
            }
        }
        QVERIFY(markupItems > 100);
        QVERIFY2(uppercased.isEmpty(), qPrintable(uppercased.join(u',')));

        theprogram->prgconfig->configflags40 |= kUpperCase;
        theprogram->interfaceinfo->textinserterflags = inserterkind::User;
        SetInserterFileNames(theprogram->volatileinfo->inserters.get(), kInserterUpdateToolbars);
        inserterclass* user = Inserter(inserterkind::User);
        QVERIFY(user->toolbar && user->items);
        Open(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n<div>[]</div>"));
        QMenu* mine = nullptr;
        for (QAction* a : user->toolbar->actions())
            if (a->menu() && a->text() == QLatin1String("&My Items")) mine = a->menu();
        QVERIFY(mine);
        QVERIFY(Opened(user->toolbar, int(user->toolbar->actions().indexOf(mine->menuAction()))));
        QAction* note = nullptr;
        for (QAction* a : mine->actions())
            if (a->text() == QLatin1String("&Note paragraph")) note = a;
        QVERIFY(note);
        note->trigger();
        QVERIFY2(Text()->text().endsWith(QStringLiteral("<div><p class=\"note\"></p></div>")), qPrintable(Text()->text()));
        theprogram->prgconfig->configflags40 &= ~kUpperCase;
        theprogram->interfaceinfo->textinserterflags = 0;
        SetInserterFileNames(theprogram->volatileinfo->inserters.get(), kInserterUpdateToolbars);
    }

    // The inserter toolbars' places are kept with the window's toolbar layout and come back with it.
    void inserterLayoutKept() {
        inserterclass* tag = Inserter(inserterkind::Tag);
        tag->configfile = StrStoreW(Write(QStringLiteral("tag.txt"), QStringLiteral("<tag menu=\"M\" caption=\"x\"/>")));
        theprogram->interfaceinfo->textinserterflags = inserterkind::Tag;
        form->EditOrReloadInserter(inserterkind::Tag, 2);
        QVERIFY(tag->toolbar);
        form->addToolBar(Qt::LeftToolBarArea, tag->toolbar);
        QCOMPARE(form->toolBarArea(tag->toolbar), Qt::LeftToolBarArea);
        form->SaveToolbarLayout(0);
        const QString path = tag->configfile.toQString();
        form.reset();
        QVERIFY(testsupport::NewShippedProgram());
        theprogram->interfaceinfo->textinserterflags = inserterkind::Tag;
        Inserter(inserterkind::Tag)->configfile = StrStoreW(path);
        form = std::make_unique<TQuorinQEForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QToolBar* bar = Inserter(inserterkind::Tag)->toolbar;
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(form->toolBarArea(bar), Qt::LeftToolBarArea);
    }

    // The window with the shipped Tag Inserter and the Tags menu open, kept as a picture.
    void picture() {
        theprogram->interfaceinfo->textinserterflags = inserterkind::Tag;
        SetInserterFileNames(theprogram->volatileinfo->inserters.get(), kInserterUpdateToolbars);
        QToolBar* bar = Inserter(inserterkind::Tag)->toolbar;
        QVERIFY(bar && bar->isVisible());
        // On a row of its own below the window's toolbars, wherever an earlier test left it.
        form->addToolBarBreak(Qt::TopToolBarArea);
        form->addToolBar(Qt::TopToolBarArea, bar);
        Open(QStringLiteral("<p>Some [text] to mark up.</p>"));
        form->resize(1100, 700);
        QMenu* tags = form->actions->menu(QStringLiteral("TagsMenu"));
        QMenu* sub = form->actions->menu(QStringLiteral("TagsText"));
        QVERIFY(tags && sub);
        QCoreApplication::processEvents();
        const QRect item = form->menuBar()->actionGeometry(tags->menuAction());
        tags->popup(form->menuBar()->mapToGlobal(item.bottomLeft()));
        QTRY_VERIFY(tags->isVisible());
        QPixmap shot = form->grab();
        QPainter painter(&shot);
        painter.drawPixmap(form->mapFromGlobal(tags->pos()), tags->grab());
        painter.end();
        tags->hide();
        const QString folder = qEnvironmentVariable("QUORIN_BINARY_DIR") + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        QVERIFY(shot.save(folder + QStringLiteral("/tags-menu-and-tag-inserter.png")));
    }
};

QTEST_MAIN(TagsMenuTest)
#include "test_tags_menu.moc"
