// The engine's options window: it opens at the page asked for, hands back what was edited, and holds
// the per-user lock that the program's start-up tests only while it is open.
#include "EngineUi.h"
#include "abi/EngineOptionsLock.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace qengine;

class EngineOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void opensAtThePageAsked_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("tab");
        QTest::addRow("general") << 0 << "General";
        QTest::addRow("queue token -1") << 1 << "Checks";
        QTest::addRow("network") << 2 << "Network";
        QTest::addRow("drag and drop") << 4 << "Drag and Drop";
        QTest::addRow("tools") << 8 << "Tools";
        QTest::addRow("unknown") << 77 << "General";
    }
    void opensAtThePageAsked()
    {
        QFETCH(int, page);
        QFETCH(QString, tab);
        EngineOptionsDialog dialog(nullptr, EngineSettings{}, page);
        QCOMPARE(dialog.tabs()->tabText(dialog.tabs()->currentIndex()), tab);
    }

    void holdsTheLockWhileOpen()
    {
        QVERIFY(!quorinEngineOptionsWindowOpen(false));
        {
            EngineOptionsDialog dialog(nullptr, EngineSettings{}, 0);
            dialog.show();
            QVERIFY(quorinEngineOptionsWindowOpen(false));
            QVERIFY(quorinEngineOptionsWindowOpen(true));
        }
        QVERIFY(!quorinEngineOptionsWindowOpen(false));
    }

    void editsComeBack()
    {
        EngineSettings s;
        EngineOptionsDialog dialog(nullptr, s, 2);
        auto boxes = dialog.findChildren<QCheckBox*>();
        for (QCheckBox* b : boxes)
            if (b->text().startsWith("Use a proxy"))
                b->setChecked(true);
        auto edits = dialog.findChildren<QLineEdit*>();
        for (QLineEdit* e : edits)
            if (e->echoMode() == QLineEdit::Password)
                e->setText("secret");
        const EngineSettings r = dialog.result();
        QVERIFY(r.useProxy);
        QCOMPARE(r.proxyPassword, QStringLiteral("secret"));
        QCOMPARE(r.maxMessages, s.maxMessages);
    }
};

QTEST_MAIN(EngineOptionsTest)
#include "test_engine_options.moc"
