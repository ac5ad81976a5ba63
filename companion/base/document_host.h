// What the document files need of the window that shows the documents: the tabs and their records, the
// texts in the editor, the page that shows the code, and the flags that keep an opening and a
// changed-on-disk question from running into each other. The main window implements it; files_man
// opens, saves and checks documents through it alone.
#pragma once

#include <QString>

class QWidget;

namespace platform {
class EditView;
}

namespace mirex {

class TMirexDocument;

class TDocumentHost {
public:
    virtual ~TDocumentHost() = default;

    // One document per tab; index = tab position.
    virtual int DocumentCount() const = 0;
    virtual TMirexDocument* Document(int tab) const = 0;
    virtual TMirexDocument* ActiveDocument() const = 0;
    // The active tab's index (-1 while there is none).
    virtual int ActiveTab() const = 0;
    // Adds an empty untitled document in a new tab (not activated) and returns its index.
    virtual int AddDocumentTab() = 0;
    virtual void ActivateTab(int tab) = 0;
    // Closes a tab without asking.
    virtual void RemoveDocumentTab(int tab) = 0;
    virtual void RepaintTabs() = 0;
    // Puts the editor's state into the active record.
    virtual void SyncActiveDocument() = 0;
    virtual QString DocumentText(int tab) const = 0;
    virtual void SetDocumentText(int tab, const QString& text) = 0;
    virtual void SetDocumentSaved(int tab) = 0;
    virtual void SetDocumentLanguage(int tab, const QString& language) = 0;

    // The window the document questions and error boxes stand over.
    virtual QWidget* DocumentWindow() = 0;
    // The one editor that shows the active document.
    virtual platform::EditView* DocumentEditor() const = 0;
    // Turns to the code page when the preview is showing.
    virtual void ShowCodePage() = 0;
    // The extension new documents get (".html" until a document says otherwise).
    virtual QString& NewDocumentExt() = 0;
    // 99 while a document is being opened, else 0.
    virtual int& OpeningTag() = 0;

    virtual void BringToFront() = 0;
    // The Save command on the active document (asks for a name when it has none).
    virtual void actSaveFileExecute() = 0;
    virtual void RefreshRecentActions() = 0;

    // The file changed on disk question is showing.
    bool ChangeQuestionShowing = false;
};

} // namespace mirex
