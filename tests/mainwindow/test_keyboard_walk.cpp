// Every dialog of quorin walked with the keyboard alone: opened by its command on the real main window,
// Tab goes round every control of every page and each Alt letter reaches its control (FocusWalk.h).
#include "DialogSeam.h"
#include "EditParserForm.h"
#include "Parsers.h"
#include "QuorinQEForm.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"

#include "../support/FocusWalk.h"
#include "../support/ShippedWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

using platform::DialogAnswer;
using platform::DialogRequest;
using platform::ScriptedDialogs;

class KeyboardWalkTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<TQuorinQEForm> form;

    bool Open(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return false;
        f.close();
        const StrStoreW file(path);
        AddNewFileTabParmClass parms;
        parms.filename = file.getString();
        parms.flags = 0x400;
        return form->AddNewFileTab(&parms) == 0;
    }

private slots:
    void init() {
        QVERIFY(dir.isValid());
        form = testsupport::NewShippedWindow();
        QVERIFY(form);
        form->resize(1000, 700);
        form->show();
        QVERIFY(Open(
            QStringLiteral("page.html"),
            "<html>\r\n<head><title>T</title></head>\r\n<body>\r\n<p>text</p>\r\n</body>\r\n</html>\r\n"));
    }
    void cleanup() { testsupport::CloseShippedWindow(form); }

    void dialogOfCommand_data() {
        QTest::addColumn<QString>("action");
        for (const char* a :
             {"EditGoToLine", "SearchFind", "SearchReplace", "SearchReplaceAllOpen", "FileOpenFromTheWeb",
              "FileSaveWithEncoding", "OptionsEditorOptions", "OptionsSpellChecker", "DragDropOptions"})
            QTest::newRow(a) << QString::fromLatin1(a);
    }

    // Every dialog the command shows is walked and cancelled; a box without a dialog of ours (a file
    // chooser) is cancelled.
    void dialogOfCommand() {
        QFETCH(QString, action);
        QStringList faults, seen;
        ScriptedDialogs boxes([&](const QString& why) {
            if (!why.contains(QLatin1String("never used"))) faults << why;
        });
        const auto walk = [&](DialogRequest& r) {
            if (auto* d = qobject_cast<QDialog*>(r.dialog.data())) {
                seen << r.caption;
                d->show();
                d->activateWindow();
                QApplication::setActiveWindow(d);
                if (QTest::qWaitForWindowActive(d))
                    faults << testsupport::FocusWalkFaults(d);
                else
                    faults << QStringLiteral("%1 did not become active").arg(r.caption);
                d->hide();
            }
            return DialogAnswer{platform::IDCANCEL};
        };
        boxes.drive(walk).drive(walk).drive(walk);
        QAction* a = form->actions->action(action);
        QVERIFY2(a, qPrintable(action));
        a->setEnabled(true); // the idle handler's state does not matter here
        a->trigger();
        QVERIFY2(!seen.isEmpty(),
                 qPrintable(QStringLiteral("no dialog came; ") + faults.join(QLatin1Char('\n'))));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Each dialog opens with the keyboard in a control to type in or choose with, not on a button (Space
    // or a letter meant as text would press it) nor on page tabs (the arrows would turn them); a word
    // typed at once into a field lands there and closes nothing.
    void dialogOpensReadyForTheKeyboard_data() { dialogOfCommand_data(); }
    void dialogOpensReadyForTheKeyboard() {
        QFETCH(QString, action);
        QStringList faults, seen;
        ScriptedDialogs boxes([&](const QString& why) {
            if (!why.contains(QLatin1String("never used"))) faults << why;
        });
        const auto look = [&](DialogRequest& r) {
            auto* d = qobject_cast<QDialog*>(r.dialog.data());
            if (!d || !seen.isEmpty()) // the first dialog of the command; what it opens is cancelled
                return DialogAnswer{platform::IDCANCEL};
            seen << r.caption;
            d->show();
            d->activateWindow();
            QApplication::setActiveWindow(d);
            if (!QTest::qWaitForWindowActive(d)) {
                faults << QStringLiteral("%1 did not become active").arg(r.caption);
                return DialogAnswer{platform::IDCANCEL};
            }
            QWidget* at = QApplication::focusWidget();
            if (!at || !d->isAncestorOf(at) || qobject_cast<QPushButton*>(at) || qobject_cast<QTabBar*>(at))
                faults << QStringLiteral("%1 opens with the keyboard on %2").arg(r.caption, testsupport::NameOf(at));
            auto* line = qobject_cast<QLineEdit*>(at);
            if (!line && at && qobject_cast<QComboBox*>(at))
                line = qobject_cast<QComboBox*>(at)->lineEdit();
            if (line && !line->isReadOnly()) {
                line->selectAll();
                // Digits: the go-to-line fields take nothing else.
                QTest::keyClicks(at, QStringLiteral("12"));
                if (line->text() != QStringLiteral("12"))
                    faults << QStringLiteral("%1: typed \"12\" gave \"%2\"").arg(r.caption, line->text());
            }
            if (!d->isVisible())
                faults << QStringLiteral("%1: a key meant as text closed it").arg(r.caption);
            d->hide();
            return DialogAnswer{platform::IDCANCEL};
        };
        boxes.drive(look).drive(look).drive(look);
        QAction* a = form->actions->action(action);
        QVERIFY2(a, qPrintable(action));
        a->setEnabled(true);
        a->trigger();
        QVERIFY2(!seen.isEmpty(),
                 qPrintable(QStringLiteral("no dialog came; ") + faults.join(QLatin1Char('\n'))));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The file-type options form, which the editor options open for a file type.
    void fileTypeOptionsForm() {
        parserclass entry;
        entry.description = StrStoreW(u"HTML");
        entry.fileextensions = StrStoreW(u"HTML,HTM");
        entry.delimiters = StrStoreW(u" <>");
        TEditParserForm f(form.get());
        f.parser = &entry;
        QCOMPARE(f.LoadFromParser(), 0);
        f.show();
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        const QStringList faults = testsupport::FocusWalkFaults(&f);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(KeyboardWalkTest)
#include "test_keyboard_walk.moc"
