// The main window validating with the real engine, as a user would: a page with known faults gets its
// counts in the status bar, a row per message, the caret on the first error and its line coloured. Under
// Xvfb (xvfb-run, the xcb platform) the same run also leaves a picture of the window with its results in
// build/artefacts/validated.png, for a person to look at; on the offscreen platform that part is skipped.
#include "Htmlquick.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "ResultsListModel.h"
#include "ResultsViews.h"
#include "Settings.h"
#include "fileinfoclass.h"
#include "../support/Painted.h"
#include "../support/ShippedProgram.h"
#include "../support/TestEngine.h"

#include <DialogSeam.h>
#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLibrary>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class RealEngineTest : public QObject {
    Q_OBJECT
    testsupport::TestEngine validator;
    std::unique_ptr<TQuorinQEForm> window;

    static QStringList Captions(QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-")
                    : a->menu()      ? QStringLiteral(">") + a->text()
                                     : (a->isChecked() ? QStringLiteral("*") : QString()) + a->text());
        return out;
    }
    void CheckValidateSubmenu(TQuorinQEForm& form) {
        QMenu* menu = form.actions->action(QStringLiteral("ValidateBigBtn"))->menu();
        QVERIFY(menu);
        theprogram->interfaceinfo->flags4 |= 0x800000;
        emit menu->aboutToShow();
        const QString engineoptions =
            form.actions->menu(QStringLiteral("OptionsValidatorEngineOptions"))->title();
        QCOMPARE(Captions(menu),
                 (QStringList{QStringLiteral("*All"), QStringLiteral("Errors only"),
                              QStringLiteral("Errors and warnings"), QStringLiteral("All messages"),
                              QStringLiteral("-"), QStringLiteral("Validate &All Open Documents"),
                              QStringLiteral("-"), QStringLiteral("*Display 'Validate All' Results Message"),
                              QStringLiteral(">") + engineoptions}));
        QCOMPARE(menu->defaultAction(), menu->actions().first());
        // "Errors only": the list holds the page's errors and nothing else; the level is checked next time.
        const int before = form.resultsviews->RowCount();
        menu->actions().at(1)->trigger();
        QVERIFY(form.resultsviews->RowCount() >= 1);
        QVERIFY(form.resultsviews->RowCount() < before);
        for (int row = 0; row < form.resultsviews->RowCount(); ++row)
            QCOMPARE(form.resultsmodel->row(row)->type, 1);
        emit menu->aboutToShow();
        QCOMPARE(Captions(menu).at(1), QStringLiteral("*Errors only"));
        // The results-box item flips its setting.
        menu->actions().at(7)->trigger();
        QVERIFY(!(theprogram->interfaceinfo->flags4 & 0x800000));
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::NewShippedProgram());
        QVERIFY(validator.loadReal());
        theprogram->volatileinfo->enginehandle = validator.handle;
    }
    void cleanup() {
        // The documents go first: they belong to the window's tabs.
        theprogram->volatileinfo->ClearDocuments(1);
        window.reset();
    }
    void cleanupTestCase() {
        // The documents free their results through the engine: they go before it.
        delete theprogram;
        theprogram = nullptr;
        validator.unload();
    }

    void validateAFixture() {
        // Every box fails the test at once, also on a real display.
        platform::ScriptedDialogs dialogs;
        window = std::make_unique<TQuorinQEForm>();
        TQuorinQEForm& form = *window;
        form.resize(1100, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        theprogram->volatileinfo->startupcomplete = 1;
        const QString fixture =
            qEnvironmentVariable("QUORIN_FIXTURES") + QStringLiteral("/validation-ui/sample.html");
        QVERIFY(form.OpenDocumentInNewTab(StrStoreW(fixture), 0, 0) >= 0);
        fileinfoclass* doc = form.GetCurrentDocument();
        QVERIFY(doc);

        QCOMPARE(form.ValidateIt(nullptr, nullptr, 1, -1), 0);
        QVERIFY(doc->resulthandle >= 0);
        const int32_t errors = engine::QuorinGetIntegerEZ(doc->resulthandle, quorinid::kErrorCount);
        const int32_t warnings = engine::QuorinGetIntegerEZ(doc->resulthandle, quorinid::kWarningCount);
        QVERIFY2(errors + warnings > 0, "the fixture's misnested tags and missing attributes are reported");
        QVERIFY(form.StatusTextStatusBarLabel->text().startsWith(
            QStringLiteral("%1 error%2, %3 warning").arg(errors).arg(errors == 1 ? "" : "s").arg(warnings)));
        QVERIFY(form.resultsviews->RowCount() >= errors + warnings);
        const ResultsListModel::Row* selected = form.resultsmodel->row(form.resultsviews->SelectedRow());
        QVERIFY(selected);
        QVERIFY(selected->type == 1 || selected->type == 2);
        const int line = form.LMDEdit1->caretLineCharacter().line;
        QCOMPARE(line + 1, selected->linetext.toInt());
        QVERIFY(doc->GetLineMarkKind(line) > 0);

        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // The jump flashes the caret's line for a moment; then the lines show their message colours.
            QTRY_COMPARE_WITH_TIMEOUT(form.LMDEdit1->flashLine(), -1, 10000);
            const QString folder = qEnvironmentVariable("QUORIN_BINARY_DIR") + QStringLiteral("/artefacts");
            QVERIFY(QDir().mkpath(folder));
            QPixmap shot = form.screen()->grabWindow(form.winId());
            if (shot.isNull()) shot = form.grab();
            QVERIFY(shot.save(folder + QStringLiteral("/validated.png")));
            const QImage picture = shot.toImage();
            const QString why = testsupport::whyNotPainted(picture);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            // The results reached the screen: the message lines show in their colours (dark red for an
            // error, yellow for a warning), each over at least half a line.
            const qint64 least = qint64(form.LMDEdit1->textArea()->width()) * form.LMDEdit1->fontMetrics().height() / 2;
            if (errors > 0)
                QVERIFY(testsupport::pixelsOfColour(picture, QColor(0x80, 0x00, 0x00)) >= least);
            if (warnings > 0)
                QVERIFY(testsupport::pixelsOfColour(picture, QColor(0xFF, 0xFF, 0x00)) >= least);
            qInfo("picture of the window: %s/validated.png", qPrintable(folder));
        } else {
            qInfo("no X display: the picture of the window is taken under xvfb-run only");
        }

        // The Validate submenu is built from the engine's levels each time it opens; a level validates.
        CheckValidateSubmenu(form);
    }

    void messageCapIsSaidInTheSummary() {
        // More faults than the engine lists by default (1000): the summary says how many of how many show.
        platform::ScriptedDialogs dialogs;
        window = std::make_unique<TQuorinQEForm>();
        TQuorinQEForm& form = *window;
        form.resize(1100, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        theprogram->volatileinfo->startupcomplete = 1;
        QTemporaryDir dir;
        QFile page(dir.filePath(QStringLiteral("many.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n");
        for (int i = 0; i < 1500; ++i)
            page.write("<zork>x</zork>\n");
        page.write("</body></html>\n");
        page.close();
        QVERIFY(form.OpenDocumentInNewTab(StrStoreW(page.fileName()), 0, 0) >= 0);
        fileinfoclass* doc = form.GetCurrentDocument();
        QVERIFY(doc);
        QCOMPARE(form.ValidateIt(nullptr, nullptr, 1, -1), 0);
        const QRegularExpression cap(QStringLiteral(" 1000 of (\\d+) messages shown\\.$"));
        const QRegularExpressionMatch m = cap.match(form.StatusTextStatusBarLabel->text());
        QVERIFY2(m.hasMatch(), qPrintable(form.StatusTextStatusBarLabel->text()));
        QVERIFY(m.captured(1).toInt() >= 1500);

        // A page within the cap says nothing of it.
        const QString fixture =
            qEnvironmentVariable("QUORIN_FIXTURES") + QStringLiteral("/validation-ui/sample.html");
        QVERIFY(form.OpenDocumentInNewTab(StrStoreW(fixture), 0, 0) >= 0);
        QCOMPARE(form.ValidateIt(nullptr, nullptr, 1, -1), 0);
        QVERIFY(!form.StatusTextStatusBarLabel->text().contains(QStringLiteral("shown")));
    }
};

QTEST_MAIN(RealEngineTest)
#include "test_real_engine.moc"
