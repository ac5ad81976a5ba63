// Styling ahead of the screen: a big page is styled whole in pauses after it opens, and a jump far into
// text not styled that far (a find's match) has it styled in slices with the window's events running
// between them, stopped by the notice's Cancel.
#include "BackgroundFind.h"
#include "EditDocument.h"
#include "EditView.h"
#include "EditWidget.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

using namespace platform;
using SB = QsciScintillaBase;

class StylingTest : public QObject {
    Q_OBJECT
private slots:
    void init() { searchengine::setQuickMsForTests(0); }
    void cleanup() { searchengine::setQuickMsForTests(100); }
    void farJumpIsStyledWithTheWindowAnswering_data();
    void farJumpIsStyledWithTheWindowAnswering();
    void cancelStopsTheStyling();
    void bigPageIsStyledAheadAfterItOpens();

private:
    static QString page(int lines)
    {
        QString text;
        text.reserve(lines * 40);
        for (int i = 0; i < lines; ++i)
            text += QStringLiteral("<p class=\"x\">line <b>%1</b><!-- c --></p>\r\n").arg(i);
        return text + QStringLiteral("<p>needle</p>\r\n");
    }
};

const searchengine::FindNoticeTexts kTexts{QStringLiteral("Searching..."), QStringLiteral("Cancel"),
                                           QStringLiteral("Searching")};

void StylingTest::farJumpIsStyledWithTheWindowAnswering_data()
{
    QTest::addColumn<bool>("wrapped");
    QTest::addRow("lines as they are") << false;
    QTest::addRow("words wrapped") << true;
}

void StylingTest::farJumpIsStyledWithTheWindowAnswering()
{
    QFETCH(bool, wrapped);
    EditDocument doc;
    doc.setBuiltInLexer(BuiltInLexer::Html);
    EditView view;
    view.resize(500, 300);
    view.setWrap(wrapped ? EditWrap::Word : EditWrap::None);
    view.setEditDocument(&doc);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Nothing runs between the text's arrival and the jump: it is styled no further than the top.
    doc.setText(page(60000));
    QsciScintillaBase* sci = scintillaOf(view);
    const long length = sci->SendScintilla(SB::SCI_GETLENGTH);
    QVERIFY(sci->SendScintilla(SB::SCI_GETENDSTYLED) < length / 10);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();
    const int64_t end = doc.positions().length();
    QVERIFY(view.styleThroughAnswering(end, &view, kTexts));
    timer.stop();
    QCOMPARE(sci->SendScintilla(SB::SCI_GETENDSTYLED), length);
    // The window's timers ran while it was styled: many slices, each followed by the event loop.
    QVERIFY2(ticks > 1, qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
    // Styled as the widget styles it itself: the last line's "<p>" has the tag style, not the default.
    const long tagAt = length - 15;
    QVERIFY(sci->SendScintilla(SB::SCI_GETSTYLEAT, static_cast<unsigned long>(tagAt)) != 0);
    // Styled already: nothing to wait for, and no event runs.
    ticks = 0;
    timer.start();
    QVERIFY(view.styleThroughAnswering(end, &view, kTexts));
    timer.stop();
    QCOMPARE(ticks, 0);
}

void StylingTest::cancelStopsTheStyling()
{
    EditDocument doc;
    doc.setBuiltInLexer(BuiltInLexer::Html);
    EditView view;
    view.resize(500, 300);
    view.setEditDocument(&doc);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    doc.setText(page(200000));
    QsciScintillaBase* sci = scintillaOf(view);
    const long length = sci->SendScintilla(SB::SCI_GETLENGTH);
    // The wait before took the whole moment: the notice shows at once, and its Cancel is clicked.
    bool clicked = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* notice = view.findChild<QProgressDialog*>(QStringLiteral("SearchBusyNotice"));
        if (!notice || !notice->isVisible() || clicked)
            return;
        auto* cancel = notice->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        clicked = true;
        cancel->click();
    });
    watch.start();
    QVERIFY(!view.styleThroughAnswering(doc.positions().length(), &view, kTexts, 600));
    watch.stop();
    QVERIFY(clicked);
    const long styled = sci->SendScintilla(SB::SCI_GETENDSTYLED);
    QVERIFY2(styled < length, "the styling went on to the end after Cancel");
    // Stopped means stopped: no slice runs once the wait has ended.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QVERIFY(sci->SendScintilla(SB::SCI_GETENDSTYLED) < length);
}

void StylingTest::bigPageIsStyledAheadAfterItOpens()
{
    EditDocument doc;
    doc.setBuiltInLexer(BuiltInLexer::Html);
    doc.setText(page(60000));
    EditView view;
    view.resize(500, 300);
    view.setEditDocument(&doc);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QsciScintillaBase* sci = scintillaOf(view);
    const long length = sci->SendScintilla(SB::SCI_GETLENGTH);
    // Never shown beyond its first screen, the page is styled to its end in pauses of the input.
    QTRY_COMPARE_WITH_TIMEOUT(sci->SendScintilla(SB::SCI_GETENDSTYLED), length, 60000);
    QCOMPARE(sci->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE), 0L);
}

QTEST_MAIN(StylingTest)
#include "test_styling.moc"
