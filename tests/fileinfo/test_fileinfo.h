// The document tests' fixture (a program with the default parsers, a temporary folder and a window side for
// each case) and its helpers, shared by test_fileinfo.cpp (names, the web request record),
// test_fileinfo_saving.cpp (loading, saving, change checks, reloads) and test_fileinfo_types.cpp (file
// types, major-change copies, the engine's side, schemes).
#pragma once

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

inline QByteArray readAll(const QString& path) { return testsupport::FileBytes(path, "<unreadable>"); }
inline bool writeAll(const QString& path, const QByteArray& bytes) { return testsupport::WriteBytes(path, bytes); }

inline std::unique_ptr<fileinfoextraclass> web(const QString& url, const QString& location = QString(),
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
inline void replaceInList(PointerArrayManagerW& list, fileinfoclass* old, fileinfoclass* now)
{
    const int32_t at = list.indexOfItem(old);
    QVERIFY(at >= 0);
    QVERIFY(list.removeAt(at, false));
    QVERIFY(list.insertItem(now, at) >= 0);
}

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
