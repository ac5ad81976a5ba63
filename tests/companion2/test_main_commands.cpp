// The companion's window commands for real: HTML Tidy's findings in the results panel and the jump to
// their lines, the reopen question, Save As names, the external programs in each show mode, the
// preview page, the insert actions on the window's editor, and screenshots of the whole window.
#include "doc_commands.h"
#include "frmAbout.h"
#include "frmSetProgram.h"
#include "ext_programs.h"
#include "files_man.h"
#include "insert_actions.h"
#include "main_commands.h"
#include "main_form.h"
#include "preview.h"
#include "results_panel.h"

#include "DialogSeam.h"
#include "../support/Painted.h"
#include "../support/PreviewTitle.h"
#include "../support/TestFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QPushButton>
#include <QtTest>

using namespace mirex;
using platform::DialogAnswer;
using platform::DialogRequest;
using platform::IDNO;
using platform::IDYES;
using platform::ScriptedDialogs;

namespace {

bool IsSaveDialog(const DialogRequest &r) { return r.source == QLatin1String("SaveDialog"); }

// Answers a file dialog as a user would: selects the filter (from 1) on the real dialog, then OK with
// the name chosen.
ScriptedDialogs::Driver Chosen(const QString &name, int filter)
{
    return [name, filter](DialogRequest &r) {
        if (auto *dialog = qobject_cast<QFileDialog *>(r.dialog.data()))
            dialog->selectNameFilter(r.inputItems.value(filter - 1));
        DialogAnswer a;
        a.inputText = name;
        return a;
    };
}

// The step for the next file dialog: a save dialog, answered with the name and the filter.
void ExpectSave(ScriptedDialogs &script, const QString &name, int filter)
{
    script.drive([name, filter](DialogRequest &r) {
        if (!IsSaveDialog(r)) {
            QTest::qFail(qPrintable(QStringLiteral("expected the save dialog, got: ") + r.describe()), __FILE__, __LINE__);
            return DialogAnswer{platform::IDCANCEL, {}, {}};
        }
        return Chosen(name, filter)(r);
    });
}

QByteArray ReadAll(const QString &path) { return testsupport::FileBytes(path); }

void WriteFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QVERIFY(testsupport::WriteBytes(path, bytes, executable));
}

int CaretLine(const TfrmMain &form)
{
    return form.SciEditor->caretLineCharacter().line;
}

// Whether the browser engine's libraries are in this process.
bool BrowserEngineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

} // namespace

class TestMainCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString file(const QString &name) const { return dir_->filePath(name); }

    std::unique_ptr<TfrmMain> MakeForm(QStringList args = {})
    {
        args.prepend(QStringLiteral("-INI:") + file(QStringLiteral("conf/")));
        auto form = std::make_unique<TfrmMain>(args);
        form->resize(900, 650);
        return form;
    }
    TMainCommands &Commands(const TfrmMain &form) { return *form.Commands(); }
    QString Fixture() const
    {
        return QDir(qEnvironmentVariable("QUORIN_FIXTURES")).filePath(QStringLiteral("companion2/tidy-findings.html"));
    }
    QString CopyFixture(const QString &name)
    {
        const QString path = file(name);
        QFile::remove(path);
        QFile::copy(Fixture(), path);
        return path;
    }

private slots:
    // The window's own code does not bring the browser engine in: only the preview's module does, when
    // a preview is first asked for (previewPageLoadsTheDocument).
    void initTestCase() { QVERIFY2(!BrowserEngineLoaded(), "the browser engine was loaded before any preview"); }

    void init()
    {
        Settings() = TSettings{};
        dir_ = std::make_unique<QTemporaryDir>();
        QDir().mkpath(file(QStringLiteral("conf")));
    }

    // The captions of the file tree's pop-up and of the small dialogs, as their texts are written: no
    // label gains a colon, no item loses words. Alt letters ("&") do not count.
    void captionsOfTheTreePopUpAndTheSmallDialogs()
    {
        auto form = MakeForm({});
        const auto plain = [](QString t) { return t.remove(QLatin1Char('&')); };
        QStringList popup;
        for (const char *name : {"actOpenFromShell", "usRefreshShell", "usAsRoot", "usAsSite"})
            popup << plain(form->Action(QString::fromLatin1(name))->text());
        QCOMPARE(popup, (QStringList{QStringLiteral("Otwórz plik z panelu"), QStringLiteral("Odśwież widok"),
                                     QStringLiteral("Widok katalogów"), QStringLiteral("Widok witryny")}));

        const auto texts = [&](QWidget &dialog) {
            QStringList out{plain(dialog.windowTitle())};
            for (QLabel *l : dialog.findChildren<QLabel *>())
                if (!l->text().isEmpty())
                    out << plain(l->text());
            for (QAbstractButton *b : dialog.findChildren<QAbstractButton *>())
                out << plain(b->text());
            for (QGroupBox *g : dialog.findChildren<QGroupBox *>())
                out << plain(g->title());
            return out;
        };
        TfrmConvert convert(form.get());
        TfrmProgsProps programs(form.get());
        TAboutForm about(form.get());
        TfrmNote note(form.get());
        const struct {
            QWidget *dialog;
            QStringList captions;
        } dialogs[] = {
            {&convert,
             {QStringLiteral("Kodowanie"), QStringLiteral("Kodowanie źródłowe"), QStringLiteral("Kodowanie docelowe"),
              QStringLiteral("Zmień definicję strony kodowej"), QStringLiteral("Zmień"), QStringLiteral("Anuluj")}},
            {&programs,
             {QStringLiteral("Zewnętrzne programy"), QStringLiteral(" Właściwości programu"),
              QStringLiteral("Ścieżka dostępu do programu"), QStringLiteral("Przeglądaj..."),
              QStringLiteral("Dodatkowe parametry"),
              QStringLiteral("Użyj jako parametru ciągu $FILENAME$, aby przekazać nazwę dokumentu"),
              QStringLiteral(" Wyświetlana nazwa"), QStringLiteral("Pokaż wyniki"),
              QStringLiteral("Przeładuj dokument po zakończeniu działania"), QStringLiteral("OK"),
              QStringLiteral("Anuluj")}},
            {&about,
             {QStringLiteral("Informacje o programie"), QStringLiteral("Mirex"), QStringLiteral("Pliki konfiguracyjne:"),
              QStringLiteral("Zamknij")}},
            {&note, {QStringLiteral("Notatka"), QStringLiteral("Zapisz"), QStringLiteral("Anuluj")}},
        };
        for (const auto &d : dialogs) {
            const QStringList shown = texts(*d.dialog);
            for (const QString &caption : d.captions)
                QVERIFY2(shown.contains(caption), qPrintable(caption + QStringLiteral(" not in: ") + shown.join(u'|')));
            for (const QString &t : shown)
                QVERIFY2(!t.endsWith(QLatin1Char(':')) || t == QLatin1String("Pliki konfiguracyjne:"), qPrintable(t));
        }
    }

    void tidyFindingsAndTheJumpToTheirLines()
    {
        const QString doc = CopyFixture(QStringLiteral("strona.html"));
        auto form = MakeForm({doc});
        if (!QFileInfo(Settings().TidyPath).isExecutable())
            QSKIP("the tidy program is not installed");
        form->show();
        QAction *validate = form->Action(QStringLiteral("actValidate"));
        Commands(*form).UpdateActions();
        QVERIFY(validate->isEnabled());
        validate->trigger();
        ResultsPanel *panel = Commands(*form).pnValidator();
        QVERIFY(panel->isVisible());
        const QStringList lines = panel->Lines();
        QCOMPARE(lines.first(), doc);
        const int row = int(lines.indexOf(QRegularExpression(QStringLiteral("^line 8 column 1 - Warning: <img> lacks.*"))));
        QVERIFY2(row > 0, qPrintable(lines.join('\n')));

        // A double click on the finding goes to line 8 of the document.
        form->SciEditor->setCaretOffset(0);
        QPlainTextEdit *memo = panel->memValidResults();
        const QTextCursor at(memo->document()->findBlockByNumber(row));
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, memo->cursorRect(at).center());
        QCOMPARE(CaretLine(*form), 7);

        // An unsaved document is not checked; the panel keeps what it shows.
        form->Action(QStringLiteral("actNewFile"))->trigger();
        Commands(*form).UpdateActions();
        QVERIFY(!validate->isEnabled());
        Commands(*form).ValidateWithTidy();
        QCOMPARE(panel->Lines(), lines);
    }

    void searchLineReopensAClosedDocument()
    {
        QByteArray text;
        for (int i = 1; i <= 20; ++i)
            text += "wiersz " + QByteArray::number(i) + "\n";
        WriteFile(file("dlugi.txt"), text);
        auto form = MakeForm();
        ScriptedDialogs boxes;
        boxes.answerIf(QStringLiteral("Plik został już zamknięty"), IDNO);
        Commands(*form).GoToResultLine(QString(), file("dlugi.txt") + QStringLiteral(" -> Linia: 17"));
        QCOMPARE(form->ActiveDocument()->FileName, QString());
        boxes.answerIf(QStringLiteral("Plik został już zamknięty"), IDYES);
        Commands(*form).GoToResultLine(QString(), file("dlugi.txt") + QStringLiteral(" -> Linia: 17"));
        QCOMPARE(form->ActiveDocument()->FileName, file("dlugi.txt"));
        QCOMPARE(CaretLine(*form), 16);
        // Open now: no question, the exact name is found.
        Commands(*form).GoToResultLine(QString(), file("dlugi.txt") + QStringLiteral(" -> Linia: 3"));
        QCOMPARE(CaretLine(*form), 2);
        QVERIFY(boxes.allUsed());
    }

    void saveAsNameAndTheReplaceQuestion()
    {
        auto form = MakeForm();
        form->ActiveDocument()->Doc.replaceText(QStringLiteral("<?php echo 1; ?>"));
        ScriptedDialogs boxes;
        ExpectSave(boxes, file("page"), 3);
        form->Action(QStringLiteral("actSaveFileAs"))->trigger();
        QCOMPARE(ReadAll(file("page.php")), QByteArray("<?php echo 1; ?>"));
        QCOMPARE(form->ActiveDocument()->FileName, file("page.php"));
        QCOMPARE(boxes.seen().back().caption, QStringLiteral("Zapisz plik jako..."));

        // "page" again, in another document: page.php exists, so the window asks first.
        form->Action(QStringLiteral("actNewFile"))->trigger();
        form->ActiveDocument()->Doc.replaceText(QStringLiteral("other"));
        ExpectSave(boxes, file("page"), 3);
        boxes.answerIf(QStringLiteral("już istnieje"), IDNO);
        ExpectSave(boxes, file("page"), 3);
        boxes.answerIf(QStringLiteral("już istnieje"), IDYES);
        form->Action(QStringLiteral("actSaveFileAs"))->trigger();
        QCOMPARE(ReadAll(file("page.php")), QByteArray("<?php echo 1; ?>"));
        form->Action(QStringLiteral("actSaveFileAs"))->trigger();
        QCOMPARE(ReadAll(file("page.php")), QByteArray("other"));

        // Save through the File menu of an untitled document goes the same way.
        form->Action(QStringLiteral("actNewFile"))->trigger();
        form->ActiveDocument()->Doc.replaceText(QStringLiteral("x"));
        ExpectSave(boxes, file("Nowy.HTML"), 5);
        form->Action(QStringLiteral("actSaveFile"))->trigger();
        QCOMPARE(ReadAll(file("Nowy.html")), QByteArray("x"));
        QVERIFY(boxes.allUsed());
    }

    void externalProgramsInEachShowMode()
    {
        const QString doc = file("a b; $x.html");
        WriteFile(doc, "<p>doc</p>\n");
        // The program prints its arguments, a finding for the results panel and a page.
        const QString prog = file("prog");
        WriteFile(prog,
                  "#!/bin/sh\nfor a in \"$@\"; do echo \"arg:$a\"; done\necho 'line 1 column 1 - Warning: test'\n"
                  "echo '<html><body>captured</body></html>'\necho \"$@\" > \"$(dirname \"$1\")/ran.txt\"\n",
                  true);
        auto form = MakeForm({doc});
        auto slot = [&](int mode, bool reload = false) {
            Settings().Browsers[0] = TExtBrowser{prog, QStringLiteral("Program"), QStringLiteral("$FILENAME$"), mode, reload};
            Commands(*form).UpdateActions();
        };
        slot(smResults);
        QAction *run = form->Action(QStringLiteral("uBrowser1"));
        QVERIFY(run->isVisible());
        QCOMPARE(run->text(), QStringLiteral("Program"));
        run->trigger();
        ResultsPanel *panel = Commands(*form).pnValidator();
        QCOMPARE(panel->FirstLine(), doc);
        QCOMPARE(panel->LineAt(1), QStringLiteral("arg:") + doc);
        QVERIFY(panel->Lines().contains(QStringLiteral("line 1 column 1 - Warning: test")));
        const QString capture = file(QStringLiteral("$mirex_test_file$.html"));
        QCOMPARE(form->PreviewTempFile, capture);
        QVERIFY(ReadAll(capture).contains("captured</body></html>\r\n"));

        // As a new document: untitled, holding the capture.
        slot(smNewDocument);
        const int before = form->DocumentCount();
        run->trigger();
        QCOMPARE(form->DocumentCount(), before + 1);
        QCOMPARE(form->ActiveDocument()->FileName, QString());
        QVERIFY(form->ActiveDocument()->Doc.text().contains(QStringLiteral("captured")));

        // In its own window: started detached with the file name as one argument.
        form->ActivateTab(0);
        QFile::remove(file("ran.txt"));
        slot(smOwnWindow);
        run->trigger();
        QVERIFY(QTest::qWaitFor([&] { return ReadAll(file("ran.txt")) == doc.toUtf8() + "\n"; }, 10000));

        // The results text sent to a program with reload on: the user's unsaved edits stay.
        slot(smResults, true);
        form->ActiveDocument()->Doc.replaceText(QStringLiteral("unsaved edit"));
        QAction *send = form->Action(QStringLiteral("uExternal1"));
        QVERIFY(send->isVisible());
        send->trigger();
        QCOMPARE(form->ActiveDocument()->Doc.text(), QStringLiteral("unsaved edit"));
        QVERIFY(panel->Lines().at(1).startsWith(QStringLiteral("arg:")));
        QVERIFY(panel->Lines().at(1).endsWith(kResultsFileName));

        // A missing program: its actions hide.
        Settings().Browsers[0].Path = file("gone");
        Commands(*form).UpdateActions();
        QVERIFY(!run->isVisible());
    }

    void previewPageLoadsTheDocument()
    {
        const QString doc = file("podglad.html");
        WriteFile(doc, "<html><head><title>Podgląd</title></head><body><p>Treść</p></body></html>");
        WriteFile(file("styl.css"), "p { color: red }");
        auto form = MakeForm({file("styl.css"), doc});
        form->show();
        TPreviewPage *page = Commands(*form).PreviewPage();
        QSignalSpy complete(page, &TPreviewPage::documentComplete);
        form->Action(QStringLiteral("actShowInInt"))->trigger();
        QCOMPARE(form->pcMain->currentIndex(), 1);
        QVERIFY(complete.wait(20000));
        QVERIFY(BrowserEngineLoaded());
        QCOMPARE(page->Browser()->Url(), QUrl::fromLocalFile(doc));
        QCOMPARE(testsupport::previewTitle(*page), QStringLiteral("Podgląd"));
        QVERIFY(form->StatusPanels[5]->text().startsWith(QStringLiteral("Rozmiar całkowity: ")));
        // Typing brings the code page back.
        form->ActiveDocument()->Doc.insertText(form->ActiveDocument()->Doc.positions().length(), QStringLiteral("<!-- -->"));
        QCOMPARE(form->pcMain->currentIndex(), 0);
        // A style sheet is not previewed: the page switch is refused.
        form->ActivateTab(0);
        form->pcMain->setCurrentIndex(1);
        QCOMPARE(form->pcMain->currentIndex(), 0);
    }

    void insertActionsWorkOnTheWindowsEditor()
    {
        auto form = MakeForm();
        form->ActiveDocument()->Doc.replaceText(QStringLiteral("abc"));
        form->SciEditor->selectAll();
        Commands(*form).UpdateActions();
        form->Action(QStringLiteral("mkStrong"))->trigger();
        QCOMPARE(form->ActiveDocument()->Doc.text(), QStringLiteral("<strong>abc</strong>"));
        QAction *repeat = form->Action(QStringLiteral("insLastInsert"));
        Commands(*form).UpdateActions();
        QVERIFY(repeat->isEnabled());

        // The colour comes from the colour dialog, which the dialog seam answers: Cancel inserts
        // nothing, a colour inserts its #rrggbb name.
        form->ActiveDocument()->Doc.replaceText(QString());
        {
            ScriptedDialogs colour;
            auto isColourDialog = [](const DialogRequest &r) {
                return r.source == QLatin1String("ColorDialog") && r.inputText == QLatin1String("#ffffff") && r.dialog;
            };
            colour.answerIf(isColourDialog, DialogAnswer{platform::IDCANCEL, {}, {}}, QStringLiteral("colour"))
                .answerIf(isColourDialog, DialogAnswer{platform::IDOK, {}, QStringLiteral("#FF8000")},
                          QStringLiteral("colour"));
            form->Action(QStringLiteral("insColor"))->trigger();
            QCOMPARE(form->ActiveDocument()->Doc.text(), QString());
            form->Action(QStringLiteral("insColor"))->trigger();
            QCOMPARE(form->ActiveDocument()->Doc.text(), QStringLiteral("#ff8000"));
        }
        form->pcMain->setCurrentIndex(1);
        Commands(*form).UpdateActions();
        QVERIFY(!form->Action(QStringLiteral("mkStrong"))->isEnabled());
    }

    void templatesSaveAllCodePageAndServerPath()
    {
        // A user template 02.* replaces the built-in one; the new document stays untitled, as HTML.
        QDir().mkpath(file("conf/templates"));
        WriteFile(file("conf/templates/02.html"), "<p>mój szablon</p>\n");
        auto form = MakeForm();
        form->Action(QStringLiteral("tplXHTMLS"))->trigger();
        QCOMPARE(form->ActiveDocument()->Doc.text(), QStringLiteral("<p>mój szablon</p>\n"));
        QCOMPARE(form->ActiveDocument()->FileName, QString());
        QCOMPARE(form->ActiveDocument()->Language, QStringLiteral("HTML"));
        form->Action(QStringLiteral("tplCSS"))->trigger(); // no user file: the built-in one
        QVERIFY(!form->ActiveDocument()->Doc.text().isEmpty());
        QCOMPARE(form->ActiveDocument()->FileName, QString());

        // Save All asks for a name for each untitled document and comes back to the active tab.
        const int active = form->ActiveTab();
        QVERIFY(form->DocumentCount() >= 2);
        QStringList asked;
        {
            ScriptedDialogs names;
            for (int i = 0; i < form->DocumentCount(); ++i)
                names.drive([&](DialogRequest &r) {
                    if (!IsSaveDialog(r))
                        return DialogAnswer{platform::IDCANCEL, {}, {}};
                    asked << QStringLiteral("n%1").arg(asked.size());
                    return Chosen(file(asked.last()), 2)(r);
                });
            form->ActivateTab(0);
            form->Action(QStringLiteral("actSaveAllFiles"))->trigger();
        }
        QCOMPARE(asked.size(), form->DocumentCount());
        QVERIFY(QFileInfo::exists(file("n0.html")) && QFileInfo::exists(file("n1.html")));
        QCOMPARE(form->ActiveTab(), 0);
        form->ActivateTab(active);

        // Code page 0 to 1 with the declaration: the name inside the text changes, so does the label.
        form->ActiveDocument()->Doc.replaceText(QStringLiteral("<meta charset=\"WIN-1250\">zażółć"));
        form->ActiveDocument()->CodePage = 0;
        {
            // The real dialog, as the window set it up, is answered with "Zmień" when it offers the
            // change asked for.
            ScriptedDialogs convert;
            convert.drive([](DialogRequest &r) {
                auto *dialog = qobject_cast<TfrmConvert *>(r.dialog.data());
                const bool asExpected = r.source == QLatin1String("TfrmConvert") && dialog &&
                                        dialog->cbSource->currentIndex() == 0 && dialog->cbTarget->currentIndex() == 1 &&
                                        dialog->chbChangeCharset->isChecked() && dialog->cbSource->count() == 5;
                return DialogAnswer{asExpected ? platform::IDOK : platform::IDCANCEL, {}, {}};
            });
            form->Action(QStringLiteral("actSetCodePage"))->trigger();
        }
        QCOMPARE(form->ActiveDocument()->Doc.text(), QStringLiteral("<meta charset=\"iso-8859-2\">zażółć"));
        QCOMPARE(form->ActiveDocument()->CodePage, uint8_t(1));
        QVERIFY(form->ActiveDocument()->Modified);
        QVERIFY(form->ActiveDocument()->Caption.contains(QStringLiteral("(ISO)")));

        // A local-server folder that does not exist is refused; an existing one turns the server on.
        ScriptedDialogs boxes;
        boxes.answer(platform::DialogAnswer{platform::IDOK, std::nullopt, file("nie-ma")})
            .answerIf(QStringLiteral("niepoprawna"), platform::IDOK)
            .answer(platform::DialogAnswer{platform::IDOK, std::nullopt, dir_->path()});
        form->Action(QStringLiteral("usSetServerPath"))->trigger();
        QVERIFY(!Settings().UseServerPath);
        form->Action(QStringLiteral("usSetServerPath"))->trigger();
        QVERIFY(Settings().UseServerPath);
        QCOMPARE(Settings().ServerPath, dir_->path() + QLatin1Char('/'));
        QVERIFY(boxes.allUsed());
    }

    // F4 preselects a target, but Return alone converts nothing: only once a list or the check box was
    // used is "Zmień" the default (it was from the start, and F4, Return rewrote a page as UTF-16).
    void codePageDialogTakesNoBareReturn()
    {
        TfrmConvert dialog;
        dialog.cbSource->addItems({QStringLiteral("a"), QStringLiteral("b")});
        dialog.cbTarget->addItems({QStringLiteral("a"), QStringLiteral("b")});
        dialog.cbTarget->setCurrentIndex(1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QApplication::setActiveWindow(&dialog);
        QTRY_VERIFY(QApplication::focusWidget() != nullptr);
        QCOMPARE(QApplication::focusWidget(), dialog.cbTarget);
        QVERIFY(!dialog.btnOK->isDefault() && !dialog.btnCancel->isDefault());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        emit dialog.cbTarget->activated(1);  // the user chose (the preselected entry, too)
        QVERIFY(dialog.btnOK->isDefault());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void screenshots()
    {
        // Under Xvfb (the screenshot test run) these show what a user sees; offscreen they still render.
        const QString out = qEnvironmentVariable("QUORIN_BINARY_DIR") + QStringLiteral("/screenshots");
        QDir().mkpath(out);
        const QString doc = CopyFixture(QStringLiteral("strona.html"));
        auto form = MakeForm({doc});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        if (QFileInfo(Settings().TidyPath).isExecutable())
            form->Action(QStringLiteral("actValidate"))->trigger();
        const QImage code = form->grab().toImage();
        QVERIFY(code.save(out + QStringLiteral("/mirex2-code-and-tidy-results.png")));
        QString why = testsupport::whyNotPainted(code);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        TPreviewPage *page = Commands(*form).PreviewPage();
        QSignalSpy complete(page, &TPreviewPage::documentComplete);
        form->Action(QStringLiteral("actShowInInt"))->trigger();
        QVERIFY(complete.wait(20000));
        // The browser paints a moment after it reports the page complete: wait for its text to show.
        auto painted = [&] {
            const QImage img = page->wBrowser()->grab().toImage();
            for (int y = 0; y < img.height(); y += 2)
                for (int x = 0; x < img.width(); x += 2)
                    if (qGray(img.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        const bool shown = QTest::qWaitFor(painted, 20000);
        const QImage preview = form->grab().toImage();
        QVERIFY(preview.save(out + QStringLiteral("/mirex2-preview.png")));
        QVERIFY2(shown, "the browser never painted the page's text");
        why = testsupport::whyNotPainted(preview);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
};

int main(int argc, char **argv)
{
    // As in mirex2 itself: shared OpenGL contexts, which the preview's browser composes its pages in
    // (on the offscreen platform of the tests there is no OpenGL, and it composes without the GPU).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    SetPreviewModuleFolder(qEnvironmentVariable("MIREX2_PROGRAM_DIR"));
    TestMainCommands t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_main_commands.moc"
