// A big file opened a slice at a time under a progress: the same document as one opened in one step,
// the progress told in order, and a stop that leaves no half-loaded text.
#include "EditDocument.h"
#include "OpenProgress.h"
#include "OpenProgressNotice.h"

#include "../support/TestFiles.h"

#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <vector>

using namespace platform;

Q_DECLARE_METATYPE(platform::OpenStage)
Q_DECLARE_METATYPE(platform::LineBreakPolicy)

namespace {

// Over three slices of CR LF text with characters of two to four bytes; a CR LF pair and a four-byte
// character are put across two slice boundaries, where a careless cut would split them.
QByteArray bigPage() {
    QByteArray page;
    page.reserve(3 * kOpenSliceBytes + 4096);
    const QByteArray row = QByteArray("<p>Zażółć gęślą jaźń 日本語 \xF0\x9F\x98\x80</p>\r\n");
    // Rows up to `at`, plain letters to fill the rest of the way, then `piece` from there on.
    const auto upTo = [&](qsizetype at, const QByteArray& piece) {
        while (page.size() + row.size() <= at)
            page += row;
        page += QByteArray(at - page.size(), 'x');
        page += piece;
    };
    upTo(kOpenSliceBytes - 1, "\r\n");
    upTo(2 * kOpenSliceBytes - 2, "\xF0\x9F\x98\x80\r\n");
    upTo(3 * kOpenSliceBytes, "</p>\r\n");
    return page;
}

struct Call {
    OpenStage stage;
    qint64 done, total;
};

} // namespace

class OpenSlicesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void sliceEndsKeepCharactersAndLineBreaks_data();
    void sliceEndsKeepCharactersAndLineBreaks();
    void slicedOpenGivesTheSameDocument_data();
    void slicedOpenGivesTheSameDocument();
    void stopLeavesNoHalfText_data();
    void stopLeavesNoHalfText();
    void smallFileIsOneStep();
    void closeDuringAnOpenStopsItAndComesAfter_data();
    void closeDuringAnOpenStopsItAndComesAfter();

private:
    QTemporaryDir dir_;
};

void OpenSlicesTest::sliceEndsKeepCharactersAndLineBreaks_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("want");
    QTest::addColumn<int>("end");
    QTest::addRow("plain") << QByteArray("abcdefghijkl") << 8 << 8;
    QTest::addRow("inside a two-byte character") << QByteArray("abcdefg\xC5\xBCxyz") << 8 << 9;
    QTest::addRow("inside a three-byte character") << QByteArray("abcdefg\xE6\x97\xA5xyz") << 8 << 10;
    QTest::addRow("inside a four-byte character") << QByteArray("abcdef\xF0\x9F\x98\x80xyz") << 8 << 10;
    QTest::addRow("between CR and LF") << QByteArray("abcdefg\r\nxyz") << 8 << 9;
    QTest::addRow("after a lone CR") << QByteArray("abcdefg\rxyz") << 8 << 8;
    QTest::addRow("continuation bytes that are no UTF-8")
        << QByteArray("abcdefgh\x80\x80\x80\x80\x80z") << 8 << 11;
    QTest::addRow("past the end") << QByteArray("abc") << 8 << 3;
}

void OpenSlicesTest::sliceEndsKeepCharactersAndLineBreaks() {
    QFETCH(QByteArray, text);
    QFETCH(int, want);
    QFETCH(int, end);
    QCOMPARE(utf8SliceEnd(QByteArrayView(text), 0, want), qsizetype(end));
}

void OpenSlicesTest::slicedOpenGivesTheSameDocument_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<LineBreakPolicy>("policy");
    const QByteArray page = bigPage();
    QTest::addRow("UTF-8, CR LF held") << page << LineBreakPolicy::HoldCrLf;
    // A few lines of the other break, kept line by line.
    QByteArray mixed = page;
    for (qsizetype at = mixed.indexOf("\r\n", 1000); at > 0 && at < mixed.size() - 2 * kOpenSliceBytes / 3;
         at = mixed.indexOf("\r\n", at + kOpenSliceBytes / 3))
        mixed.remove(at, 1);
    QTest::addRow("mixed line breaks") << mixed << LineBreakPolicy::HoldCrLf;
    QTest::addRow("LF kept as it is")
        << QByteArray(page).replace("\r\n", "\n") << LineBreakPolicy::KeepAsGiven;
    // No UTF-8: the code page is found by looking at the whole bytes (on a thread of its own).
    QByteArray ansi;
    while (ansi.size() < 2 * kOpenSliceBytes)
        ansi += QByteArray("<p>Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1</p>\r\n");
    QTest::addRow("Windows-1250") << ansi << LineBreakPolicy::HoldCrLf;
}

void OpenSlicesTest::slicedOpenGivesTheSameDocument() {
    QFETCH(QByteArray, bytes);
    QFETCH(LineBreakPolicy, policy);
    const QString path = dir_.filePath(QStringLiteral("big.html"));
    QVERIFY(testsupport::WriteBytes(path, bytes));
    EditDocument whole, sliced;
    whole.setLineBreakPolicy(policy);
    sliced.setLineBreakPolicy(policy);
    QString error;
    QVERIFY2(whole.loadFromFile(path, 0, &error), qPrintable(error));
    std::vector<Call> calls;
    {
        OpenProgressScope scope([&](OpenStage stage, qint64 done, qint64 total) {
            calls.push_back({stage, done, total});
            return true;
        });
        QVERIFY2(sliced.loadFromFile(path, 0, &error), qPrintable(error));
    }
    QVERIFY(sliced.utf8Text() == whole.utf8Text());
    QCOMPARE(sliced.codePage(), whole.codePage());
    QCOMPARE(sliced.fileLineBreak(), whole.fileLineBreak());
    QCOMPARE(sliced.ownLineBreaks(), whole.ownLineBreaks());
    QVERIFY(!sliced.isModified());
    QVERIFY(!sliced.canUndo());
    // Read first, then handed to the editor, each forwards only and short of its end.
    QVERIFY(!calls.empty());
    QCOMPARE(calls.front().stage, OpenStage::Reading);
    QCOMPARE(calls.back().stage, OpenStage::Filling);
    for (size_t i = 1; i < calls.size(); ++i) {
        QVERIFY(int(calls[i].stage) >= int(calls[i - 1].stage));
        if (calls[i].stage == calls[i - 1].stage && calls[i].stage != OpenStage::Decoding)
            QVERIFY(calls[i].done > calls[i - 1].done);
        if (calls[i].stage != OpenStage::Decoding) QVERIFY(calls[i].done < calls[i].total);
    }
    // Saved unedited, the file's bytes come back.
    const QString copy = dir_.filePath(QStringLiteral("copy.html"));
    QVERIFY(
        sliced.saveToFile(copy, sliced.codePage(), sliced.hasSignature(), *sliced.fileLineBreak(), &error));
    QVERIFY(testsupport::FileBytes(copy) == bytes);
}

void OpenSlicesTest::stopLeavesNoHalfText_data() {
    QTest::addColumn<OpenStage>("stopAt");
    QTest::addColumn<bool>("keepsOldText");
    // Stopped while reading, the document keeps what it had; while its text went in, it is left empty.
    QTest::addRow("reading") << OpenStage::Reading << true;
    QTest::addRow("handing over") << OpenStage::Filling << false;
}

void OpenSlicesTest::stopLeavesNoHalfText() {
    QFETCH(OpenStage, stopAt);
    QFETCH(bool, keepsOldText);
    const QString path = dir_.filePath(QStringLiteral("stopped.html"));
    QVERIFY(testsupport::WriteBytes(path, bigPage()));
    EditDocument doc;
    doc.setText(QStringLiteral("<p>old</p>"));
    QString error;
    bool stopped = false;
    {
        OpenProgressScope scope([&](OpenStage stage, qint64, qint64) {
            stopped = stopped || stage == stopAt;
            return !stopped;
        });
        QVERIFY(!doc.loadFromFile(path, 0, &error));
    }
    QVERIFY(stopped);
    QVERIFY(error.contains(QStringLiteral("stopped")));
    QCOMPARE(doc.text(), keepsOldText ? QStringLiteral("<p>old</p>") : QString());
    QVERIFY(!doc.isModified());
    QVERIFY(!doc.canUndo());
    // A later open of the same file works, to its end.
    QVERIFY2(doc.loadFromFile(path, 0, &error), qPrintable(error));
    QVERIFY(doc.utf8Text() == QByteArrayView(bigPage()));
}

void OpenSlicesTest::smallFileIsOneStep() {
    const QString path = dir_.filePath(QStringLiteral("small.html"));
    QVERIFY(testsupport::WriteBytes(path, QByteArray("<p>small</p>\r\n").repeated(1000)));
    EditDocument doc;
    int calls = 0;
    OpenProgressScope scope([&](OpenStage, qint64, qint64) {
        ++calls;
        return false; // would stop it, were it asked
    });
    QString error;
    QVERIFY2(doc.loadFromFile(path, 0, &error), qPrintable(error));
    QCOMPARE(calls, 0);
}

void OpenSlicesTest::closeDuringAnOpenStopsItAndComesAfter_data() {
    QTest::addColumn<bool>("stopWhileFilling");
    QTest::addColumn<OpenStage>("stage");
    QTest::addColumn<bool>("stops");
    QTest::addRow("reading") << true << OpenStage::Reading << true;
    QTest::addRow("handing over") << true << OpenStage::Filling << true;
    // A document that had a text of its own: once its new text goes in, the open runs to its end.
    QTest::addRow("handing over, not to be left empty") << false << OpenStage::Filling << false;
    QTest::addRow("reading, not to be left empty") << false << OpenStage::Reading << true;
}

void OpenSlicesTest::closeDuringAnOpenStopsItAndComesAfter() {
    QFETCH(bool, stopWhileFilling);
    QFETCH(OpenStage, stage);
    QFETCH(bool, stops);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool stopped = false;
    int steps = 0;
    {
        OpenProgressNotice notice(&window, QStringLiteral("big.html"),
                                  {QStringLiteral("Opening"), QStringLiteral("Reading %1 %2"),
                                   QStringLiteral("Decoding %1"), QStringLiteral("Filling %1 %2"),
                                   QStringLiteral("Cancel")},
                                  stopWhileFilling);
        // The close comes while the open runs on between its slices.
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
        while (!stopped && steps < 400 && !notice.stopped()) {
            QThread::msleep(5);
            stopped = !tellOpenProgress(stage, ++steps, 1000);
        }
        QVERIFY(notice.stopped());
        // Told again, the open stops or goes on as the stage allows.
        for (int more = 0; more < 3 && !stopped; ++more)
            stopped = !tellOpenProgress(stage, ++steps, 1000);
        QCOMPARE(stopped, stops);
        QVERIFY(window.isVisible()); // the close waits for the open's end
    }
    QTRY_VERIFY(!window.isVisible());
}

QTEST_MAIN(OpenSlicesTest)
#include "test_open_slices.moc"
