// Close Complete with the real engine: only validated documents without errors or warnings close; the
// notice counts the closed and the validated ones.
#include "DialogSeam.h"
#include "Htmlquick.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "Settings.h"
#include "fileinfoclass.h"
#include "../support/ShippedProgram.h"
#include "../support/TestEngine.h"

#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QTemporaryDir>
#include <QtTest>

// Each test slot shares one real validation engine and one temporary folder; the folder and the
// files written into it go away with the test object.
class CloseCompleteTest : public QObject {
    Q_OBJECT
    testsupport::TestEngine validator;
    QTemporaryDir dir;

    // Writes the bytes as given, with no text-mode translation, so the "\r\n" breaks reach the
    // file unchanged; returns the full path inside the temporary folder.
    QString Write(const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

private slots:
    // The shipped program must exist before its engine handle is set, so that later ValidateIt
    // calls run the real engine.
    void initTestCase() {
        QVERIFY(testsupport::NewShippedProgram());
        QVERIFY(validator.loadReal());
        theprogram->volatileinfo->enginehandle = validator.handle;
    }
    // The engine is unloaded first and the program deleted after; the test slot has already
    // cleared its documents before either happens.
    void cleanupTestCase() {
        validator.unload();
        delete theprogram;
        theprogram = nullptr;
    }

    // Three cases: a page that validates clean, one with an unknown element that yields a problem
    // count, and one that is never validated.
    void closesOnlyCleanValidatedDocuments() {
        const QString clean = Write(
            "clean.html", "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                          "<title>t</title>\r\n</head>\r\n<body>\r\n<p>x</p>\r\n</body>\r\n</html>\r\n");
        const QString broken =
            Write("broken.html", "<!DOCTYPE html>\r\n<html><body>\r\n<zork>\r\n</body></html>\r\n");
        const QString unvalidated = Write("later.html", "<p>not validated</p>\r\n");
        {
            TQuorinQEForm form;
            theprogram->volatileinfo->startupcomplete = 1;
            // No answers are queued, so any dialog raised during the test is a failure.
            platform::ScriptedDialogs script([](const QString& why) { QFAIL(qPrintable(why)); });
            for (const QString& name : {clean, broken, unvalidated})
                QCOMPARE(form.OpenDocumentInNewTab(StrStoreW(name), 0, 0x40), 0);
            fileinfoclass* c = form.FindOpenDocument(clean, nullptr);
            fileinfoclass* b = form.FindOpenDocument(broken, nullptr);
            QVERIFY(c && b);
            // Only the clean and broken documents are validated; the third stays unvalidated.
            form.ValidateIt(nullptr, c, 2, -1);
            form.ValidateIt(nullptr, b, 2, -1);
            // Slot 4096 reads 0 for the clean page and more than 0 for the broken one, which is
            // what decides which tab Close Complete may close.
            QCOMPARE(c->GetInteger(4096), 0);
            QVERIFY(b->GetInteger(4096) > 0);
            form.FileCloseCompleteClick();
            QVERIFY(!form.FindOpenDocument(clean, nullptr));
            QVERIFY(form.FindOpenDocument(broken, nullptr));
            QVERIFY(form.FindOpenDocument(unvalidated, nullptr));
            // Only the clean page closes, and the unvalidated one is not counted: 1 closed, 2
            // validated.
            QCOMPARE(form.StatusTextStatusBarLabel->text(),
                     QStringLiteral("1 document closed. 2 documents validated."));
            // The documents go before the engine handle they hold results of.
            theprogram->volatileinfo->ClearDocuments(1);
        }
    }
};

QTEST_MAIN(CloseCompleteTest)
#include "test_close_complete.moc"
