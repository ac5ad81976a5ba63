// The companion's main window as it is drawn and driven: help and links, captions, tab rows, menus,
// tool bars and the action table, dialog filters, the editor font and styles, command states.
#include "test_window.h"

// The help command is there only with its file beside the program; the links say in a box what
// they cannot do, instead of nothing happening.
void WindowTest::helpAndLinksSayWhenNothingOpensThem() {
    auto form = makeForm();
    QAction* help = form->Action(QStringLiteral("hlpMainHelp"));
    const QString helpFile = QCoreApplication::applicationFilePath() + QStringLiteral(".html");
    QFile::remove(helpFile);
    form->Commands()->UpdateActions();
    QVERIFY(!help->isEnabled());
    writeFile(helpFile, "<p>Pomoc</p>");
    form->Commands()->UpdateActions();
    const bool enabledWithFile = help->isEnabled();
    QFile::remove(helpFile);
    QVERIFY(enabledWithFile);
    {
        // Gone after the command was enabled: a box says so.
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Nie znaleziono pliku pomocy"), IDOK);
        help->trigger();
        QVERIFY(script.allUsed());
    }
    platform::LaunchRecorder nothing(false);
    for (const char* name : {"hlpHomePage", "hlpSendEmail"}) {
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("W systemie nie ma programu skojarzonego"), IDOK);
        form->Action(QString::fromLatin1(name))->trigger();
        QVERIFY2(script.allUsed(), name);
    }
    QCOMPARE(nothing.records.size(), size_t(2));
    QVERIFY(nothing.records[1].arguments.value(0).startsWith(QStringLiteral("mailto:")));
}

// Captions made from data keep their ampersands as drawn text ("&nbsp;"), not as Alt keys.
void WindowTest::insertCaptionsShowTheirAmpersands() {
    auto form = makeForm();
    int entities = 0;
    for (const TInsertActionRow& row : InsertActionTable()) {
        QAction* a = form->Action(QString::fromLatin1(row.name));
        QVERIFY2(a, row.name);
        QString drawn = a->text();
        drawn.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
        QCOMPARE(drawn, QString::fromUtf8(row.caption));
        entities += QString::fromUtf8(row.caption).contains(u'&');
    }
    QCOMPARE(entities, 20);
    QCOMPARE(form->Action(QStringLiteral("entNBSP"))->text(), QStringLiteral("Twarda spacja &&nbsp;"));
}

// Many documents: the tabs wrap into rows (the default), each reading its whole caption with the code
// page, and the editor starts below the last row; with "TabsInSingleLine" one row, the current tab in
// view. The options dialog's switch reaches the open window.
void WindowTest::tabsWrapIntoRowsWithWholeCaptions_data() {
    QTest::addColumn<bool>("singleLine");
    QTest::newRow("multi-line (default)") << false;
    QTest::newRow("single line") << true;
}

void WindowTest::tabsWrapIntoRowsWithWholeCaptions() {
    QFETCH(bool, singleLine);
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        paths << file(QStringLiteral("bericht_%1.html").arg(i));
        writeFile(paths.back(), "x");
    }
    if (singleLine)
        writeFile(iniPath(), "[Main]\nTabsInSingleLine=1\n");
    auto form = makeForm(paths);
    form->resize(1000, 500);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->DocumentCount(), 6);
    TDocumentTabs* tabs = form->MultiDoc;
    QCOMPARE(tabs->isSingleLine(), singleLine);
    const QFontMetrics fm(tabs->font());
    const int rowHeight = tabs->tabRect(form->ActiveTab()).height();
    QTRY_COMPARE(tabs->height(), tabs->rowCount() * rowHeight);
    const int editorTop = form->SciEditor->mapTo(form.get(), QPoint(0, 0)).y();
    const int tabsBottom = tabs->mapTo(form.get(), QPoint(0, tabs->height())).y();
    QVERIFY2(editorTop >= tabsBottom, qPrintable(QStringLiteral("%1 %2").arg(editorTop).arg(tabsBottom)));
    if (singleLine) {
        QCOMPARE(tabs->rowCount(), 1);
        QVERIFY(tabs->tabRect(0).isEmpty()); // scrolled out for the last one opened
    } else {
        QVERIFY2(tabs->rowCount() >= 2, qPrintable(QString::number(tabs->rowCount())));
    }
    QVERIFY(!tabs->tabRect(form->ActiveTab()).isEmpty());
    for (int i = 0; i < 6; ++i) {
        const QString text = tabs->tabText(i);
        QVERIFY2(QRegularExpression(QStringLiteral("^bericht_%1\\.html \\((ISO|Win|UTF-8|Unicode)\\)$").arg(i))
                     .match(text).hasMatch(), qPrintable(text));
        QVERIFY(tabs->tabToolTip(i).contains(paths[i]));
        const QRect r = tabs->tabRect(i);
        if (r.isEmpty())
            continue;
        QVERIFY2(r.width() > fm.horizontalAdvance(text), qPrintable(text));
        QVERIFY(tabs->rect().contains(r));
    }
    // A click on a tab of the second row (or the first one shown) shows its document in the editor.
    int target = -1;
    for (int i = 0; i < 6 && target < 0; ++i)
        if (!tabs->tabRect(i).isEmpty() && tabs->tabRow(i) == (singleLine ? 0 : 1) && i != form->ActiveTab())
            target = i;
    QVERIFY(target >= 0);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(target).center());
    QCOMPARE(form->ActiveTab(), target);
    QCOMPARE(form->SciEditor->editDocument(), &form->Document(target)->Doc);
    // The option switched in the running window.
    Settings().TabsInSingleLine = !singleLine;
    form->ApplyConfiguration();
    QCOMPARE(tabs->isSingleLine(), !singleLine);
    QTRY_COMPARE(tabs->rowCount() == 1, !singleLine);
    QVERIFY(!tabs->tabRect(target).isEmpty());
}

// "DrawInterface": menus with the banded stripe, the caption at 30 pixels, the tick picture and the
// separator line; tool bars in bands; the window in "InterfaceColor". Off, the desktop's style again.
void WindowTest::drawnInterfaceOnMenusToolBarsAndWindow() {
    writeFile(file(QStringLiteral("a.html")), "a");
    // 0x00BBGGRR: red 0x40, green 0x80, blue 0xC0.
    writeFile(iniPath(), "[Main]\nDrawInterface=1\nInterfaceColor=" + QByteArray::number(0xC08040) + "\n");
    auto form = makeForm({file(QStringLiteral("a.html"))});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QColor colour(0x40, 0x80, 0xC0);
    QCOMPARE(form->palette().color(QPalette::Window), colour);

    auto grabMenu = [](QMenu* menu) {
        menu->popup(QPoint(0, 0));
        if (!QTest::qWaitForWindowExposed(menu))
            return QImage();
        const QImage image = menu->grab().toImage();
        menu->hide();
        return image;
    };
    auto rgb = [](const QImage& image, int x, int y) { return QColor(image.pixel(x, y)).rgb(); };
    QMenu* languages = form->Menu(QStringLiteral("mnLanguages"));
    QVERIFY(languages);
    QAction* ticked = form->Action(QStringLiteral("langHTML"));
    QAction* plain = form->Action(QStringLiteral("langCSS"));
    form->UpdateCommandsNow();
    QVERIFY(ticked->isChecked());
    QVERIFY(!plain->isChecked());
    QImage image = grabMenu(languages);
    QVERIFY(!image.isNull());
    const QRect item = languages->actionGeometry(plain);
    const int y = item.center().y();
    // The stripe: column 0 the colour itself, column i lower by 1/3 + 2/3 + ... + i/3 in each part.
    QCOMPARE(rgb(image, item.x(), y), colour.rgb());
    QCOMPARE(rgb(image, item.x() + 3, y), QColor(62, 126, 190).rgb());
    QCOMPARE(rgb(image, item.x() + 22, y), QColor(0, 44, 108).rgb());
    // Between the stripe and the caption only the menu's background; the caption from 30 pixels on.
    const QRgb background = rgb(image, item.x() + 25, y);
    auto inkIn = [&](const QRect& area, QRgb other) {
        for (int x = area.left(); x <= area.right(); ++x)
            for (int yy = area.top(); yy <= area.bottom(); ++yy)
                if (rgb(image, x, yy) != other)
                    return true;
        return false;
    };
    QVERIFY(!inkIn(QRect(item.x() + 23, item.y() + 1, 6, item.height() - 2), background));
    QVERIFY(inkIn(QRect(item.x() + 30, item.y() + 1, 30, item.height() - 2), background));
    // The ticked item shows the tick picture (green ink) at 2 pixels; the unticked one nothing there.
    const QRect tickedItem = languages->actionGeometry(ticked);
    auto greenIn = [&](const QRect& area) {
        for (int x = area.left(); x <= area.right(); ++x)
            for (int yy = area.top(); yy <= area.bottom(); ++yy) {
                const QColor c(image.pixel(x, yy));
                if (c.green() > c.red() + 40 && c.green() > c.blue() + 40)
                    return true;
            }
        return false;
    };
    QVERIFY(greenIn(QRect(tickedItem.x() + 2, tickedItem.y(), 16, tickedItem.height())));
    QVERIFY(!greenIn(QRect(item.x() + 2, item.y(), 16, item.height())));

    // A separator: a line from 30 pixels to the right edge, the stripe before it.
    QMenu* edit = form->mnEdit;
    QAction* separator = nullptr;
    for (QAction* a : edit->actions())
        if (a->isSeparator() && a->isVisible()) {
            separator = a;
            break;
        }
    QVERIFY(separator);
    image = grabMenu(edit);
    const QRect line = edit->actionGeometry(separator);
    QCOMPARE(rgb(image, line.x(), line.center().y()), colour.rgb());
    const QRgb drawnLine = form->mnEdit->palette().color(QPalette::Mid).rgb();
    bool lineFound = false;
    for (int yy = line.top(); yy <= line.bottom() && !lineFound; ++yy)
        lineFound = rgb(image, line.x() + 30, yy) == drawnLine && rgb(image, line.right() - 1, yy) == drawnLine &&
                    rgb(image, line.x() + 27, yy) != drawnLine;
    QVERIFY(lineFound);

    // A tool bar: sixteen bands along it, the last one lowered by 15.
    QToolBar* bar = form->findChild<QToolBar*>(QStringLiteral("ToolbarEdit"));
    QVERIFY(bar);
    QTRY_VERIFY(bar->width() > 16);
    const QImage bands = bar->grab().toImage();
    QCOMPARE(QColor(bands.pixel(bands.width() - 1, 0)).rgb(), QColor(0x31, 0x71, 0xB1).rgb());

    // Switched off in the running window: the desktop's style and colour again.
    Settings().DrawInterface = false;
    form->ApplyConfiguration();
    QCOMPARE(languages->style(), QApplication::style());
    QCOMPARE(bar->style(), QApplication::style());
    QCOMPARE(form->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
}

// Every language, "bez kolorowania" too, draws every style of the text in the editor's own font (face
// and size), whichever language came before it: no mix of fonts, no proportional face.
void WindowTest::everyLanguageKeepsTheEditorFontInEveryStyle() {
    writeFile(file(QStringLiteral("a.html")), "<p class=\"x\">tekst (a) [b]</p>\n<?php echo 1; ?>\n");
    auto form = makeForm({file(QStringLiteral("a.html"))});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QFont base = form->SciEditor->baseFont();
    QStringList languages;
    for (QAction* a : form->Actions())
        if (a->property("category").toString() == QLatin1String("Languages") &&
            a->objectName() != QLatin1String("langSetLanguage"))
            languages << a->objectName();
    QCOMPARE(languages.size(), 16);
    QStringList faults;
    // Each language after HTML, and after each other in turn.
    QStringList order;
    for (const QString& l : languages)
        order << QStringLiteral("langHTML") << l;
    order << languages;
    for (const QString& name : order) {
        form->Action(name)->trigger();
        QApplication::processEvents();
        const std::vector<QFont> fonts = form->SciEditor->textStyleFonts();
        QVERIFY(fonts.size() > 200);
        for (size_t style = 0; style < fonts.size(); ++style)
            if (fonts[style].family() != base.family() || fonts[style].pointSizeF() != base.pointSizeF())
                faults << QStringLiteral("%1 style %2: %3 %4").arg(name).arg(style).arg(fonts[style].family())
                              .arg(fonts[style].pointSizeF());
    }
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(u'\n')));
}

// A right-click on a tab shows that document and its menu; on the text, the editing commands.
void WindowTest::rightClickMenusOnTabsAndText() {
    writeFile(file(QStringLiteral("a.html")), "a");
    writeFile(file(QStringLiteral("b.html")), "b");
    auto form = makeForm({file(QStringLiteral("a.html")), file(QStringLiteral("b.html"))});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->ActivateTab(1);
    QMenu* tabs = form->pmMultiDoc;
    QVERIFY(tabs);
    QVERIFY(tabs->actions().contains(form->Action(QStringLiteral("actCloseFile"))));
    QVERIFY(tabs->actions().contains(form->Action(QStringLiteral("actSaveFile"))));
    emit form->MultiDoc->customContextMenuRequested(form->MultiDoc->tabRect(0).center());
    QTRY_VERIFY(tabs->isVisible());
    QCOMPARE(form->ActiveTab(), 0);
    tabs->hide();
    QWidget* text = form->SciEditor->textArea();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20), text->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(text, &click);
    QMenu* editing = form->pmEditor;
    QTRY_VERIFY(editing->isVisible());
    for (const char* name : {"edtUndo", "edtCut", "edtCopy", "edtPaste", "edtSelectAll"})
        QVERIFY2(editing->actions().contains(form->Action(QString::fromLatin1(name))), name);
    editing->hide();
}

// The highlighter styles what is shown at once and the rest when it comes into view.
void WindowTest::highlighterStylesWhatIsShown() {
    QByteArray page = "<html>\n";
    for (int i = 0; i < 5000; ++i)
        page += "<p class=\"x\">text</p>\n";
    page += "<b>end</b>\n";
    writeFile(file(QStringLiteral("long.html")), page);
    auto form = makeForm({file(QStringLiteral("long.html"))});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    platform::EditView* view = form->SciEditor;
    QTRY_VERIFY(view->styleAt(1) != 0);
    const int64_t last = form->ActiveDocument()->Doc.positions().lineStartOffset(5001) + 1;
    QCOMPARE(view->styleAt(last), 0);
    view->setCaretOffset(last);
    view->ensureLineVisible(5001);
    QTRY_VERIFY(view->styleAt(last) != 0);
}

// Every row of the action table is in the window: each menu where its row puts it, each command in
// the action list with its key and in its menu, in table order.
void WindowTest::actionTableBuildsEveryRow() {
    auto form = makeForm();
    QHash<QMenu*, QList<QAction*>> expected; // each menu's entries as the table lists them
    for (const TActionRow& row : MainActionTable()) {
        const QString name = QString::fromLatin1(row.Name);
        QMenu* parent = row.Parent ? form->Menu(QString::fromLatin1(row.Parent)) : nullptr;
        if (row.Parent && qstrcmp(row.Parent, "-") != 0)
            QVERIFY2(parent, row.Parent);
        QAction* entry = nullptr;
        switch (row.Kind) {
        case TActionKind::Menu:
            QVERIFY2(form->Menu(name), row.Name);
            QCOMPARE(form->Menu(name)->title(), QString::fromUtf8(row.Caption));
            entry = form->Menu(name)->menuAction();
            if (!row.Parent)
                QVERIFY2(form->menuBar()->actions().contains(entry), row.Name);
            break;
        case TActionKind::Item:
        case TActionKind::Check:
            entry = form->Action(name);
            QVERIFY2(entry, row.Name);
            // F6 is also the results panel's key in the table; the view switch, first in the menus, keeps it.
            if (qstrcmp(row.Name, "actShowResults") == 0)
                QCOMPARE(entry->shortcut(), QKeySequence());
            else
                QCOMPARE(entry->shortcut(), QKeySequence(QString::fromLatin1(row.ShortCut), QKeySequence::PortableText));
            QCOMPARE(entry->isCheckable(), row.Kind == TActionKind::Check);
            QCOMPARE(entry->property("category").toString(), QString::fromLatin1(row.Category));
            if (row.Opens)
                QCOMPARE(entry->menu(), form->Menu(QString::fromLatin1(row.Opens)));
            break;
        case TActionKind::Separator: break;
        }
        if (parent)
            expected[parent] << entry; // null for a separator
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QList<QAction*> shown;
        for (QAction* a : it.key()->actions())
            if (expected[it.key()].contains(a) || a->isSeparator())
                shown << (a->isSeparator() ? nullptr : a);
        // Units with tables of their own (the insert actions) add their items after the table's.
        QVERIFY2(shown.mid(0, it.value().size()) == it.value(), qPrintable(it.key()->objectName()));
    }
}

// The filters the open, Save As and user-template dialogs get, read the way a file dialog reads
// them: the XHTML entry lists the .html file and not the style sheet, "all files" lists every file.
void WindowTest::dialogFiltersListTheFilesTheyName() {
    writeFile(file(QStringLiteral("page.html")), "<p>x</p>");
    writeFile(file(QStringLiteral("style.css")), "p{}");
    writeFile(file(QStringLiteral("README")), "x");
    auto form = makeForm();
    QStringList filters; // open, save as, user template
    {
        // Each dialog's filters as the real file dialog holds them; then Cancel.
        ScriptedDialogs script;
        for (int i = 0; i < 3; ++i)
            script.drive([&](platform::DialogRequest& r) {
                auto* d = qobject_cast<QFileDialog*>(r.dialog.data());
                filters << (d ? d->nameFilters().join(QStringLiteral(";;")) : QStringLiteral("no file dialog"));
                return platform::DialogAnswer{IDCANCEL, {}, {}};
            });
        form->Action(QStringLiteral("actOpenFile"))->trigger();
        form->Action(QStringLiteral("actSaveFileAs"))->trigger();
        Settings().UserTemplate.clear();
        form->Action(QStringLiteral("tplUSER"))->trigger();
    }
    QCOMPARE(filters.size(), 3);
    QCOMPARE(filters[1], filters[0]);
    QCOMPARE(filters[2], filters[0]);

    QFileDialog dialog(nullptr, QStringLiteral("Zapisz plik jako..."), dir(), filters[1]);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model);
    auto listed = [&] {
        QStringList names;
        const QModelIndex root = model->index(dir());
        for (int row = 0; row < model->rowCount(root); ++row)
            if (!model->isDir(model->index(row, 0, root))) // folders are always listed
                names << model->index(row, 0, root).data().toString();
        names.sort();
        return names;
    };
    const QStringList entries = dialog.nameFilters();
    QCOMPARE(entries.size(), 14);
    const struct {
        int entry;
        QStringList names;
    } cases[] = {
        {1, {"page.html"}},
        {3, {"style.css"}},
        {0, {"page.html", "style.css"}},
        {13, {"README", "page.html", "style.css"}},
    };
    for (const auto& c : cases) {
        dialog.selectNameFilter(entries[c.entry]);
        QTRY_COMPARE_WITH_TIMEOUT(listed(), c.names, 10000);
    }
}

// The six tool bars: five in the top area, the document bar on the left; every button is a "tbn" tool
// button of its own that runs an action of the window, and no bar shows a name twice.
void WindowTest::toolBarsPointToTheWindowsActions() {
    auto form = makeForm();
    QStringList bars;
    for (const char* n : kContainerToolbars)
        bars << QString::fromLatin1(n);
    bars << QString::fromLatin1(kDocumentToolbar);
    for (const QString& name : bars) {
        QToolBar* bar = ToolBar(*form, name);
        QVERIFY2(bar, qPrintable(name));
        QCOMPARE(form->toolBarArea(bar), name == QLatin1String(kDocumentToolbar) ? Qt::LeftToolBarArea : Qt::TopToolBarArea);
        QStringList names;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            QVERIFY2(button, qPrintable(name));
            QVERIFY2(button->objectName().startsWith(QLatin1String("tbn")), qPrintable(button->objectName()));
            QVERIFY2(!names.contains(button->objectName()), qPrintable(button->objectName()));
            names << button->objectName();
            QVERIFY(button->defaultAction());
            QCOMPARE(form->Action(button->defaultAction()->objectName()), button->defaultAction());
        }
        QVERIFY2(names.size() >= 5, qPrintable(name));
    }
    QCOMPARE(ToolButtonName(QStringLiteral("actNewFile"), {}), QStringLiteral("tbnNewFile"));
    QCOMPARE(ToolButtonName(QStringLiteral("entCopy"), {QStringLiteral("tbnCopy")}), QStringLiteral("tbnEntCopy"));
    // A button runs its command.
    auto* bold = ToolBar(*form, QStringLiteral("ToolbarFormat"))->findChild<QToolButton*>(QStringLiteral("tbnBold"));
    QVERIFY(bold);
    form->ActiveDocument()->Doc.setText(QStringLiteral("x"));
    form->SciEditor->selectAll();
    QTRY_VERIFY(bold->isEnabled());
    bold->click();
    QCOMPARE(form->ActiveDocument()->Doc.text(), QStringLiteral("<b>x</b>"));
}

// The visibility commands tick while their bar shows; showing and hiding all of them is off while
// the bars are locked, and locked bars cannot be dragged.
void WindowTest::toolBarVisibilityAndLock() {
    auto form = makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QToolBar* format = ToolBar(*form, QStringLiteral("ToolbarFormat"));
    QAction* formatVisible = form->Action(QStringLiteral("tlbFormatVisible"));
    QVERIFY(formatVisible->isChecked());
    formatVisible->trigger();
    QVERIFY(format->isHidden());
    QVERIFY(!formatVisible->isChecked());
    form->Action(QStringLiteral("toolAllShow"))->trigger();
    QVERIFY(!format->isHidden());
    QVERIFY(formatVisible->isChecked());
    form->Action(QStringLiteral("toolAllHide"))->trigger();
    for (const char* n : {"tlbEditVisible", "tlbFormatVisible", "tlbInsertVisible", "tlbAdvancedVisible",
                          "tlbFormsVisible", "tlbDocVisible"})
        QVERIFY2(!form->Action(QString::fromLatin1(n))->isChecked(), n);
    QVERIFY(ToolBar(*form, QString::fromLatin1(kDocumentToolbar))->isHidden());
    form->Action(QStringLiteral("toolAllShow"))->trigger();

    QVERIFY(format->isMovable());
    form->Action(QStringLiteral("toolLock"))->trigger();
    QVERIFY(form->Action(QStringLiteral("toolLock"))->isChecked());
    QVERIFY(!format->isMovable());
    QVERIFY(!form->Action(QStringLiteral("toolAllShow"))->isEnabled());
    QVERIFY(!form->Action(QStringLiteral("toolAllHide"))->isEnabled());
    QVERIFY(Settings().LockToolbars);
    form->Action(QStringLiteral("toolLock"))->trigger();
    QVERIFY(format->isMovable());
    QVERIFY(form->Action(QStringLiteral("toolAllHide"))->isEnabled());
}

// The tool-bar sections place the bars in rows by Top and in a row by Left, show them as Visible
// says and lock them; the close writes the container's bars and the lock back, never the document
// bar's key.
void WindowTest::toolBarSectionsPlaceAndAreWrittenBack() {
    writeFile(iniPath(), "[Main]\nLockToolbars=1\n"
                         "[ToolbarEdit]\nTop=0\nLeft=0\n[ToolbarForms]\nTop=2\nLeft=600\n"
                         "[ToolbarFormat]\nTop=30\nLeft=0\n[ToolbarAdvanced]\nTop=31\nLeft=400\n"
                         "[ToolbarInsert]\nTop=60\nLeft=0\nVisible=0\n[ToolbarDocument]\nVisible=0\n");
    auto form = makeForm();
    form->resize(1400, 700);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto bar = [&](const char* n) { return ToolBar(*form, QString::fromLatin1(n)); };
    QTRY_VERIFY(bar("ToolbarEdit")->height() > 0);
    QCOMPARE(bar("ToolbarForms")->y(), bar("ToolbarEdit")->y());
    QVERIFY(bar("ToolbarForms")->x() > bar("ToolbarEdit")->x());
    QVERIFY(bar("ToolbarFormat")->y() > bar("ToolbarEdit")->y());
    QCOMPARE(bar("ToolbarAdvanced")->y(), bar("ToolbarFormat")->y());
    QVERIFY(bar("ToolbarInsert")->isHidden());
    QVERIFY(!form->Action(QStringLiteral("tlbInsertVisible"))->isChecked());
    QVERIFY(bar("ToolbarDocument")->isHidden());
    QVERIFY(form->Action(QStringLiteral("toolLock"))->isChecked());
    QVERIFY(!bar("ToolbarEdit")->isMovable());

    form->Action(QStringLiteral("toolLock"))->trigger();
    form->Action(QStringLiteral("tlbDocVisible"))->trigger();
    QVERIFY(form->close());
    const IniFile written(iniPath());
    QCOMPARE(written.ReadInteger("Main", "LockToolbars", -1), 0);
    QCOMPARE(written.ReadInteger("ToolbarInsert", "Visible", -1), 0);
    QCOMPARE(written.ReadInteger("ToolbarEdit", "Visible", -1), 1);
    QCOMPARE(written.ReadInteger("ToolbarEdit", "Top", -1), written.ReadInteger("ToolbarForms", "Top", -2));
    QVERIFY(written.ReadInteger("ToolbarFormat", "Top", -1) > written.ReadInteger("ToolbarEdit", "Top", -1));
    QVERIFY(written.ReadInteger("ToolbarForms", "Left", -1) > written.ReadInteger("ToolbarEdit", "Left", -1));
    QVERIFY(written.ReadInteger("ToolbarEdit", "Width", 0) > 0);
    QCOMPARE(written.ReadInteger("ToolbarDocument", "Visible", -1), 0); // as the file had it

    // The next start puts them back where they were.
    Settings() = TSettings{};
    auto again = makeForm();
    again->resize(1400, 700);
    again->show();
    QVERIFY(QTest::qWaitForWindowExposed(again.get()));
    auto barAgain = [&](const char* n) { return ToolBar(*again, QString::fromLatin1(n)); };
    QTRY_VERIFY(barAgain("ToolbarEdit")->height() > 0);
    QCOMPARE(barAgain("ToolbarForms")->y(), barAgain("ToolbarEdit")->y());
    QCOMPARE(barAgain("ToolbarAdvanced")->y(), barAgain("ToolbarFormat")->y());
    QVERIFY(barAgain("ToolbarFormat")->y() > barAgain("ToolbarEdit")->y());
    QVERIFY(barAgain("ToolbarEdit")->isMovable());
}

// With ConfigureToolbars off the sections are neither read nor written.
void WindowTest::toolBarSectionsOnlyWithConfigureToolbars() {
    const QByteArray ini = "[Main]\nConfigureToolbars=0\nLockToolbars=1\n[ToolbarEdit]\nVisible=0\n";
    writeFile(iniPath(), ini);
    auto form = makeForm();
    QVERIFY(!ToolBar(*form, QStringLiteral("ToolbarEdit"))->isHidden());
    ToolBar(*form, QStringLiteral("ToolbarFormat"))->hide();
    QVERIFY(WriteConfiguration(*form));
    const IniFile written(iniPath());
    QVERIFY(!written.SectionExists("ToolbarFormat"));
    QCOMPARE(written.ReadInteger("ToolbarEdit", "Visible", -1), 0);
}

// The layout file hides single buttons; the command stays in its menu.
void WindowTest::layoutFileHidesButtonsNotCommands() {
    writeFile(file(QStringLiteral("conf/mirex2_") + ConfigUserName() + QStringLiteral(".menu")),
              "[ToolbarFormat]\nBold=0\n");
    auto form = makeForm();
    QToolBar* format = ToolBar(*form, QStringLiteral("ToolbarFormat"));
    auto* bold = format->findChild<QToolButton*>(QStringLiteral("tbnBold"));
    QVERIFY(bold);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_VERIFY(bold->isHidden());
    QVERIFY(form->Action(QStringLiteral("mkBold"))->isVisible());
    QVERIFY(!format->findChild<QToolButton*>(QStringLiteral("tbnStrong"))->isHidden());
}

// Keys and caret moves that change what the commands can do still bring their states up to date,
// now that the keys that change none of it bring no update: undo and redo, the selection, the
// text becoming empty, and a document made read-only noticed at the next caret move.
void WindowTest::commandStatesFollowTypingAndTheCaret() {
    auto form = makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->SetDocumentText(0, QString());
    form->UpdateCommandsNow();
    QAction* undo = form->Action(QStringLiteral("edtUndo"));
    QAction* redo = form->Action(QStringLiteral("edtRedo"));
    QAction* copy = form->Action(QStringLiteral("edtCopy"));
    QAction* all = form->Action(QStringLiteral("edtSelectAll"));
    QAction* paste = form->Action(QStringLiteral("edtPaste"));
    QVERIFY(undo && redo && copy && all && paste);
    QVERIFY(!undo->isEnabled());
    QVERIFY(!all->isEnabled());
    QWidget* keys = form->SciEditor->focusProxy();
    form->SciEditor->setFocus();
    QVERIFY(!form->windowTitle().endsWith(QLatin1String(" *")));
    QTest::keyClicks(keys, QStringLiteral("ab"));
    QTRY_VERIFY(undo->isEnabled());
    QVERIFY(all->isEnabled());
    QTRY_VERIFY(form->windowTitle().endsWith(QLatin1String(" *")));
    QVERIFY(!copy->isEnabled());
    QTest::keyClick(keys, Qt::Key_Left, Qt::ShiftModifier);
    QTRY_VERIFY(copy->isEnabled());
    QTest::keyClick(keys, Qt::Key_Right);
    QTRY_VERIFY(!copy->isEnabled());
    // More keys that change none of the states leave them right.
    QTest::keyClicks(keys, QStringLiteral("cd"));
    QCoreApplication::processEvents();
    QVERIFY(undo->isEnabled() && !redo->isEnabled() && !copy->isEnabled());
    while (form->SciEditor->isUndoAvailable())
        form->SciEditor->undo();
    QTRY_VERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    QVERIFY(!all->isEnabled());
    QTRY_VERIFY(!form->windowTitle().endsWith(QLatin1String(" *")));
    form->SciEditor->redo();
    QTRY_VERIFY(all->isEnabled());
    QVERIFY(paste->isEnabled());
    form->ActiveDocument()->ReadOnly = true;
    QTest::keyClick(keys, Qt::Key_Home);
    QTRY_VERIFY(!paste->isEnabled());
    form->ActiveDocument()->ReadOnly = false;
}

// Command states follow what changed, at the next turn of the event loop; the files they name (the
// external programs) are looked at when a menu opens, not on a clock, so an idle window does nothing.
void WindowTest::commandStatesFollowChangesNotAClock() {
    auto form = makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->SetDocumentText(0, QStringLiteral("abc def"));
    QCoreApplication::processEvents();
    QAction* copy = form->Action(QStringLiteral("edtCopy"));
    QVERIFY(copy && !copy->isEnabled());
    form->SciEditor->setSelectionOffsets(0, 3);
    QTRY_VERIFY(copy->isEnabled());

    const QString program = file(QStringLiteral("tool.sh"));
    Settings().Browsers[0] = TExtBrowser{program, QStringLiteral("Narz&ędzie"), QStringLiteral("$FILENAME$"), 2, false};
    form->UpdateCommandsNow();
    QAction* slot = form->Action(QStringLiteral("uBrowser1"));
    QVERIFY(slot && !slot->isVisible());
    writeFile(program, "#!/bin/sh\n");
    QTest::qWait(700);  // longer than any clock the window ever had
    QVERIFY(!slot->isVisible());
    QMenu* menu = form->Menu(QStringLiteral("mnPrograms"));
    QVERIFY(menu && menu->actions().contains(slot));
    emit menu->aboutToShow();
    QVERIFY(slot->isVisible());
    QCOMPARE(slot->text(), QStringLiteral("Narz&&ędzie"));
}
