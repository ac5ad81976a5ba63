// A held status bar label on a main window, offscreen: new texts that fit ask nothing of the window's
// layout; a text that does not widens the panel so it shows whole, and the panel keeps that width for
// shorter texts; a bigger font is followed.
#include "StatusPanelHolder.h"

#include "../support/EventCounter.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QtTest>

class StatusPanelHolderTest : public QObject {
    Q_OBJECT

    static bool whole(const QLabel* label) {
        return label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text()) &&
               label->contentsRect().height() >= label->fontMetrics().height();
    }
    // The window's layout requests while the texts are set one after another, each one handled.
    static int requestsWhile(QMainWindow& window, QLabel* label, std::initializer_list<const char*> texts) {
        int requests = 0;
        testsupport::EventCounter counter(&window, QEvent::LayoutRequest, &requests);
        for (const char* text : texts) {
            label->setText(QString::fromLatin1(text));
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        return requests;
    }

private slots:
    void followsItsTextsWithoutLayingOutTheWindow() {
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        auto* label = new QLabel(QStringLiteral("1: 1"));
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("00000: 000")));
        platform::StatusPanelHolder::addTo(window.statusBar(), label);
        window.statusBar()->addWidget(new QLabel(QStringLiteral("a notice")), 1);
        window.resize(700, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();

        // A round is asked again while something else (a late event of the window system on a busy
        // machine) asked for a layout meanwhile; a panel that asks on every new text never gets a quiet one.
        QTRY_COMPARE(requestsWhile(window, label, {"1: 2", "2: 1", "12345: 678", "9: 9"}), 0);
        QCOMPARE(label->text(), QStringLiteral("9: 9"));
        QVERIFY(whole(label));

        // Wider than the panel: it widens and shows the text whole; shorter texts keep that width.
        label->setText(QStringLiteral("1234567: 1234567"));
        QTRY_VERIFY(whole(label));
        QTRY_COMPARE(requestsWhile(window, label, {}), 0); // the widening has reached the window
        const int wide = label->width();
        QTRY_COMPARE(requestsWhile(window, label, {"1: 1", "12: 12", "1234567: 1234567"}), 0);
        QCOMPARE(label->width(), wide);
        QVERIFY(whole(label));

        // A bigger font: the panel grows to it.
        QFont big = label->font();
        big.setPointSizeF(big.pointSizeF() * 2);
        label->setFont(big);
        QTRY_VERIFY(whole(label));
        QVERIFY(label->isVisible());
    }
};

QTEST_MAIN(StatusPanelHolderTest)
#include "widgets_status_panel.moc"
