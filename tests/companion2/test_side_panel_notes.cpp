// The side panel's notes and cribs: the notes' stored form, stamps and file, the notes page's commands,
// crib insertion, the shipped cribs and a snippet in the editor.
#include "test_side_panel.h"

#include <sys/stat.h>

// ------------------------------------------------------------ notes

void TestSidePanel::noteStoredForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addRow("CR LF") << "a\r\nb" << "a\x01\x02" "b";
    QTest::addRow("LF alone") << "a\nb\nc" << "a\x01\x02" "b\x01\x02" "c";
    QTest::addRow("CR alone") << "a\rb" << "a\x01\x02" "b";
    QTest::addRow("Polish letters") << QStringLiteral("zażółć\ngęślą jaźń") << QStringLiteral("zażółć\x01\x02gęślą jaźń");
    QTest::addRow("no break") << "one line" << "one line";
}

void TestSidePanel::noteStoredForm()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(EncodeNote(text), stored);
    QCOMPARE(EncodeNote(stored), stored);
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QCOMPARE(DecodeNote(stored), plain);
}

// At a start with the notes page shown, the notes file's last note is selected, so its commands work
// from the keyboard at once (none was, and "Edycja" and "Usuń" stayed disabled).
void TestSidePanel::startUpSelectsTheLastNote()
{
    const QString base = file(QStringLiteral("conf/mirex2_") + ConfigUserName());
    QFile ini(base + QStringLiteral(".ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Main]\r\nAutoShowToDo=1\r\n");
    ini.close();
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    QVERIFY(WriteNotesFile(base + QStringLiteral(".todo"),
                           {MakeNote(QStringLiteral("pierwsza"), when), MakeNote(QStringLiteral("druga"), when),
                            MakeNote(QStringLiteral("trzecia"), when)}));
    auto form = MakeForm();
    TSidePanel& panel = *form->SidePanel();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(panel.lbToDo->count(), 3);
    QCOMPARE(panel.lbToDo->currentRow(), 2);
    QCOMPARE(panel.lbToDo->selectedItems().size(), 1);
    QCOMPARE(NoteBody(panel.lbToDo->selectedItems().first()->text()), QStringLiteral("trzecia"));
    panel.UpdateActions();
    QVERIFY(form->Action(QStringLiteral("tdEdit"))->isEnabled());
    QVERIFY(form->Action(QStringLiteral("tdDel"))->isEnabled());
}

void TestSidePanel::stampsAndTheNotesFile()
{
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 2));
    const QString stamp = NoteStamp(when);
    QVERIFY(IsNoteStamp(stamp));
    QVERIFY(IsNoteStamp(QStringLiteral("2009-11-30 23:59:01")));
    QVERIFY(!IsNoteStamp(QStringLiteral("zakupy")));
    QVERIFY(!IsNoteStamp(QStringLiteral("2009-13-30 23:59:01")));

    // Three lines: the stamp and the three lines, joined by three pairs, none at the end.
    const QString note = MakeNote(QStringLiteral("jeden\ndwa\ntrzy"), when);
    QCOMPARE(note.count(QStringLiteral("\x01\x02")), 3);
    QVERIFY(note.startsWith(stamp));
    QVERIFY(!note.endsWith(QChar(2)));
    QCOMPARE(NoteBody(note), QStringLiteral("jeden\ndwa\ntrzy"));
    QCOMPARE(NoteBody(QStringLiteral("bez stempla\x01\x02" "dalej")), QStringLiteral("bez stempla\ndalej"));

    const QString path = file(QStringLiteral("conf/mirex2.todo"));
    const QStringList notes = {note, MakeNote(QStringLiteral("Łódź, źdźbło"), when)};
    QVERIFY(WriteNotesFile(path, notes));
    QCOMPARE(ReadNotesFile(path), notes);

    // A damaged file: Windows line breaks, empty lines, stray control bytes and a NUL, bytes that are
    // no UTF-8 (read as Windows-1250).
    static const char damaged[] = "pierwsza\x01\x02" "dalej\r\n\r\n\x00\x07zepsuta\x1b\r\n   \r\n"
                                  "\xb3\xf3\x9f\x6b\x61\n";
    Touch(path, QByteArray(damaged, sizeof(damaged) - 1));
    QCOMPARE(ReadNotesFile(path), QStringList({QStringLiteral("pierwsza\x01\x02" "dalej"), QStringLiteral("zepsuta"),
                                               QStringLiteral("łóźka")}));
    QVERIFY(ReadNotesFile(file(QStringLiteral("none.todo"))).isEmpty());
    // A file that cannot be written says why and leaves the old one.
    QString why;
    QVERIFY(!WriteNotesFile(file(QStringLiteral("no/such/folder.todo")), notes, &why));
    QVERIFY(!why.isEmpty());
}

// Notes written at exit by two instances: each keeps what the other added or deleted since it read the
// file, and its own additions and deletions.
void TestSidePanel::notesMergeWithAnotherInstance()
{
    const QStringList base = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const struct {
        const char* what;
        QStringList theirs, mine, expected;
    } cases[] = {
        {"nobody else wrote", base, {"a", "b", "c", "mine"}, {"a", "b", "c", "mine"}},
        {"both added", {"a", "b", "c", "theirs"}, {"a", "b", "c", "mine"}, {"a", "b", "c", "mine", "theirs"}},
        {"they deleted, I added", {"a", "c"}, {"a", "b", "c", "mine"}, {"a", "c", "mine"}},
        {"I deleted, they added", {"a", "b", "c", "theirs"}, {"a", "c"}, {"a", "c", "theirs"}},
        {"both added the same", {"a", "b", "c", "same"}, {"a", "b", "c", "same"}, {"a", "b", "c", "same"}},
    };
    for (const auto& c : cases)
        QVERIFY2(MergeNotes(base, c.theirs, c.mine) == c.expected, c.what);
}

// A notes file that is a pipe or too big gives no notes at once and says why.
void TestSidePanel::notesFileOfABadKind()
{
    const QString fifo = file(QStringLiteral("pipe.todo"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    platform::WholeFile read;
    QVERIFY(ReadNotesFile(fifo, &read).isEmpty());
    QCOMPARE(int(read.problem), int(platform::ReadProblem::NotAFile));
    const QString big = file(QStringLiteral("big.todo"));
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(platform::kMaxListFileBytes + 1));
    }
    QVERIFY(ReadNotesFile(big, &read).isEmpty());
    QCOMPARE(int(read.problem), int(platform::ReadProblem::TooBig));
}

void TestSidePanel::notesPageCommands()
{
    auto form = MakeForm();
    TSidePanel& panel = *form->SidePanel();
    form->show();
    auto run = [&](const char* name) {
        panel.UpdateActions();
        QAction* a = form->Action(QString::fromLatin1(name));
        QVERIFY2(a->isEnabled(), name);
        a->trigger();
    };
    ScriptedDialogs boxes;
    // Add: the note dialog comes up with an empty memo; "Zapisz" stores a stamp and the text.
    boxes.drive([](DialogRequest& r) {
        auto* note = qobject_cast<TfrmNote*>(r.dialog.data());
        if (note) {
            if (!note->memNote->toPlainText().isEmpty() || !r.dialog->windowTitle().startsWith("Notatka: "))
                return DialogAnswer{platform::IDCANCEL, {}, {}};
            note->memNote->setPlainText(QStringLiteral("kupić mleko\nzadzwonić"));
        }
        return DialogAnswer{platform::IDOK, {}, {}};
    });
    run("tdAdd");
    QCOMPARE(panel.lbToDo->count(), 1);
    const QString stored = panel.lbToDo->item(0)->text();
    QCOMPARE(NoteBody(stored), QStringLiteral("kupić mleko\nzadzwonić"));

    // Edit: the memo holds the text without its stamp; the stamp is in the caption.
    panel.lbToDo->item(0)->setSelected(true);
    panel.UpdateActions();
    QVERIFY(form->Action("tdEdit")->isEnabled());
    boxes.drive([](DialogRequest& r) {
        auto* note = qobject_cast<TfrmNote*>(r.dialog.data());
        if (!note || note->memNote->toPlainText() != QStringLiteral("kupić mleko\nzadzwonić"))
            return DialogAnswer{platform::IDCANCEL, {}, {}};
        note->memNote->setPlainText(QStringLiteral("kupić chleb"));
        return DialogAnswer{platform::IDOK, {}, {}};
    });
    run("tdEdit");
    QCOMPARE(NoteBody(panel.lbToDo->item(0)->text()), QStringLiteral("kupić chleb"));

    // A note without a stamp keeps its first line as text and gets a stamp on top.
    panel.lbToDo->addItem(QStringLiteral("stara notatka\x01\x02z pliku"));
    boxes.answer(platform::IDOK);
    panel.EditToDoItem(1);
    QCOMPARE(NoteBody(panel.lbToDo->item(1)->text()), QStringLiteral("stara notatka\nz pliku"));

    // Paste: the clipboard's lines become one note with 01 02 breaks only.
    QApplication::clipboard()->setText(QStringLiteral("z\nschowka"));
    run("tdPasteToDo");
    QCOMPARE(panel.lbToDo->count(), 3);
    QVERIFY(!panel.lbToDo->item(2)->text().contains(QLatin1Char('\n')));
    QCOMPARE(NoteBody(panel.lbToDo->item(2)->text()), QStringLiteral("z\nschowka"));

    // Copy drops the stamps.
    panel.lbToDo->clearSelection();
    panel.lbToDo->item(0)->setSelected(true);
    panel.lbToDo->item(2)->setSelected(true);
    run("tdCopyToDo");
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kupić chleb\nz\nschowka"));

    panel.pcShell->setCurrentWidget(panel.tsToDo);
    testsupport::saveShot(panel.pcShell, QStringLiteral("side-panel-notes.png"));

    // Deleting two asks (No keeps them); one goes at once.
    boxes.answerIf(QStringLiteral("Na pewno chcesz usunąć zaznaczone notatki?"), IDNO);
    run("tdDel");
    QCOMPARE(panel.lbToDo->count(), 3);
    panel.lbToDo->clearSelection();
    panel.lbToDo->item(1)->setSelected(true);
    run("tdDel");
    QCOMPARE(panel.lbToDo->count(), 2);

    // Save now writes the file and says so; the file reads back the same.
    boxes.answerIf(QStringLiteral("Notatki zostały poprawnie zapisane do pliku."), platform::IDOK);
    run("tdSaveToDoNow");
    const QStringList kept = {panel.lbToDo->item(0)->text(), panel.lbToDo->item(1)->text()};
    QCOMPARE(ReadNotesFile(CompanionFile(QStringLiteral(".todo"))), kept);

    boxes.answerIf(QStringLiteral("Na pewno chcesz usunąć wszystkie notatki?"), IDYES);
    run("tdClear");
    QCOMPARE(panel.lbToDo->count(), 0);
    panel.LoadNotes();
    QCOMPARE(panel.lbToDo->count(), 2);
    QVERIFY(boxes.allUsed());
}

// ------------------------------------------------------------ cribs and snippets

void TestSidePanel::cribInsertion()
{
    QTreeWidget tree;
    tree.setSelectionMode(QAbstractItemView::MultiSelection);
    FillCribTree(tree, ParseCribText(QStringLiteral("<a>\n\thref=\n\ttarget=\n\t\t\"_blank\"\n\t\t\"_top\"\n<br />\n"
                                                    "azimuth: \n\tleft-side\n\tright\n"
                                                    "Daty\n\tcheckdate()\n\t\tmonth\nabs(x)\nplain\n")));
    struct Row {
        const char* name;
        int mode;
        bool full;
        QStringList selected;
        const char* focus;
        TCribInsertion::Kind kind;
        const char* text;
        const char* attrs;
        bool hasEnd;
    };
    const Row rows[] = {
        {"element with an empty and a chosen value", 0, true, {"<a>|href=", "<a>|target=|\"_blank\""}, "<a>|href=",
         TCribInsertion::Wrap, "a", " href=\"\" target=\"_blank\"", true},
        {"attribute with no value chosen adds nothing", 0, true, {"<a>|target="}, "<a>", TCribInsertion::Wrap, "a", "", true},
        {"self-closed element", 0, false, {"<br />"}, "<br />", TCribInsertion::Wrap, "br", "", false},
        {"css property and value", 1, true, {"azimuth:|left-side"}, "azimuth:|left-side", TCribInsertion::Replace,
         "azimuth: left-side; ", "", true},
        {"css property alone", 1, true, {"azimuth:"}, "azimuth:", TCribInsertion::Replace, "azimuth:", "", true},
        {"php function", 2, true, {"Daty|checkdate()"}, "Daty|checkdate()", TCribInsertion::Surround, "checkdate(",
         "", true},
        {"php parameter stands for its function", 2, false, {"Daty|checkdate()|month"}, "Daty|checkdate()|month",
         TCribInsertion::Surround, "checkdate(", "", true},
        {"php group does nothing", 2, false, {"Daty"}, "Daty", TCribInsertion::None, "", "", true},
        {"text with a bracket surrounds", 3, false, {"abs(x)"}, "abs(x)", TCribInsertion::Surround, "abs(", "", true},
        {"plain text replaces", 3, false, {"plain"}, "plain", TCribInsertion::Replace, "plain", "", true},
    };
    for (const Row& r : rows) {
        tree.clearSelection();
        for (const QString& path : r.selected) {
            QTreeWidgetItem* node = CribNode(tree, path);
            QVERIFY2(node, qPrintable(path));
            node->setSelected(true);
        }
        const TCribInsertion ins = CribInsertion(CribNode(tree, QString::fromUtf8(r.focus)), r.mode, r.full);
        QVERIFY2(ins.kind == r.kind, r.name);
        QCOMPARE(ins.Text, QString::fromUtf8(r.text));
        if (r.kind == TCribInsertion::Wrap) {
            QCOMPARE(ins.Attrs, QString::fromUtf8(r.attrs));
            QCOMPARE(ins.HasEnd, r.hasEnd);
        }
    }
}

// The cribs as shipped, loaded as the mode box loads them, inserted with the panel's buttons.
void TestSidePanel::shippedCribsInsertInTheEditor()
{
    auto form = MakeForm();
    TSidePanel& panel = *form->SidePanel();
    form->show();
    platform::EditView* ed = form->SciEditor;
    auto insert = [&](const char* action, int mode, const QStringList& nodes, const QString& selected) {
        QVERIFY(LoadCribTree(*panel.tvMarks, QString::fromLatin1(mode == 0 ? "MARKS_RC" : "CSS_RC"), form.get()));
        panel.cbMarksMode->blockSignals(true);
        panel.cbMarksMode->setCurrentIndex(mode);
        panel.cbMarksMode->blockSignals(false);
        panel.tvMarks->setSelectionMode(QAbstractItemView::MultiSelection);
        panel.tvMarks->clearSelection();
        for (const QString& n : nodes) {
            QTreeWidgetItem* node = CribNode(*panel.tvMarks, n);
            QVERIFY2(node, qPrintable(n));
            node->setSelected(true);
            panel.tvMarks->setCurrentItem(node, 0, QItemSelectionModel::Select);
        }
        form->ActiveDocument()->Doc.replaceText(selected);
        ed->setSelectionOffsets(0, selected.size());
        panel.UpdateActions();
        QAction* a = form->Action(QString::fromLatin1(action));
        QVERIFY2(a->isEnabled(), action);
        a->trigger();
    };
    // Every element is a start tag, every attribute ends in "=", every value is quoted.
    QVERIFY(LoadCribTree(*panel.tvMarks, QStringLiteral("MARKS_RC"), form.get()));
    QVERIFY(panel.tvMarks->topLevelItemCount() > 70);
    for (int i = 0; i < panel.tvMarks->topLevelItemCount(); ++i) {
        QTreeWidgetItem* e = panel.tvMarks->topLevelItem(i);
        QVERIFY2(e->text(0).startsWith(u'<') && e->text(0).endsWith(u'>'), qPrintable(e->text(0)));
        for (int j = 0; j < e->childCount(); ++j) {
            QVERIFY2(e->child(j)->text(0).endsWith(u'='), qPrintable(e->child(j)->text(0)));
            for (int k = 0; k < e->child(j)->childCount(); ++k)
                QVERIFY(e->child(j)->child(k)->text(0).startsWith(u'"'));
        }
    }
    insert("usInsertMark", 0, {"<a>"}, QStringLiteral("tekst"));
    QCOMPARE(form->DocumentText(0), QStringLiteral("<a>tekst</a>"));
    insert("usInsertFullMark", 0, {"<a>|href=", "<a>|target=|\"_blank\""}, QStringLiteral("tekst"));
    QCOMPARE(form->DocumentText(0), QStringLiteral("<a href=\"\" target=\"_blank\">tekst</a>"));
    insert("usInsertMark", 0, {"<br />"}, QString());
    QCOMPARE(form->DocumentText(0), QStringLiteral("<br />"));
    // CSS: "property: " entries, values that never read as elements.
    insert("usInsertFullMark", 1, {"background:|transparent"}, QString());
    QCOMPARE(form->DocumentText(0), QStringLiteral("background: transparent; "));
    insert("usInsertMark", 1, {"background:"}, QString());
    QCOMPARE(form->DocumentText(0), QStringLiteral("background: "));
    insert("usInsertMark", 1, {"color:|#000000"}, QStringLiteral("x"));
    QCOMPARE(form->DocumentText(0), QStringLiteral("#000000"));
    QVERIFY(LoadCribTree(*panel.tvMarks, QStringLiteral("CSS_RC"), form.get()));
    for (int i = 0; i < panel.tvMarks->topLevelItemCount(); ++i) {
        QTreeWidgetItem* p = panel.tvMarks->topLevelItem(i);
        QVERIFY2(p->text(0).endsWith(QStringLiteral(": ")), qPrintable(p->text(0)));
        for (int j = 0; j < p->childCount(); ++j)
            QVERIFY2(!p->child(j)->text(0).contains(u'<'), qPrintable(p->child(j)->text(0)));
    }
}

void TestSidePanel::cribAndSnippetInTheEditor()
{
    auto form = MakeForm();
    TSidePanel& panel = *form->SidePanel();
    form->show();
    auto run = [&](const char* name) {
        panel.UpdateActions();
        QAction* a = form->Action(QString::fromLatin1(name));
        QVERIFY2(a->isEnabled(), name);
        a->trigger();
    };
    platform::EditView* ed = form->SciEditor;

    // The a element with href and target="_blank" wraps the selection; the caret before the end tag.
    FillCribTree(*panel.tvMarks, ParseCribText(QStringLiteral("<a>\n\thref=\n\ttarget=\n\t\t\"_blank\"\n")));
    panel.cbMarksMode->setCurrentIndex(0);
    panel.tvMarks->setSelectionMode(QAbstractItemView::MultiSelection);
    CribNode(*panel.tvMarks, "<a>|href=")->setSelected(true);
    CribNode(*panel.tvMarks, "<a>|target=|\"_blank\"")->setSelected(true);
    form->ActiveDocument()->Doc.replaceText(QStringLiteral("tekst"));
    ed->setSelectionOffsets(0, 5);
    panel.UpdateActions();
    QVERIFY(form->Action("usInsertFullMark")->isEnabled());
    run("usInsertFullMark");
    const QString html = QStringLiteral("<a href=\"\" target=\"_blank\">tekst</a>");
    QCOMPARE(form->DocumentText(0), html);
    QCOMPARE(ed->caretOffset(), int64_t(html.size() - 4));

    // A snippet with the marker goes in without it, the caret where it stood.
    const QString snippet = file(QStringLiteral("para.txt"));
    Touch(snippet, "<p>|</p>");
    Settings().InsertionMarker = QStringLiteral("|");
    panel.lbScripts->addItem(snippet);
    panel.lbScripts->setCurrentRow(panel.lbScripts->count() - 1);
    QCOMPARE(panel.memScript->toPlainText(), QStringLiteral("<p>|</p>"));
    form->ActiveDocument()->Doc.replaceText(QString());
    ed->setCaretOffset(0);
    run("usInsertScript");
    QCOMPARE(form->DocumentText(0), QStringLiteral("<p></p>"));
    QCOMPARE(ed->caretOffset(), int64_t(3));

    // A snippet whose file went is refused with a message.
    QFile::remove(snippet);
    ScriptedDialogs boxes;
    boxes.answerIf(QStringLiteral("Nie można odnaleźć pliku:\n") + snippet, platform::IDOK);
    panel.usInsertScriptExecute();
    QCOMPARE(boxes.seen().back().caption, QStringLiteral("Brak pliku"));
    QCOMPARE(form->DocumentText(0), QStringLiteral("<p></p>"));
}
