// Search and replace across the open documents: the lines where a text is found or replaced, as pure
// functions on one document's text over the one search core (text_search), and the dialog that picks
// the text, the options and the documents. The run itself is the window's (doc_dialogs).
#pragma once

#include "text_search.h"

#include "EditDocument.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace mirex {

// The 1-based lines on which matches start, each line once, in order.
std::vector<int> FoundLines(const QString& text, const TSearchPattern& pattern);

// Every match replaced: the ranges for the document (one undoable edit), and the 1-based line of the
// result text on which each replacement starts, each line once.
struct TReplacePlan {
    std::vector<platform::EditDocument::Replacement> Ranges;
    std::vector<int> Lines;
};
// `keep` may refuse single matches (the confirmation of each change); by default all are replaced.
TReplacePlan PlanReplacements(const QString& text, const TSearchPattern& pattern, const QString& replacement,
                              const std::function<bool(const TSearchMatch&)>& keep = {});

// The same over an edit document's text. A plain search runs over the document's own bytes, with no
// UTF-16 copy of the text; anything else reads the text first.
std::vector<int> FoundLines(const platform::EditDocument& document, const TSearchPattern& pattern);
TReplacePlan PlanReplacements(const platform::EditDocument& document, const TSearchPattern& pattern,
                              const QString& replacement, const std::function<bool(const TSearchMatch&)>& keep = {});

// The run's options as the dialog gives them: whole words only while that box is enabled.
struct TSearchExRequest {
    QString Text;
    QString Replacement;
    bool Replace = false;
    bool ConfirmEvery = false;
    TSearchOptions Options;
    QStringList Files; // the ticked documents' names, in list order
};

class TfrmSearchEx : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearchEx(QWidget* parent = nullptr);

    // Rebuilds the file list when it differs from `names` (in number, or any name ignoring case); each
    // entry ticked as " Domyślnie zaznaczaj" says. An unchanged list keeps its ticks.
    void RefreshFileList(const QStringList& names);
    QStringList CheckedFiles() const;
    // Which entries are ticked, by position in the list.
    std::vector<bool> CheckedRows() const;
    TSearchExRequest Request() const;

    // 0 idle, 99 running, 1 searching one document.
    int RunState = 0;

    QTabWidget* pcPages = nullptr;
    QListWidget* clbFiles = nullptr;
    QCheckBox* chbDefaultChecked = nullptr;
    QPlainTextEdit* memSrchText = nullptr;
    QPlainTextEdit* memRepText = nullptr;
    QCheckBox* chbReplace = nullptr;
    QCheckBox* chbIgnoreCase = nullptr; // ticked: the letter case must match
    QCheckBox* chbWholeWords = nullptr;
    QCheckBox* chbRegEx = nullptr;
    QCheckBox* chbConfirmEvery = nullptr;
    QPushButton* btnRun = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateControls();
    // A click on the text of the entry that was already current toggles its tick.
    QListWidgetItem* pressedItem_ = nullptr;
    bool pressedWasCurrent_ = false;
    Qt::CheckState pressedState_ = Qt::Unchecked;
};

} // namespace mirex
