// The main window's commands on documents, the preview page, HTML Tidy and its results panel, the
// external programs and the insert actions, installed onto TfrmMain's action list and menus. The
// window holds one TMainCommands as a member (TfrmMain::Commands); its update handlers run on a timer,
// not on every idle moment.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QSplitter;
class QTimer;

namespace mirex {

class TfrmMain;
class ResultsPanel;
class TPreviewPage;
class TInsertActions;
struct TExtBrowser;

class TMainCommands : public QObject {
    Q_OBJECT
public:
    // Update handlers run this often (and right after a command).

    explicit TMainCommands(TfrmMain &form);
    ~TMainCommands() override;

    ResultsPanel *pnValidator() const { return pnValidator_; }
    TPreviewPage *PreviewPage() const { return preview_; }
    TInsertActions *InsertActions() const { return inserts_.get(); }

    // Commands, named as the window's handlers.
    void NewFromTemplate(int number);
    void tplUSERExecute();
    void actReOpenExecute();
    void actSaveFileAsExecute();
    void actSaveAllFilesExecute();
    void actSaveAsProjectExecute();
    void actSetCodePageExecute();
    void actPrintDocExecute();
    void ValidateWithTidy();
    void actShowResultsExecute();
    void actSaveResultsExecute();
    void actShowInIntExecute();
    void actShowInExtExecute();
    void actShowCodeExecute();
    void actToggleViewExecute();
    void usSetServerPathExecute();
    void BrowserProgramExecute(int slot);
    void ResultsProgramExecute(int slot);

    // One entry for the internal preview and the external programs.
    void PreviewDocument(const QString &FileName, bool Internal, bool FromFile, int Slot);
    // Shows the document line that a results line names.
    void GoToResultLine(const QString &DocumentName, const QString &Line);
    // Converts the active document between code pages (source 255: undetermined).
    void ConvertDocumentCodePage(uint8_t source, uint8_t target, bool changeDeclaration);

    // Takes over what the configuration says (the results panel, the server);
    // the window calls it once its configuration has been read.
    void ApplyConfiguration();

    // Runs every update handler now.
    // Every command state; UpdateCommandStates leaves out those that look at files on disk.
    void UpdateActions();
    void UpdateCommandStates();
    void UpdateFileStates();

private:
    void CreateActions();
    void CreatePanels();
    void RunExternalProgram(const TExtBrowser &program, const QString &address, const QString &fileRunOn,
                            bool fromResults);
    bool SaveFirstIfWanted();
    void onPageChanged(int index);
    void ApplyResultsHeight();

    TfrmMain &form_;
    bool tidyFound_ = false;
    ResultsPanel *pnValidator_ = nullptr; // owned by the code page
    QSplitter *splitter_ = nullptr;        // editor above, results panel below
    TPreviewPage *preview_ = nullptr;     // owned by the preview page
    std::unique_ptr<TInsertActions> inserts_;
    int resultsHeight_ = 200;
    int shownPage_ = 0;
    bool pageGuard_ = false;
    bool previewBusy_ = false; // a preview is being started (its boxes run their own event loop)
};

} // namespace mirex
