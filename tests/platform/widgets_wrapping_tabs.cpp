// The wrapping tab bar: rows at a given width, one line with scrolling, the close area of each tab, and
// which tab is current after a removal.
#include "WrappingTabBar.h"

#include <QSignalSpy>
#include <QtTest>

using platform::WrappingTabBar;

namespace {
QString caption(int i) { return QStringLiteral("dokument_%1.html (ISO)").arg(i); }

void fill(WrappingTabBar& bar, int n) {
    for (int i = 0; i < n; ++i)
        bar.addTab(caption(i));
}

void clickAt(WrappingTabBar& bar, QPoint at) { QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, at); }
} // namespace

class WrappingTabsTest : public QObject {
    Q_OBJECT
private slots:
    // The chosen tab of a row above the last one stays in its row: the rows below look the same as when
    // the chosen tab is elsewhere (a style draws the chosen tab down to the page under the bar).
    void chosenTabStaysInItsRow() {
        WrappingTabBar bar;
        fill(bar, 12);
        bar.resize(420, bar.heightForWidth(420));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(bar.rowCount() >= 3);
        const int last = bar.count() - 1;
        const int middleRow = 1;
        QVERIFY(bar.tabRow(last) > middleRow);
        bar.setCurrentIndex(last);
        const QImage reference = bar.grab().toImage();
        const int rowHeight = bar.tabRect(0).height();
        const QRect middle(0, middleRow * rowHeight, bar.width(), rowHeight);
        for (int chosen = 0; chosen < bar.count() && bar.tabRow(chosen) == 0; ++chosen) {
            bar.setCurrentIndex(chosen);
            const QImage now = bar.grab().toImage();
            QVERIFY2(now.copy(middle) == reference.copy(middle),
                     qPrintable(QStringLiteral("tab %1 chosen covers the row below").arg(chosen)));
        }
    }

    // Every tab whole, inside the bar, in order row by row, no two overlapping; the bar as tall as its rows.
    void tabsWrapIntoRows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<bool>("severalRows");
        QTest::newRow("wide, one row") << 4000 << 6 << false;
        QTest::newRow("narrow, five tabs") << 420 << 5 << true;
        QTest::newRow("narrow, twelve tabs") << 420 << 12 << true;
    }
    void tabsWrapIntoRows() {
        QFETCH(int, width);
        QFETCH(int, tabs);
        QFETCH(bool, severalRows);
        WrappingTabBar bar;
        fill(bar, tabs);
        bar.resize(width, bar.heightForWidth(width));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.rowCount() > 1, severalRows);
        const QFontMetrics fm(bar.font());
        const int rowHeight = bar.tabRect(0).height();
        QCOMPARE(bar.heightForWidth(width), bar.rowCount() * rowHeight);
        QCOMPARE(bar.height(), bar.rowCount() * rowHeight);
        for (int i = 0; i < tabs; ++i) {
            const QRect r = bar.tabRect(i);
            QVERIFY2(r.width() > fm.horizontalAdvance(caption(i)), qPrintable(caption(i)));
            QVERIFY(QRect(0, 0, width, bar.height()).contains(r));
            QCOMPARE(r.top(), bar.tabRow(i) * rowHeight);
            QCOMPARE(bar.tabAt(r.center()), i);
            if (i > 0) {
                QVERIFY(bar.tabRow(i) >= bar.tabRow(i - 1));
                QVERIFY(!r.intersects(bar.tabRect(i - 1)));
            }
        }
        // A narrower bar takes more rows, a wider one fewer.
        QVERIFY(bar.heightForWidth(width / 2) >= bar.heightForWidth(width));
        QCOMPARE(bar.heightForWidth(100000), rowHeight);
    }

    // One line: a single row; the current tab is scrolled into view, the strip scrolls back.
    void singleLineScrollsToTheCurrentTab() {
        WrappingTabBar bar;
        fill(bar, 10);
        bar.setSingleLine(true);
        bar.resize(500, bar.heightForWidth(500));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.rowCount(), 1);
        QCOMPARE(bar.heightForWidth(500), bar.tabRect(0).height());
        QVERIFY(bar.tabRect(9).isEmpty()); // beyond the strip
        bar.setCurrentIndex(9);
        QVERIFY(!bar.tabRect(9).isEmpty());
        QVERIFY(bar.tabRect(9).right() < 500);
        QVERIFY(bar.tabRect(0).isEmpty());
        bar.setCurrentIndex(0);
        QVERIFY(!bar.tabRect(0).isEmpty());
        QCOMPARE(bar.tabRect(0).left(), 0);
        // Back to rows: all ten shown again.
        bar.setSingleLine(false);
        QVERIFY(bar.rowCount() > 1);
        for (int i = 0; i < 10; ++i)
            QVERIFY(!bar.tabRect(i).isEmpty());
    }

    // A press in the last 16 pixels of a tab, but not in its last 2, asks to close that tab and changes
    // nothing else; anywhere else it makes the tab current.
    void closeAreaOfEachTab_data() {
        QTest::addColumn<int>("fromRight"); // pixels from the tab's right edge
        QTest::addColumn<bool>("closes");
        QTest::newRow("middle") << -1 << false;
        QTest::newRow("10 px from the right") << 10 << true;
        QTest::newRow("15 px from the right") << 15 << true;
        QTest::newRow("1 px from the right") << 1 << false;
        QTest::newRow("20 px from the right") << 20 << false;
    }
    void closeAreaOfEachTab() {
        QFETCH(int, fromRight);
        QFETCH(bool, closes);
        WrappingTabBar bar;
        fill(bar, 8);
        bar.resize(420, bar.heightForWidth(420));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy changed(&bar, &WrappingTabBar::currentChanged);
        QSignalSpy closing(&bar, &WrappingTabBar::tabCloseRequested);
        const int tab = 6; // on a lower row
        QVERIFY(bar.tabRow(tab) > 0);
        const QRect r = bar.tabRect(tab);
        const QPoint at = fromRight < 0 ? r.center() : QPoint(r.x() + r.width() - fromRight, r.center().y());
        clickAt(bar, at);
        if (closes) {
            QCOMPARE(closing.count(), 1);
            QCOMPARE(closing.at(0).at(0).toInt(), tab);
            QCOMPARE(changed.count(), 0);
            QCOMPARE(bar.currentIndex(), 0);
        } else {
            QCOMPARE(closing.count(), 0);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(bar.currentIndex(), tab);
        }
    }

    // After a removal: the tab that moved into the removed current tab's place, else the one before it;
    // a removal before the current tab keeps the same document current.
    void currentTabAfterRemoval_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("afterText");
        QTest::newRow("the current one") << 2 << 2 << 2 << caption(3);
        QTest::newRow("the current last one") << 4 << 4 << 3 << caption(3);
        QTest::newRow("one before") << 3 << 1 << 2 << caption(3);
        QTest::newRow("one after") << 1 << 3 << 1 << caption(1);
    }
    void currentTabAfterRemoval() {
        QFETCH(int, current);
        QFETCH(int, removed);
        QFETCH(int, after);
        QFETCH(QString, afterText);
        WrappingTabBar bar;
        fill(bar, 5);
        bar.setCurrentIndex(current);
        bar.removeTab(removed);
        QCOMPARE(bar.count(), 4);
        QCOMPARE(bar.currentIndex(), after);
        QCOMPARE(bar.tabText(bar.currentIndex()), afterText);
    }

    // A caption longer than the whole bar: its tab is cut to the bar, on a row of its own.
    void aTabWiderThanTheBarIsCut() {
        WrappingTabBar bar;
        bar.addTab(QStringLiteral("a.html"));
        bar.addTab(QString(300, u'x') + QStringLiteral(".html (Win)"));
        bar.addTab(QStringLiteral("b.html"));
        bar.resize(300, bar.heightForWidth(300));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.rowCount(), 3);
        QCOMPARE(bar.tabRect(1).width(), 300);
        QCOMPARE(bar.tabRect(1).left(), 0);
    }
};

QTEST_MAIN(WrappingTabsTest)
#include "widgets_wrapping_tabs.moc"
