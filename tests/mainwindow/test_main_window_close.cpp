// The main window's end and what it tells: "-Quit" with and without unsaved changes, the guards of the
// close, notices with their hold and looks, a failing command, the update notification and the message
// box's flag word.
#include "test_main_window.h"

void MainWindowTest::quit_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::addRow("no unsaved changes") << false;
    QTest::addRow("unsaved changes are not asked about") << true;
}

// "-Quit" closes without a question (any box would fail the test), tells the user in red, and saves
// the session's documents for reopening; a modal box open at the time makes it wait.
void MainWindowTest::quit()
{
    QFETCH(bool, unsaved);
    QTemporaryDir dir;
    const QString page = WriteFile(dir, "p.html", "<p>p</p>\n");
    theprogram->prgconfig->configflags40 |= 0x400000;
    platform::ScriptedDialogs noBoxes;
    TQuorinQEForm form;
    int closed = 0;
    form.onclosed = [&] { ++closed; };
    form.show();
    form.StartIdleProcessing();
    form.QueueHandedOverLine(page, false);
    QVERIFY(IdleUntil([&] { return form.TabDocumentName(form.LMDTabControl1, 0) == page; }));
    if (unsaved) {
        form.CurrentEditDocument()->insertText(0, QStringLiteral("changed "));
        QVERIFY(form.CurrentEditDocument()->isModified());
    }
    QCOMPARE(form.Timer1->interval(), 2000);
    QVERIFY(form.Timer1->isActive());

    QDialog modal(&form);
    modal.setModal(true);
    modal.show();
    form.QueueHandedOverLine(QStringLiteral("-Quit"), false);
    QVERIFY(IdleUntil([&] { return theprogram->volatileinfo->stateflags & stateflag::QuitRequested; }));
    form.Timer1Timer();
    QVERIFY(!form.CloseAccepted());
    modal.close();
    form.Timer1Timer();
    QVERIFY(form.CloseAccepted());
    QCOMPARE(closed, 1);
    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(theprogram->volatileinfo->shuttingdown, uint8_t(1));
    // The red quit notice holds; "Exiting..." (green) comes too soon after it to replace it.
    QCOMPARE(form.StatusTextStatusBarLabel->text(),
             QStringLiteral("Quit signal received--exiting--unsaved changes will be lost."));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tagsmith - Exiting..."));
    form.Timer1Timer();  // a later tick does nothing more
    QCOMPARE(closed, 1);

    StringArrayStoreW saved(-1);
    QVERIFY(saved.loadStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey, StringArrayStoreW::CountStored));
    QCOMPARE(saved.getCount(), 1u);
    QCOMPARE(QString::fromUtf16(saved.getText(0)), page);
}

// A close asked for while the close runs (from a box inside it) is refused; a close the user cancels
// leaves everything running and unwritten, and the next close goes through.
void MainWindowTest::closeGuards()
{
    // The close of every document is the test's: it asks for a close inside the running one.
    struct GuardedForm : TQuorinQEForm {
        std::function<int(int)> closeall;
        int CloseALLFiles(int flags) override
        {
            return closeall ? closeall(flags) : TQuorinQEForm::CloseALLFiles(flags);
        }
    } form;
    int closed = 0, asked = 0, answer = 1, given = 0;
    form.onclosed = [&] { ++closed; };
    form.show();
    form.closeall = [&](int flags) -> int {
        ++asked;
        given = flags;
        form.close();  // inside the running close
        return answer;
    };
    QVERIFY(!form.close());
    QCOMPARE(asked, 1);
    QCOMPARE(given, 9);
    QCOMPARE(closed, 0);
    QCOMPARE(theprogram->volatileinfo->shuttingdown, uint8_t(0));
    QVERIFY(form.isVisible());
    answer = 0;
    QVERIFY(form.close());
    QCOMPARE(asked, 2);
    QCOMPARE(closed, 1);
    QVERIFY(form.CloseAccepted());
    QCOMPARE(theprogram->volatileinfo->shuttingdown, uint8_t(1));
}

// A window that goes while a newer one is open must leave the newer one's part of the core in place:
// the newer window's close still closes (and asks about) its documents, and its master document is
// still the one new documents copy their schemes from.
void MainWindowTest::anOlderWindowGoingLeavesTheNewerOneConnected()
{
    struct CountingForm : TQuorinQEForm {
        int closes = 0;
        int CloseALLFiles(int flags) override
        {
            ++closes;
            return TQuorinQEForm::CloseALLFiles(flags);
        }
    };
    auto older = std::make_unique<CountingForm>();
    CountingForm newer;
    older.reset();
    QCOMPARE(&windowServices(), static_cast<WindowServices*>(&newer));
    QCOMPARE(windowServices().MasterDocument(), newer.MasterEditDocument);
    newer.onclosed = [] {};
    newer.show();
    QVERIFY(newer.close());
    QCOMPARE(newer.closes, 1);
}

// The hold, as sequences of notices with the time between them: result, and the text then shown.
void MainWindowTest::noticeHold_data()
{
    QTest::addColumn<QList<int>>("flags");
    QTest::addColumn<QList<int>>("afterMs");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QString>("shown");
    QTest::addRow("green one second after red is dropped")
        << QList<int>{2, 4} << QList<int>{0, 1000} << QList<int>{1, 2} << "n0";
    QTest::addRow("green one second after navy replaces it")
        << QList<int>{8, 4} << QList<int>{0, 1000} << QList<int>{1, 1} << "n1";
    QTest::addRow("red always replaces and holds again")
        << QList<int>{2, 2, 0} << QList<int>{0, 500, 1800} << QList<int>{1, 1, 2} << "n1";
    QTest::addRow("uncoloured after the hold")
        << QList<int>{4, 0} << QList<int>{0, 2100} << QList<int>{1, 1} << "n1";
    QTest::addRow("clear during a hold keeps the notice")
        << QList<int>{2, 1} << QList<int>{0, 1000} << QList<int>{1, 2} << "n0";
    QTest::addRow("clear after the hold")
        << QList<int>{2, 1} << QList<int>{0, 2500} << QList<int>{1, 1} << "";
}

void MainWindowTest::noticeHold()
{
    QFETCH(QList<int>, flags);
    QFETCH(QList<int>, afterMs);
    QFETCH(QList<int>, results);
    platform::ScopedMonotonicClock clock(1000000);
    // The wall clock going back an hour changes nothing: the hold runs on the monotonic clock.
    platform::ScopedClock wall(QDateTime(QDate(2026, 10, 25), QTime(3, 0)));
    TQuorinQEForm form;
    for (int i = 0; i < flags.size(); ++i) {
        clock.advanceMs(afterMs[i]);
        wall.advanceMs(-3600 * 1000);
        const std::u16string text = QStringLiteral("n%1").arg(i).toStdU16String();
        QCOMPARE(form.ShowStatusMessage(text.c_str(), flags[i]), results[i]);
    }
    QTEST(form.StatusTextStatusBarLabel->text(), "shown");
}

// A notice the hold drops is shown when the hold is over (unless another came first): a red refusal
// typed during a validation never stays over the results summary, nor a "Validating" over its clear.
void MainWindowTest::heldNoticeShowsWhenTheHoldEnds()
{
    platform::ScopedMonotonicClock clock(1000000);
    TQuorinQEForm form;
    QLabel* label = form.StatusTextStatusBarLabel;
    form.ShowStatusMessage(u"The document cannot be changed while it is being validated.", noticeflag::Red);
    clock.advanceMs(1000);
    QCOMPARE(form.ShowStatusMessage(u"1 error.", noticeflag::Green), kNoticeHeld);
    QCOMPARE(label->text(), QStringLiteral("The document cannot be changed while it is being validated."));
    clock.advanceMs(1500);
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("1 error."), 10000);

    clock.advanceMs(2500);
    form.ShowStatusMessage(u"Validating t3.html...", noticeflag::Green);
    clock.advanceMs(100);
    QCOMPARE(form.ShowStatusMessage(nullptr, noticeflag::Clear), kNoticeHeld);
    clock.advanceMs(2500);
    QTRY_VERIFY_WITH_TIMEOUT(label->text().isEmpty(), 10000);

    // A red notice only puts the held one off; a notice shown meanwhile takes its place.
    clock.advanceMs(2500);
    form.ShowStatusMessage(u"red one", noticeflag::Red);
    QCOMPARE(form.ShowStatusMessage(u"summary", noticeflag::Green), kNoticeHeld);
    form.ShowStatusMessage(u"red two", noticeflag::Red);
    clock.advanceMs(2500);
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("summary"), 10000);
    form.ShowStatusMessage(u"red three", noticeflag::Red);
    QCOMPARE(form.ShowStatusMessage(u"dropped", noticeflag::Green), kNoticeHeld);
    clock.advanceMs(2500);
    QCOMPARE(form.ShowStatusMessage(u"newer", 0), kNoticeShown);
    QTest::qWait(3000);
    QCOMPARE(label->text(), QStringLiteral("newer"));
}

// Closing an untitled document names it as its tab does, never as "".
void MainWindowTest::closingAnUntitledDocumentNamesIt()
{
    TQuorinQEForm form;
    theprogram->volatileinfo->startupcomplete = 1;
    form.UpdateTabControls();
    fileinfoclass* placeholder = form.GetTabDocument(form.LMDTabControl1, 0);
    QVERIFY(placeholder);
    QVERIFY(placeholder->filename.isEmpty());
    platform::ScriptedDialogs quiet;
    form.CloseFileTab(form.LMDTabControl1, placeholder, 0);
    QVERIFY2(!form.StatusTextStatusBarLabel->text().contains(QStringLiteral("\"\"")),
             qPrintable(form.StatusTextStatusBarLabel->text()));
}

void MainWindowTest::noticeLooks()
{
    platform::ScopedMonotonicClock clock(0);
    TQuorinQEForm form;
    form.ShowStatusMessage(u"first\n\n\nsecond\r\nthird", noticeflag::Red);
    QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("first second third"));
    QVERIFY(ShowsRed(form.StatusTextStatusBarLabel->styleSheet()));
    QVERIFY(form.StatusTextStatusBarLabel->styleSheet().contains("bold"));
    clock.advanceMs(2001);
    QCOMPARE(form.ShowStatusMessage(u"plain", 0), kNoticeShown);
    QVERIFY(form.StatusTextStatusBarLabel->styleSheet().isEmpty());
    QCOMPARE(form.ShowStatusMessage(nullptr, 0), kNoticeShown);
    QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("plain"));
    // A menu hint goes to the notice item, and Qt's own status message never covers the items.
    QStatusTipEvent tip(QStringLiteral("Create a new document."));
    QCoreApplication::sendEvent(&form, &tip);
    QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("Create a new document."));
    QVERIFY(form.statusBar()->currentMessage().isEmpty());
    // A pop-up note keeps its links (only safe ones live) and the status bar shows the text without markup.
    form.ShowStatusMessage(u"see <a href=\"https://example.org/\">the page</a> <script>x</script>",
                           noticeflag::Popup);
    QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("see the page x"));
    QVERIFY(form.PopupNotifier() && !form.PopupNotifier()->isHidden());
    const QString rich = NoticePopup::SafeRichText(form.PopupNotifier()->Text());
    QVERIFY(rich.contains("href=\"https://example.org/\""));
    QVERIFY(!rich.contains("<script>"));
    // The emphasis the notices use shows as emphasis; a tag with attributes stays as typed.
    form.ShowStatusMessage(u"Version 7 is <b>available</b>.<br>See <i>news</i> <b onclick=\"x\">here</b>",
                           noticeflag::Popup);
    const QString looks = NoticePopup::SafeRichText(form.PopupNotifier()->Text());
    QVERIFY2(looks.contains("<b>available</b>.<br>See <i>news</i>"), qPrintable(looks));
    QVERIFY2(looks.contains("&lt;b onclick=&quot;x&quot;&gt;here</b>"), qPrintable(looks));
    QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("Version 7 is available.See news here"));
    // No notifier is made once shutting down.
    TQuorinQEForm other;
    theprogram->volatileinfo->shuttingdown = 1;
    other.ShowStatusMessage(u"late", noticeflag::Popup);
    QVERIFY(!other.PopupNotifier());
    theprogram->volatileinfo->shuttingdown = 0;
}

// A notice far longer than the window is cut; the panels before it keep room for their widest texts.
void MainWindowTest::longNoticeLeavesThePanelsWhole()
{
    platform::ScopedMonotonicClock clock(0);
    TQuorinQEForm form;
    form.resize(520, 400);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.DocModifiedStatusBarLabel->setText(QStringLiteral("UNCHANGED"));
    form.ShowStatusMessage(QString(QStringLiteral("A notice that goes on and on. ")).repeated(20).toStdU16String().c_str(), 0);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    for (QLabel* panel : {form.DocModifiedStatusBarLabel, form.EditorStatusBarInsOvrLabel, form.DocLocationStatusBarLabel}) {
        const int needed = panel->fontMetrics().horizontalAdvance(panel->text());
        QVERIFY2(panel->contentsRect().width() >= needed, qPrintable(panel->objectName()));
    }
    QVERIFY(form.StatusTextStatusBarLabel->geometry().right() <= form.statusBar()->width());
}

// A command that throws is named in an error box, and the window goes on taking commands.
void MainWindowTest::failingCommandIsToldAndTheWindowGoesOn()
{
    TQuorinQEForm form;
    int later = 0;
    form.actions->Connect("SearchFind", [] { throw std::runtime_error("the disk is full"); });
    form.actions->Connect("SearchFindAgain", [&] { ++later; });
    platform::ScriptedDialogs dialogs;
    dialogs.answerIf([](const platform::DialogRequest& r) {
        return r.text.contains(QLatin1String("the disk is full")) && r.icon == 0x10 &&
               r.text.contains(QLatin1String("\"Find\""));
    }, platform::DialogAnswer{});
    form.actions->action("SearchFindBtn")->trigger();
    QVERIFY(dialogs.allUsed());
    form.actions->action("SearchFindAgain")->trigger();
    QCOMPARE(later, 1);
}

// The same update notification twice shows its box only the first time, also in a later run.
void MainWindowTest::updateNotificationOnce()
{
    {
        platform::ScriptedDialogs dialogs;
        dialogs.answerIf([](const platform::DialogRequest& r) {
            return r.caption == QLatin1String("Tagsmith: New Update Notification") &&
                   r.instruction == QLatin1String("A new update notification is available...") &&
                   r.text == QLatin1String("Version 9.1 is out.") && r.type == 0x10040;
        }, platform::DialogAnswer{});
        TQuorinQEForm form;
        form.ShowStatusMessage(u"Version <b>9.1</b> is out.", 0xE8);
        form.ShowStatusMessage(u"Version <b>9.1</b> is out.", 0xE8);
        QVERIFY(dialogs.allUsed());
        QVERIFY(WriteSettings());
    }
    NewProgram();
    platform::ScriptedDialogs none;
    TQuorinQEForm form;
    form.ShowStatusMessage(u"Version <b>9.1</b> is out.", 0xE8);
    QCOMPARE(theprogram->interfaceinfo->quickupdatechecklastmessage.toQString(),
             QStringLiteral("Version <b>9.1</b> is out."));
}

void MainWindowTest::messageBox_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("box");
    QTest::addColumn<uint>("type");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("echo");
    QTest::addRow("error, empty caption") << 0x001 << "" << true << 0x10010u << 0 << "red";
    QTest::addRow("information") << 0x002 << "Tagsmith: Info" << true << 0x10040u << 0 << "plain";
    QTest::addRow("question answers") << 0x004 << "Tagsmith: Ask" << true << 0x10024u << int(platform::IDYES)
                                      << "plain";
    QTest::addRow("plain box") << 0 << "Tagsmith: Plain" << true << 0x10000u << 0 << "plain";
    QTest::addRow("button returned") << 0x402 << "Tagsmith: Info" << true << 0x10040u << int(platform::IDYES)
                                     << "plain";
    QTest::addRow("no dialog") << 0x201 << "Tagsmith: Quiet" << false << 0u << 0 << "red";
    QTest::addRow("no echo") << 0x102 << "Tagsmith: Info" << true << 0x10040u << 0 << "none";
}

void MainWindowTest::messageBox()
{
    QFETCH(int, flags);
    QFETCH(QString, caption);
    QFETCH(bool, box);
    QFETCH(uint, type);
    QFETCH(QString, echo);
    platform::ScriptedDialogs dialogs;
    if (box)
        dialogs.answerIf([&](const platform::DialogRequest& r) {
            return r.type == type && r.caption == (caption.isEmpty() ? QStringLiteral("Tagsmith Lite") : caption) &&
                   r.text == QLatin1String("The text.") && r.instruction == QLatin1String("Instruction.");
        }, platform::DialogAnswer{platform::IDYES, {}, {}});
    TQuorinQEForm form;
    platform::ScopedMonotonicClock clock(0);
    const int result = form.ShowMessageBox(StrStoreW(u"The text."), StrStoreW(caption), nullptr, u"Instruction.", flags);
    QTEST(result, "result");
    QVERIFY(dialogs.allUsed());
    const QString text = form.StatusTextStatusBarLabel->text();
    QCOMPARE(text == QLatin1String("The text."), echo != QLatin1String("none"));
    QCOMPARE(ShowsRed(form.StatusTextStatusBarLabel->styleSheet()), echo == QLatin1String("red"));
}
