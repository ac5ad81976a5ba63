// A history field takes what is typed, letter for letter: nothing of its list is filled in ahead of the
// caret, Return (in the field and through the dialog's default button) gives the typed text, and an entry
// comes in only when a key or the drop-down chooses it.
#include "HistoryCombo.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

// Each private slot is one Qt test case; typedTextIsTheText runs once for every row its _data slot
// adds.
class HistoryComboTest : public QObject {
    Q_OBJECT
private slots:
    void typedTextIsTheText_data();
    void typedTextIsTheText();
    void returnGivesTheDialogTheTypedText();
    void upAndDownChooseEntries();
};

void HistoryComboTest::typedTextIsTheText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("policy");
    // "Web" begins two entries and "LINE" and "web" differ only in case from "line" and "Website",
    // so any completion would show up as added letters or changed case.
    QTest::addRow("start of an entry") << "Web" << int(QComboBox::NoInsert);
    QTest::addRow("start of an entry, inserting") << "Web" << int(QComboBox::InsertAtTop);
    QTest::addRow("other letter case") << "LINE" << int(QComboBox::NoInsert);
    QTest::addRow("other letter case, inserting") << "LINE" << int(QComboBox::InsertAtTop);
    QTest::addRow("start of an entry, other case") << "web" << int(QComboBox::NoInsert);
}

void HistoryComboTest::typedTextIsTheText()
{
    QFETCH(QString, typed);
    QFETCH(int, policy);
    QComboBox combo;
    // The helper is applied before any items exist, so the entries added next are already under
    // its settings.
    platform::makeHistoryCombo(&combo, QComboBox::InsertPolicy(policy));
    combo.addItems({QStringLiteral("Website"), QStringLiteral("WebX"), QStringLiteral("line")});
    // Adding items to an editable combo shows the first one; clearing it makes typing start from
    // an empty field.
    combo.setEditText(QString());
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.setFocus();
    QVERIFY(combo.isEditable());
    QTest::keyClicks(&combo, typed);
    QCOMPARE(combo.currentText(), typed);
    // Inline completion would select the letters it appends after the caret; no selection means
    // nothing was filled in.
    QVERIFY(!combo.lineEdit()->hasSelectedText());
    // With InsertAtTop, Return may add the text to the list, yet the shown text must still be the
    // typed one.
    QTest::keyClick(&combo, Qt::Key_Return);
    QCOMPARE(combo.currentText(), typed);
    combo.clearFocus();  // leaving the field finishes the edit as well
    QCOMPARE(combo.currentText(), typed);
    QVERIFY(!combo.completer());
}

void HistoryComboTest::returnGivesTheDialogTheTypedText()
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* combo = new QComboBox(&dialog);
    platform::makeHistoryCombo(combo);
    combo->addItems({QStringLiteral("Website")});
    // The button is the default, so Return in the field reaches it through the dialog, not the
    // combo.
    combo->setEditText(QString());
    auto* ok = new QPushButton(QStringLiteral("&Find"), &dialog);
    ok->setDefault(true);
    layout->addWidget(combo);
    layout->addWidget(ok);
    QString given;
    // The text is read at click time, so it is what the field holds once Return has been handled.
    connect(ok, &QPushButton::clicked, &dialog, [&] { given = combo->currentText(); });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    combo->setFocus();
    QTest::keyClicks(combo, QStringLiteral("Web"));
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(given, QStringLiteral("Web"));
}

void HistoryComboTest::upAndDownChooseEntries()
{
    QComboBox combo;
    platform::makeHistoryCombo(&combo);
    combo.addItems({QStringLiteral("one"), QStringLiteral("two")});
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.setFocus();
    // The field was not cleared, so the first entry added is the current one.
    QCOMPARE(combo.currentText(), QStringLiteral("one"));
    QTest::keyClick(&combo, Qt::Key_Down);
    QCOMPARE(combo.currentText(), QStringLiteral("two"));
    QTest::keyClick(&combo, Qt::Key_Up);
    QCOMPARE(combo.currentText(), QStringLiteral("one"));
}

QTEST_MAIN(HistoryComboTest)
#include "widgets_history_combo.moc"
