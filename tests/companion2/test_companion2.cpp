// The companion's outside programs (console runner, HTML Tidy, capture files), results lines and the
// insertion operations and insert actions, on real widgets and real programs.
#include <QtTest>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QProgressDialog>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "EditDocument.h"
#include "EditView.h"

#include "doc_commands.h"
#include "ext_programs.h"
#include "insert_actions.h"
#include "insert_ops.h"
#include "results_panel.h"
#include "tidy_run.h"

using namespace mirex;

namespace {

// Writes a shell script with the given body under dir and returns its path. The owner execute bit
// is what lets it be started. The tests use such scripts as the outside programs because their
// output, timing and exit are known exactly.
QString WriteScript(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString Fixture(const QString &name)
{
    // Fixture files are found in the companion2 subfolder of the folder named by the
    // QUORIN_FIXTURES environment variable.
    return QDir(qEnvironmentVariable("QUORIN_FIXTURES")).filePath(QStringLiteral("companion2/") + name);
}

// An editor as the companion has it: a view showing a document that keeps its line breaks.
struct TestEditor {
    platform::EditDocument doc;
    platform::EditView view;
    TestEditor()
    {
        // Keeping line breaks as given lets the rows compare exact "\r\n" and "\n" text after an
        // operation.
        doc.setLineBreakPolicy(platform::LineBreakPolicy::KeepAsGiven);
        // The view is bound to doc, so every operation run on the view changes doc, and text()
        // reads the result back.
        view.setEditDocument(&doc);
    }
    QString text() const { return doc.text(); }
};

// Editor helpers in characters, the unit the operations speak in.
void SetTextAndSelection(TestEditor &ed, const QString &text, int from, int to)
{
    // The text is set first and the selection second, because the offsets refer to the new text.
    ed.doc.setText(text);
    ed.view.setSelectionOffsets(from, to);
}

QPair<int, int> SelectionInChars(TestEditor &ed)
{
    // selectionOffsets reports anchor and caret in either order. min and max turn them into a
    // from-to range, and the 64-bit offsets are narrowed to int, which is enough for the short
    // test texts.
    int64_t anchor = 0, caret = 0;
    ed.view.selectionOffsets(anchor, caret);
    return {int(std::min(anchor, caret)), int(std::max(anchor, caret))};
}

} // namespace

class TestCompanion2 : public QObject {
    Q_OBJECT

private slots:
    void resultLines_data();
    void resultLines();
    void argumentsKeepAFileNameWhole();
    void consoleRunPastScriptDelayKeepsWholeOutput();
    void consoleRunLargeOutputAndOddBytes();
    void stillRunningWindowCancelsTheRun();
    void checkKeepsTheWindowAnswering();
    void captureFileNeverWritesThroughALink();
    void tidyFindingsFillTheResultsPanel();
    void insertOps_data();
    void insertOps();
    void insertActions_data();
    void insertActions();
    void everyInsertActionUndoesCleanly();
    void repeatAndUserTagAndEnabling();
    void saveAsName_data();
    void saveAsName();
    void codePagePreselectionAndTemplates();
};

void TestCompanion2::resultLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("target");
    // The number after "line" becomes the target. A Tidy finding always points into the document
    // passed in ("/d/a.html"), never into a name taken from the line.
    QTest::addRow("tidy") << "line 8 column 1 - Warning: <img> lacks \"alt\" attribute" << int(TResultJump::TidyLine)
                          << "/d/a.html" << 8;
    QTest::addRow("tidy two digits") << "line 12 column 10 - Warning: missing </b>" << int(TResultJump::TidyLine)
                                     << "/d/a.html" << 12;
    // With no digits the kind is still TidyLine, but the line is 0.
    QTest::addRow("tidy no number") << "line column - Info" << int(TResultJump::TidyLine) << "/d/a.html" << 0;
    // A search line carries its own file name before " -> Linia: ", and that name may contain
    // blanks. The padded row shows that blanks around the name and the number are trimmed.
    QTest::addRow("search") << "/x/b c.html -> Linia: 17" << int(TResultJump::SearchLine) << "/x/b c.html" << 17;
    QTest::addRow("search padded") << "  /x/b.html   -> Linia:  5 " << int(TResultJump::SearchLine) << "/x/b.html"
                                   << 5;
    QTest::addRow("search no number") << "/x/b.html -> Linia: " << int(TResultJump::SearchLine) << "/x/b.html" << 1;
    QTest::addRow("other text") << "Info: Document content looks like XHTML" << int(TResultJump::None)
                                << "/d/a.html" << 0;
    // The match is case-sensitive: "Line" with a capital letter is not a finding, so the kind is
    // None and the line is 0.
    QTest::addRow("capitalised Line is no finding") << "Line 3 column 2 - x" << int(TResultJump::None)
                                                    << "/d/a.html" << 0;
}

void TestCompanion2::resultLines()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QString, document);
    QFETCH(int, target);
    // The current document is always "/d/a.html", so the document column shows which name the
    // parse reports for each kind.
    const TResultJump jump = ParseResultLine(QStringLiteral("/d/a.html"), line);
    QCOMPARE(int(jump.kind), kind);
    QCOMPARE(jump.documentName, document);
    QCOMPARE(jump.line, target);
}

void TestCompanion2::argumentsKeepAFileNameWhole()
{
    QTemporaryDir dir;
    // The script prints each argument in brackets on its own line, so the output shows exactly how
    // the arguments were split.
    const QString echo = WriteScript(dir, "args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done");
    // The name holds a blank, quotes, "$USER" and a ";" followed by a command. If it passed
    // through a shell, the variable would expand and touch would create gotcha.html.
    const QString name = dir.filePath(QStringLiteral("a \"quoted\" $USER; touch gotcha.html"));
    QByteArray out;
    // "$filename$" is replaced by the whole name as one argument, while the rest of the template
    // is split at blanks, which gives "-v" as its own argument.
    const int code = RunConsoleProgram(echo, ExternalProgramArguments(QStringLiteral("-v $filename$"), name),
                                       dir.path(), out, {});
    QCOMPARE(code, 0);
    QCOMPARE(QString::fromUtf8(out), QStringLiteral("[-v]\n[") + name + QStringLiteral("]\n"));
    // The absence of gotcha.html shows that the name was never run as shell text.
    QVERIFY(!QFile::exists(dir.filePath("gotcha.html")));
    // A template without the placeholder passes no path.
    QCOMPARE(ExternalProgramArguments(QStringLiteral("--version"), name), QStringList{"--version"});
}

void TestCompanion2::consoleRunPastScriptDelayKeepsWholeOutput()
{
    QTemporaryDir dir;
    // The script prints, sleeps 0.4 s and prints again. With a 50 ms script delay, the run
    // outlasts the delay.
    const QString slow = WriteScript(dir, "slow", "echo first; sleep 0.4; echo second");
    TConsoleLimits limits;
    limits.scriptDelayMs = 50;
    QString out;
    // Past the delay the result is kStillActive, yet out holds both lines, so reading goes on
    // until the program ends.
    QCOMPARE(RunConsoleProgram(slow, {}, dir.path(), out, limits), kStillActive);
    QCOMPARE(out, QStringLiteral("first\nsecond\n"));

    // Ended in time: the program's own exit code.
    const QString quick = WriteScript(dir, "quick", "echo ok; exit 4");
    out.clear();
    QCOMPARE(RunConsoleProgram(quick, {}, dir.path(), out, {}), 4);
    QCOMPARE(out, QStringLiteral("ok\n"));

    // Cannot start: a line says so.
    out.clear();
    // A program that is missing gives kNotStarted, and out starts with the not-started message.
    QCOMPARE(RunConsoleProgram(dir.filePath("missing"), {}, dir.path(), out, {}), kNotStarted);
    QVERIFY(out.startsWith(QStringLiteral("Nie można uruchomić programu")));

    // Crashed or killed: the output so far, then a line naming the signal.
    const QString crashing = WriteScript(dir, "crashing", "echo partial; kill -SEGV $$");
    out.clear();
    QCOMPARE(RunConsoleProgram(crashing, {}, dir.path(), out, {}), kNotStarted);
    QVERIFY2(out.startsWith(QStringLiteral("partial\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Program crashing zakończył działanie awaryjnie (sygnał 11, SIGSEGV).")),
             qPrintable(out));
}

void TestCompanion2::stillRunningWindowCancelsTheRun()
{
    // Past the script delay a window with a cancel button appears; cancelling ends the program.
    QTemporaryDir dir;
    // exec replaces the shell with sleep 30, so the started process itself stays busy until the
    // cancel ends it.
    const QString stuck = WriteScript(dir, "stuck", "echo started; exec sleep 30");
    QWidget owner;
    owner.show();
    TConsoleLimits limits;
    limits.scriptDelayMs = 50;
    // A last limit of 20 s keeps the hard limit far off, so within the test only the cancel can
    // end the run.
    limits.lastLimitMs = 20000;
    // The busy window is created as a child of owner, which is how findChild in the poll reaches
    // it.
    limits.owner = &owner;
    QString seenLabel;
    QTimer poll;
    poll.setInterval(10);
    // Every 10 ms the poll looks for the window, records its label and cancels it. The poll can
    // only fire if RunConsoleProgram handles events while it waits.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *dialog = owner.findChild<QProgressDialog *>()) {
            seenLabel = dialog->labelText();
            dialog->cancel();
        }
    });
    poll.start();
    QString out;
    QCOMPARE(RunConsoleProgram(stuck, {}, dir.path(), out, limits), kNotStarted);
    // The label names the program by its file name.
    QCOMPARE(seenLabel, QStringLiteral("Program stuck nadal działa..."));
    QVERIFY(out.startsWith(QStringLiteral("started\n")));
    QVERIFY(out.contains(QStringLiteral("Przerwano działanie programu."))); // cancelled, not timed out
}

void TestCompanion2::checkKeepsTheWindowAnswering()
{
    // A run that keeps the window answering (the HTML Tidy check): the window's own events go on while
    // the program works, and before the busy window shows (which comes after a moment, well before the
    // script delay); its cancel ends the program. What is checked is the order of these events, which a
    // busy machine does not change: a timer due from the start fires before the busy window shows, also
    // when the busy window is due at the first look (no delay: as on a machine so busy that starting the
    // program took longer than the delay).
    QTemporaryDir dir;
    const QString slow = WriteScript(dir, "slow", "echo started; exec sleep 30");
    // There are two passes. With 300 the busy window is due after a moment; with 0 it is already
    // due at the first look.
    for (const int delay : {300, 0}) {
        QWidget owner;
        owner.show();
        TConsoleLimits limits;
        // Script delay and last limit are both 60 s, so neither can end the run; only the busy
        // window's cancel does.
        limits.scriptDelayMs = 60000;
        limits.lastLimitMs = 60000;
        limits.owner = &owner;
        limits.keepAnswering = true;
        limits.noticeDelayMs = delay;
        QStringList events;
        QTimer answered;
        answered.setSingleShot(true);
        // A single-shot timer with a zero interval is due at once, but it fires only when the run
        // lets the window's event loop turn.
        answered.setInterval(0);
        QObject::connect(&answered, &QTimer::timeout, [&] { events << QStringLiteral("answered"); });
        QElapsedTimer clock;
        qint64 noticeAt = -1;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = owner.findChild<QProgressDialog *>();
            // The contains guard counts the first sighting of the visible window once, even if
            // later ticks still see it before the cancel takes effect.
            if (dialog && dialog->isVisible() && !events.contains(QStringLiteral("notice"))) {
                events << QStringLiteral("notice");
                // noticeAt is measured by clock, which starts just before the run.
                noticeAt = clock.elapsed();
                dialog->cancel();
            }
        });
        // The busy window is seen the moment it shows (its show event), not at the next look of the poll.
        struct ShowWatch : QObject {
            QStringList &events;
            explicit ShowWatch(QStringList &e) : events(e) {}
            // The watch records "shown" when a progress dialog gets its show event. Returning
            // false lets every event go on as usual.
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Show && qobject_cast<QProgressDialog *>(watched))
                    events << QStringLiteral("shown");
                return false;
            }
        } watch(events);
        // The filter is installed on the application, so the show event is caught even though the
        // dialog does not exist yet.
        qApp->installEventFilter(&watch);
        answered.start();
        poll.start();
        clock.start();
        QString out;
        QCOMPARE(RunConsoleProgram(slow, {}, dir.path(), out, limits), kNotStarted);
        // The filter is removed before the checks because watch is local to this pass and is
        // destroyed at its end.
        qApp->removeEventFilter(&watch);
        QVERIFY2(events.contains(QStringLiteral("notice")), qPrintable(QString::number(delay) + u':' + events.join(u',')));
        QVERIFY(noticeAt >= limits.noticeDelayMs); // never sooner than its delay
        // "answered" must come first and before "shown": the window's own timer ran before the
        // busy window appeared, even in the pass with no delay.
        QCOMPARE(events.first(), QStringLiteral("answered"));
        QVERIFY2(events.indexOf(QStringLiteral("answered")) < events.indexOf(QStringLiteral("shown")),
                 qPrintable(QString::number(delay) + u':' + events.join(u',')));
        QVERIFY(out.contains(QStringLiteral("Przerwano działanie programu.")));
    }
}

void TestCompanion2::consoleRunLargeOutputAndOddBytes()
{
    QTemporaryDir dir;
    // Far more than a pipe holds, ending with a NUL and Windows-1250 letters: the whole output arrives,
    // the NUL is dropped and the text is read as Windows-1250 because it is no UTF-8.
    const QString big = WriteScript(dir, "big", "head -c 2000000 /dev/zero | tr '\\0' 'y'; printf 'a\\000b \\271\\352\\n'");
    TConsoleLimits limits;
    limits.scriptDelayMs = 60000;
    QByteArray raw;
    // The very large script delay keeps the run off the still-active path, so the exit code 0
    // comes back.
    QCOMPARE(RunConsoleProgram(big, {}, dir.path(), raw, limits), 0);
    // The NUL is already gone from the raw bytes: of the seven bytes printf wrote, six arrive,
    // which gives 2,000,000 + 6.
    QCOMPARE(raw.size(), 2000000 + 6);
    QVERIFY(raw.endsWith(QByteArray("ab \xb9\xea\n")));
    // The tail is not valid UTF-8 and decodes as Windows-1250, while the next line shows that
    // valid UTF-8 input comes back unchanged.
    QCOMPARE(DecodeProgramOutput(raw).right(6), QStringLiteral("ab ąę\n"));
    QCOMPARE(DecodeProgramOutput("zażółć\n"), QStringLiteral("zażółć\n"));
    // Each "\n" or "\r\n" becomes "\r\n", and an unended last line gets one. So "a\nb\r\n\nc"
    // turns into four CRLF lines, with the empty one kept.
    QCOMPARE(OutputAsTextLines("a\nb\r\n\nc"), QByteArray("a\r\nb\r\n\r\nc\r\n"));
}

void TestCompanion2::captureFileNeverWritesThroughALink()
{
    QTemporaryDir dir;
    const QString doc = dir.filePath("page.html");
    // The capture file lies next to the document, named "$mirex_test_file$" with the document's
    // extension.
    const QString capture = CaptureFileFor(doc);
    QCOMPARE(capture, dir.filePath(QStringLiteral("$mirex_test_file$.html")));
    const QString victim = dir.filePath("victim.txt");
    QFile v(victim);
    v.open(QIODevice::WriteOnly);
    v.write("keep me");
    v.close();
    // A symbolic link now sits at the capture path and points at victim.txt.
    QVERIFY(QFile::link(victim, capture));
    // The write must replace the link with a plain file rather than follow it. The capture then
    // holds the new bytes and is no link, and victim still reads "keep me".
    QVERIFY(WriteCaptureFile(capture, "<p>new</p>\r\n"));
    QFile c(capture);
    QVERIFY(!QFileInfo(capture).isSymLink());
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll(), QByteArray("<p>new</p>\r\n"));
    QVERIFY(v.open(QIODevice::ReadOnly));
    QCOMPARE(v.readAll(), QByteArray("keep me"));
    // Given a folder's path, the write fails and the folder stays.
    QVERIFY(!WriteCaptureFile(dir.path(), "x")); // a folder is never removed
}

void TestCompanion2::tidyFindingsFillTheResultsPanel()
{
    TTidySettings settings;
    // DefaultTidyPath with an empty argument gives the location checked next. When nothing
    // executable is there, the test is skipped.
    settings.TidyPath = DefaultTidyPath(QString());
    if (!QFileInfo(settings.TidyPath).isExecutable())
        QSKIP("the tidy program is not installed");
    QTemporaryDir dir;
    // The name has blanks and a non-ASCII letter, so the run must keep it whole in the command and
    // in the header.
    const QString doc = dir.filePath(QStringLiteral("strona z odstępem.html"));
    QVERIFY(QFile::copy(Fixture("tidy-findings.html"), doc));
    ResultsPanel panel;
    // RunTidyCheck returns true once it has run the program and filled the panel.
    QVERIFY(RunTidyCheck(panel, doc, settings, {}));
    const QStringList lines = panel.Lines();
    const QStringList header = TidyHeaderLines(doc, settings.TidyPath, settings.TidyParams);
    QCOMPARE(lines.mid(0, header.size()), header);
    QCOMPARE(lines.at(0), doc);
    QCOMPARE(lines.at(7), settings.TidyPath + " -asxhtml -raw -e \"" + doc + "\"");
    // The findings, each leading to its line of the document.
    QMap<int, QString> found;
    for (const QString &line : lines.mid(header.size())) {
        // Each finding is parsed against FirstLine, the document name at the top of the panel, so
        // every Tidy line resolves to that document.
        const TResultJump jump = ParseResultLine(panel.FirstLine(), line);
        if (jump.kind == TResultJump::TidyLine) {
            QCOMPARE(jump.documentName, doc);
            found.insert(jump.line, line);
        }
    }
    QCOMPARE(found.keys(), (QList<int>{8, 9}));
    QVERIFY(found[8].contains(QStringLiteral("lacks \"alt\" attribute")));
    QVERIFY(found[9].contains(QStringLiteral("missing </b>")));

    // No Tidy program or no saved file: nothing happens.
    ResultsPanel untouched;
    untouched.SetText(QStringLiteral("old"));
    TTidySettings none = settings;
    none.TidyPath = dir.filePath("no-tidy");
    // A missing Tidy program and an unsaved document both return false and leave the panel's "old"
    // text untouched.
    QVERIFY(!RunTidyCheck(untouched, doc, none, {}));
    QVERIFY(!RunTidyCheck(untouched, dir.filePath("unsaved.html"), settings, {}));
    QCOMPARE(untouched.Lines(), QStringList{"old"});

    // A double click on a finding hands the document and that line to the window.
    panel.show();
    QSignalSpy activated(&panel, &ResultsPanel::resultLineActivated);
    QPlainTextEdit *memo = panel.memValidResults();
    // Each panel line is one block of the memo, so the finding's index in lines is also its block
    // number.
    const int row = int(lines.indexOf(found[8]));
    const QTextBlock block = memo->document()->findBlockByNumber(row);
    QTextCursor cur(block);
    memo->setTextCursor(cur);
    // The click point lies two pixels right of the centre of the caret rectangle at the start of
    // that line, inside its text.
    const QPoint at = memo->cursorRect(cur).center() + QPoint(2, 0);
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // One double click emits resultLineActivated once, carrying the document name and the full
    // clicked line.
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), doc);
    QCOMPARE(activated.at(0).at(1).toString(), found[8]);
}

// Operations: text with [ and ] marking the selection (or | the caret) before and after.
void TestCompanion2::insertOps_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("eol");
    const QString crlf = QStringLiteral("\r\n");
    const QString lf = QStringLiteral("\n");
    // A wrap row gives tag|attributes|closing tag wanted|caret offset|lower-case. An offset of -1
    // puts the caret after the content. In every other row here, the offset counts back from the
    // end of the tags as inserted without the selection: 9 in "<abbr title=\"|\"></abbr>".
    QTest::addRow("b empty") << "wrap b||1|-1|1" << "x|y" << "x<b>|</b>y" << crlf;
    QTest::addRow("b around selection") << "wrap b||1|-1|1" << "[abc]" << "<b>abc|</b>" << crlf;
    QTest::addRow("Polish letters keep the caret") << "wrap strong||1|-1|1" << "[zażółć]" << "<strong>zażółć|</strong>"
                                                   << crlf;
    // The emoji is two UTF-16 units, and the caret still lands inside the attribute with the
    // content intact.
    QTest::addRow("beyond the basic plane") << "wrap abbr|title=\"\"|1|9|1" << "[😀]" << "<abbr title=\"|\">😀</abbr>"
                                            << crlf;
    QTest::addRow("br behind") << "wrap br||0|-1|1" << "[abc]" << "<br />abc|" << crlf;
    QTest::addRow("frame caret in src") << "wrap frame|src=\"\" id=\"\" name=\"\"|0|18|1" << "|"
                                        << "<frame src=\"|\" id=\"\" name=\"\" />" << crlf;
    QTest::addRow("form keeps case") << "wrap form|action=\"\" method=\"POST\"|1|23|0" << "|"
                                     << "<form action=\"|\" method=\"POST\"></form>" << crlf;
    QTest::addRow("lower-cases and trims") << "wrap  DIV | CLASS=\"A\" |1|-1|1" << "|" << "<div class=\"a\">|</div>"
                                           << crlf;
    // A script or style without src gets CDATA lines in the document's typed line break. With a
    // src, nothing is added.
    QTest::addRow("script CDATA") << "wrap script|type=\"text/javascript\"|1|-1|1" << "[x]"
                                  << "<script type=\"text/javascript\">\r\n//<![CDATA[\r\nx|\r\n//]]>\r\n</script>"
                                  << crlf;
    QTest::addRow("script src no CDATA") << "wrap script|type=\"text/javascript\" src=\"\"|1|11|1" << "|"
                                         << "<script type=\"text/javascript\" src=\"|\"></script>" << crlf;
    QTest::addRow("style CDATA LF") << "wrap style|type=\"text/css\"|1|-1|1" << "|"
                                    << "<style type=\"text/css\">\n/*<![CDATA[*/\n|\n/*]]>*/\n</style>" << lf;
    // The tag "!--  --" splits at its blanks into "<!-- " before the content and " -->" after it,
    // and no closing tag is built.
    QTest::addRow("comment") << "wrap !--  --||1|-1|0" << "[note]" << "<!-- note| -->" << crlf;
    // A surround row gives placeholder|before|after|replace. With no selection, the placeholder is
    // inserted and selected, and each "\n" in the text becomes the typed "\r\n".
    QTest::addRow("surround placeholder") << "surround warunek|if (|)\n{\n}|0" << "|"
                                          << "if ([warunek])\r\n{\r\n}" << crlf;
    // With a selection and replace 0, the text goes around it and the selection is kept. With 1,
    // it is replaced and the caret ends up after the new text.
    QTest::addRow("surround keeps selection") << "surround |\"|\"|0" << "[abc]" << "\"[abc]\"" << crlf;
    QTest::addRow("surround replaces selection") << "surround |window.close();||1" << "[abc]"
                                                 << "window.close();|" << crlf;
    // "%s" in the format is replaced by the entity name with its case kept, and the selection is
    // replaced.
    QTest::addRow("entity case") << "entity Aacute|&%s;" << "[x]" << "&Aacute;|" << crlf;
    QTest::addRow("entity nbsp") << "entity nbsp|&%s;" << "a|b" << "a&nbsp;|b" << crlf;
    // Each selected line becomes one item, indented by the four-column indentation inside the
    // container. The container starts at the selection's column, and the caret ends after the
    // closing line.
    QTest::addRow("ul from column 0") << "lines li|ul" << "[a\r\nb\r\nc\r\n]"
                                      << "<ul>\r\n    <li>a</li>\r\n    <li>b</li>\r\n    <li>c</li>\r\n</ul>\r\n|"
                                      << crlf;
    // Without a container, the content is trimmed and every item takes the first line's
    // indentation "  ", so the second line's tab is lost.
    QTest::addRow("p keeps indentation") << "lines P|" << "[  one\n  \ttwo]" << "  <p>one</p>\n  <p>two</p>\n|" << lf;
    // The selection starts at column 2, so the container sits at 2 and its items at 2 + 4 = 6.
    QTest::addRow("ul from column 2") << "lines li|ul" << "  [a\n]" << "  <ul>\n      <li>a</li>\n  </ul>\n|" << lf;
    // An empty selection gives one empty item with the caret inside it. The last argument of
    // LinesToElements is 1 in every row.
    QTest::addRow("empty item in container") << "lines td|tr" << "|" << "<tr>\r\n    <td>|</td>\r\n</tr>\r\n"
                                             << crlf;
    QTest::addRow("empty item") << "lines option|" << "|" << "<option>|</option>\n" << lf;
}

namespace {

// Parses the marked text: "[...]" is a selection, "|" the caret.
void Unmark(const QString &marked, QString &text, int &from, int &to)
{
    // The close index is read after "[" is removed, so it is already the end offset in the plain
    // text: "[abc]" gives from 0, to 3.
    text = marked;
    const int open = int(text.indexOf(QLatin1Char('[')));
    if (open >= 0) {
        text.remove(open, 1);
        const int close = int(text.indexOf(QLatin1Char(']')));
        text.remove(close, 1);
        from = open;
        to = close;
        return;
    }
    from = to = int(text.indexOf(QLatin1Char('|')));
    text.remove(from, 1);
}

QString Marked(TestEditor &ed)
{
    const auto [from, to] = SelectionInChars(ed);
    QString text = ed.text();
    if (from == to)
        return text.insert(from, QLatin1Char('|'));
    // "]" is inserted first so that the "[" offset is not shifted, the reverse of Unmark.
    text.insert(to, QLatin1Char(']'));
    return text.insert(from, QLatin1Char('['));
}

void Configure(TestEditor &ed, const QString &eol)
{
    // Tab and indentation widths of 4 give the four-space item indent the rows expect. The typed
    // line break decides what inserted breaks become.
    ed.view.setTabWidth(4);
    ed.view.setIndentationWidth(4);
    ed.doc.setTypedLineBreak(eol == QLatin1String("\n") ? platform::LineBreak::Lf : platform::LineBreak::CrLf);
}

} // namespace

void TestCompanion2::insertOps()
{
    QFETCH(QString, op);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, eol);
    TestEditor ed;
    Configure(ed, eol);
    QString text;
    int from = 0, to = 0;
    Unmark(before, text, from, to);
    SetTextAndSelection(ed, text, from, to);
    // The first word picks the operation, and the rest is split at "|". In "wrap  DIV | CLASS..."
    // the rest begins after the first blank, so args[0] is " DIV " and the operation itself has to
    // trim it.
    const QString kind = op.section(QLatin1Char(' '), 0, 0);
    const QStringList args = op.section(QLatin1Char(' '), 1).split(QLatin1Char('|'));
    if (kind == QLatin1String("wrap"))
        InsertOps::WrapSelectionInTag(ed.view, args[0], args[1], args[2] == "1", args[3].toInt(), args[4] == "1");
    else if (kind == QLatin1String("surround"))
        InsertOps::SurroundSelection(ed.view, args[0], args[1], args[2], args[3] == "1");
    else if (kind == QLatin1String("entity"))
        InsertOps::InsertEntity(ed.view, args[0], args[1]);
    else
        InsertOps::LinesToElements(ed.view, args[0], args[1], 1);
    QCOMPARE(Marked(ed), after);
}

// Insert actions by name, with nothing selected and with "abc" selected.
void TestCompanion2::insertActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("selected");
    QTest::addRow("mkStrong") << "mkStrong" << "<strong>|</strong>" << "<strong>abc|</strong>";
    QTest::addRow("mkHead3") << "mkHead3" << "<h3>|</h3>" << "<h3>abc|</h3>";
    QTest::addRow("insBR") << "insBR" << "<br />|" << "<br />abc|";
    QTest::addRow("insIframe") << "insIframe" << "<iframe src=\"|\" id=\"\" name=\"\" width=\"\" height=\"\"></iframe>"
                               << "<iframe src=\"|\" id=\"\" name=\"\" width=\"\" height=\"\">abc</iframe>";
    QTest::addRow("insObject") << "insObject"
                               << "<object data=\"|\" id=\"\" classid=\"\" width=\"\" height=\"\"></object>"
                               << "<object data=\"|\" id=\"\" classid=\"\" width=\"\" height=\"\">abc</object>";
    QTest::addRow("frmEdit") << "frmEdit" << "<input id=\"|\" />" << "<input id=\"|\" />abc";
    QTest::addRow("frmCheckbox") << "frmCheckbox" << "<input type=\"checkbox\" id=\"|\" value=\"\" />"
                                 << "<input type=\"checkbox\" id=\"|\" value=\"\" />abc";
    QTest::addRow("frmSubmit") << "frmSubmit" << "<input type=\"submit\" value=\"|\" />"
                               << "<input type=\"submit\" value=\"|\" />abc";
    QTest::addRow("frmTextArea") << "frmTextArea" << "<textarea cols=\"50\" rows=\"10\" id=\"|\"></textarea>"
                                 << "<textarea cols=\"50\" rows=\"10\" id=\"|\">abc</textarea>";
    QTest::addRow("frmList") << "frmList" << "<select size=\"8\" id=\"|\"></select>"
                             << "<select size=\"8\" id=\"|\">abc</select>";
    QTest::addRow("frmForm") << "frmForm" << "<form action=\"|\" method=\"POST\"></form>"
                             << "<form action=\"|\" method=\"POST\">abc</form>";
    QTest::addRow("entCopy") << "entCopy" << "&copy;|" << "&copy;|";
    QTest::addRow("entPermill") << "entPermill" << "&permil;|" << "&permil;|";
    QTest::addRow("insUL") << "insUL" << "<ul>\r\n    <li>|</li>\r\n</ul>\r\n"
                           << "<ul>\r\n    <li>abc</li>\r\n</ul>\r\n|";
    QTest::addRow("linToCells") << "linToCells" << "<td>|</td>\r\n" << "<td>abc</td>\r\n|";
    QTest::addRow("phpIf") << "phpIf" << "if ([warunek])\r\n{\r\n}\r\nelse\r\n{\r\n}"
                           << "if ([abc])\r\n{\r\n}\r\nelse\r\n{\r\n}";
    QTest::addRow("phpMail") << "phpMail" << "mail([$email, $tytul, $tresc, \"From: $nadawca\"]);" << "mail([abc]);";
    QTest::addRow("jsWindowOpen") << "jsWindowOpen"
                                  << "window.open(\"[url]\", \"nazwa_okna\", wlasciwosci, szerokosc, wysokosc);"
                                  << "window.open(\"[abc]\", \"nazwa_okna\", wlasciwosci, szerokosc, wysokosc);";
    QTest::addRow("jsBack replaces") << "jsBack" << "history.back();|" << "history.back();|";
    QTest::addRow("jsClear keeps") << "jsClear" << "document.clear();|" << "document.clear();[abc]";
    QTest::addRow("qtPLQuota") << "qtPLQuota" << "&bdquo;|&rdquo;" << "&bdquo;[abc]&rdquo;";
    QTest::addRow("jsOnClick") << "jsOnClick" << "onclick|" << "onclick|";
    QTest::addRow("php_SERVER") << "php_HTTP_HOST" << "$_SERVER['HTTP_HOST']|" << "$_SERVER['HTTP_HOST']|";
    QTest::addRow("attAlt") << "attAlt" << "alt=\"|\"" << "alt=\"[abc]\"";
}

void TestCompanion2::insertActions()
{
    QFETCH(QString, action);
    QFETCH(QString, empty);
    QFETCH(QString, selected);
    TestEditor ed;
    Configure(ed, QStringLiteral("\r\n"));
    QObject owner;
    // The host gets the view getter and an always-editable callback, and leaves its two answering
    // callbacks empty, which the rows here do not need.
    TInsertActions actions(&owner, TInsertHost{[&] { return &ed.view; }, [] { return true; }, {}, {}});
    QAction *a = actions.Action(action);
    QVERIFY(a);
    // Each action runs twice: first on an empty document, then with "abc" wholly selected.
    SetTextAndSelection(ed, QString(), 0, 0);
    a->trigger();
    QCOMPARE(Marked(ed), empty);
    SetTextAndSelection(ed, QStringLiteral("abc"), 0, 3);
    a->trigger();
    QCOMPARE(Marked(ed), selected);
}

void TestCompanion2::everyInsertActionUndoesCleanly()
{
    // Every row of the table, on a selection holding Polish letters: the result stays inside what was
    // inserted, a kept selection survives, and one undo gives the text back.
    TestEditor ed;
    Configure(ed, QStringLiteral("\r\n"));
    QObject owner;
    // The question callback always answers "u" and the last callback "#12AB34", so no row waits
    // for input.
    TInsertHost host{[&] { return &ed.view; }, [] { return true; },
                     [](const QString &, const QString &, const QString &) { return std::optional<QString>("u"); },
                     [] { return std::optional<QString>("#12AB34"); }};
    // The dialog rows reach the window's dialogs through the host; here a stand-in puts its text in.
    QList<TInsertOp> dialogs;
    host.runDialog = [&](TInsertOp op) {
        dialogs << op;
        ed.view.replaceSelection(QStringLiteral("<a>x</a>"));
    };
    TInsertActions actions(&owner, host);
    QSet<QString> names;
    for (const TInsertActionRow &row : InsertActionTable()) {
        // Every name in InsertActionTable must be unique, since actions are looked up by name.
        QVERIFY2(!names.contains(row.name), row.name);
        names.insert(row.name);
        const QString before = QStringLiteral("ab\r\nźż\r\ncd");
        // Offsets 4 to 6 select "źż" on the middle line, between "ab\r\n" and "\r\ncd".
        SetTextAndSelection(ed, before, 4, 6);
        actions.Action(row.name)->trigger();
        const QString after = ed.text();
        const auto [from, to] = SelectionInChars(ed);
        QVERIFY2(after.startsWith("ab\r\n") && after.endsWith("\r\ncd"), row.name);
        // The new selection must stay between the untouched ends: from at least 4 and to at most
        // size - 4.
        QVERIFY2(from >= 4 && to <= after.size() - 4, row.name);
        // Rows that wrap the selection or keep it must still contain "źż". A surround with its
        // replace flag set may drop it.
        if (row.op == TInsertOp::Wrap || (row.op == TInsertOp::Surround && !row.flag) ||
            row.op == TInsertOp::CaptionAttr || row.op == TInsertOp::Lines)
            QVERIFY2(after.contains(QStringLiteral("źż")), row.name);
        if (row.op != TInsertOp::RepeatLast)
            QVERIFY2(after != before, row.name);
        // One undo must restore before, so each action is a single undo step.
        ed.view.undo();
        QCOMPARE(ed.text(), before);
    }
    // Exactly the link, image and table rows reach runDialog, in table order.
    QCOMPARE(dialogs, QList<TInsertOp>({TInsertOp::LinkDialog, TInsertOp::ImageDialog, TInsertOp::TableDialog}));
}

void TestCompanion2::repeatAndUserTagAndEnabling()
{
    // LastInsert is shared by every TInsertActions. Resetting it makes the repeat start disabled
    // whatever earlier tests inserted.
    LastInsert = TLastPack{};
    TestEditor ed;
    Configure(ed, QStringLiteral("\n"));
    QObject owner;
    bool editable = true;
    QStringList asked;
    QString answer = QStringLiteral("<My>");
    TInsertHost host{[&] { return &ed.view; }, [&] { return editable; },
                     [&](const QString &caption, const QString &, const QString &preset) {
                         asked << caption + "=" + preset;
                         // A null answer stands for Cancel and is passed on as nullopt.
                         return answer.isNull() ? std::nullopt : std::optional<QString>(answer);
                     },
                     {}};
    TInsertActions actions(&owner, host);
    QAction *repeat = actions.Action("insLastInsert");
    QVERIFY(!repeat->isEnabled()); // nothing inserted yet

    SetTextAndSelection(ed, QString(), 0, 0);
    actions.Action("entCopy")->trigger();
    // The repeat's enabled state is only checked after UpdateActions has refreshed it.
    actions.UpdateActions();
    QVERIFY(repeat->isEnabled());
    repeat->trigger();
    // The repeat inserts a second "&copy;" right after the first, with the caret behind it.
    QCOMPARE(Marked(ed), QStringLiteral("&copy;&copy;|"));

    // The repeat always lower-cases: the form's method becomes post.
    SetTextAndSelection(ed, QString(), 0, 0);
    actions.Action("frmForm")->trigger();
    SetTextAndSelection(ed, QString(), 0, 0);
    repeat->trigger();
    QCOMPARE(Marked(ed), QStringLiteral("<form action=\"|\" method=\"post\"></form>"));

    // A repeat after lines-to-elements without a selection: one empty item, caret inside.
    SetTextAndSelection(ed, QString(), 0, 0);
    actions.Action("insOL")->trigger();
    SetTextAndSelection(ed, QString(), 0, 0);
    repeat->trigger();
    // The repeat acts on what is selected now, so with nothing selected it yields one empty item.
    QCOMPARE(Marked(ed), QStringLiteral("<ol>\n    <li>|</li>\n</ol>\n"));

    // The user tag: angle brackets removed, the name kept for the next question; Cancel does nothing.
    SetTextAndSelection(ed, QStringLiteral("x"), 0, 1);
    actions.Action("mkUser")->trigger();
    QCOMPARE(Marked(ed), QStringLiteral("<my>x|</my>"));
    answer = QString();
    actions.Action("mkUser")->trigger();
    // The first question has an empty preset. The second is preset with "My", the name without its
    // angle brackets. After Cancel the text stays "<my>x</my>".
    QCOMPARE(asked, (QStringList{"Znacznik użytkownika=", "Znacznik użytkownika=My"}));
    QCOMPARE(ed.text(), QStringLiteral("<my>x</my>"));

    // The anchor: the typed name lower-cased, the selection its content.
    answer = QStringLiteral("Top");
    SetTextAndSelection(ed, QStringLiteral("Start"), 0, 5);
    actions.Action("insAnchor")->trigger();
    // The id is the lower-cased "top", while the content keeps "Start" as it was selected.
    QCOMPARE(Marked(ed), QStringLiteral("<a id=\"top\">start|</a>").replace("start", "Start"));

    // Read-only or preview: disabled, except the external script.
    editable = false;
    actions.UpdateActions();
    QVERIFY(!actions.Action("mkBold")->isEnabled());
    QVERIFY(!repeat->isEnabled());
    // With the document not editable, insert actions and the repeat are disabled, but
    // jsInsExtScript stays enabled.
    QVERIFY(actions.Action("jsInsExtScript")->isEnabled());
}

void TestCompanion2::saveAsName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("expected");
    // The filter index picks the extension to add: 3 gives ".php", 1 takes the language's ".htm"
    // passed in, and 13 adds none.
    QTest::addRow("php filter") << "page" << 3 << "page.php";
    // A name that already has an extension keeps its base, and only the extension is lower-cased.
    QTest::addRow("extension lower-cased") << "Page.HTML" << 5 << "Page.html";
    QTest::addRow("language's extension") << "x" << 1 << "x.htm";
    QTest::addRow("text filter") << "notes" << 12 << "notes.txt";
    QTest::addRow("unknown filter") << "x" << 13 << "x";
    // When the chosen file already exists, its name is returned as it is, although filter 3 would
    // add ".php".
    QTest::addRow("existing kept") << "EXISTS.HTML" << 3 << "EXISTS.HTML";
}

void TestCompanion2::saveAsName()
{
    QFETCH(QString, chosen);
    QFETCH(int, filter);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QFile existing(dir.filePath("EXISTS.HTML"));
    existing.open(QIODevice::WriteOnly);
    existing.close();
    QCOMPARE(SaveAsTargetName(dir.filePath(chosen), filter, ".htm"), dir.filePath(expected));
}

void TestCompanion2::codePagePreselectionAndTemplates()
{
    // Each pair maps a code to its target index: 3 and 255 both fall back to index 1.
    const int targets[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {255, 1}};
    for (const auto &t : targets)
        QCOMPARE(CodePageTargetIndex(uint8_t(t[0])), t[1]);
    QCOMPARE(CodePageSourceIndex(2), 2);
    // An unknown source code 255 gives index 4.
    QCOMPARE(CodePageSourceIndex(255), 4);

    QTemporaryDir dir;
    // An empty folder yields an empty string.
    QCOMPARE(FindTemplateFile(dir.path(), 2), QString());
    for (const char *name : {"02.html", "02.txt", "2.html", "12.html"}) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
    }
    // Of the four files, number 2 picks "02.html", and number 1 finds nothing.
    QCOMPARE(FindTemplateFile(dir.path(), 2), dir.filePath("02.html"));
    QCOMPARE(FindTemplateFile(dir.path(), 1), QString());
    // Built-in templates are picked by index, and each carries a resource name and a default
    // extension.
    QCOMPARE(BuiltInTemplate(6).Resource, QStringLiteral("WML"));
    QCOMPARE(BuiltInTemplate(8).DefaultExt, QStringLiteral(".xml"));
}

QTEST_MAIN(TestCompanion2)
#include "test_companion2.moc"
