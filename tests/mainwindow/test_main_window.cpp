// The main window validates the current document through the real engine, lists the messages, puts
// the caret on the first one and runs queued lines (documents, -Quit) only once start-up is complete.
#include "Htmlquick.h"
#include "Options.h"
#include "QuorinQEForm.h"

#include <QLibrary>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

class MainWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QLibrary> library;
    int32_t handle = -1, version = 0;

    EngineRuntime runtime()
    {
        EngineRuntime rt;
        rt.library = &library;
        rt.handle = &handle;
        rt.version = &version;
        rt.folder = qEnvironmentVariable("QUORIN_PROGRAM_DIR");
        return rt;
    }

private slots:
    void initTestCase()
    {
        theprogram = new prgclass();
        QCOMPARE(LoadValidatorEngine(runtime(), nullptr, 0), kEngineLoaded);
    }
    void cleanupTestCase()
    {
        engine::QuorinFreeHandle(handle, 0);
        FreeValidatorLibrary(runtime());
        delete theprogram;
        theprogram = nullptr;
    }

    void validatesAndGoesToTheFirstMessage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("page.html");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n\t\xc3\xa9<zork>\n</body></html>\n");
        f.close();

        TQuorinQEForm form;
        QVERIFY(form.OpenDocument(path));
        QVERIFY(form.ValidateCurrent());
        auto* list = form.findChild<QTreeWidget*>("ResultsListView");
        QVERIFY(list);
        QVERIFY(list->topLevelItemCount() >= 1);
        QTreeWidgetItem* first = list->topLevelItem(0);
        QCOMPARE(first->text(1), QStringLiteral("3"));
        QCOMPARE(first->text(2), QStringLiteral("3"));  // tab and accented letter count one each
        auto* view = form.findChild<QPlainTextEdit*>();
        QCOMPARE(view->textCursor().blockNumber(), 2);
        QCOMPARE(view->textCursor().positionInBlock(), 2);
    }

    void emptyDocumentIsNotValidated()
    {
        TQuorinQEForm form;
        QVERIFY(!form.ValidateCurrent());
    }

    void queueRunsAfterStartup()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a b.html");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<p>x</p>\n");
        f.close();
        TQuorinQEForm form;
        form.QueueCommand(QStringLiteral("\"%1\"").arg(path), false);
        QCoreApplication::processEvents();
        QCOMPARE(form.DocumentCount(), 0);  // start-up not complete yet
        form.FirstIdle();
        QCOMPARE(form.DocumentCount(), 1);
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
