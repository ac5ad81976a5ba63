// Validation and tools through the real engine of the build (build/quorin): small HTML documents come
// back with their messages, and the engine's tools turn a document into a new version that replaces it,
// keeps the old one as undo copy and leaves the caret where it was.
#include "JobsFixture.h"
#include "ValidationJobs.h"
#include "msginfoclass.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

namespace {

// Reads a fixture from the JOBS_FIXTURES folder and turns each LF into CRLF, giving the same line
// ends as the literal texts elsewhere in these tests. A file that cannot be opened yields an empty
// string.
QString fixture(const char* name)
{
    QFile f(QStringLiteral(JOBS_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).replace(QLatin1String("\n"), QLatin1String("\r\n"))
                                       : QString();
}

}  // namespace

// Runs validation and document tools against the real engine. The fixture is started before each
// test function and stopped after it.
class RealEngineTest : public QObject {
    Q_OBJECT
    JobsFixture f;

private slots:
    // QVERIFY in init fails the current test function at once when the real engine cannot be
    // started.
    void init() { QVERIFY(f.start(JobsFixture::Engine::Real)); }
    void cleanup() { f.stop(); }

    // Each row names a fixture file and whether the engine is expected to report errors for it.
    void validatesDocuments_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("errors");
        QTest::addRow("clean") << "clean.html" << false;
        QTest::addRow("broken") << "broken.html" << true;
    }
    void validatesDocuments()
    {
        QFETCH(QString, file);
        QFETCH(bool, errors);
        // The row's file name serves both as the document's name and as the fixture read for its
        // text.
        fileinfoclass* d = f.open(file, fixture(file.toLatin1().constData()));
        // A return of 0 means the job ran, and the document must then hold a results handle.
        QCOMPARE(ValidateDocument(d, 0, 0), 0);
        QVERIFY(d->resulthandle >= 0);
        // GetInteger(1) on the results must be positive for the broken page and not positive for
        // the clean one.
        QCOMPARE(d->GetInteger(1) > 0, errors);
        QCOMPARE(d->filetype, 1);
        QCOMPARE(f.window.summaries, 1);
        // Any message box fails the check, and its text is printed as the failure message.
        QVERIFY2(f.window.boxes.isEmpty(), qPrintable(f.window.boxes.join(QLatin1Char('\n'))));
        if (errors) {
            QCOMPARE(d->LoadMessages(8), 0);
            QStringList lines;
            bool onLine8 = false;
            for (uint32_t i = 0; i < d->messages->getCount(); ++i) {
                const msginfoclass* m = d->messages->item<msginfoclass>(int32_t(i));
                lines << QString::number(m->line) + QLatin1Char(':') + m->text.toQString();
                onLine8 = onLine8 || m->line == 8;
            }
            QVERIFY2(onLine8, qPrintable(lines.join(QLatin1String(" | "))));
        }
    }

    // A check that runs long shows its busy notice; Cancel, or Escape on it, ends the run with no
    // results and says so, and the next validation runs in full.
    void longValidationCanBeCancelled_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addRow("Cancel") << false;
        QTest::addRow("Escape") << true;
    }
    void longValidationCanBeCancelled()
    {
        QFETCH(bool, escape);
        // Bold runs that libtidy repairs in quadratic time: seconds of work.
        QString line = QStringLiteral("<b>").repeated(9000) + QStringLiteral("x") + QStringLiteral("</b>").repeated(9000);
        // Twelve such lines, each 9000 × 3 + 1 + 9000 × 4 = 63001 characters long, sit between a
        // minimal head and the closing tags.
        QString text = QStringLiteral("<!DOCTYPE html>\r\n<html><head><title>t</title></head><body>\r\n");
        for (int i = 0; i < 12; ++i)
            text += line + QStringLiteral("\r\n");
        text += QStringLiteral("</body></html>\r\n");
        fileinfoclass* d = f.open(QStringLiteral("slow.html"), text);
        // shown makes the poll act on the notice only once. cancelledAt stays -1 until it does.
        bool shown = false;
        QElapsedTimer clock;
        qint64 cancelledAt = -1;
        QTimer poll;
        // The slot runs from the event loop while ValidateDocument below is still waiting for the
        // engine, which is when the notice can be reached.
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* notice = qobject_cast<QProgressDialog*>(w);
                // Skips every other top-level widget, a notice not yet visible, and every poll
                // after the first hit.
                if (!notice || notice->objectName() != QLatin1String("ValidationBusyNotice") || !notice->isVisible() ||
                    shown)
                    continue;
                shown = true;
                cancelledAt = clock.elapsed();
                if (escape) {
                    QTest::keyClick(notice, Qt::Key_Escape);
                } else {
                    // A failing QVERIFY here only returns from the lambda, though the test is
                    // still marked failed.
                    auto* button = notice->findChild<QPushButton*>();
                    QVERIFY(button && button->text() == QLatin1String("Cancel"));
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            }
        });
        // Polling every 20 ms must start before the call, since ValidateDocument does not return
        // until the run has ended.
        poll.start(20);
        // The clock starts right before the validation, so cancelledAt measures how long the
        // notice took to appear.
        clock.start();
        // -3 is the result of a cancelled run.
        QCOMPARE(ValidateDocument(d, 0, 0), -3);
        poll.stop();
        QVERIFY(shown);
        // The notice must not appear before kValidationNoticeDelayMs has passed.
        QVERIFY(cancelledAt >= kValidationNoticeDelayMs);
        QCOMPARE(d->resulthandle, -1);
        QCOMPARE(f.window.lastNotice(), QStringLiteral("Validation cancelled."));
        QCOMPARE(f.window.summaries, 0);

        // In the same session but with a new document, a validation after the cancel must complete
        // and keep its results.
        fileinfoclass* small = f.open(QStringLiteral("small.html"), fixture("broken.html"));
        QCOMPARE(ValidateDocument(small, 0, 0), 0);
        QVERIFY(small->resulthandle >= 0);
    }

    void validatesAFileByPath()
    {
        QVERIFY(f.writeFile(QStringLiteral("dropped.html"), fixture("broken.html").toUtf8()));
        f.state().jobfile = StrStoreW(f.root.filePath(QStringLiteral("dropped.html")));
        // With no document and the JobFile flag, the path in jobfile is validated and kept as the
        // file to revalidate.
        QCOMPARE(ValidateDocument(nullptr, 0, validateflag::JobFile), 0);
        QCOMPARE(theprogram->tools->lastvalidatetoolfile.toQString(), f.root.filePath(QStringLiteral("dropped.html")));
    }

    void lowerCaseToolMakesANewVersion()
    {
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("<P CLASS=\"x\">Line %1</P>\r\n").arg(i);
        fileinfoclass* old = f.open(QStringLiteral("page.html"), text);
        f.view->resize(400, 300);
        f.view->setCaretOffset(2000);
        f.view->setFirstVisibleLine(60);
        const platform::EditViewState before = f.view->saveState();
        QCOMPARE(RunDocumentTool(tooltype::LowerCase, toolflag::Apply), 0);
        // The tool puts a new document into tab 0 rather than editing the old one.
        fileinfoclass* now = GetTabDocument(f.bar.get(), 0);
        QVERIFY(now && now != old);
        QCOMPARE(now->editdocument->lineText(0), QStringLiteral("<p class=\"x\">Line 0</p>"));
        // The new version holds the old one as its undo copy, and the old text stays uppercase.
        QCOMPARE(now->undocopy.get(), old);
        QCOMPARE(old->editdocument->lineText(0), QStringLiteral("<P CLASS=\"x\">Line 0</P>"));
        // The tab caption of the new version gains two asterisks.
        QCOMPARE(f.bar->tabText(0), QStringLiteral("page.html**"));
        // The view now shows the new version, with the caret and the scroll position taken over
        // from the saved state.
        QCOMPARE(f.view->editDocument(), now->editdocument.get());
        QCOMPARE(f.view->caretOffset(), before.caret);
        QCOMPARE(f.view->saveState().firstVisibleLine, before.firstVisibleLine);
        QCOMPARE(f.window.lastNotice(), QStringLiteral("Lowercase Tags processing completed successfully."));

        // Again: nothing left to change, no new version.
        f.current = now;
        QCOMPARE(RunDocumentTool(tooltype::LowerCase, toolflag::Apply), 0);
        QCOMPARE(GetTabDocument(f.bar.get(), 0), now);
        QCOMPARE(f.window.lastNotice(), QStringLiteral("Lowercase Tags did not change anything."));
    }

    void quotingCountsTheValues()
    {
        // Two unquoted values, so the notice must count 2.
        fileinfoclass* d = f.open(QStringLiteral("page.html"), QStringLiteral("<p class=a id=b>x</p>"));
        QCOMPARE(RunDocumentTool(tooltype::QuoteValues, toolflag::Apply), 0);
        fileinfoclass* now = GetTabDocument(f.bar.get(), 0);
        QVERIFY(now != d);
        QCOMPARE(now->editdocument->text(), QStringLiteral("<p class=\"a\" id=\"b\">x</p>"));
        QCOMPARE(f.window.lastNotice(), QStringLiteral("2 attribute values quoted."));
    }

    void aToolTheEngineRefusesLeavesTheDocument()
    {
        fileinfoclass* d = f.open(QStringLiteral("page.html"), QStringLiteral("<P>x</P>"));
        // 99 is no tool type the engine accepts. Either refusal code passes, and the notice that
        // belongs to it is checked below.
        const int result = RunDocumentTool(99, toolflag::Apply);
        QVERIFY2(result == -2 || result == -3, qPrintable(QString::number(result)));
        // A refused run leaves tab 0, its text and its caption without asterisks as they were.
        QCOMPARE(GetTabDocument(f.bar.get(), 0), d);
        QCOMPARE(d->editdocument->text(), QStringLiteral("<P>x</P>"));
        QCOMPARE(f.bar->tabText(0), QStringLiteral("page.html"));
        QCOMPARE(f.window.lastNotice(), result == -3 ? QStringLiteral("Processing not done.") : QStringLiteral("Processing..."));
        QVERIFY(!f.window.boxes.isEmpty());  // the binding reported the refused call
    }
};

QTEST_MAIN(RealEngineTest)
#include "test_realengine.moc"
