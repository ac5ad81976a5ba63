// Documents: names and captions, loading and saving with code pages, signatures and line breaks, saves that
// must never cut the user's file, change checks on disk, reloads from the file and from the web, file-type
// detection and the chain of major-change copies.
#include "CodePages.h"
#include "Htmlquick.h"
#include "FileStoreW.h"
#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditView.h"
#include "Options.h"
#include "Parsers.h"
#include "fileinfoclass.h"
#include "fileinfoextraclass.h"
#include "WindowNotifications.h"
#include "WindowServices.h"
#include "../support/ChildProcess.h"
#include "../support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <map>
#include <tuple>
#include <sys/resource.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

QByteArray readAll(const QString& path) { return testsupport::FileBytes(path, "<unreadable>"); }
bool writeAll(const QString& path, const QByteArray& bytes) { return testsupport::WriteBytes(path, bytes); }

std::unique_ptr<fileinfoextraclass> web(const QString& url, const QString& location = QString(),
                                        const QString& mime = QString())
{
    auto record = std::make_unique<fileinfoextraclass>();
    record->url = StrStoreW(url);
    if (!location.isEmpty()) {
        record->location = StrStoreW(location);
        record->flags |= webflag::Redirected;
    }
    record->mimetype = StrStoreW(mime);
    return record;
}

// The list shows the new version in place of the old one, which lives on as a copy of the new one.
void replaceInList(PointerArrayManagerW& list, fileinfoclass* old, fileinfoclass* now)
{
    const int32_t at = list.indexOfItem(old);
    QVERIFY(at >= 0);
    QVERIFY(list.removeAt(at, false));
    QVERIFY(list.insertItem(now, at) >= 0);
}

// A results handle and job as the engine would answer them, behind the engine's function pointers.
struct FakeEngine {
    std::map<int32_t, int32_t> integers;    // results integers by id
    std::vector<std::u16string> output;     // tool output lines
    int32_t outputlines = 0;                // the line count the engine claims
    std::map<std::u16string, int32_t> parts;
    std::map<int32_t, int32_t> partitems;   // items of a named part by its index
    std::u16string basehref;
    QStringList calls;                      // what was set on jobs, and freed handles
};
FakeEngine* fake = nullptr;

int32_t fakeGetIntegerEZ(int32_t, int32_t id)
{
    if (id == quorinid::kToolOutputLineCount)
        return fake->outputlines;
    const auto it = fake->integers.find(id);
    return it == fake->integers.end() ? 0 : it->second;
}
QuorinWideText fakeGetString2W(int32_t, int32_t id, int32_t index)
{
    if (id != quorinid::kToolOutputLine || index < 0 || size_t(index) >= fake->output.size())
        return nullptr;
    return fake->output[size_t(index)].c_str();
}
int32_t fakeGetInteger4EZW(int32_t, int32_t, QuorinWideText name)
{
    const auto it = fake->parts.find(name);
    return it == fake->parts.end() ? -1 : it->second;
}
int32_t fakeGetInteger2EZ(int32_t, int32_t id, int32_t index)
{
    return id == quorinid::kPartItemCount ? fake->partitems[index] : 0;
}
QuorinWideText fakeGetString4W(int32_t, int32_t, int32_t, int32_t)
{
    return fake->basehref.c_str();
}
int32_t fakeSetInteger(int32_t job, int32_t id, int32_t value)
{
    fake->calls << QStringLiteral("int %1 %2=%3").arg(job).arg(id).arg(value);
    return 1;
}
int32_t fakeSetStringW(int32_t job, int32_t id, QuorinWideText text)
{
    fake->calls << QStringLiteral("text %1 %2=%3").arg(job).arg(id).arg(QString::fromUtf16(text));
    return 1;
}
int32_t fakeSetString8W(int32_t job, int32_t id, QuorinWideText name, QuorinWideText value)
{
    fake->calls << QStringLiteral("named %1 %2 %3=%4").arg(job).arg(id).arg(QString::fromUtf16(name), QString::fromUtf16(value));
    return 1;
}
int32_t fakeSetFlag(int32_t job, int32_t group, int32_t mask, int32_t value)
{
    fake->calls << QStringLiteral("flag %1 %2 0x%3=%4").arg(job).arg(group).arg(mask, 0, 16).arg(value);
    return 1;
}
int32_t fakeFreeHandle(int32_t handle, int32_t)
{
    fake->calls << QStringLiteral("free %1").arg(handle);
    return 1;
}

// Installs the fake for its lifetime; the pointers are null again afterwards, as without an engine.
struct FakeEngineScope {
    FakeEngine data;
    FakeEngineScope()
    {
        fake = &data;
        engine::QuorinGetIntegerEZ = fakeGetIntegerEZ;
        engine::QuorinGetString2W = fakeGetString2W;
        engine::QuorinGetInteger4EZW = fakeGetInteger4EZW;
        engine::QuorinGetInteger2EZ = fakeGetInteger2EZ;
        engine::QuorinGetString4W = fakeGetString4W;
        engine::QuorinSetInteger = fakeSetInteger;
        engine::QuorinSetStringW = fakeSetStringW;
        engine::QuorinSetString8W = fakeSetString8W;
        engine::QuorinSetFlag = fakeSetFlag;
        engine::QuorinFreeHandle = fakeFreeHandle;
    }
    ~FakeEngineScope()
    {
        engine::QuorinGetIntegerEZ = nullptr;
        engine::QuorinGetString2W = nullptr;
        engine::QuorinGetInteger4EZW = nullptr;
        engine::QuorinGetInteger2EZ = nullptr;
        engine::QuorinGetString4W = nullptr;
        engine::QuorinSetInteger = nullptr;
        engine::QuorinSetStringW = nullptr;
        engine::QuorinSetString8W = nullptr;
        engine::QuorinSetFlag = nullptr;
        engine::QuorinFreeHandle = nullptr;
        fake = nullptr;
    }
};

}  // namespace

// The window's side as the document code asks for it; each test fills in what it needs.
class TestWindow : public WindowServices {
public:
    platform::EditView* view = nullptr;          // the active view
    platform::EditView* detached = nullptr;      // the view that shows the master when its document goes
    platform::EditDocument* master = nullptr;    // the master edit document
    std::function<int(fileinfoextraclass&)> fetch;  // unset: the window has no transfer
    int emptylistnotices = 0;

    platform::EditView* ActiveEditView() override { return view; }
    platform::EditDocument* MasterDocument() override { return master; }
    void DetachViews(platform::EditDocument* document) override
    {
        if (detached && detached->editDocument() == document)
            detached->setEditDocument(master);
    }
    int FetchFromWeb(fileinfoextraclass& record) override
    {
        return fetch ? fetch(record) : WindowServices::FetchFromWeb(record);
    }
    void ShowNotice(int flags) override { emptylistnotices += flags == 1; }
    // With keepboxes set, the main window's boxes are recorded here (text, caption, instruction, flags).
    bool keepboxes = false;
    QList<QStringList> boxes;
    int ShowMessageBox(const QString& text, const QString& caption, int flags, const QString& instruction,
                       const QString& footer) override
    {
        if (!keepboxes)
            return WindowServices::ShowMessageBox(text, caption, flags, instruction, footer);
        boxes << QStringList{text, caption, instruction, QString::number(flags)};
        return 1;
    }
};

class FileInfoTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void buildDocumentName_data();
    void buildDocumentName();
    void describeAndEncodingNames();
    void untitledCaptionFollowsEdits();
    void documentNoticesReachEveryListener();
    void noWindowAnswersHarmlessly();

    void saveRoundTrip_data();
    void saveRoundTrip();
    void signatureSurvivesLoadAndSave();
    void fileKeepsItsOwnLineBreaks_data();
    void fileKeepsItsOwnLineBreaks();
    void everyCodePageSavesBackByteForByte_data();
    void everyCodePageSavesBackByteForByte();
    void saveFollowsLinkAndKeepsPermissions();
    void saveIntoUnwritableFolderKeepsEverything();
    void saveFailingPartWayLeavesOldFileWhole();
    void saveIntoReadOnlyFolderKeepsOldFile();
    void textTheCodePageCannotHoldRefusesSave();
    void saveCopyLeavesDocumentAlone();
    void failedLoadKeepsText();
    void reloadKeepsCaretOfActiveView();

    void checkFileChanged_data();
    void checkFileChanged();

    void reloadFromWeb();
    void reloadFromWebFailureKeepsResults();

    void applyFileType_data();
    void applyFileType();

    void undoChainKeepsThree();
    void undoAndRedoMoveDescriptions();
    void toolRunKeepsWebAddress();
    void badIntegerCodeIsRefused();

    void toolOutput_data();
    void toolOutput();
    void settingsAndLinesForJob();
    void resultsQueries();
    void newEngineHandleClearsOldResults();
    void schemesFollowFileType();
    void missingSchemesReportedOnce();
    void retypeOnSave();
    void newVersionTakesResultsHandle();
    void freeingDocumentLeavesViewsUsable();
    void webHeaders_data();
    void webHeaders();
    void charsetNamesMapAlikeInHeaderAndDocument_data();
    void charsetNamesMapAlikeInHeaderAndDocument();
    void pagesDeclaredInUtf7StayLiteral_data();
    void invalidUtf8IsToldOnce_data();
    void invalidUtf8IsToldOnce();
    void pagesDeclaredInUtf7StayLiteral();
    void webRecordTextsAndCopies();
    void documentListQueries();

private:
    std::unique_ptr<fileinfoclass> loaded(const QString& path, int codepage = -1);

    std::unique_ptr<prgclass> program_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TestWindow> window_;
};

void FileInfoTest::initTestCase()
{
    FolderSources sources;
    sources.programfolder = qEnvironmentVariable("QUORIN_PROGRAM_DIR");
    program_ = std::make_unique<prgclass>(sources);
    theprogram = program_.get();
    if (theprogram->volatileinfo->parsers->getCount() == 0)
        AddDefaultParsers(theprogram->volatileinfo->parsers.get());
}

void FileInfoTest::cleanupTestCase()
{
    theprogram = nullptr;
    program_.reset();
}

void FileInfoTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    theprogram->prgconfig->savefileformat = 1;
    theprogram->prgconfig->noextensionfiletype = StrStoreW();
    theprogram->prgconfig->configflags40 &= ~0x200000u;
    window_ = std::make_unique<TestWindow>();
    SetWindowServices(window_.get());
}

void FileInfoTest::cleanup()
{
    SetWindowServices(nullptr);
    window_.reset();
    dir_.reset();
}

std::unique_ptr<fileinfoclass> FileInfoTest::loaded(const QString& path, int codepage)
{
    auto doc = std::make_unique<fileinfoclass>(nullptr);
    doc->filename = StrStoreW(path);
    doc->hasfilename = 1;
    doc->loadcodepage = codepage;
    if (doc->LoadFromFile(doc->filename, 1) != 0)
        qWarning() << "load failed:" << doc->lasterror.toQString();
    return doc;
}

// --- names ----------------------------------------------------------------------------------------------

void FileInfoTest::buildDocumentName_data()
{
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("expected");

    const QString file = QStringLiteral("/home/ann/site/index.html");
    QTest::addRow("full name") << file << "" << "" << false << 2 << file;
    QTest::addRow("untitled") << "" << "" << "" << false << 2 << "[Untitled]";
    QTest::addRow("untitled, no placeholder") << "" << "" << "" << false << 0x402 << "";
    QTest::addRow("file-name part") << file << "" << "" << false << 1 << "index.html";
    QTest::addRow("file-name part untitled") << "" << "" << "" << false << 1 << "[Untitled]";
    QTest::addRow("extension") << file << "" << "" << false << 0x80 << "html";
    QTest::addRow("folder") << file << "" << "" << false << 0x800 << "/home/ann/site";
    QTest::addRow("name or address, file") << file << "" << "" << false << 10 << file;
    QTest::addRow("0x200 as 10, web") << "" << "http://a.example/x/page.php?q=1" << "" << false << 0x200
                                      << "http://a.example/x/page.php?q=1";
    QTest::addRow("address wins for web") << "" << "http://a.example/p" << "http://b.example/q" << false << 10
                                          << "http://a.example/p";
    QTest::addRow("final address") << "" << "http://a.example/p" << "http://b.example/q" << false << 0x2a
                                   << "http://b.example/q";
    QTest::addRow("short name or address") << "" << "http://a.example/p" << "" << false << 0x10a
                                           << "http://a.example/p";
    QTest::addRow("tab, file") << file << "" << "" << false << 0x10 << "index.html";
    QTest::addRow("tab, file, modified") << file << "" << "" << true << 0x10 << "index.html**";
    QTest::addRow("tab, modified, no mark") << file << "" << "" << true << 0x110 << "index.html";
    QTest::addRow("tab, untitled") << "" << "" << "" << false << 0x10 << "[Untitled]";
    QTest::addRow("tab, untitled, modified") << "" << "" << "" << true << 0x10 << "[Untitled]**";
    QTest::addRow("tab, web segment without query and fragment")
        << "" << "http://a.example/dir/page.html?x=1#top" << "" << false << 0x10 << "page.html";
    const QString seg25 = QStringLiteral("abcdefghijklmnopqrstu.htm");   // 25 characters
    const QString seg26 = QStringLiteral("abcdefghijklmnopqrstuv.htm");  // 26 characters
    QTest::addRow("tab, segment of 25") << "" << "http://a.example/" + seg25 << "" << false << 0x10 << seg25;
    QTest::addRow("tab, segment of 26") << "" << "http://a.example/" + seg26 << "" << false << 0x10
                                        << "..." + ("http://a.example/" + seg26).right(25);
    QTest::addRow("tab, empty segment") << "" << "http://a.example/dir/" << "" << false << 0x10
                                        << "...http://a.example/dir/";
    QTest::addRow("tab, web, modified") << "" << "http://a.example/p.css" << "" << true << 0x10 << "p.css**";
}

void FileInfoTest::buildDocumentName()
{
    QFETCH(QString, filename);
    QFETCH(QString, url);
    QFETCH(QString, location);
    QFETCH(bool, modified);
    QFETCH(int, flags);
    QFETCH(QString, expected);

    fileinfoclass doc(nullptr);
    doc.filename = StrStoreW(filename);
    doc.hasfilename = filename.isEmpty() ? 0 : 1;
    if (!url.isEmpty())
        doc.webdata = web(url, location);
    if (modified)
        doc.editdocument->insertText(0, QStringLiteral("x"));
    StrStoreW out(u"old text");
    QCOMPARE(QString::fromUtf16(doc.BuildDocumentName(&out, flags)), expected);
    QCOMPARE(out.toQString(), expected);
}

void FileInfoTest::describeAndEncodingNames()
{
    fileinfoclass doc(nullptr);
    doc.filename = StrStoreW(u"/srv/a b/page.html");
    doc.hasfilename = 1;
    QCOMPARE(DescribeDocument(&doc, 1).toQString(), QStringLiteral("\"page.html\""));
    QCOMPARE(DescribeDocument(&doc, 0).toQString(), QString());

    fileinfoclass webdoc(nullptr);
    webdoc.webdata = web(QStringLiteral("http://w.example/news/today.html"));
    QCOMPARE(DescribeDocument(&webdoc, 1).toQString(),
             QStringLiteral("\"today.html\" [http://w.example/news/today.html]"));

    doc.loadcodepage = 65001;
    doc.codepage = 1250;
    const QString utf8 = QString::fromUtf8(platform::findCodePage(65001)->displayName);
    const QString ce = QString::fromUtf8(platform::findCodePage(1250)->displayName);
    StrStoreW name(u"Saved");
    QCOMPARE(QString::fromUtf16(doc.GetEncodingName(name, 0)), utf8);
    name = StrStoreW(u"Saved");
    QCOMPARE(QString::fromUtf16(doc.GetEncodingName(name, 11)), QStringLiteral("Saved [") + utf8 + "].");
    name = StrStoreW(u"x");
    QCOMPARE(QString::fromUtf16(doc.GetEncodingName(name, 4 | 1)), QStringLiteral(" [") + ce + "]");
}

void FileInfoTest::untitledCaptionFollowsEdits()
{
    std::vector<std::pair<fileinfoclass*, int>> refreshed;
    QObject listener;
    QObject::connect(&windowNotifications(), &WindowNotifications::captionChanged, &listener,
                     [&](fileinfoclass* d, int f) { refreshed.emplace_back(d, f); });
    PointerArrayManagerW list;
    fileinfoclass doc(&list);
    QCOMPARE(doc.DocumentName(0x10), QStringLiteral("[Untitled]"));
    doc.editdocument->insertText(0, QStringLiteral("<p>"));
    doc.UpdateModifiedState(4);
    QCOMPARE(doc.DocumentName(0x10), QStringLiteral("[Untitled]**"));
    QCOMPARE(refreshed.size(), size_t(1));
    doc.UpdateModifiedState(4);  // no change of state: no second refresh
    QCOMPARE(refreshed.size(), size_t(1));
    doc.UpdateModifiedState(9);
    QCOMPARE(doc.DocumentName(0x10), QStringLiteral("[Untitled]"));
    QCOMPARE(refreshed.size(), size_t(2));
    QCOMPARE(doc.modifiedatsave, uint8_t(0));
    doc.UpdateModifiedState(10);
    QVERIFY(doc.editdocument->isModified());
    QCOMPARE(doc.modifiedatsave, uint8_t(1));
}

// Several parts listen to a document's notices (the tabs, the status bar, the results): each one hears
// every notice, however many there are.
void FileInfoTest::documentNoticesReachEveryListener()
{
    PointerArrayManagerW list;
    fileinfoclass doc(&list);
    auto first = std::make_unique<QObject>();
    QObject second;
    QList<bool> modifiedFirst, modifiedSecond;
    int captionsFirst = 0, captionsSecond = 0;
    for (auto [context, modified, captions] : {std::tuple{first.get(), &modifiedFirst, &captionsFirst},
                                               std::tuple{&second, &modifiedSecond, &captionsSecond}}) {
        QObject::connect(&windowNotifications(), &WindowNotifications::documentModified, context,
                         [&doc, modified](fileinfoclass* d, bool m) {
                             if (d == &doc)
                                 *modified << m;
                         });
        QObject::connect(&windowNotifications(), &WindowNotifications::captionChanged, context,
                         [&doc, captions](fileinfoclass* d, int) { *captions += d == &doc; });
    }
    doc.editdocument->insertText(0, QStringLiteral("<p>"));
    doc.UpdateModifiedState(4);
    doc.UpdateModifiedState(4);  // no change: nothing told
    doc.UpdateModifiedState(9);  // saved
    QCOMPARE(modifiedFirst, (QList<bool>{true, false}));
    QCOMPARE(modifiedSecond, modifiedFirst);
    QCOMPARE(captionsFirst, 2);
    QCOMPARE(captionsSecond, 2);
    // A listener that goes hears nothing more; the other one still does.
    first.reset();
    doc.UpdateTabCaption(1);
    QCOMPARE(captionsFirst, 2);
    QCOMPARE(captionsSecond, 3);
}

// Without a window every answer the documents get is the harmless one: no current document, no view, no
// master document, no transfer, and selections refused as "tabs not ready"; the documents work on.
void FileInfoTest::noWindowAnswersHarmlessly()
{
    SetWindowServices(nullptr);
    WindowServices& none = windowServices();
    QCOMPARE(none.GetCurrentDocument(), nullptr);
    QCOMPARE(none.ActiveEditView(), nullptr);
    QCOMPARE(none.MasterDocument(), nullptr);
    QCOMPARE(none.SelectTab(nullptr, nullptr, 0), 6);
    QCOMPARE(none.SelectTabWithIndex(nullptr, 0, 0), 6);
    QCOMPARE(none.BringToFrontByte(), nullptr);
    QCOMPARE(none.TabsReadyByte(), nullptr);
    QCOMPARE(none.CloseALLFiles(9), 0);
    QVERIFY(!none.SearchOptions());
    QVERIFY(!none.ResultsPanelHeight());
    QVERIFY(!none.EditViewFont());
    QVERIFY(!none.WebLoginChecked());
    QCOMPARE(none.DragDropWindow(), nullptr);
    QCOMPARE(none.QueueOwnerWindow(), nullptr);
    QVERIFY(none.ResultsPlaceholderPanels().isEmpty());
    QCOMPARE(none.Random(0), 0);
    for (int i = 0; i < 20; ++i)
        QVERIFY(none.Random(3) >= 0 && none.Random(3) < 3);
    {
        platform::ScriptedDialogs seam;  // no box expected
        QCOMPARE(none.ShowMessageBox(QStringLiteral("x"), QStringLiteral("y"), 0x201, QString(), QString()), 0);
        none.ShowStatusMessage(QStringLiteral("nowhere"), 2);
        none.SetSplashStatus(QStringLiteral("nowhere"));
    }

    const QString path = dir_->filePath(QStringLiteral("alone.html"));
    QVERIFY(writeAll(path, "<p>one</p>"));
    auto doc = loaded(path);
    QVERIFY(doc);
    QVERIFY(writeAll(path, "<p>two</p>"));
    QCOMPARE(doc->Reload(), int8_t(1));
    QCOMPARE(doc->editdocument->text(), QStringLiteral("<p>two</p>"));
    fileinfoextraclass record;
    QCOMPARE(none.FetchFromWeb(record), -1);
    doc.reset();
    SetWindowServices(window_.get());
}

// --- saving and loading ---------------------------------------------------------------------------------

void FileInfoTest::saveRoundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("codepage");
    QTest::addColumn<bool>("signature");
    QTest::addColumn<QString>("text");

    const QString unicode = QStringLiteral("Za\u017c\u00f3\u0142\u0107 \u20ac \u041f\u0440\u0438");
    struct Encoding {
        int codepage;
        bool signature;
        QString text;
    };
    const Encoding encodings[] = {
        {65001, false, unicode}, {65001, true, unicode}, {1200, false, unicode}, {1200, true, unicode},
        {1201, false, unicode},  {1201, true, unicode},  {12000, true, unicode}, {1250, false, QStringLiteral("Za\u017c\u00f3\u0142\u0107")},
        {1251, false, QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442")},
        {1252, false, QStringLiteral("Caf\u00e9 \u20ac")},
    };
    for (int format : {0, 1, 2, 3, 4})
        for (const Encoding& e : encodings)
            QTest::addRow("format %d, cp %d%s", format, e.codepage, e.signature ? " with signature" : "")
                << format << e.codepage << e.signature << e.text;
}

void FileInfoTest::saveRoundTrip()
{
    QFETCH(int, format);
    QFETCH(int, codepage);
    QFETCH(bool, signature);
    QFETCH(QString, text);

    theprogram->prgconfig->savefileformat = format;
    const QString path = dir_->filePath(QStringLiteral("out.html"));
    fileinfoclass doc(nullptr);
    doc.editdocument->setText(QStringLiteral("first\n") + text + QStringLiteral("\r\nlast"));
    doc.editdocument->insertText(0, QStringLiteral("<"));
    QVERIFY(doc.editdocument->isModified());
    doc.filename = StrStoreW(path);
    doc.hasfilename = 1;
    doc.loadcodepage = codepage;
    doc.loadbom = signature;
    doc.stateflags = docstate::NothingToReload;
    QCOMPARE(doc.Save(), 0);
    QVERIFY(!doc.editdocument->isModified());
    QCOMPARE(doc.codepage, codepage);
    QCOMPARE(doc.stateflags & docstate::NothingToReload, 0u);
    QCOMPARE(doc.filetimevalid, uint8_t(1));
    QCOMPARE(doc.filesize, int64_t(QFileInfo(path).size()));

    const QString lb = format == 2 ? QStringLiteral("\n") : format == 3 ? QStringLiteral("\r") : QStringLiteral("\r\n");
    const QString expected = QStringLiteral("<first") + lb + text + lb + QStringLiteral("last");
    QByteArray bytes = readAll(path);
    const QByteArray mark(platform::byteOrderMark(codepage).data(), int(platform::byteOrderMark(codepage).size()));
    if (signature && !mark.isEmpty()) {
        QVERIFY2(bytes.startsWith(mark), "signature missing");
        bytes.remove(0, mark.size());
    } else if (!mark.isEmpty()) {
        QVERIFY2(!bytes.startsWith(mark), "unexpected signature");
    }
    QCOMPARE(platform::decodeToQString(codepage, bytes), expected);

    // And back: loading with that code page gives the same text.
    auto again = loaded(path, codepage);
    QCOMPARE(again->codepage, codepage);
    QCOMPARE(again->editdocument->text(), QStringLiteral("<first\r\n") + text + QStringLiteral("\r\nlast"));
    QVERIFY(!again->editdocument->isModified());
}

void FileInfoTest::signatureSurvivesLoadAndSave()
{
    const QString path = dir_->filePath(QStringLiteral("bom.html"));
    const QByteArray original = QByteArray("\xEF\xBB\xBF<p>gr\xC3\xBC\xC3\x9F</p>\r\n<p>2</p>", 25);
    QVERIFY(writeAll(path, original));
    auto doc = loaded(path);
    QCOMPARE(doc->codepage, 65001);
    QCOMPARE(doc->bom, uint8_t(1));
    QCOMPARE(doc->loadbom, uint8_t(1));
    doc->editdocument->insertText(0, QStringLiteral(" "));
    QCOMPARE(doc->Save(), 0);
    QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBF ", 4) + original.mid(3));
}

// A file read from disk, edited in one place and saved, keeps its own line breaks whatever the setting
// says; the setting (LF unless changed) is for new documents.
void FileInfoTest::fileKeepsItsOwnLineBreaks_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("saved");
    QTest::addRow("LF file, CR LF setting") << QByteArray("<p>1</p>\n<p>2</p>\n") << 1
                                            << QByteArray(" <p>1</p>\n<p>2</p>\n");
    QTest::addRow("CR LF file, LF setting") << QByteArray("<p>1</p>\r\n<p>2</p>") << 2
                                            << QByteArray(" <p>1</p>\r\n<p>2</p>");
    QTest::addRow("CR file, CR LF setting") << QByteArray("a\rb\r") << 1 << QByteArray(" a\rb\r");
    QTest::addRow("UTF-16 LF file") << QByteArray("\xFF\xFE" "a\0\n\0b\0", 8) << 1
                                    << QByteArray("\xFF\xFE" " \0a\0\n\0b\0", 10);
    QTest::addRow("no line break: the setting") << QByteArray("one line") << 3 << QByteArray(" one line");
}

void FileInfoTest::fileKeepsItsOwnLineBreaks()
{
    QFETCH(QByteArray, original);
    QFETCH(int, format);
    QFETCH(QByteArray, saved);
    const QString path = dir_->filePath(QStringLiteral("breaks.html"));
    QVERIFY(writeAll(path, original));
    theprogram->prgconfig->savefileformat = format;
    auto doc = loaded(path);
    doc->editdocument->insertText(0, QStringLiteral(" "));
    QCOMPARE(doc->Save(), 0);
    QCOMPARE(readAll(path), saved);
}

// A file in any code page of the table, opened and saved again unchanged, is the same file byte for byte.
void FileInfoTest::everyCodePageSavesBackByteForByte_data()
{
    QTest::addColumn<int>("codepage");
    QTest::addColumn<bool>("signature");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // Each page gets the letters of this list that it can hold, so every row carries some of its own.
    const QString letters = QStringLiteral(
        "\u00e9\u00fc\u00df\u00e7\u00f1\u017c\u0142\u0107\u010d\u0151\u0416\u0436\u03a9\u03b1\u05d0\u0634"
        "\u0e01\u0111\u20ac\u65e5\u672c\u4e2d\u6587\ud55c\uae00\u3042\u30ab");
    for (const platform::CodePageInfo& page : platform::codePageTable()) {
        QString own;
        for (QChar c : letters)
            if (platform::canEncode(page.codePage, reinterpret_cast<const char16_t*>(&c), 1))
                own += c;
        const QString text = QStringLiteral("<p class=\"a\">Hello ") + own + QStringLiteral("</p>\r\n\r\nend\r\n");
        const std::string_view mark = platform::byteOrderMark(page.codePage);
        for (bool signature : {false, true}) {
            if (signature && mark.empty())
                continue;
            QByteArray bytes = signature ? QByteArray(mark.data(), int(mark.size())) : QByteArray();
            bytes += platform::encodeFromQString(page.codePage, text);
            QTest::addRow("%d %s%s", page.codePage, page.icuName, signature ? " with signature" : "")
                << page.codePage << signature << bytes << text;
        }
    }
}

void FileInfoTest::everyCodePageSavesBackByteForByte()
{
    QFETCH(int, codepage);
    QFETCH(bool, signature);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    const QString path = dir_->filePath(QStringLiteral("page.html"));
    QVERIFY(writeAll(path, bytes));
    auto doc = loaded(path, codepage);
    QCOMPARE(doc->editdocument->text(), text);
    QCOMPARE(doc->codepage, codepage);
    QCOMPARE(doc->bom, uint8_t(signature));
    QCOMPARE(doc->Save(), 0);
    QCOMPARE(readAll(path), bytes);
}

void FileInfoTest::saveFollowsLinkAndKeepsPermissions()
{
    const QString target = dir_->filePath(QStringLiteral("real.html"));
    const QString link = dir_->filePath(QStringLiteral("link.html"));
    QVERIFY(writeAll(target, "old"));
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QFile::link(target, link));

    auto doc = loaded(link);
    doc->editdocument->setText(QStringLiteral("new text"));
    QCOMPARE(doc->Save(), 0);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("new text"));
    QCOMPARE(QFileInfo(target).permissions() & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::System).size(), 2);  // no temporary file left
}

void FileInfoTest::saveIntoUnwritableFolderKeepsEverything()
{
    // A path whose "folder" is a regular file can never be written, even by root.
    const QString blocker = dir_->filePath(QStringLiteral("plainfile"));
    QVERIFY(writeAll(blocker, "keep me"));
    fileinfoclass doc(nullptr);
    doc.editdocument->setText(QStringLiteral("unsaved work"));
    doc.editdocument->insertText(0, QStringLiteral("!"));
    doc.filename = StrStoreW(blocker + QStringLiteral("/page.html"));
    doc.hasfilename = 1;
    doc.stateflags = docstate::NothingToReload;
    QCOMPARE(doc.Save(), -1);
    QVERIFY(!doc.lasterror.isEmpty());
    QVERIFY(doc.editdocument->isModified());
    QCOMPARE(doc.editdocument->text(), QStringLiteral("!unsaved work"));
    QCOMPARE(doc.stateflags, docstate::NothingToReload);
    QCOMPARE(doc.filetimevalid, uint8_t(0));
    QCOMPARE(readAll(blocker), QByteArray("keep me"));

    // A second failure lists both reasons? No: each save starts with an empty error text.
    QCOMPARE(doc.Save(), -1);
    QVERIFY(!doc.lasterror.toQString().contains(QStringLiteral(", ")));
}

void FileInfoTest::saveFailingPartWayLeavesOldFileWhole()
{
    const QString path = dir_->filePath(QStringLiteral("big.html"));
    const QByteArray original(4096, 'o');
    QVERIFY(writeAll(path, original));
    auto doc = loaded(path);
    doc->editdocument->replaceText(QString(200000, QLatin1Char('n')));

    // The child may write at most 64 KB: the write stops part-way with EFBIG.
    const int code = testsupport::runInChild(
        [&] {
            const int result = doc->Save();
            const bool reported = !doc->lasterror.isEmpty() && doc->editdocument->isModified();
            return result == -1 && reported ? 0 : 1;
        },
        {65536, false});
    QCOMPARE(code, 0);
    QCOMPARE(readAll(path), original);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 1);
}

// The file itself may be written, but its folder takes no new file: the save cannot put its temporary file
// beside the old one, so it fails and the old file stays as it was. Run in a child process that cannot
// override permissions (root drops that capability first), so the folder's mode really holds.
void FileInfoTest::saveIntoReadOnlyFolderKeepsOldFile()
{
    const QString folder = dir_->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/page.html");
    QVERIFY(writeAll(path, "old text"));
    auto doc = loaded(path);
    doc->editdocument->replaceText(QStringLiteral("new text"));
    const QByteArray folderName = QFile::encodeName(folder), pathName = QFile::encodeName(path);
    QCOMPARE(chmod(folderName.constData(), 0555), 0);

    const int code = testsupport::runInChild(
        [&] {
            if (access(pathName.constData(), W_OK) != 0 || access(folderName.constData(), W_OK) == 0)
                return 3;  // the file must be writable and its folder not, or the case shows nothing
            const int result = doc->Save();
            const bool reported = !doc->lasterror.isEmpty() && doc->editdocument->isModified();
            return result == -1 && reported ? 0 : 1;
        },
        {RLIM_INFINITY, true});
    QCOMPARE(chmod(folderName.constData(), 0755), 0);
    QCOMPARE(code, 0);
    QCOMPARE(readAll(path), QByteArray("old text"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void FileInfoTest::textTheCodePageCannotHoldRefusesSave()
{
    const QString path = dir_->filePath(QStringLiteral("latin.html"));
    QVERIFY(writeAll(path, "caf\xE9"));
    auto doc = loaded(path, 1252);
    doc->editdocument->insertText(4, QStringLiteral(" \u041f\u0440\u0438"));
    QCOMPARE(doc->Save(), -1);
    QVERIFY(!doc->lasterror.isEmpty());
    QVERIFY(doc->editdocument->isModified());
    QCOMPARE(readAll(path), QByteArray("caf\xE9"));
    QCOMPARE(doc->SaveToFile(doc->filename, 65001, 0, 0), 0);  // a code page that holds it saves
    QCOMPARE(readAll(path), QByteArray("caf\xC3\xA9 \xD0\x9F\xD1\x80\xD0\xB8"));
}

void FileInfoTest::saveCopyLeavesDocumentAlone()
{
    const QString path = dir_->filePath(QStringLiteral("doc.html"));
    QVERIFY(writeAll(path, "one"));
    auto doc = loaded(path);
    doc->editdocument->insertText(3, QStringLiteral(" two"));
    const uint64_t time = doc->filetime;
    const QString copy = dir_->filePath(QStringLiteral("copy.txt"));
    QCOMPARE(doc->SaveToFile(StrStoreW(copy), 1200, 1, 2), 0);
    QCOMPARE(readAll(copy), QByteArray("\xFF\xFEo\0n\0e\0 \0t\0w\0o\0", 16));
    QVERIFY(doc->editdocument->isModified());
    QCOMPARE(doc->filename.toQString(), path);
    QCOMPARE(doc->filetime, time);
    QCOMPARE(readAll(path), QByteArray("one"));
    QCOMPARE(doc->SaveToFile(StrStoreW(), 1200, 1, 2), -3);

    platform::ScriptedDialogs seam;
    seam.answer(platform::IDOK);
    const QString bad = dir_->filePath(QStringLiteral("doc.html/copy.html"));
    QCOMPARE(doc->SaveToFile(StrStoreW(bad), -1, 0, 2), -1);
    QCOMPARE(seam.seen().size(), size_t(1));
    const platform::DialogRequest& box = seam.seen().front();
    QCOMPARE(box.caption, QStringLiteral("Tagsmith: Save Failed"));
    QCOMPARE(box.instruction, QStringLiteral("Can't save."));
    QVERIFY2(box.text.startsWith(QStringLiteral("Error saving \"") + bad + "\"."), qPrintable(box.text));
    QVERIFY(doc->editdocument->isModified());
}

void FileInfoTest::failedLoadKeepsText()
{
    fileinfoclass doc(nullptr);
    doc.editdocument->setText(QStringLiteral("keep"));
    QCOMPARE(doc.LoadFromFile(StrStoreW(dir_->filePath(QStringLiteral("missing.html"))), 1), -1);
    QVERIFY(!doc.lasterror.isEmpty());
    QCOMPARE(doc.editdocument->text(), QStringLiteral("keep"));

    const QString path = dir_->filePath(QStringLiteral("a.html"));
    QVERIFY(writeAll(path, "abc"));
    doc.loadcodepage = 99999;  // a code page nobody knows
    QCOMPARE(doc.LoadFromFile(StrStoreW(path), 1), -1);
    QCOMPARE(doc.editdocument->text(), QStringLiteral("keep"));
    QCOMPARE(doc.LoadFromFile(StrStoreW(path), 0), 0);  // without flag 1 nothing is loaded
    QVERIFY(doc.lasterror.isEmpty());
}

void FileInfoTest::reloadKeepsCaretOfActiveView()
{
    const QString path = dir_->filePath(QStringLiteral("r.html"));
    QByteArray body;
    for (int i = 0; i < 200; ++i)
        body += "line " + QByteArray::number(i) + "\n";
    QVERIFY(writeAll(path, body));
    auto doc = loaded(path);
    platform::EditView view;
    view.resize(400, 200);
    view.setEditDocument(doc->editdocument.get());
    view.show();
    window_->view = &view;
    view.setCaretOffset(1234);
    view.setFirstVisibleLine(120);
    QVERIFY(writeAll(path, body + "tail\n"));
    QCOMPARE(doc->Reload(), int8_t(1));
    QCOMPARE(view.caretOffset(), int64_t(1234));
    QCOMPARE(view.firstVisibleLine(), 120);
    QVERIFY(doc->editdocument->text().endsWith(QStringLiteral("tail\r\n")));
    QVERIFY(!doc->editdocument->isModified());
}

// --- change checks --------------------------------------------------------------------------------------

void FileInfoTest::checkFileChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("modifiedAfter");

    QTest::addRow("unchanged") << "none" << 0 << 0 << false;
    QTest::addRow("touched") << "touch" << 0 << 1 << false;
    QTest::addRow("same time, other size") << "size" << 0 << 1 << false;
    // A sparse file 4 GB longer: the same low 32 bits of its size.
    QTest::addRow("same time, 4 GB longer") << "size+4G" << 0 << 1 << false;
    QTest::addRow("deleted") << "delete" << 0 << 2 << false;
    QTest::addRow("deleted, flag 1") << "delete" << 1 << 2 << true;
    QTest::addRow("deleted, flag 1, nothing stored") << "delete-unstored" << 1 << 0 << false;
    QTest::addRow("no file") << "nofile" << 0 << 0 << false;
}

void FileInfoTest::checkFileChanged()
{
    QFETCH(QString, change);
    QFETCH(int, flags);
    QFETCH(int, expected);
    QFETCH(bool, modifiedAfter);

    const QString path = dir_->filePath(QStringLiteral("c.html"));
    QVERIFY(writeAll(path, "12345"));
    auto doc = loaded(path);
    QCOMPARE(doc->filetimevalid, uint8_t(1));
    const QFileInfo before(path);
    if (change == QLatin1String("touch")) {
        utimbuf times{before.lastModified().toSecsSinceEpoch() + 10, before.lastModified().toSecsSinceEpoch() + 10};
        QCOMPARE(utime(QFile::encodeName(path).constData(), &times), 0);
    } else if (change == QLatin1String("size")) {
        const QDateTime stamp = before.lastModified();
        QVERIFY(writeAll(path, "123456"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("size+4G")) {
        const QDateTime stamp = before.lastModified();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (!f.resize(before.size() + (qint64(1) << 32)))
            QSKIP("the temporary folder's file system takes no sparse file over 4 GB");
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    } else if (change.startsWith(QLatin1String("delete"))) {
        if (change == QLatin1String("delete-unstored"))
            doc->filetimevalid = 0;
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("nofile")) {
        doc->hasfilename = 0;
        doc->filename = StrStoreW();
    }
    QCOMPARE(doc->CheckFileChanged(flags), expected);
    QCOMPARE(doc->editdocument->isModified(), modifiedAfter);
    if (modifiedAfter) {
        QCOMPARE(doc->filetimevalid, uint8_t(0));
        QCOMPARE(doc->CheckFileChanged(1), 0);  // nothing stored any more
    }
}

// --- reload from the web --------------------------------------------------------------------------------

void FileInfoTest::reloadFromWeb()
{
    fileinfoclass doc(nullptr);
    auto record = web(QStringLiteral("http://127.0.0.1/page.html"));
    record->charset = StrStoreW(u"windows-1250");
    doc.SetWebData(record, 0);
    QVERIFY(!record);
    QCOMPARE(doc.loadcodepage, 1250);
    doc.editdocument->setText(QStringLiteral("stale"));
    QString bodyfile;
    int requestflags = 0;
    window_->fetch = [&](fileinfoextraclass& r) {
        bodyfile = r.localfile.toQString();
        requestflags = r.requestflags;
        writeAll(bodyfile, "<p>\xB9\xE6</p>");  // "ąć" in windows-1250
        return 0;
    };
    QCOMPARE(doc.Reload(), int8_t(2));
    QCOMPARE(doc.editdocument->text(), QStringLiteral("<p>\u0105\u0107</p>"));
    QCOMPARE(doc.codepage, 1250);
    QVERIFY(requestflags & webrequest::Synchronous);
    QVERIFY(QFileInfo(bodyfile).fileName().startsWith(QStringLiteral("QuorinReloadFromWeb")));
    QVERIFY(!QFileInfo::exists(bodyfile));
    QCOMPARE(doc.filetimevalid, uint8_t(0));

    fileinfoclass nothing(nullptr);
    QCOMPARE(nothing.Reload(), int8_t(0));
}

void FileInfoTest::reloadFromWebFailureKeepsResults()
{
    fileinfoclass doc(nullptr);
    auto record = web(QStringLiteral("http://127.0.0.1/gone.html"));
    doc.SetWebData(record, 2);
    doc.editdocument->setText(QStringLiteral("what we had"));
    doc.resulthandle = 12345;  // a results handle the failed reload must not clear
    QString bodyfile;
    window_->fetch = [&](fileinfoextraclass& r) {
        bodyfile = r.localfile.toQString();
        writeAll(bodyfile, "partial");
        return -1;
    };
    QCOMPARE(doc.Reload(), int8_t(-2));
    QCOMPARE(doc.resulthandle, 12345);
    QCOMPARE(doc.editdocument->text(), QStringLiteral("what we had"));
    QVERIFY(!bodyfile.isEmpty());
    QVERIFY(!QFileInfo::exists(bodyfile));
    doc.resulthandle = -1;

    window_->fetch = nullptr;  // no transfer available
    QCOMPARE(doc.Reload(), int8_t(-2));
}

// --- file types -----------------------------------------------------------------------------------------

void FileInfoTest::applyFileType_data()
{
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<int>("forced");
    QTest::addColumn<QString>("noextension");
    QTest::addColumn<int>("stateflags");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::addRow("html extension") << "/w/a.HTM" << "" << -1 << "" << 0 << "" << 1;
    QTest::addRow("css extension") << "/w/site.css" << "" << -1 << "" << 0 << "" << 11;
    QTest::addRow("php is html in the table") << "/w/a.php" << "" << -1 << "" << 0 << "" << 1;
    QTest::addRow("js") << "/w/a.Js" << "" << -1 << "" << 0 << "" << 13;
    QTest::addRow("dot in folder only") << "/w.d/README" << "" << -1 << "" << 0 << "" << 10;
    QTest::addRow("unknown extension") << "/w/a.xyz" << "" << -1 << "" << 0 << "" << 7;
    QTest::addRow("no extension, setting") << "/w/README" << "" << -1 << "CSS" << 0 << "" << 11;
    QTest::addRow("no extension, forced wins") << "/w/README" << "" << 13 << "CSS" << 0 << "" << 13;
    QTest::addRow("forced loses to a known extension") << "/w/a.css" << "" << 13 << "" << 0 << "" << 11;
    QTest::addRow("web html") << "" << "text/HTML" << -1 << "" << 0 << "" << 1;
    QTest::addRow("web xhtml") << "" << "application/xhtml+xml" << -1 << "" << 0 << "" << 1;
    QTest::addRow("web css") << "" << "text/css" << -1 << "" << 0 << "" << 11;
    QTest::addRow("web other") << "" << "image/png" << -1 << "" << 0 << "" << 7;
    QTest::addRow("web other, forced") << "" << "text/plain" << 33 << "" << 0 << "" << 33;
    QTest::addRow("untitled css") << "" << "" << -1 << "" << 0 << "\n  body { color: red }" << 11;
    QTest::addRow("untitled html") << "" << "" << -1 << "" << 0 << "<!DOCTYPE html>\n<p>" << 1;
    QTest::addRow("untitled js") << "" << "" << -1 << "" << 0 << "function f() {}" << 13;
    QTest::addRow("untitled text") << "" << "" << -1 << "" << 0 << "just words" << 7;
    QTest::addRow("untitled forced") << "" << "" << 11 << "" << 0 << "<html>" << 11;
    QTest::addRow("untitled keeps type") << "" << "" << -1 << "" << int(docstate::KeepTypeWithoutFile)
                                         << "<html>" << 33;
}

void FileInfoTest::applyFileType()
{
    QFETCH(QString, filename);
    QFETCH(QString, mime);
    QFETCH(int, forced);
    QFETCH(QString, noextension);
    QFETCH(int, stateflags);
    QFETCH(QString, text);
    QFETCH(int, expected);

    theprogram->prgconfig->noextensionfiletype = StrStoreW(noextension);
    fileinfoclass doc(nullptr);
    doc.filename = StrStoreW(filename);
    doc.hasfilename = filename.isEmpty() ? 0 : 1;
    if (!mime.isEmpty())
        doc.webdata = web(QStringLiteral("http://x.example/p"), QString(), mime);
    doc.forcedfiletype = forced;
    doc.stateflags = uint32_t(stateflags);
    doc.filetype = 33;
    doc.editdocument->setText(text);
    QCOMPARE(doc.ApplyFileType(), 0);
    QCOMPARE(doc.filetype, expected);
    QCOMPARE(doc.GetFileType(0), expected == 7 && forced >= 0 ? forced : expected);
}

// --- major-change copies --------------------------------------------------------------------------------

void FileInfoTest::undoChainKeepsThree()
{
    PointerArrayManagerW list;
    PrepareDocumentList(list);
    auto* first = new fileinfoclass(&list);
    list.addItem(first);
    first->editdocument->setText(QStringLiteral("v0"));
    fileinfoclass* current = first;
    for (int i = 1; i <= 4; ++i) {
        auto* next = new fileinfoclass(nullptr);
        QCOMPARE(next->TakeStateFrom(current, 2 | 4), 0);
        next->editdocument->setText(QStringLiteral("v%1").arg(i));
        next->SetUndoCopy(current, StrStoreW(QStringLiteral("change %1").arg(i)).getString());
        QCOMPARE(next->filearray, &list);
        QCOMPARE(current->filearray, nullptr);
        replaceInList(list, current, next);
        current = next;
    }
    QStringList chain;
    for (fileinfoclass* c = current->undocopy.get(); c; c = c->undocopy.get())
        chain << c->editdocument->text() + ":" + c->changedescription.toQString();
    QCOMPARE(chain, QStringList({"v3:change 4", "v2:change 3", "v1:change 2"}));
    list.clear(true);  // deletes the newest, and with it its copies
}

void FileInfoTest::undoAndRedoMoveDescriptions()
{
    PointerArrayManagerW list;
    PrepareDocumentList(list);
    auto* older = new fileinfoclass(&list);
    list.addItem(older);
    auto* newer = new fileinfoclass(nullptr);
    newer->TakeStateFrom(older, 2);
    newer->SetUndoCopy(older, u"Tidy");
    replaceInList(list, older, newer);
    QCOMPARE(older->changedescription.toQString(), QStringLiteral("Tidy"));
    QVERIFY(newer->changedescription.isEmpty());

    // Undo: the older version comes back and keeps the newer one as its redo copy.
    fileinfoclass* restored = newer->undocopy.get();
    restored->SetRedoCopy(newer);
    QVERIFY(!newer->undocopy);
    QCOMPARE(restored->redocopy.get(), newer);
    QCOMPARE(restored->filearray, &list);
    QCOMPARE(newer->changedescription.toQString(), QStringLiteral("Tidy"));
    replaceInList(list, newer, restored);

    // Redo: the newer version comes back with the restored one as its undo copy again.
    restored->redocopy.release();
    newer->SetUndoCopy(restored, nullptr);
    QCOMPARE(newer->undocopy.get(), restored);
    QVERIFY(!restored->redocopy);
    QCOMPARE(restored->changedescription.toQString(), QStringLiteral("Tidy"));
    replaceInList(list, restored, newer);
    list.clear(true);
}

void FileInfoTest::toolRunKeepsWebAddress()
{
    fileinfoclass older(nullptr);
    auto record = web(QStringLiteral("http://127.0.0.1/dir/start.html"), QStringLiteral("http://127.0.0.1/x.html"),
                      QStringLiteral("text/html"));
    record->charset = StrStoreW(u"utf-8");
    older.SetWebData(record, 0);
    older.codepage = 65001;
    older.resulthandle = -1;
    auto newer = std::make_unique<fileinfoclass>(nullptr);
    QCOMPARE(newer->TakeStateFrom(&older, 2), 0);
    QVERIFY(newer->webdata);
    QCOMPARE(newer->DocumentName(0x110), QStringLiteral("start.html"));
    QCOMPARE(newer->DocumentName(0x2a), QStringLiteral("http://127.0.0.1/x.html"));
    QCOMPARE(newer->webdata->charset.toQString(), QStringLiteral("utf-8"));
    QVERIFY(newer->HasFileOrUrl());
    QCOMPARE(newer->codepage, 65001);
    QVERIFY(older.webdata);  // the undo copy keeps its own
    QCOMPARE(newer->TakeStateFrom(nullptr, 0), -2);
}

void FileInfoTest::badIntegerCodeIsRefused()
{
    fileinfoclass doc(nullptr);
    QCOMPARE(doc.GetInteger(3), -1);  // no results: no box
    theprogram->interfaceinfo->flags2v45 |= 0x20;
    QCOMPARE(doc.GetInteger(0x8000), 7);
    theprogram->interfaceinfo->flags2v45 &= ~0x20u;
    QCOMPARE(doc.GetInteger(0x8000), 0);
    doc.resulthandle = 1;
    platform::ScriptedDialogs seam;
    seam.answer(platform::IDOK);
    QCOMPARE(doc.GetInteger(3), -1);
    QCOMPARE(seam.seen().size(), size_t(1));
    QCOMPARE(seam.seen().front().text,
             QStringLiteral("Error in call to fileinfoclass::GetInteger(); bad getwhat value 3."));
    QCOMPARE(seam.seen().front().caption, QStringLiteral("Tagsmith: Error"));
    doc.resulthandle = -1;
}

// --- the engine's side ----------------------------------------------------------------------------------

void FileInfoTest::toolOutput_data()
{
    QTest::addColumn<int>("claimed");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("modified");

    const QStringList three{"<p>", "", "</p>"};
    QTest::addRow("replaces, reported modified") << 3 << three << 1 << 0 << "<p>\r\n\r\n</p>" << true;
    QTest::addRow("replaces quietly") << 3 << three << 0 << 0 << "<p>\r\n\r\n</p>" << false;
    QTest::addRow("appends") << 2 << QStringList{"a", "b"} << 4 << 0 << "old\r\na\r\nb" << true;
    QTest::addRow("no output") << 0 << QStringList() << 1 << 0 << "" << true;
    QTest::addRow("engine refuses") << -1 << three << 1 << -2 << "old" << false;
    QTest::addRow("a line is missing: nothing changes") << 4 << three << 1 << -1 << "old" << false;
}

void FileInfoTest::toolOutput()
{
    QFETCH(int, claimed);
    QFETCH(QStringList, lines);
    QFETCH(int, flags);
    QFETCH(int, result);
    QFETCH(QString, text);
    QFETCH(bool, modified);

    FakeEngineScope scope;
    scope.data.outputlines = claimed;
    for (const QString& line : lines)
        scope.data.output.push_back(line.toStdU16String());
    fileinfoclass doc(nullptr);
    doc.editdocument->setText(QStringLiteral("old"));
    doc.loadcodepage = 1250;
    QCOMPARE(doc.LoadToolOutput(7, flags), result);
    QCOMPARE(doc.editdocument->text(), text);
    QCOMPARE(doc.editdocument->isModified(), modified);
    if (result == 0)
        QCOMPARE(doc.editdocument->codePage(), 1250);
}

void FileInfoTest::settingsAndLinesForJob()
{
    FakeEngineScope scope;
    fileinfoclass doc(nullptr);
    doc.editdocument->setText(QStringLiteral("one\n\nthree"));
    QCOMPARE(doc.PassTextLines(5), 0);
    // The lines' job begins with the text's length (CR LF line breaks), so the engine reserves room once.
    QCOMPARE(scope.data.calls, QStringList({"int 5 5003=12", "text 5 8002=one", "text 5 8002=", "text 5 8002=three"}));

    scope.data.calls.clear();
    QCOMPARE(doc.PassSettingsToEngine(-1), 0);
    QVERIFY(scope.data.calls.isEmpty());
    QCOMPARE(doc.PassSettingsToEngine(5), 0);
    QCOMPARE(scope.data.calls, QStringList({"int 5 5008=-1", "flag 5 2000 0x800000=0"}));

    const QString path = dir_->filePath(QStringLiteral("u.html"));
    QVERIFY(writeAll(path, "\xEF\xBB\xBFx"));
    auto unicode = loaded(path);
    auto record = web(QStringLiteral("http://127.0.0.1/"));
    record->ParseHeaderValue(1, StrStoreW(u"text/html; charset=utf-8"));
    record->ParseHeaderValue(2, StrStoreW(u"text/html; charset=utf-8"));
    unicode->SetWebData(record, 2);
    scope.data.calls.clear();
    QCOMPARE(unicode->PassSettingsToEngine(6), 0);
    QCOMPARE(scope.data.calls, QStringList({"int 6 5008=65001", "flag 6 2000 0x800000=1",
                                            "named 6 37000 httpheadercharset=utf-8", "text 6 8006=utf-8",
                                            "text 6 8008=text/html; charset=utf-8"}));
}

void FileInfoTest::resultsQueries()
{
    FakeEngineScope scope;
    scope.data.integers = {{6000, 3}, {6001, 12}, {6003, 0}, {6007, 4}, {6008, 5}};
    scope.data.parts = {{u"links", 2}, {u"basehref", 0}};
    scope.data.partitems[2] = 9;
    scope.data.basehref = u"http://base.example/a?x=1&amp;y=2";

    fileinfoclass doc(nullptr);
    QCOMPARE(doc.GetInfoText(1), nullptr);  // not validated
    QVERIFY(doc.GetInfoText(3) != nullptr);
    doc.resulthandle = 4;
    QCOMPARE(doc.GetInteger(1), 3);
    QCOMPARE(doc.GetInteger(2), 12);
    QCOMPARE(doc.GetInteger(4), 9);
    QCOMPARE(doc.GetInteger(256), 5);
    QCOMPARE(doc.GetInteger(2048), 4);
    QCOMPARE(doc.GetInteger(4096), 15);
    QCOMPARE(doc.GetInteger(8), 0);
    QCOMPARE(window_->emptylistnotices, 0);
    QCOMPARE(doc.GetInteger(24), 0);
    QCOMPARE(window_->emptylistnotices, 1);
    QCOMPARE(doc.GetStatus(3), 1);
    QCOMPARE(QString::fromUtf16(doc.GetInfoText(1)), QStringLiteral("03e,12w"));
    QCOMPARE(QString::fromUtf16(doc.GetInfoText(0x20)), QStringLiteral("http://base.example/a?x=1&y=2"));
    QCOMPARE(GetLinkCount(4, 0), -1);
    QCOMPARE(GetLinkCount(-1, 4), 0);

    // Without a base in the results: the final address, then the file.
    scope.data.parts.erase(u"basehref");
    QCOMPARE(doc.GetInfoText(0x20), nullptr);
    QCOMPARE(QString::fromUtf16(doc.GetInfoText(0x22)), QString());
    doc.webdata = web(QStringLiteral("http://a.example/p"), QStringLiteral("http://b.example/q"));
    QCOMPARE(QString::fromUtf16(doc.GetInfoText(0x20)), QStringLiteral("http://b.example/q"));
    QCOMPARE(QString::fromUtf16(doc.GetInfoText(0x10)), QStringLiteral("http://a.example/p"));
    doc.webdata.reset();
    doc.filename = StrStoreW(u"/w/page.html");
    doc.hasfilename = 1;
    QCOMPARE(QString::fromUtf16(doc.GetInfoText(0x20)), QStringLiteral("/w/page.html"));
    QCOMPARE(doc.GetInfoText(0x10), nullptr);  // no web data
    doc.resulthandle = -1;
}

void FileInfoTest::newEngineHandleClearsOldResults()
{
    FakeEngineScope scope;
    fileinfoclass doc(nullptr);
    doc.filename = StrStoreW(u"/w/site.css");
    doc.hasfilename = 1;
    QCOMPARE(doc.SetEngineHandle(-3, 1), -1);
    QCOMPARE(doc.SetEngineHandle(21, 1), 0);
    QCOMPARE(doc.resulthandle, 21);
    QCOMPARE(doc.filetype, 11);  // the file type is determined with the new results
    QCOMPARE(doc.SetEngineHandle(21, 1), 0);
    QVERIFY(scope.data.calls.isEmpty());  // the same handle again frees nothing
    QCOMPARE(doc.SetEngineHandle(22, 1), 0);
    QCOMPARE(scope.data.calls, QStringList({"free 21"}));
    QCOMPARE(doc.resulthandle, 22);
    doc.ClearResults(1);
    QCOMPARE(scope.data.calls.last(), QStringLiteral("free 22"));
    QCOMPARE(doc.resulthandle, -1);
}

// --- schemes --------------------------------------------------------------------------------------------

void FileInfoTest::schemesFollowFileType()
{
    platform::EditDocument master;
    QCOMPARE(LoadParserSchemes(theprogram->volatileinfo->parsers.get(), &master), 0);
    window_->master = &master;
    theprogram->prgconfig->configflags40 |= 0x200000;
    ResetSchemeErrorNotice();
    platform::ScriptedDialogs seam;  // no box expected

    fileinfoclass css(nullptr);
    css.editdocument->setText(QStringLiteral("/* style */\nbody { margin: 0 }"));
    QCOMPARE(css.ApplyFileType(), 0);
    QCOMPARE(css.filetype, 11);
    QCOMPARE(css.editdocument->colorSchemeName(), QStringLiteral("default"));
    QCOMPARE(css.editdocument->syntaxSchemeName(), QStringLiteral("CSS"));
    QCOMPARE(css.editdocument->wordSeparators(),
             FindParser(theprogram->volatileinfo->parsers.get(), 2, 11, nullptr)->delimiters.toQString());

    fileinfoclass text(nullptr);
    text.filename = StrStoreW(u"/w/notes.txt");
    text.hasfilename = 1;
    QCOMPARE(text.ApplyFileType(), 0);
    QCOMPARE(text.filetype, 8);
    QCOMPARE(text.editdocument->syntaxSchemeName(), QString());

    theprogram->prgconfig->configflags40 &= ~0x200000u;  // colouring off: no syntax scheme
    QCOMPARE(css.ApplyFileType(), 0);
    QCOMPARE(css.editdocument->syntaxSchemeName(), QString());
}

void FileInfoTest::missingSchemesReportedOnce()
{
    theprogram->prgconfig->configflags40 |= 0x200000;
    ResetSchemeErrorNotice();
    platform::ScriptedDialogs seam;
    seam.answer(platform::IDOK);
    for (int i = 0; i < 2; ++i) {
        fileinfoclass doc(nullptr);  // no master document: its collections are empty
        doc.filename = StrStoreW(u"/w/a.html");
        doc.hasfilename = 1;
        QCOMPARE(doc.ApplyFileType(), 0);
        QCOMPARE(doc.filetype, 1);
    }
    QCOMPARE(seam.seen().size(), size_t(1));
    QCOMPARE(seam.seen().front().caption, QStringLiteral("Tagsmith: Scheme Error"));
    QCOMPARE(seam.seen().front().instruction, QStringLiteral("Error with scheme."));
    QVERIFY(seam.seen().front().text.startsWith(
        QStringLiteral("A problem occurred assigning a color and/or syntax scheme. Are the schemes properly "
                       "installed? Reinstalling the application may help.\n\nMore info: ")));
}

void FileInfoTest::retypeOnSave()
{
    PointerArrayManagerW list;
    int captions = 0;
    QObject listener;
    QObject::connect(&windowNotifications(), &WindowNotifications::captionChanged, &listener,
                     [&](fileinfoclass*, int) { ++captions; });
    fileinfoclass doc(&list);
    doc.editdocument->setReadOnly(true);
    doc.SetStateFlags(docstate::RetypeOnSave, true);
    QVERIFY(doc.IsWritable());
    doc.ApplyFileType();
    QCOMPARE(doc.filetype, 7);
    doc.editdocument->insertText(0, QStringLiteral("a { }"));
    doc.filename = StrStoreW(dir_->filePath(QStringLiteral("styles.css")));
    doc.hasfilename = 1;
    captions = 0;
    QCOMPARE(doc.Save(), 0);
    QCOMPARE(doc.filetype, 11);
    QCOMPARE(doc.stateflags & docstate::RetypeOnSave, 0u);
    QVERIFY(captions >= 1);
    QCOMPARE(doc.CheckFileChanged(0), 0);
}

void FileInfoTest::newVersionTakesResultsHandle()
{
    FakeEngineScope scope;
    fileinfoclass older(nullptr);
    older.resulthandle = 31;
    older.sortorder = 0x1d;
    older.filetype = 11;
    fileinfoclass newer(nullptr);
    QCOMPARE(newer.TakeStateFrom(&older, 0), 0);
    QCOMPARE(newer.resulthandle, 31);
    QCOMPARE(older.resulthandle, -1);
    QCOMPARE(newer.sortorder, 0x1du);
    QCOMPARE(newer.filetype, 11);
    QVERIFY(scope.data.calls.isEmpty());  // the handle passed on, it was not freed

    fileinfoclass fresh(nullptr);
    QCOMPARE(fresh.TakeStateFrom(&newer, 2), 0);  // own results cleared: the handle stays with newer
    QCOMPARE(fresh.resulthandle, -1);
    QCOMPARE(newer.resulthandle, 31);
    newer.ClearResults(1);
    QCOMPARE(scope.data.calls, QStringList({"free 31"}));
}

void FileInfoTest::documentListQueries()
{
    PointerArrayManagerW list;
    PrepareDocumentList(list);
    auto* a = new fileinfoclass(&list);
    auto* b = new fileinfoclass(&list);
    list.addItem(a);
    list.addItem(b);
    a->filename = StrStoreW(u"/w/a.css");
    a->hasfilename = 1;
    b->editdocument->setText(QStringLiteral("<html>"));
    uint32_t refreshed = 0;
    QObject listener;
    QObject::connect(&windowNotifications(), &WindowNotifications::interfaceUpdateRequested, &listener,
                     [&](uint32_t flags) { refreshed = flags; });

    QCOMPARE(UpdateAllDocuments(&list, 0), false);
    QCOMPARE(a->filetype, 11);
    QCOMPARE(b->filetype, 1);
    QCOMPARE(refreshed, 0u);
    UpdateAllDocuments(&list, 2);
    QCOMPARE(refreshed, 0x4000000u);

    QCOMPARE(FindDocumentByEditDocument(&list, b->editdocument.get(), 1), b);
    QCOMPARE(FindDocumentByEditDocument(&list, b->editdocument.get(), 0), nullptr);
    QVERIFY(AreAllDocumentsSaved(&list));
    b->editdocument->insertText(0, QStringLiteral(" "));
    QVERIFY(!AreAllDocumentsSaved(&list));
    QVERIFY(IsEditDocumentEmpty(a->editdocument.get()));
    QVERIFY(!IsEditDocumentEmpty(b->editdocument.get()));
    QVERIFY(IsEditDocumentEmpty(nullptr));

    QVERIFY(a->HasFileOrUrl());
    a->SetStateFlags(docstate::NothingToReload, true);
    QVERIFY(!a->HasFileOrUrl());
    QVERIFY(!HasWebOrigin(a));
    QVERIFY(a->IsWritable());
    QVERIFY(b->IsHtmlOrPhp());
    QVERIFY(!a->IsHtmlOrPhp());
    list.clear(true);
}

void FileInfoTest::freeingDocumentLeavesViewsUsable()
{
    platform::EditDocument master;
    window_->master = &master;
    platform::EditView view;
    view.show();
    window_->detached = &view;
    auto doc = std::make_unique<fileinfoclass>(nullptr);
    doc->editdocument->setText(QStringLiteral("shown"));
    view.setEditDocument(doc->editdocument.get());
    doc.reset();
    QCOMPARE(view.editDocument(), &master);
    view.insertAtCaret(QStringLiteral("typed"));  // the view still works, on the master document
    QCOMPARE(master.text(), QStringLiteral("typed"));

    // The master document itself is never freed by a holder.
    std::unique_ptr<platform::EditDocument> holder(&master);
    FreeEditDocument(holder);
    QVERIFY(!holder);
    QCOMPARE(master.text(), QStringLiteral("typed"));
}

// --- the web request record -----------------------------------------------------------------------------

void FileInfoTest::webHeaders_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<int>("codepage");

    QTest::addRow("type and charset") << "text/html; charset=ISO-8859-2" << "text/html" << "ISO-8859-2" << 28592;
    QTest::addRow("quoted charset, more parameters") << " text/css ;Charset=\"utf-8\"; x=1" << "text/css" << "utf-8"
                                                    << 65001;
    QTest::addRow("charset then more") << "text/html; charset=windows-1250;q=1" << "text/html" << "windows-1250" << 1250;
    QTest::addRow("no parameters") << "  application/xhtml+xml  " << "application/xhtml+xml" << "" << -7;
    QTest::addRow("unknown charset") << "text/html; charset=x-unheard-of" << "text/html" << "x-unheard-of" << -7;
    QTest::addRow("underscore in the name") << "text/html; charset=Shift_JIS" << "text/html" << "Shift_JIS" << 932;
    // Passed whole to the engine, and an alias the code-page table knows.
    QTest::addRow("dots and colon kept in the name") << "text/plain;charset=ISO_8859-1:1987;q=1" << "text/plain"
                                                     << "ISO_8859-1:1987" << 28591;
}

void FileInfoTest::webHeaders()
{
    QFETCH(QString, header);
    QFETCH(QString, mime);
    QFETCH(QString, charset);
    QFETCH(int, codepage);

    fileinfoextraclass record;
    QCOMPARE(record.ParseHeaderValue(1, StrStoreW(header)), 0);
    QCOMPARE(record.ParseHeaderValue(2, StrStoreW(header)), 0);
    QCOMPARE(record.contenttype.toQString(), header);
    QCOMPARE(record.mimetype.toQString(), mime);
    QCOMPARE(record.charset.toQString(), charset);
    QCOMPARE(record.GetCharsetCodePage(-7), codepage);
}

// A charset name means one page wherever it is read: in the response header, in a <meta> element and in an
// XML declaration of the document (where the bytes agree; a page of 16 or 32 bits cannot be declared inside
// bytes read as ASCII, so there the document's own detection passes it over).
void FileInfoTest::charsetNamesMapAlikeInHeaderAndDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("codepage"); // -1: no page
    const std::pair<const char*, int> rows[] = {
        {"utf-8", 65001},        {"UTF-8", 65001},         {"utf8", 65001},          {"ISO-8859-2", 28592},
        {"iso-8859-2", 28592},   {"ISO_8859-2", 28592},    {"latin2", 28592},        {"windows-1250", 1250},
        {"Windows-1250", 1250},  {"cp1250", 1250},         {"windows-1254", 1254},   {"Shift_JIS", 932},
        {"shift-jis", 932},      {"us-ascii", 20127},      {"ISO-8859-1", 28591},    {"latin1", 28591},
        {"ISO_8859-1:1987", 28591}, {"iso-8859-8", 28598}, {"KOI8-R", 20866},        {"iso-8859-15", 28605},
        {"utf-16", 1201},        {"UTF-16LE", 1200},       {"utf-16be", 1201},       {"utf-32", 12001},
        {"x-nothing", -1},
    };
    for (const auto& [name, codepage] : rows)
        QTest::addRow("%s", name) << QString::fromLatin1(name) << codepage;
}

// A page that declares UTF-7 (or another encoding browsers refuse) is shown as the bytes it holds:
// "+ADw-script+AD4-" stays those letters and never becomes a script element in the editor, whatever
// says UTF-7: a <meta> element, an XML declaration, UTF-7's signature or the server's charset.
void FileInfoTest::pagesDeclaredInUtf7StayLiteral_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("servercharset");
    const QByteArray body = "<body>+ADw-script+AD4-alert(1)+ADw-/script+AD4-</body></html>";
    QTest::addRow("meta charset") << "<html><head><meta charset=\"utf-7\"></head>" + body << QString();
    QTest::addRow("meta http-equiv")
        << "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-7\"></head>" + body
        << QString();
    QTest::addRow("xml declaration") << "<?xml version=\"1.0\" encoding=\"utf-7\"?><html>" + body << QString();
    QTest::addRow("UTF-7 signature") << "+/v8-<html>" + body << QString();
    QTest::addRow("server charset") << "<html>" + body << QStringLiteral("utf-7");
    QTest::addRow("HZ in meta") << "<html><head><meta charset=\"hz-gb-2312\"></head>" + body << QString();
}

void FileInfoTest::pagesDeclaredInUtf7StayLiteral()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, servercharset);
    const QString path = dir_->filePath(QStringLiteral("utf7.html"));
    QVERIFY(writeAll(path, bytes));
    auto doc = std::make_unique<fileinfoclass>(nullptr);
    doc->filename = StrStoreW(path);
    doc->hasfilename = 1;
    doc->loadcodepage = 0;
    if (!servercharset.isEmpty()) {
        auto record = web(QStringLiteral("http://127.0.0.1/utf7.html"));
        record->charset = StrStoreW(servercharset);
        doc->SetWebData(record, 0);
        doc->hasfilename = 1;
        QVERIFY(doc->loadcodepage != platform::codepage::Utf7);
    }
    QCOMPARE(doc->LoadFromFile(doc->filename, 1), 0);
    const QString text = doc->editdocument->text();
    QVERIFY2(text.contains(QStringLiteral("+ADw-script+AD4-alert(1)+ADw-/script+AD4-")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("<script")));
    QVERIFY(doc->codepage != platform::codepage::Utf7 && doc->codepage != 52936);
    QCOMPARE(platform::isRefusedDeclaredCodePage(doc->codepage), false);
}

// A file that looks like UTF-8 (declared so, or with UTF-8 sequences before the fault) but is not valid
// UTF-8 opens as the ANSI page with a box that says so and names the line of the first bad byte; a plain
// legacy file, or valid UTF-8, opens without a word.
void FileInfoTest::invalidUtf8IsToldOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");  // 0: no box
    QTest::addRow("declared UTF-8, Latin-1 byte") << QByteArray("<meta charset=\"utf-8\">\r\n<p>\r\n<p>caf\xe9</p>") << 3;
    QTest::addRow("UTF-8 first, then a bad byte") << QByteArray("<p>\xc5\xbc\xc3\xb3\xc5\x82w</p>\r\n<p>\xff</p>") << 2;
    QTest::addRow("legacy Windows-1252") << QByteArray("<p>caf\xe9 cr\xe8me</p>") << 0;
    QTest::addRow("valid UTF-8") << QByteArray("<meta charset=\"utf-8\"><p>caf\xc3\xa9</p>") << 0;
}

void FileInfoTest::invalidUtf8IsToldOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    const QString path = dir_->filePath(QStringLiteral("maybe-utf8.html"));
    QVERIFY(writeAll(path, bytes));
    window_->keepboxes = true;
    auto doc = loaded(path, 0);
    window_->keepboxes = false;
    QCOMPARE(window_->boxes.size(), line ? 1 : 0);
    if (line) {
        QCOMPARE(doc->codepage, platform::ansiCodePage());
        const QStringList box = window_->boxes.first();
        const QString encoding = QString::fromUtf8(platform::findCodePage(doc->codepage)->displayName);
        QCOMPARE(box.at(0), QStringLiteral("\"%1\" is not valid UTF-8 (the first byte that is not is on line %2), so "
                                           "it was opened as %3.\n\nCheck its characters outside ASCII before you "
                                           "save it: a save writes them as %3. To read the file as another "
                                           "encoding, reload it with that encoding.")
                                .arg(path)
                                .arg(line)
                                .arg(encoding));
        QCOMPARE(box.at(1), QStringLiteral("Tagsmith: Invalid UTF-8"));
        QCOMPARE(box.at(2), QStringLiteral("The file is not valid UTF-8."));
        // Nothing lost: the bytes save back as they were.
        QCOMPARE(doc->SaveToFile(doc->filename, doc->loadcodepage, doc->loadbom, 0), 0);
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), bytes);
    }
}

void FileInfoTest::charsetNamesMapAlikeInHeaderAndDocument()
{
    QFETCH(QString, name);
    QFETCH(int, codepage);
    QVERIFY(platform::setAnsiCodePageOverride(874)); // an ANSI page that none of the names is
    const bool wide = codepage == 1200 || codepage == 1201 || codepage == 12000 || codepage == 12001;

    for (const QString& header : {QStringLiteral("text/html; charset=%1").arg(name),
                                  QStringLiteral("text/html; charset=\"%1\"").arg(name)}) {
        fileinfoextraclass record;
        record.ParseHeaderValue(2, StrStoreW(header));
        QCOMPARE(record.GetCharsetCodePage(-7), codepage < 0 ? -7 : codepage);
    }
    const int inDocument = codepage < 0 || wide ? 874 : codepage;
    const QByteArray latin = name.toLatin1();
    for (const QByteArray& bytes : {"<html><head><meta charset=\"" + latin + "\"></head><p>x</p>",
                                    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + latin + "\">",
                                    "<?xml version=\"1.0\" encoding='" + latin + "'?><a/>"}) {
        QCOMPARE(platform::detectFileCodePage(bytes).codePage, inDocument);
        // The edit document loads by the same detection.
        const QString path = dir_->filePath(QStringLiteral("declared.html"));
        QVERIFY(writeAll(path, bytes));
        platform::EditDocument document;
        QVERIFY(document.loadFromFile(path, 0));
        QCOMPARE(document.codePage(), inDocument);
    }
    QVERIFY(platform::setAnsiCodePageOverride(0));
}

void FileInfoTest::webRecordTextsAndCopies()
{
    fileinfoextraclass record;
    QVERIFY(record.useragent.toQString().startsWith(QStringLiteral("Tagsmith Lite")));
    record.url = StrStoreW(u"http://a.example/p#part");
    record.location = StrStoreW(u"http://old.example/");  // left from a copied record, not redirected
    record.username = StrStoreW(u"ann");
    record.password = StrStoreW(u"secret");
    record.charset = StrStoreW(u"utf-8");
    QCOMPARE(QString::fromUtf16(record.GetText(webtext::FinalAddress)), QStringLiteral("http://a.example/p#part"));
    record.flags |= webflag::Redirected;
    QCOMPARE(QString::fromUtf16(record.GetText(webtext::FinalAddress)), QStringLiteral("http://old.example/"));
    QCOMPARE(QString::fromUtf16(record.GetText(webtext::UserName)), QStringLiteral("ann"));
    QCOMPARE(record.GetText(0x200), nullptr);

    fileinfoextraclass copy;
    copy.charset = StrStoreW(u"keep");
    copy.Assign(record);
    QCOMPARE(copy.url.toQString(), record.url.toQString());
    QCOMPARE(copy.password.toQString(), QStringLiteral("secret"));
    QCOMPARE(copy.charset.toQString(), QStringLiteral("keep"));

    copy.ClearResponse();
    QCOMPARE(copy.flags & webflag::Redirected, 0);
    QVERIFY(copy.location.isEmpty() && copy.charset.isEmpty());
    QCOMPARE(copy.url.toQString(), record.url.toQString());
    QCOMPARE(GetFileTypeOfUrl(u"http://a.example/style.css?v=2"), 11);
}

QTEST_MAIN(FileInfoTest)
#include "test_fileinfo.moc"
