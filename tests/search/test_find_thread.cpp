// The find that runs beside the window: a stopped one ends while its search would still run for a long
// time, leaves no match and frees its thread and its copy of the text; one left to run leaves the match
// the search core gives.
#include "BackgroundFind.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace searchengine;

class FindThreadTest : public QObject {
    Q_OBJECT

private slots:
    void stoppedFindEnds_data() {
        QTest::addColumn<QString>("text");
        // Each place reads the rest of its line and finds no "yyy": many long lines, and one line so
        // long that a single match call over it would not end for hours.
        const QString line =
            QStringLiteral("<p>") + QStringLiteral("ab ").repeated(3000) + QStringLiteral("</p>\r\n");
        QTest::newRow("many long lines") << line.repeated(3000);
        QTest::newRow("one huge line") << QStringLiteral("ab ").repeated(400000);
    }

    void stoppedFindEnds() {
        QFETCH(QString, text);
        auto job = std::make_shared<FindJob>();
        job->pattern = compile(QStringLiteral("(?=[^<]*[yz]{3})ab"), RegularExpression);
        QVERIFY(job->pattern.valid);
        job->text = Subject(text);
        job->rangeEnd = text.size();
        job->wrap = true;
        QPointer<QThread> thread = makeFindThread(job);
        QSignalSpy finished(thread.data(), &QThread::finished);
        thread->start();
        // Stopped once it is under way, as the window's Cancel stops it.
        QTRY_VERIFY_WITH_TIMEOUT(job->control.steps.load() > 2, 60000);
        QVERIFY(thread->isRunning());
        job->control.stop = true;
        QVERIFY(finished.wait(60000) || finished.count() > 0);
        QVERIFY(!job->match.found());
        QVERIFY(!job->wrapped);
        // The thread goes, and with it its share of the job.
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 60000);
        QCOMPARE(job.use_count(), 1L);
    }

    void finishedFindLeavesItsMatch() {
        const QString text =
            QStringLiteral("one two\r\nthree two\r\n").repeated(2000) + QStringLiteral("last zz two");
        auto job = std::make_shared<FindJob>();
        job->pattern = compile(QStringLiteral("z+ (?=two)"), RegularExpression);
        job->text = Subject(text);
        job->from = 5;
        job->rangeEnd = text.size();
        job->control.window = 64;
        QThread* thread = makeFindThread(job);
        QSignalSpy finished(thread, &QThread::finished);
        thread->start();
        QVERIFY(finished.wait(60000) || finished.count() > 0);
        const Match expected = find(job->pattern, text, 5, true, 0, text.size());
        QVERIFY(expected.found());
        QCOMPARE(job->match.start, expected.start);
        QCOMPARE(job->match.length, expected.length);
        QVERIFY(!job->wrapped);
    }

    // A search that has nothing to show in a match of no length passes over them, both ways, and
    // finds nothing when there is no other match; on its thread as without one.
    void skippedEmptyMatches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("start"); // -1: none
        QTest::addColumn<qint64>("length");
        QTest::newRow("forward") << QStringLiteral("abxxc") << true << qint64(0) << qint64(2) << qint64(2);
        QTest::newRow("forward past several") << QStringLiteral("xab xx") << true << qint64(1) << qint64(4) << qint64(2);
        QTest::newRow("forward, none") << QStringLiteral("abc") << true << qint64(0) << qint64(-1) << qint64(0);
        QTest::newRow("backward") << QStringLiteral("xabc") << false << qint64(4) << qint64(0) << qint64(1);
        QTest::newRow("backward, none") << QStringLiteral("abc") << false << qint64(3) << qint64(-1) << qint64(0);
    }

    void skippedEmptyMatches() {
        QFETCH(QString, text);
        QFETCH(bool, forward);
        QFETCH(qint64, from);
        QFETCH(qint64, start);
        QFETCH(qint64, length);
        auto job = std::make_shared<FindJob>();
        job->pattern = compile(QStringLiteral("x*"), RegularExpression);
        job->text = Subject(text);
        job->from = from;
        job->rangeEnd = text.size();
        job->forward = forward;
        job->skipEmpty = true;
        const Match direct = findNonEmpty(job->pattern, job->text, from, forward, 0, text.size());
        QCOMPARE(direct.start, start);
        if (start >= 0)
            QCOMPARE(direct.length, length);
        QThread* thread = makeFindThread(job);
        QSignalSpy finished(thread, &QThread::finished);
        thread->start();
        QVERIFY(finished.wait(60000) || finished.count() > 0);
        QCOMPARE(job->match.start, start);
        QCOMPARE(job->match.length, direct.length);
        // Without the flag the first empty match is what a find gives.
        QVERIFY(find(job->pattern, job->text, from, forward, 0, text.size()).length == 0);
    }
};

QTEST_GUILESS_MAIN(FindThreadTest)
#include "test_find_thread.moc"
