// The main window's other ways in and out on the real window (offscreen), the dialog seam answering every
// box: the recent files and folders lists with their menus, new documents from templates, files dropped
// on the window, printing to PDF with each print option (read back with pdftotext), the print preview,
// the page setup kept between runs, and a finished download that no document takes.
#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditPrinter.h"
#include "EditView.h"
#include "EncodingDialog.h"
#include "KvexRegistryExW.h"
#include "Options.h"
#include "ProcessLauncher.h"
#include "QuorinQEForm.h"
#include "StringArrayStoreW.h"
#include "fileinfoclass.h"
#include "fileinfoextraclass.h"
#include "tabinfoclass.h"
#include "updatecheckform.h"
#include "../support/LocalHttpServer.h"
#include "../support/OpenInTab.h"
#include "../support/Painted.h"
#include "../support/ShippedProgram.h"
#include "../support/TestFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QPrinter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using platform::DialogAnswer;
using platform::DialogRequest;
using platform::ScriptedDialogs;

namespace {

auto Fail = [](const QString& why) { QFAIL(qPrintable(why)); };

QStringList Texts(const StringArrayStoreW& list) {
    QStringList out;
    for (uint32_t i = 0; i < list.getCount(); ++i) out << QString::fromUtf16(list.getText(int32_t(i)));
    return out;
}

QStringList Captions(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

bool Write(const QString& path, const QByteArray& bytes) { return testsupport::WriteBytes(path, bytes); }

QString PdfText(const QString& pdf) {
    platform::LaunchRequest request;
    request.program = QStringLiteral("pdftotext");
    request.arguments = {QStringLiteral("-layout"), pdf, QStringLiteral("-")};
    request.mergeChannels = false;
    const platform::LaunchResult result = platform::ProcessLauncher::RunAndCapture(request);
    if (result.status != platform::LaunchStatus::Finished || result.exitCode != 0) return QString();
    // The PDF's font may set "ff", "fi" and the like as one ligature glyph, which pdftotext gives back
    // as the ligature character; compatibility decomposition turns those back into their letters.
    return QString::fromUtf8(result.output).normalized(QString::NormalizationForm_KC);
}

ScriptedDialogs::Check FromSource(const char* source) {
    return [source](const DialogRequest& r) { return r.source == QLatin1String(source); };
}

constexpr uint32_t kLineNumbers = 0x1;
constexpr uint32_t kHiddenText = 0x2;
constexpr uint32_t kSpecialSymbols = 0x10000;

} // namespace

class WebDocumentsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TQuorinQEForm> form;
    std::unique_ptr<QTemporaryDir> dir;

    int DocumentCount() const { return int(theprogram->volatileinfo->documents->getCount()); }
    QString Path(const QString& name) const { return dir->filePath(name); }

    fileinfoclass* Open(const QString& name, const QByteArray& bytes) {
        QString why;
        fileinfoclass* document = testsupport::OpenInTab(*form, Path(name), bytes, &why);
        if (!document) qWarning("%s", qPrintable(why));
        return document;
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QVERIFY(testsupport::NewShippedProgram());
        theprogram->interfaceinfo->flags2v45 &= ~0x2u;  // no validation on open here
        form = std::make_unique<TQuorinQEForm>();
        theprogram->volatileinfo->startupcomplete = 1;
        form->UpdateTabControls();
    }
    void cleanup() {
        {
            ScriptedDialogs quiet([](const QString&) {});
            form->CloseALLFiles(2 | 8);
        }
        form.reset();
        theprogram->volatileinfo->FreeDeferredObjects();
        delete theprogram;
        theprogram = nullptr;
        dir.reset();
    }

    // --- recent lists ---------------------------------------------------------------------------------

    void addToRecentLists_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("codepages");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<int>("firstcodepage");  // the front entry's code page, -1 none
        QStringList many, kept;
        for (int i = 1; i <= 17; ++i) many << QStringLiteral("/w/%1.html").arg(i);
        for (int i = 17; i >= 3; --i) kept << QStringLiteral("/w/%1.html").arg(i);
        QTest::newRow("new names go to the front")
            << QStringList{"/a/x.html", "/b/y.html"} << QList<int>{0, 0} << QStringList{"/b/y.html", "/a/x.html"}
            << QStringList{"/b", "/a"} << -1;
        QTest::newRow("a repeated name moves to the front")
            << QStringList{"/a/x.html", "/a/y.html", "/a/x.html"} << QList<int>{0, 0, 0}
            << QStringList{"/a/x.html", "/a/y.html"} << QStringList{"/a"} << -1;
        QTest::newRow("names that differ in case are different files")
            << QStringList{"/a/X.html", "/a/x.html"} << QList<int>{0, 0} << QStringList{"/a/x.html", "/a/X.html"}
            << QStringList{"/a"} << -1;
        QTest::newRow("cut at 15, newest first") << many << QList<int>(17, 0) << kept << QStringList{"/w"} << -1;
        QTest::newRow("a code page above 0 goes with the file")
            << QStringList{"/a/x.html"} << QList<int>{1250} << QStringList{"/a/x.html"} << QStringList{"/a"} << 1250;
        QTest::newRow("a code page of 0 does not")
            << QStringList{"/a/x.html"} << QList<int>{0} << QStringList{"/a/x.html"} << QStringList{"/a"} << -1;
        QTest::newRow("a file in the root keeps the root as its folder")
            << QStringList{"/x.html"} << QList<int>{0} << QStringList{"/x.html"} << QStringList{"/"} << -1;
        QTest::newRow("an empty name is ignored")
            << QStringList{"/a/x.html", ""} << QList<int>{0, 1250} << QStringList{"/a/x.html"} << QStringList{"/a"}
            << -1;
    }
    void addToRecentLists() {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, codepages);
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(int, firstcodepage);
        interfaceclass& ui = *theprogram->interfaceinfo;
        ui.reopenfiles.clear(true);
        ui.reopenfolders.clear(true);
        for (int i = 0; i < names.size(); ++i) form->AddToRecentLists(names[i], codepages[i], 0);
        QCOMPARE(Texts(ui.reopenfiles), files);
        QCOMPARE(Texts(ui.reopenfolders), folders);
        QCOMPARE(ui.reopenfiles.getIntValue(0, 0), firstcodepage);
        // The submenu shows the list as it stands.
        QMenu* menu = form->actions->menu(QStringLiteral("FileReopen"));
        QCOMPARE(menu->actions().size(), files.size() + 2);
        QCOMPARE(menu->actions().first()->text(), files.first());
    }

    // Both menus of recent files follow the list; the folder submenus are built when they open; clearing
    // asks first and empties both; a submenu with nothing to offer is disabled.
    void recentMenus() {
        interfaceclass& ui = *theprogram->interfaceinfo;
        ui.reopenfiles.clear(true);
        ui.reopenfolders.clear(true);
        form->BuildRecentFilesMenu(ui.reopenfiles);
        QAction* reopen = form->actions->action(QStringLiteral("FileReopen"));
        QAction* openFolder = form->actions->action(QStringLiteral("FileOpenFromRecentFolder"));
        QAction* saveFolder = form->actions->action(QStringLiteral("FileSaveAsToRecentFolder"));
        QVERIFY(!reopen->isEnabled());
        QVERIFY(!openFolder->isEnabled());
        QVERIFY(!saveFolder->isEnabled());

        form->AddToRecentLists(QStringLiteral("/p/one.html"), 0, 0);
        form->AddToRecentLists(QStringLiteral("/q/R&D.html"), 0, 0);
        QVERIFY(reopen->isEnabled() && openFolder->isEnabled() && saveFolder->isEnabled());
        QMenu* menu = form->actions->menu(QStringLiteral("FileReopen"));
        QMenu* drop = form->actions->menu(QStringLiteral("FileOpenBtn"));
        QCOMPARE(Captions(menu), (QStringList{"/q/R&&D.html", "/p/one.html", "-", "Clear Recent Files List"}));
        QCOMPARE(Captions(drop), (QStringList{"Open from Recent Fol&der...", "-", "/q/R&&D.html", "/p/one.html", "-",
                                              "Clear Recent Files List"}));
        QCOMPARE(menu->actions().first()->statusTip(), QStringLiteral("Open \"/q/R&D.html\"."));
        QCOMPARE(drop->actions().last()->statusTip(), QStringLiteral("Clear all entries in the recent files list."));

        QMenu* folders = form->actions->menu(QStringLiteral("FileOpenFromRecentFolder"));
        QMenu* saveto = form->actions->menu(QStringLiteral("FileSaveAsToRecentFolder"));
        QMetaObject::invokeMethod(folders, "aboutToShow");
        QMetaObject::invokeMethod(saveto, "aboutToShow");
        QCOMPARE(Captions(folders), (QStringList{"/q", "/p", "-", "Clear Recent Folders List"}));
        QCOMPARE(folders->actions().first()->statusTip(), QStringLiteral("Open from folder \"/q\"."));
        QCOMPARE(saveto->actions().first()->statusTip(), QStringLiteral("Save to folder \"/q\"."));

        {
            ScriptedDialogs script(Fail);
            script.answerIf(QStringLiteral("clear the recent files list?"), platform::IDNO);
            menu->actions().last()->trigger();
            QCOMPARE(ui.reopenfiles.getCount(), 2u);
            QCOMPARE(form->StatusTextStatusBarLabel->text(), QStringLiteral("Clear cancelled."));
            script.answerIf(QStringLiteral("clear the recent files list?"), platform::IDYES);
            drop->actions().last()->trigger();
        }
        QCOMPARE(ui.reopenfiles.getCount(), 0u);
        QCOMPARE(form->StatusTextStatusBarLabel->text(), QStringLiteral("Recent files list cleared."));
        QVERIFY(menu->actions().isEmpty());
        QCOMPARE(Captions(drop), (QStringList{"Open from Recent Fol&der...", "-"}));
        QVERIFY(!reopen->isEnabled());
        QVERIFY(openFolder->isEnabled());
        {
            ScriptedDialogs script(Fail);
            script.answerIf(QStringLiteral("clear the recent folder list?"), platform::IDYES);
            folders->actions().last()->trigger();
        }
        QCOMPARE(ui.reopenfolders.getCount(), 0u);
        QVERIFY(!openFolder->isEnabled() && !saveFolder->isEnabled());
    }

    // A recent file opens in its stored code page and moves to the front; with Shift the file-encoding
    // dialog offers that code page first.
    void openRecentFile() {
        QVERIFY(Write(Path("legacy.html"), "<p>\xb9\xe6</p>"));
        QVERIFY(Write(Path("other.html"), "<p>x</p>"));
        form->AddToRecentLists(Path("legacy.html"), 1250, 0);
        form->AddToRecentLists(Path("other.html"), 0, 0);
        ScriptedDialogs script(Fail);
        form->OpenRecentFile(1, false);
        fileinfoclass* document = form->GetCurrentDocument();
        QVERIFY(document);
        QCOMPARE(document->filename.toQString(), Path("legacy.html"));
        QCOMPARE(document->loadcodepage, 1250);
        QCOMPARE(document->editdocument->text(), QStringLiteral("<p>\u0105\u0107</p>"));
        QCOMPARE(Texts(theprogram->interfaceinfo->reopenfiles).first(), Path("legacy.html"));

        int offered = 0;
        script.drive([&](DialogRequest& r) {
            auto* dialog = qobject_cast<TFileEncodingDlg*>(r.dialog.data());
            offered = dialog ? dialog->SelectedCodePage() : -1;
            return DialogAnswer{platform::IDCANCEL};
        });
        form->OpenRecentFile(0, true);
        QCOMPARE(offered, 1250);
        // An entry past the end does nothing.
        form->OpenRecentFile(40, false);
    }

    // --- templates ------------------------------------------------------------------------------------

    // The shipped templates are listed; a user template with "&" and a separator name; a transitional
    // template warns once; a template document is untitled, unchanged and never a recent file; Refresh
    // and the help box.
    void templates() {
        QTemporaryDir user;
        QVERIFY(Write(user.filePath("Tom & Jerry.txt"), "<p>t&amp;j</p>"));
        QVERIFY(Write(user.filePath("Page Transitional.txt"), "<p>old</p>"));
        QVERIFY(Write(user.filePath("Page-.txt"), ""));
        theprogram->volatileinfo->usertemplatesfolder = StrStoreW(user.path());
        theprogram->volatileinfo->stateflags &= ~stateflag::TemplateMenuBuilt;
        QMenu* menu = form->actions->menu(QStringLiteral("FileNewFromTemplate"));
        QMetaObject::invokeMethod(menu, "aboutToShow");
        const QStringList captions = Captions(menu);
        const qsizetype page = captions.indexOf(QStringLiteral("Page Transitional"));
        QVERIFY2(page > 2 && captions[page - 1] == QLatin1String("-"), qPrintable(captions.join(u'|')));
        QVERIFY(captions.contains(QStringLiteral("Tom && Jerry")));
        for (const char* shipped : {"HTML5", "XHTML 1.0 Strict", "XHTML 1.0 Transitional", "CSS Style Sheet", "PHP Page"})
            QVERIFY2(captions.contains(QLatin1String(shipped)), shipped);
        QVERIFY(!captions.contains(QStringLiteral("Page-")));
        QVERIFY(!captions.contains(QStringLiteral("XHTML-")));
        QCOMPARE(form->actions->action(QStringLiteral("FileNewBtn"))->menu<QMenu*>(), menu);  // the toolbar drop-down

        // Refresh finds a template added after the menu was made.
        QVERIFY(Write(user.filePath("Added Later.txt"), "x"));
        QVERIFY(!Captions(menu).contains(QStringLiteral("Added Later")));
        menu->findChild<QAction*>(QStringLiteral("FileNewFromTemplateRefresh"))->trigger();
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QVERIFY(Captions(menu).contains(QStringLiteral("Added Later")));
        QCOMPARE(form->StatusTextStatusBarLabel->text(), QStringLiteral("New document templates refreshed."));

        theprogram->interfaceinfo->reopenfiles.clear(true);
        theprogram->interfaceinfo->tipflags |= 0x1000u;  // the tip is still to be shown
        ScriptedDialogs script(Fail);
        DialogAnswer notAgain{platform::IDOK};
        notAgain.verificationChecked = true;
        script.answerIf([](const DialogRequest& r) { return r.text.contains(QLatin1String("not be transitional")); },
                        notAgain, QStringLiteral("the transitional tip"));
        const auto item = [menu](const char* caption) {
            for (QAction* a : menu->actions())
                if (a->text() == QLatin1String(caption)) return a;
            return static_cast<QAction*>(nullptr);
        };
        item("Page Transitional")->trigger();
        QVERIFY(script.allUsed());
        QVERIFY(!(theprogram->interfaceinfo->tipflags & 0x1000u));
        fileinfoclass* document = form->GetCurrentDocument();
        QVERIFY(document);
        QCOMPARE(document->editdocument->text(), QStringLiteral("<p>old</p>"));
        QVERIFY(document->filename.isEmpty());
        QVERIFY(!form->IsDocumentModified(document));
        item("Page Transitional")->trigger();  // no second tip
        item("Tom && Jerry")->trigger();
        QCOMPARE(form->GetCurrentDocument()->editdocument->text(), QStringLiteral("<p>t&amp;j</p>"));
        QCOMPARE(theprogram->interfaceinfo->reopenfiles.getCount(), 0u);


        script.answerIf([&](const DialogRequest& r) {
            return r.caption == QLatin1String("Tagsmith: New Document Template Help") && r.text.contains(user.path()) &&
                   r.text.contains(QLatin1String("MyNewTemplate-.txt"));
        }, DialogAnswer{platform::IDOK}, QStringLiteral("the templates help"));
        menu->findChild<QAction*>(QStringLiteral("FileNewFromTemplateQuickHelp"))->trigger();
        QVERIFY(script.allUsed());
    }

    // --- dropped files --------------------------------------------------------------------------------

    // Real drag and drop events on the window: three files, a folder and a missing file. The folder is
    // passed over, the missing file is reported, the others open and the last file dropped is selected,
    // with "[n<>N] name" on the status bar while each one loads.
    void droppedFiles() {
        QVERIFY(Write(Path("a.html"), "<p>a</p>"));
        QVERIFY(Write(Path("b.css"), "p {}"));
        QVERIFY(Write(Path("c.html"), "<p>c</p>"));
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder")));
        QList<QUrl> urls;
        for (const char* name : {"a.html", "folder", "b.css", "gone.html", "c.html"})
            urls << QUrl::fromLocalFile(Path(QLatin1String(name)));
        QMimeData data;
        data.setUrls(urls);
        QStringList progress;
        const auto recent = form->addtorecentlists;
        form->addtorecentlists = [&](const StrStoreW& name, int32_t cp, uint8_t bom) {
            progress << form->StatusTextStatusBarLabel->text();
            recent(name, cp, bom);
        };
        const int before = DocumentCount();
        form->setAcceptDrops(true);  // as the end of start-up does
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        QVERIFY(enter.isAccepted());
        ScriptedDialogs script(Fail);
        script.answerIf(QStringLiteral("gone.html"), platform::IDOK);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop);
        QVERIFY(script.allUsed());
        QStringList open;
        for (uint32_t i = 0; i < theprogram->volatileinfo->documents->getCount(); ++i)
            open << theprogram->volatileinfo->documents->item<fileinfoclass>(int32_t(i))->filename.toQString();
        for (const char* name : {"a.html", "b.css", "c.html"})
            QVERIFY2(open.contains(Path(QLatin1String(name))), name);
        QVERIFY(!open.contains(Path("folder")));
        QVERIFY(DocumentCount() >= before + 2);
        QCOMPARE(form->GetCurrentDocument()->filename.toQString(), Path("c.html"));
        QCOMPARE(progress, (QStringList{"[1<>4] a.html", "[2<>4] b.css", "[4<>4] c.html"}));
        // A drop of something other than local files is not taken.
        QMimeData text;
        text.setText(QStringLiteral("plain"));
        QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        other.setAccepted(false);
        QCoreApplication::sendEvent(form.get(), &other);
        QVERIFY(!other.isAccepted());
    }

    // --- printing -------------------------------------------------------------------------------------

    // Each print option through File > Print with no printer installed: the dialog offers a PDF beside
    // the document, and the PDF holds the header with the title, the text, and line numbers or the line-
    // break marks as asked. Folded text prints too.
    void printToPdf_data() {
        QTest::addColumn<uint32_t>("flags");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<bool>("marks");
        QTest::newRow("plain") << uint32_t(0) << false << false;
        QTest::newRow("line numbers") << kLineNumbers << true << false;
        QTest::newRow("special symbols") << kSpecialSymbols << false << true;
        QTest::newRow("hidden text, all options") << (kLineNumbers | kHiddenText | kSpecialSymbols) << true << true;
    }
    void printToPdf() {
        QFETCH(uint32_t, flags);
        QFETCH(bool, numbers);
        QFETCH(bool, marks);
        QByteArray page = "<html>\n<body>\n<div>\n";
        for (int i = 4; i <= 80; ++i) page += "<p>line " + QByteArray::number(i) + " of the page</p>\n";
        page += "</div>\n</body>\n</html>\n";
        fileinfoclass* document = Open(QStringLiteral("print me.html"), page);
        QVERIFY(document);
        theprogram->prgconfig->printflags = flags;
        form->LMDEdit1->setFocus();
        QCOMPARE(form->GetFocusedEditView(), form->LMDEdit1);
        form->LMDEdit1->foldEverything();
        const QString pdf = Path("print me.pdf");
        QString offered;
        ScriptedDialogs script(Fail);
        script.drive([&](DialogRequest& r) {
            auto* dialog = qobject_cast<QPrintDialog*>(r.dialog.data());
            if (dialog && dialog->printer()) offered = dialog->printer()->outputFileName();
            return DialogAnswer{platform::IDOK};
        });
        form->actions->action(QStringLiteral("FilePrint"))->trigger();
        QVERIFY(script.allUsed());
        QCOMPARE(offered, pdf);
        QVERIFY(QFileInfo(pdf).size() > 0);
        const QString text = PdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext gave nothing");
        const int pages = theprogram->volatileinfo->GetPrinter().pageCount(*form->LMDEdit1);
        QVERIFY(pages >= 2);
        QVERIFY2(text.contains(QStringLiteral("Page 1 of %1 - %2 - Tagsmith Lite").arg(pages).arg(Path("print me.html"))),
                 qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("Page %1 of %1 -").arg(pages)));
        QVERIFY(text.contains(QStringLiteral("<p>line 40 of the page</p>")));  // folded in the view
        QVERIFY(text.contains(QStringLiteral("</html>")));
        const bool hasNumbers = QRegularExpression(QStringLiteral("(^|\\n)\\s*40\\s+<p>line 40")).match(text).hasMatch();
        QCOMPARE(hasNumbers, numbers);
        const bool hasMarks = QRegularExpression(QStringLiteral("</p>\\s*(CR\\s*)?LF")).match(text).hasMatch();
        QCOMPARE(hasMarks, marks);
    }

    // The title: a document's name; an address without its user name and password; the results message
    // view says whose message it is. With the keyboard outside every edit view, or in the empty message
    // view, Print and Preview print the current document; with nothing to print they say so.
    void printTitle() {
        fileinfoclass* document = Open(QStringLiteral("t.html"), "<p>t</p>");
        QVERIFY(document);
        QCOMPARE(form->PrintTitle(form->LMDEdit1), Path("t.html") + QStringLiteral(" - Tagsmith Lite"));
        QCOMPARE(form->PrintTitle(form->LMDResultsMessageEdit),
                 QStringLiteral("Message from ") + Path("t.html") + QStringLiteral(" - Tagsmith Lite"));
        QCOMPARE(form->PrintTitle(nullptr), QStringLiteral("Tagsmith Lite"));
        document->filename = StrStoreW(u"");
        document->webdata = std::make_unique<fileinfoextraclass>();
        document->webdata->url = StrStoreW(u"http://someone:secret@127.0.0.1:8080/page.html");
        QCOMPARE(form->PrintTitle(form->LMDEdit1), QStringLiteral("http://127.0.0.1:8080/page.html - Tagsmith Lite"));

        // The keyboard outside every edit view (opening the page put it in the text), then in the empty
        // message view: each time the print dialog and the preview come for the page.
        const QString pageTitle = QStringLiteral("http://127.0.0.1:8080/page.html - Tagsmith Lite");
        for (QWidget* place : {static_cast<QWidget*>(form->ResultsPageControl),
                               static_cast<QWidget*>(form->LMDResultsMessageEdit)}) {
            if (QWidget* focused = form->focusWidget()) focused->clearFocus();
            place->setFocus();
            QStringList offered;
            const auto note = [&](DialogRequest& r) {
                if (auto* dialog = qobject_cast<QPrintDialog*>(r.dialog.data()))
                    offered << QStringLiteral("print ") + dialog->printer()->docName();
                if (auto* preview = qobject_cast<QPrintPreviewDialog*>(r.dialog.data()))
                    offered << QStringLiteral("preview ") + preview->windowTitle();
                return DialogAnswer{platform::IDCANCEL};
            };
            ScriptedDialogs script(Fail);
            script.drive(note).drive(note);
            form->FilePrintClick();
            form->FilePrintPreviewClick();
            QCOMPARE(offered, (QStringList{QStringLiteral("print ") + pageTitle,
                                           QStringLiteral("preview Print Preview - ") + pageTitle}));
        }

        // An empty document: no dialog, a notice that says why.
        document->editdocument->setText(QString());
        form->ResultsPageControl->setFocus();
        ScriptedDialogs script(Fail);  // no dialog may come
        form->FilePrintClick();
        QCOMPARE(form->StatusTextStatusBarLabel->text(), QStringLiteral("Nothing to print: the document is empty."));
        form->FilePrintPreviewClick();
    }

    // The preview shows the pages, keeps its placement, and is kept as a picture for a look.
    void printPreview() {
        QByteArray page;
        for (int i = 1; i <= 30; ++i) page += "<p>preview line " + QByteArray::number(i) + "</p>\r\n";
        QVERIFY(Open(QStringLiteral("preview.html"), page));
        theprogram->prgconfig->printflags = kLineNumbers | kHiddenText;
        form->LMDEdit1->setFocus();
        theprogram->interfaceinfo->printpreviewformposition = StrStoreExW();
        ScriptedDialogs script(Fail);
        QString why = QStringLiteral("no preview");
        script.drive([&](DialogRequest& r) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(r.dialog.data());
            if (!preview) return DialogAnswer{platform::IDCANCEL};
            preview->show();
            QImage shot;
            for (int tries = 0; tries < 50; ++tries) {
                QCoreApplication::processEvents();
                shot = preview->grab().toImage();
                why = testsupport::whyNotPainted(shot);
                if (why.isEmpty()) break;
                QTest::qWait(20);
            }
            const QString folder = qEnvironmentVariable("QUORIN_BINARY_DIR") + QStringLiteral("/artefacts");
            if (!qEnvironmentVariable("QUORIN_BINARY_DIR").isEmpty() && QDir().mkpath(folder))
                shot.save(folder + QStringLiteral("/print-preview.png"));
            preview->hide();
            return DialogAnswer{platform::IDCANCEL};
        });
        form->actions->action(QStringLiteral("FilePrintPreview"))->trigger();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(!theprogram->interfaceinfo->printpreviewformposition.isEmpty());
    }

    // The page setup: defaults on first use, kept through the settings to the next run, a stored text
    // that does not read leaves the defaults, and a run that never printed writes nothing.
    void pageSetupKept() {
        const auto margins = [](platform::EditPrinter& p) { return p.printer().pageLayout().margins(QPageLayout::Inch); };
        {
            platform::EditPrinter fresh;
            QCOMPARE(margins(fresh), QMarginsF(0.5, 0.5, 0.5, 0.5));
            QCOMPARE(fresh.headerTemplate(), QStringLiteral("Page [Page] of [PagesCount] - [Title]"));
            for (const char* broken : {"object TLMDPrinter\n  Units = muInches\nend", "version=1\nmargins=1,2",
                                       "version=1\nmargins=-1,0,0,0", "version=1\npagesize=99999", ""}) {
                QVERIFY2(!fresh.loadSetup(QLatin1String(broken)), broken);
                QCOMPARE(margins(fresh), QMarginsF(0.5, 0.5, 0.5, 0.5));
            }
        }
        // Nothing was printed or set up: nothing is written.
        form.reset();
        QVERIFY(!theprogram->volatileinfo->HasPrinter());
        theprogram->volatileinfo->SavePrinterOptions();
        const auto stored = [] {
            KvexRegistryExW registry;
            StrStoreW text;
            const std::u16string key = QString::fromUtf16(kSettingsKey).append(QStringLiteral("\\Editor\\Options")).toStdU16String();
            return registry.OpenKeyReadOnlyEx(key.c_str()) && registry.ReadStringEx(u"PrinterOptions", text)
                       ? text.toQString() : QString();
        };
        QVERIFY(stored().isEmpty());
        QVERIFY(testsupport::NewShippedProgram());
        platform::EditPrinter& first = theprogram->volatileinfo->GetPrinter();
        QCOMPARE(margins(first), QMarginsF(0.5, 0.5, 0.5, 0.5));
        first.printer().setPageMargins(QMarginsF(1, 0.75, 1, 0.25), QPageLayout::Inch);
        first.printer().setPageOrientation(QPageLayout::Landscape);
        first.setHeaderTemplate(QStringLiteral("[Title] ([Page])"));
        theprogram->volatileinfo->SavePrinterOptions();
        QVERIFY(stored().startsWith(QLatin1String("version=1")));
        QVERIFY(testsupport::NewShippedProgram());
        platform::EditPrinter& again = theprogram->volatileinfo->GetPrinter();
        QCOMPARE(margins(again), QMarginsF(1, 0.75, 1, 0.25));
        QCOMPARE(again.printer().pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(again.headerTemplate(), QStringLiteral("[Title] ([Page])"));
        form = std::make_unique<TQuorinQEForm>();
        theprogram->volatileinfo->startupcomplete = 1;
    }

    // --- web hand-over --------------------------------------------------------------------------------

    // Two addresses opened at once (as "quorin http://h/slow.html http://h/fast.css" does), the first
    // answered after the second: each tab gets its own page, not the other's download file.
    void twoAddressesEachOpenTheirOwnPage() {
        testsupport::LocalHttpServer server;
        QVERIFY(server.isListening());
        testsupport::LocalHttpServer::Reply slow = testsupport::LocalHttpServer::Ok("<p>the slow page</p>");
        slow.delayMs = 1500;
        server.on("/slow.html", slow);
        server.on("/fast.css", testsupport::LocalHttpServer::Ok("p { color: red }", "text/css"));
        theprogram->interfaceinfo->flags4 |= kProgressAutoClose;
        ScriptedDialogs script(Fail);
        for (const char* path : {"/slow.html", "/fast.css"}) {
            const StrStoreW name(server.url(QLatin1String(path)));
            AddNewFileTabParmClass parms;
            parms.filename = name.getString();
            parms.flags = openflag::DownloadHttp;
            QCOMPARE(form->AddNewFileTab(&parms), 0);
        }
        // The documents opened from the web, by address (the first takes the empty window's tab).
        const auto opened = [] {
            QMap<QString, QString> pages;
            for (uint32_t i = 0; i < theprogram->volatileinfo->documents->getCount(); ++i) {
                fileinfoclass* document = theprogram->volatileinfo->documents->item<fileinfoclass>(int32_t(i));
                if (document->webdata && document->editdocument)
                    pages[document->webdata->url.toQString()] = document->editdocument->text();
            }
            return pages;
        };
        QTRY_COMPARE_WITH_TIMEOUT(int(opened().size()), 2, 20000);
        const QMap<QString, QString> pages = opened();
        QCOMPARE(pages.value(server.url("/slow.html")), QStringLiteral("<p>the slow page</p>"));
        QCOMPARE(pages.value(server.url("/fast.css")), QStringLiteral("p { color: red }"));
        QCOMPARE(server.paths.size(), 2);
    }

    // The fetched page's tab is shown without the focus: the status bar speaks of it at once, not of
    // the changed document shown before.
    void fetchedPageSetsTheStatusBar() {
        testsupport::LocalHttpServer server;
        QVERIFY(server.isListening());
        server.on("/page.html", testsupport::LocalHttpServer::Ok("<p>fetched</p>"));
        theprogram->interfaceinfo->flags4 |= kProgressAutoClose;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        fileinfoclass* local = Open(QStringLiteral("local.html"), "<p>local</p>");
        QVERIFY(local);
        form->LMDEdit1->setFocus();
        form->LMDEdit1->insertAtCaret(QStringLiteral("x"));
        QTRY_COMPARE(form->DocModifiedStatusBarLabel->text(), QStringLiteral("CHANGED"));
        ScriptedDialogs script(Fail);
        // As Open from the Web hands its request on.
        auto* request = new fileinfoextraclass();
        request->url = StrStoreW(server.url(QStringLiteral("/page.html")));
        QCOMPARE(form->StartWebOpen(request, QStringLiteral("QuorinOpenFromWeb.txt"), 0), 0);
        QTRY_VERIFY_WITH_TIMEOUT(form->GetCurrentDocument() && form->GetCurrentDocument()->webdata, 20000);
        QCOMPARE(form->DocModifiedStatusBarLabel->text(), QStringLiteral("UNCHANGED"));
    }

    // A finished download that no document takes is neither left in the hand-over slot (where the next
    // document opened would take it) nor lost: it waits in the finished list, or goes with the document
    // that failed to load it.
    void untakenDownload_data() {
        QTest::addColumn<int>("requestflags");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("box");       // the "Error Opening File" box of a file that is not there
        QTest::addColumn<int>("kept");       // how many more requests wait in the finished list
        QTest::addColumn<int>("answer");
        QTest::newRow("a failed download") << int(webrequest::OpenAsDocument) << -1 << false << 1 << -2;
        QTest::newRow("through a tab without its block") << int(webrequest::OpenThroughTab) << 0 << false << 1 << 0;
        QTest::newRow("a download file that cannot be read") << int(webrequest::OpenAsDocument) << 0 << true << 0 << 0;
    }
    void untakenDownload() {
        QFETCH(int, requestflags);
        QFETCH(int, result);
        QFETCH(bool, box);
        QFETCH(int, kept);
        QFETCH(int, answer);
        auto* request = new fileinfoextraclass();
        request->url = StrStoreW(u"http://127.0.0.1/missing.html");
        request->localfile = StrStoreW(Path("never-written.txt"));
        request->requestflags = requestflags;
        request->result = result;
        const uint32_t finished = theprogram->volatileinfo->finishedwebdata.getCount();
        {
            ScriptedDialogs script(Fail);
            if (box) script.answerIf(QStringLiteral("never-written.txt"), platform::IDOK);
            QCOMPARE(form->OpenFetchedDocument(request), answer);
        }
        QVERIFY(!theprogram->volatileinfo->pendingwebdata);
        QCOMPARE(theprogram->volatileinfo->finishedwebdata.getCount(), finished + uint32_t(kept));
        fileinfoclass* next = nullptr;
        AddNewFileTabParmClass parms;
        QVERIFY(Write(Path("next.html"), "<p>n</p>"));
        const std::u16string name = Path("next.html").toStdU16String();
        parms.filename = name.c_str();
        parms.flags = openflag::TakePendingWebData;
        parms.result = &next;
        QCOMPARE(form->AddNewFileTab(&parms), 0);
        QVERIFY(next);
        QVERIFY(!next->webdata);
    }
};

QTEST_MAIN(WebDocumentsTest)
#include "test_web_documents.moc"
