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

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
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
