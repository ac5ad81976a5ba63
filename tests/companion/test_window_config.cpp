// The companion's main window closing and restarting: close questions, the configuration and last
// documents written at the close, a second instance's changes, damaged or cut configuration files.
#include "test_window.h"

void WindowTest::closeQueryFollowsTheAnswer_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addRow("cancel keeps the window") << int(IDCANCEL) << false;
    QTest::addRow("no closes without saving") << int(IDNO) << true;
}

void WindowTest::closeQueryFollowsTheAnswer() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    const QString path = file(QStringLiteral("m.html"));
    writeFile(path, "saved");
    auto form = makeForm();
    OpenDocument(*form, path, false, QStringLiteral(".html"), -1);
    form->show();
    form->SciEditor->insertAtCaret(QStringLiteral("changed "));
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("był zmieniany"), answer);
        QCOMPARE(form->close(), closes);
    }
    QCOMPARE(readAll(path), QByteArray("saved"));
    if (!closes) {
        QCOMPARE(form->DocumentCount(), 1);
        QVERIFY(form->Document(0)->Modified);
        QCOMPARE(form->DocumentText(0), QStringLiteral("changed saved"));
    }
}

// With AutoSaveINI off neither the configuration nor the notes are written at exit.
void WindowTest::autoSaveOffWritesNothing() {
    const QByteArray ini = "[Main]\nAutoSaveINI=0\nAutoSaveToDo=1\n";
    writeFile(iniPath(), ini);
    auto form = makeForm();
    int notesSaved = 0;
    form->SaveNotesFile = [&notesSaved] { ++notesSaved; };
    form->show();
    QVERIFY(form->close());
    QCOMPARE(readAll(iniPath()), ini);
    QCOMPARE(notesSaved, 0);
}

// With AutoSaveINI on the close writes the configuration, the notes and the last documents.
void WindowTest::closeWritesConfigurationAndLastDocuments() {
    writeFile(file(QStringLiteral("p.html")), "p");
    const QString last = file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral(".mirex"));
    writeFile(last, "");
    writeFile(iniPath(), "[Main]\nAutoSaveToDo=1\n");
    auto form = makeForm({file(QStringLiteral("p.html"))});
    int notesSaved = 0;
    form->SaveNotesFile = [&notesSaved] { ++notesSaved; };
    form->show();
    QVERIFY(form->close());
    QCOMPARE(readAll(last), QByteArray("../p.html\n"));
    QCOMPARE(notesSaved, 1);
    const IniFile written(iniPath());
    QCOMPARE(written.ReadString("Main", "Version", ""), TfrmMain::GetProgramVersion());
    QCOMPARE(written.ReadString("History", "FileHistory2", ""), file(QStringLiteral("p.html")));
}

// Another instance writes its changes while this one runs; this one, exiting later, writes back only
// what it changed itself, so both instances' changes stay (the same holds in the other order, as the
// one exiting first simply writes its own changes).
void WindowTest::secondInstanceChangesSurviveOurExit() {
    writeFile(iniPath(), "[Main]\nDockPalette=0\nShowPalette=0\n[Search]\nCaseSensitive=0\nWholeWords=0\n");
    auto form = makeForm();
    {
        IniFile other(iniPath());
        other.WriteBool(QStringLiteral("Main"), QStringLiteral("ShowPalette"), true);
        other.WriteBool(QStringLiteral("Search"), QStringLiteral("WholeWords"), true);
        QVERIFY(other.UpdateFile());
    }
    Settings().CaseSensitive = true;
    Settings().DockPalette = true;
    QVERIFY(WriteConfiguration(*form));
    const IniFile ini(iniPath());
    QCOMPARE(ini.ReadBool("Main", "ShowPalette", false), true);
    QCOMPARE(ini.ReadBool("Search", "WholeWords", false), true);
    QCOMPARE(ini.ReadBool("Main", "DockPalette", false), true);
    QCOMPARE(ini.ReadBool("Search", "CaseSensitive", false), true);
    // Values the file lacked are written whole as before.
    QVERIFY(ini.ValueExists("Main", "EnableAutoHints"));
}

// The tool bars follow the same rule, in both orders of exit: a bar one instance hid stays hidden
// when the other, which left it alone, exits after it; a bar this instance hid is written hidden.
void WindowTest::secondInstanceToolBarsSurviveOurExit() {
    writeFile(iniPath(), "[Main]\nConfigureToolbars=1\n[ToolbarEdit]\nVisible=1\n[ToolbarFormat]\nVisible=1\n");
    auto form = makeForm();
    auto* edit = form->findChild<QToolBar*>(QStringLiteral("ToolbarEdit"));
    auto* format = form->findChild<QToolBar*>(QStringLiteral("ToolbarFormat"));
    QVERIFY(edit && format);
    QVERIFY(!edit->isHidden() && !format->isHidden());
    {
        // The other instance hid the edit bar and exited first.
        IniFile other(iniPath());
        other.WriteBool(QStringLiteral("ToolbarEdit"), QStringLiteral("Visible"), false);
        QVERIFY(other.UpdateFile());
    }
    format->hide();
    QVERIFY(WriteConfiguration(*form));
    QCOMPARE(IniFile(iniPath()).ReadBool("ToolbarEdit", "Visible", true), false);
    QCOMPARE(IniFile(iniPath()).ReadBool("ToolbarFormat", "Visible", true), false);
    {
        // Now the other shows it again and exits last: our earlier write does not come back.
        IniFile other(iniPath());
        other.WriteBool(QStringLiteral("ToolbarFormat"), QStringLiteral("Visible"), true);
        QVERIFY(other.UpdateFile());
    }
    QVERIFY(WriteConfiguration(*form));
    QCOMPARE(IniFile(iniPath()).ReadBool("ToolbarFormat", "Visible", false), true);
    QCOMPARE(IniFile(iniPath()).ReadBool("ToolbarEdit", "Visible", true), false);
}

// A damaged configuration file (NUL and other control bytes, lines that are no ini lines) is copied
// beside itself byte for byte and the user told once; a sound file made on Windows (Windows-1250, not
// UTF-8) is no damage.
void WindowTest::damagedConfigurationIsKeptAndTold() {
    const QByteArray damaged = QByteArray("[Main]\nLeft=5\n\x01\x02\xff\xfe garbage\n") + QByteArray(3, '\0') + "Kept=7\n";
    writeFile(iniPath(), damaged);
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("jest uszkodzony"), IDOK);
        auto form = makeForm();
        QVERIFY(script.allUsed());
        QCOMPARE(readAll(iniPath() + QStringLiteral(".uszkodzony")), damaged);
        QVERIFY(WriteConfiguration(*form));
    }
    // Written anew as a sound file, with what could be read of it: the next start says nothing.
    QVERIFY(!IniFile(iniPath()).looksDamaged());
    QCOMPARE(IniFile(iniPath()).ReadInteger("Main", "Kept", 0), 7);
    Settings() = TSettings{};
    {
        ScriptedDialogs none;
        auto again = makeForm();
    }
    writeFile(iniPath(), "[Main]\r\nDefaultExt=\xb9\xea\r\n; comment\r\n\r\nWorkPath=/tmp\r\n");
    QVERIFY(!IniFile(iniPath()).looksDamaged());
    ScriptedDialogs none;
    auto form = makeForm();
    QVERIFY(!QFileInfo::exists(iniPath() + QStringLiteral(".uszkodzony-2")));
}

// Scintilla keeps indentation per document: every document shown gets the settings (new, opened,
// switched to, the fresh one after the last closes), and what is written is the setting.
void WindowTest::indentationReachesEveryDocumentAndIsWrittenAsSet() {
    writeFile(file(QStringLiteral("a.html")), "a");
    writeFile(file(QStringLiteral("b.html")), "b");
    writeFile(iniPath(), "[Main]\nTabWidth=3\nIndentWidth=5\nUseTabs=0\n");
    auto form = makeForm({file(QStringLiteral("a.html")), file(QStringLiteral("b.html"))});
    form->show();
    auto check = [&form](const char* where) {
        const platform::EditView* e = form->SciEditor;
        QVERIFY2(e->tabWidth() == 3 && e->indentationWidth() == 5 && !e->indentationsUseTabs(), where);
    };
    for (int tab = 0; tab < 2; ++tab) {
        form->ActivateTab(tab);
        check("opened");
    }
    form->actNewFileExecute();
    QCOMPARE(form->DocumentCount(), 3);
    check("new");
    form->ActivateTab(1);
    check("switched back");
    while (form->DocumentCount() > 1)
        QVERIFY(form->CloseTabAsked(form->DocumentCount() - 1));
    QVERIFY(form->CloseTabAsked(0));
    check("fresh after the last closed");
    // A widget that says otherwise does not change what is stored.
    form->SciEditor->setIndentationsUseTabs(true);
    QVERIFY(form->close());
    const IniFile ini(iniPath());
    QCOMPARE(ini.ReadString("Main", "UseTabs", ""), QStringLiteral("0"));
    QCOMPARE(ini.ReadInteger("Main", "TabWidth", 0), 3);
}

// What a user left shown at close is shown at the next start: the side panel, the masks typed into
// the mask box, the maximised window.
void WindowTest::panelMasksAndMaximisedKeptOverARestart() {
    {
        auto form = makeForm();
        form->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        TSidePanel* side = form->SidePanel();
        QVERIFY(!side->pnLefter->isHidden());
        side->cbFilters->setEditText(QStringLiteral("  *.PHP "));
        QTest::keyClick(side->cbFilters->lineEdit(), Qt::Key_Return);
        QVERIFY(form->close());
    }
    const IniFile ini(iniPath());
    QCOMPARE(ini.ReadString("Shell", "ShellVisible", ""), QStringLiteral("1"));
    QVERIFY2(ini.ReadString("Shell", "UserMasks", "").split(u';').contains(QStringLiteral("*.php")),
             qPrintable(ini.ReadString("Shell", "UserMasks", "")));
    QCOMPARE(ini.ReadString("Main", "Maximized", ""), QStringLiteral("1"));
    Settings() = TSettings{};
    auto again = makeForm();
    again->show();
    QVERIFY(again->isMaximized());
    QVERIFY(!again->SidePanel()->pnLefter->isHidden());
    QVERIFY(again->SidePanel()->cbFilters->findText(QStringLiteral("*.php")) >= 0);
    // Hidden by the user: hidden after the next start.
    again->Action(QStringLiteral("usShowTree"))->trigger();
    QVERIFY(again->SidePanel()->pnLefter->isHidden());
    QVERIFY(again->close());
    QCOMPARE(IniFile(iniPath()).ReadString("Shell", "ShellVisible", ""), QStringLiteral("0"));
}

// A close-all the user cancels leaves the keyboard in the editor, not in the mask box.
void WindowTest::cancelledCloseAllGivesTheKeyboardBack() {
    auto form = makeForm();
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->SciEditor->insertAtCaret(QStringLiteral("edit"));
    form->SciEditor->setFocus();
    auto inEditor = [&form] {
        QWidget* f = QApplication::focusWidget();
        return f && (f == form->SciEditor || form->SciEditor->isAncestorOf(f));
    };
    QTRY_VERIFY(inEditor());
    ScriptedDialogs script;
    script.answerIf(QStringLiteral("zmieniany"), IDCANCEL);
    form->Action(QStringLiteral("actCloseAllFiles"))->trigger();
    QVERIFY(script.allUsed());
    QCOMPARE(form->DocumentText(0), QStringLiteral("edit"));
    QTRY_VERIFY(inEditor());
}

// [ShortCuts]: "-" keeps the action's own key, an empty value removes it, a text sets it; an
// installed unit's actions are reached too. Writing puts every action's key back as text.
void WindowTest::shortcutsFromTheConfiguration() {
    writeFile(iniPath(), "[ShortCuts]\nactNewFile=-\nactOpenFile=\nactSaveFile=Ctrl+Shift+O\nunitAction=F11\n");
    auto form = makeForm({}, {[](TfrmMain& f) {
        f.AddAction(QStringLiteral("unitAction"), QStringLiteral("Z jednostki"), QStringLiteral("Test"));
    }});
    QCOMPARE(form->Action("actNewFile")->shortcut(), QKeySequence("Ctrl+N"));
    QCOMPARE(form->Action("actOpenFile")->shortcut(), QKeySequence());
    QCOMPARE(form->Action("actSaveFile")->shortcut(), QKeySequence("Ctrl+Shift+O"));
    QCOMPARE(form->Action("unitAction")->shortcut(), QKeySequence("F11"));
    QVERIFY(WriteConfiguration(*form));
    const IniFile ini(iniPath());
    QCOMPARE(ini.ReadString("ShortCuts", "actCloseAllFiles", "-"), QStringLiteral("Ctrl+Shift+W"));
    QCOMPARE(ini.ReadString("ShortCuts", "actOpenFile", "-"), QString());
    QCOMPARE(ini.ReadString("ShortCuts", "unitAction", "-"), QStringLiteral("F11"));
}

// Closing all stops at the first refusal; the documents before it are closed.
void WindowTest::closeAllStopsAtARefusal() {
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        names << file(QStringLiteral("d%1.html").arg(i));
        writeFile(names.last(), "x");
    }
    auto form = makeForm(names);
    form->ActivateTab(2);
    form->SciEditor->insertAtCaret(QStringLiteral("changed"));
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("był zmieniany"), IDCANCEL);
        form->actCloseAllFilesExecute();
    }
    QCOMPARE(fileNames(*form), QStringList({"d2.html", "d3.html", "d4.html"}));
    QVERIFY(form->SciEditor->isVisible() || !form->isVisible());
}

// Answering Yes to the close question saves first; the window placement comes from the file.
void WindowTest::closeQuestionYesSavesAndPlacementIsRead() {
    const QString path = file(QStringLiteral("y.html"));
    writeFile(path, "old");
    writeFile(iniPath(), "[Main]\nLeft=50\nTop=60\nWidth=640\nHeight=480\n");
    auto form = makeForm({path});
    QCOMPARE(form->geometry().size(), QSize(640, 480));
    form->SciEditor->selectAll();
    form->SciEditor->replaceSelection(QStringLiteral("new"));
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("był zmieniany"), IDYES);
        QVERIFY(QueryCloseDocument(*form, 0));
    }
    QCOMPARE(readAll(path), QByteArray("new"));
    QVERIFY(WriteConfiguration(*form));
    const IniFile ini(iniPath());
    QCOMPARE(ini.ReadInteger("Main", "Width", 0), 640);
    QCOMPARE(ini.ReadInteger("Main", "Maximized", 9), 0);
}

// The configuration is saved through the safe writer: a save cut part-way (the child may write 1 KB)
// reports the failure in a box, and the old ini file stays byte for byte with nothing left beside it.
void WindowTest::configurationSaveCutPartWayKeepsOldIni() {
    QByteArray old = "[Main]\nLeft=50\nTop=60\nWidth=640\nHeight=480\n[Notes]\n";
    for (int i = 0; i < 100; ++i)
        old += "Note" + QByteArray::number(i) + "=a note the user keeps in the file\n";
    writeFile(iniPath(), old);
    auto form = makeForm();
    const QStringList before = QDir(file(QStringLiteral("conf"))).entryList(QDir::Files | QDir::Hidden);
    const int code = testsupport::runInChild(
        [&] {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("Podczas zapisu konfiguracji"), IDOK);
            const bool saved = WriteConfiguration(*form);
            const bool told = script.seen().size() == 1 && script.seen()[0].text.contains(QStringLiteral("part-way"));
            return !saved && told ? 0 : 1;
        },
        {1024, false});
    QCOMPARE(code, 0);
    QCOMPARE(readAll(iniPath()), old);
    const QStringList after = QDir(file(QStringLiteral("conf"))).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : after)
        QVERIFY2(before.contains(name) || name.endsWith(QStringLiteral(".sci")), qPrintable(name));
}

// The editor settings file is read with QSettings: a file in QSettings' own form still loads, and
// what the save writes (through the ini class and the safe writer) reads back with QSettings to the
// editor's values, other keys in the file kept. The font size of the file reaches the text although
// a highlighter colours it (a lexer's styles ignore the widget's font) and is what gets saved back,
// in every language's highlighter.
void WindowTest::editorSettingsFileReadsBack() {
    const QString sci = file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral(".sci"));
    writeFile(sci, "[Editor]\nCaretLineVisible=false\nFontFamily=Monospace\nFontSize=13\nLineNumbers=true\n"
                   "WrapMode=1\n[Other]\nKept=\"a, b\"\n");
    auto form = makeForm();
    QVERIFY(!form->SciEditor->caretLineVisible());
    QCOMPARE(form->ActiveDocument()->Language, QStringLiteral("HTML"));
    QCOMPARE(form->SciEditor->textFont().pointSize(), 13);
    for (const QString& language : {QStringLiteral("CSS"), QStringLiteral("NULL"), QStringLiteral("HTML")}) {
        form->SetDocumentLanguage(form->ActiveTab(), language);
        QCOMPARE(form->SciEditor->textFont().pointSize(), 13);
    }
    QVERIFY(WriteConfiguration(*form));
    QSettings back(sci, QSettings::IniFormat);
    QCOMPARE(back.status(), QSettings::NoError);
    QCOMPARE(back.value("Editor/FontFamily").toString(), QStringLiteral("Monospace"));
    QCOMPARE(back.value("Editor/FontSize").toInt(), 13);
    QCOMPARE(back.value("Editor/WrapMode").toInt(), 1);
    QCOMPARE(back.value("Editor/CaretLineVisible").toBool(), false);
    QCOMPARE(back.value("Editor/LineNumbers").toBool(), true);
    QCOMPARE(back.value("Other/Kept").toString(), QStringLiteral("a, b"));
}

// Yes on an untitled document asks for a name; without a name the document stays open.
void WindowTest::closingAnUntitledDocumentAsksForAName() {
    auto form = makeForm();
    form->actNewFileExecute();
    form->SciEditor->insertAtCaret(QStringLiteral("nowy"));
    auto isSaveDialog = [](const platform::DialogRequest& r) { return r.source == QLatin1String("SaveDialog"); };
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("bez_nazwy"), IDYES)
            .answerIf(isSaveDialog, platform::DialogAnswer{IDOK, {}, file(QStringLiteral("nowy"))},
                      QStringLiteral("the save dialog"));
        QVERIFY(QueryCloseDocument(*form, 0));
    }
    QCOMPARE(readAll(file(QStringLiteral("nowy.html"))), QByteArray("nowy")); // the language's extension
    QCOMPARE(form->ActiveDocument()->FileName, file(QStringLiteral("nowy.html")));
    form->SciEditor->insertAtCaret(QStringLiteral("więcej "));
    form->actNewFileExecute();
    form->SciEditor->insertAtCaret(QStringLiteral("x"));
    {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("bez_nazwy"), IDYES)
            .answerIf(isSaveDialog, platform::DialogAnswer{IDCANCEL, {}, {}}, QStringLiteral("the save dialog"));
        QVERIFY(!QueryCloseDocument(*form, form->ActiveTab())); // the name was refused
    }
}

void WindowTest::splashSwitch_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("splash");
    QTest::addRow("upper") << QStringList{"a.html", "-S"} << true;
    QTest::addRow("lower") << QStringList{"-s"} << true;
    QTest::addRow("inside another word") << QStringList{"x-S"} << false;
    QTest::addRow("longer") << QStringList{"-SS"} << false;
    QTest::addRow("none") << QStringList{} << false;
}

void WindowTest::splashSwitch() {
    QFETCH(QStringList, args);
    QFETCH(bool, splash);
    QCOMPARE(TfrmMain::SplashRequested(args), splash);
}
