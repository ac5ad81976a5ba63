// Every dialog of mirex2 walked with the keyboard alone: opened by its command on the real main window,
// Tab goes round every control of every page and each Alt letter reaches its control (FocusWalk.h).
#include "doc_dialogs.h"
#include "frmAbout.h"
#include "frmSetProgram.h"
#include "main_commands.h"
#include "main_form.h"
#include "settings.h"

#include "../support/FocusWalk.h"
#include "../support/TestFiles.h"
#include "DialogSeam.h"
#include "ImmediateMnemonics.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace mirex;
using platform::DialogAnswer;
using platform::DialogRequest;
using platform::IDCANCEL;
using platform::ScriptedDialogs;

namespace {

void ShowActive(QWidget* w) {
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// The dialog's faults, walked while it is shown as the user would see it.
QStringList Walked(QDialog* d) {
    ShowActive(d);
    const QStringList faults = testsupport::FocusWalkFaults(d);
    d->hide();
    return faults;
}

} // namespace

class TestKeyboardWalk : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString file(const QString& name) const { return dir_->filePath(name); }

private slots:
    // As the program does: an Alt letter acts at once, so the walk's next key never meets a click
    // still waiting on the library's timer.
    void initTestCase() { platform::actOnMnemonicsAtOnce(*qApp); }

    void init() {
        Settings() = TSettings{};
        dir_ = std::make_unique<QTemporaryDir>();
        QDir().mkpath(file(QStringLiteral("conf")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(file(QStringLiteral("data"))));
    }

    void dialogOfCommand_data() {
        QTest::addColumn<QString>("action");
        for (const char* a : {"actSetCodePage", "insLink", "insGraph", "tabImportTable", "insMeta", "usSwaps",
                              "srAdvSearch", "hlpAbout", "sciOptions", "sciActions"})
            QTest::newRow(a) << QString::fromLatin1(a);
    }

    void dialogOfCommand() {
        QFETCH(QString, action);
        QVERIFY(testsupport::WriteBytes(
            file("strona.html"),
            "<html>\n<head><title>T</title></head>\n<body>\n<p>a</p>\n</body>\n</html>\n"));
        TfrmMain form({QStringLiteral("-INI:") + file(QStringLiteral("conf/")), file("strona.html")});
        form.resize(900, 650);
        form.show();
        QStringList faults;
        QString seen;
        // The meta-section editor is offered only when the options ask for it.
        Settings().EnableMetaCreator = true;
        DocumentDialogsOf(form)->ApplyConfiguration();
        ScriptedDialogs boxes([&](const QString& why) { faults << why; });
        boxes.drive([&](DialogRequest& r) {
            if (auto* d = qobject_cast<QDialog*>(r.dialog.data())) {
                seen = r.caption;
                faults = Walked(d);
            }
            return DialogAnswer{IDCANCEL};
        });
        form.Commands()->UpdateActions();
        QAction* a = form.Action(action);
        QVERIFY2(a && a->isEnabled(), qPrintable(action));
        a->trigger();
        QVERIFY2(!seen.isEmpty(),
                 qPrintable(QStringLiteral("no dialog came; ") + faults.join(QLatin1Char('\n'))));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Each dialog opens with the keyboard in a control to type in or choose with (not on a button,
    // whose Space or letter would press it, nor on the page tabs, which the arrows would turn), every
    // control shows an Alt letter, and a word typed at once lands in the dialog's first field.
    void dialogOpensReadyForTheKeyboard_data() {
        dialogOfCommand_data();
        QTest::newRow("srGoTo") << QStringLiteral("srGoTo"); // "Idź do...", the input box
    }
    void dialogOpensReadyForTheKeyboard() {
        QFETCH(QString, action);
        QVERIFY(testsupport::WriteBytes(
            file("strona.html"),
            "<html>\n<head><title>T</title></head>\n<body>\n<p>a</p>\n</body>\n</html>\n"));
        TfrmMain form({QStringLiteral("-INI:") + file(QStringLiteral("conf/")), file("strona.html")});
        form.resize(900, 650);
        form.show();
        Settings().EnableMetaCreator = true;
        DocumentDialogsOf(form)->ApplyConfiguration();
        QStringList faults;
        QString seen;
        ScriptedDialogs boxes([&](const QString& why) { faults << why; });
        boxes.drive([&](DialogRequest& r) {
            auto* d = qobject_cast<QDialog*>(r.dialog.data());
            if (!d)
                return DialogAnswer{IDCANCEL};
            seen = r.caption;
            ShowActive(d);
            QWidget* at = QApplication::focusWidget();
            const QString where = testsupport::NameOf(at);
            // A dialog with nothing but buttons (the about box) rightly opens on one.
            bool hasField = false;
            for (QWidget* c : testsupport::ShownControls(d))
                hasField |= !qobject_cast<QAbstractButton*>(c) && !qobject_cast<QTabBar*>(c);
            if (!at || !d->isAncestorOf(at) ||
                (hasField && (qobject_cast<QPushButton*>(at) || qobject_cast<QTabBar*>(at))))
                faults << QStringLiteral("%1 opens with the keyboard on %2").arg(r.caption, where);
            faults << testsupport::MissingMnemonics(d);
            // A word typed at once goes into the control with the keyboard (where there is a field) and
            // presses nothing: the dialog stays open.
            if (at && (qobject_cast<QLineEdit*>(at) || qobject_cast<QPlainTextEdit*>(at) ||
                       qobject_cast<QTextEdit*>(at) || qobject_cast<QComboBox*>(at->parentWidget()))) {
                QTest::keyClicks(at, QStringLiteral("abc"));
                const QString got = qobject_cast<QLineEdit*>(at)        ? qobject_cast<QLineEdit*>(at)->text()
                                    : qobject_cast<QPlainTextEdit*>(at) ? qobject_cast<QPlainTextEdit*>(at)->toPlainText()
                                    : qobject_cast<QTextEdit*>(at)      ? qobject_cast<QTextEdit*>(at)->toPlainText()
                                                                        : QString();
                if (!got.contains(QStringLiteral("abc")))
                    faults << QStringLiteral("%1: typed \"abc\" is not in %2 (%3)").arg(r.caption, where, got);
            } else if (at && hasField) {
                QTest::keyClick(at, Qt::Key_Space);
            }
            if (!d->isVisible() || d->result() == QDialog::Accepted)
                faults << QStringLiteral("%1: a key meant as text closed it").arg(r.caption);
            d->hide();
            return DialogAnswer{IDCANCEL};
        });
        form.Commands()->UpdateActions();
        QAction* a = form.Action(action);
        QVERIFY2(a && a->isEnabled(), qPrintable(action));
        a->trigger();
        QVERIFY2(!seen.isEmpty(), qPrintable(QStringLiteral("no dialog came; ") + faults.join(QLatin1Char('\n'))));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Every menu of the main window (menu bar, submenus, pop-ups) shows each entry with an Alt letter of
    // its own within the menu.
    void menusHaveLetters() {
        TfrmMain form({QStringLiteral("-INI:") + file(QStringLiteral("conf/"))});
        form.show();
        QStringList faults;
        int menus = 0;
        for (QMenu* menu : form.findChildren<QMenu*>()) {
            emit menu->aboutToShow();
            faults << testsupport::MenuMnemonicFaults(menu);
            ++menus;
        }
        QVERIFY(menus > 10);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The captions kept for comparisons and stored lists stay without the marker.
        QAction* save = form.Action(QStringLiteral("actSaveFile"));
        QVERIFY(save->text().contains(QLatin1Char('&')));
        QCOMPARE(QString(save->text()).remove(QLatin1Char('&')), QStringLiteral("Zapisz plik"));
    }

    // The dialogs that other dialogs open: an external program's properties (from the options) and a
    // note (from the notes page).
    void nestedDialogs() {
        TfrmProgsProps props(nullptr);
        QStringList faults = Walked(&props);
        TfrmNote note(nullptr);
        faults << Walked(&note);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestKeyboardWalk)
#include "test_keyboard_walk.moc"
