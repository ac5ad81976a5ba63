// The window's commands over its document dialogs: the meta-section editor (insMeta), the replacement
// lists (usSwaps) and the search across documents (srAdvSearch) with its run over the ticked documents.
// Each dialog is made on first use and kept.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

namespace mirex {

class TfrmMain;
class TfrmMeta;
class TfrmSearchEx;
class TfrmSwap;
struct TSearchExRequest;

class TDocumentDialogs : public QObject {
    Q_OBJECT
public:
    explicit TDocumentDialogs(TfrmMain& form);

    void insMetaExecute();
    void usSwapsExecute();
    void srAdvSearchExecute();
    // Searches (or replaces in) the documents of the ticked rows, in tab order, and lists the lines in
    // the results panel. Documents closed meanwhile are skipped.
    void RunSearchEx(const TSearchExRequest& request, const std::vector<bool>& tickedTabs);
    // The configuration was read: the meta editor's action shows as the options say.
    void ApplyConfiguration();

    TfrmMeta* MetaDialog() const;
    TfrmSwap* SwapDialog() const;
    TfrmSearchEx* SearchDialog() const;
    // The document names of the file list, in tab order.
    QStringList DocumentNames() const;

private:
    TfrmMain& form_;
    QPointer<TfrmMeta> meta_;
    QPointer<TfrmSwap> swap_;
    QPointer<TfrmSearchEx> search_;
};

// Makes the commands (a child of the window) and their actions and menu entries.
TDocumentDialogs* InstallDocumentDialogs(TfrmMain& form);
TDocumentDialogs* DocumentDialogsOf(const TfrmMain& form);

} // namespace mirex
