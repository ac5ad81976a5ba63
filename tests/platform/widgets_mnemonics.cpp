// A button's Alt+letter in a window, offscreen, with the filter both programs install: it acts at once,
// so a key right after it (Return in a find window) finds the option already set; a push button acts once;
// letters shared by two buttons and disabled buttons are left as the library has them.
#include "ImmediateMnemonics.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

class MnemonicsTest : public QObject {
    Q_OBJECT

    struct Window {
        QDialog dialog;
        QCheckBox* caseBox = new QCheckBox(QStringLiteral("&Case sensitive"));
        QCheckBox* first = new QCheckBox(QStringLiteral("&Wrap"));
        QCheckBox* second = new QCheckBox(QStringLiteral("&Whole words"));
        QPushButton* all = new QPushButton(QStringLiteral("Replace &All"));
        QPushButton* off = new QPushButton(QStringLiteral("&Disabled"));
        QLineEdit* field = new QLineEdit;
        int clicks = 0;
        bool caseAtAccept = false;

        Window() {
            auto* layout = new QVBoxLayout(&dialog);
            for (QWidget* w : std::initializer_list<QWidget*>{field, caseBox, first, second, all, off})
                layout->addWidget(w);
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
            layout->addWidget(buttons);
            QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [this] {
                caseAtAccept = caseBox->isChecked();
                dialog.accept();
            });
            QObject::connect(all, &QPushButton::clicked, &dialog, [this] { ++clicks; });
            off->setEnabled(false);
            buttons->button(QDialogButtonBox::Ok)->setDefault(true);
            dialog.show();
            dialog.activateWindow();
            field->setFocus();
        }
    };

private slots:
    void initTestCase() { platform::actOnMnemonicsAtOnce(*qApp); }

    void aTickIsThereForTheNextKey() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.dialog));
        // Both keys before the program gets back to its event loop, as a fast typist or a busy machine.
        QTest::keyClick(w.field, Qt::Key_C, Qt::AltModifier);
        QVERIFY(w.caseBox->isChecked());
        QCOMPARE(QApplication::focusWidget(), w.caseBox);
        QTest::keyClick(w.caseBox, Qt::Key_Return);
        QVERIFY(w.caseAtAccept);
        // Nothing left to tick the box again later.
        QTest::qWait(300);
        QVERIFY(w.caseBox->isChecked());
    }

    void aPushButtonActsOnceAndOnlyEnabledButtonsAct() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.dialog));
        QTest::keyClick(w.field, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(w.clicks, 1);
        QTest::keyClick(w.field, Qt::Key_D, Qt::AltModifier);
        QTest::qWait(300);
        QCOMPARE(w.clicks, 1);
        QVERIFY(w.dialog.isVisible());
    }

    void aSharedLetterMovesTheKeyboardAndTicksNothing() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.dialog));
        QTest::keyClick(w.field, Qt::Key_W, Qt::AltModifier);
        QTest::qWait(300);
        QVERIFY(QApplication::focusWidget() == w.first || QApplication::focusWidget() == w.second);
        QVERIFY(!w.first->isChecked());
        QVERIFY(!w.second->isChecked());
    }
};

QTEST_MAIN(MnemonicsTest)
#include "widgets_mnemonics.moc"
