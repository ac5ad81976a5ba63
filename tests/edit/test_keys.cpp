// Which keys type text into the editor: an Alt or Meta chord is the window's (a menu, a shortcut) or
// nothing, never a letter over the selection; AltGr letters of a national layout and plain keys type.
#include "EditDocument.h"
#include "EditView.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QtTest>

using platform::EditDocument;
using platform::EditView;

class KeysTest : public QObject {
    Q_OBJECT
private slots:
    void chordsTypeNothing_data();
    void chordsTypeNothing();
    void unclaimedChordReachesTheWindow();
};

void KeysTest::chordsTypeNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString typedOver = QStringLiteral("x world");
    const QString kept = QStringLiteral("hello world");
    QTest::addRow("plain letter") << int(Qt::Key_X) << int(Qt::NoModifier) << "x" << typedOver;
    QTest::addRow("Alt+T") << int(Qt::Key_T) << int(Qt::AltModifier) << "t" << kept;
    QTest::addRow("Alt+J") << int(Qt::Key_J) << int(Qt::AltModifier) << "j" << kept;
    QTest::addRow("Alt+Shift+J") << int(Qt::Key_J) << int(Qt::AltModifier | Qt::ShiftModifier) << "J" << kept;
    QTest::addRow("Alt+digit") << int(Qt::Key_5) << int(Qt::AltModifier) << "5" << kept;
    QTest::addRow("Meta+letter") << int(Qt::Key_T) << int(Qt::MetaModifier) << "t" << kept;
    // Ctrl+Alt is AltGr on some keyboards: the Polish letter is typed.
    QTest::addRow("Ctrl+Alt letter") << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::AltModifier)
                                     << QString(QChar(0x105)) << QString(QChar(0x105)) + QStringLiteral(" world");
}

void KeysTest::chordsTypeNothing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    EditDocument doc;
    doc.setText(QStringLiteral("hello world"));
    EditView view;
    view.setEditDocument(&doc);
    view.setSelectionOffsets(0, 5);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QCoreApplication::sendEvent(&view, &press);
    QCOMPARE(doc.text(), expected);
}

// The chord goes on to the window, whose shortcut or menu may want it (here a shortcut-less handler).
void KeysTest::unclaimedChordReachesTheWindow()
{
    struct Window : QMainWindow {
        QList<int> keys;
        void keyPressEvent(QKeyEvent *e) override { keys << (e->key() | int(e->modifiers())); }
    } window;
    auto *view = new EditView(&window);
    window.setCentralWidget(view);
    EditDocument doc;
    doc.setText(QStringLiteral("hello"));
    view->setEditDocument(&doc);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::AltModifier, QStringLiteral("j"));
    QCoreApplication::sendEvent(view, &press);
    QCOMPARE(doc.text(), QStringLiteral("hello"));
    QCOMPARE(window.keys, QList<int>{Qt::Key_J | int(Qt::AltModifier)});
}

QTEST_MAIN(KeysTest)
#include "test_keys.moc"
