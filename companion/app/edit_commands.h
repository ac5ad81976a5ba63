// The main window's commands inside the active document: clipboard and undo states, case, sorting,
// white space, tags and attributes, dates and files, lines and delimiters, comments, indentation,
// folding, zoom, wrapping, bookmarks, go to line, find and replace; the closing of tags while typing,
// the middle-button selection, the call tips and the status bar. The window holds one TEditCommands
// (TfrmMain::EditCommands); the commands are rows of the window's action table, connected here.
#pragma once

#include "call_tips.h"
#include "text_search.h"
#include "EditDocument.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTimer;

namespace mirex {

class TfrmMain;

// The find and replace window: modeless, one per main window.
class TfrmFindReplace;

class TEditCommands : public QObject {
    Q_OBJECT
public:
    // Enabled states and the status bar are refreshed this often (and after every command).

    explicit TEditCommands(TfrmMain& form);
    ~TEditCommands() override;

    // After the configuration was read: the editor's own bindings of the window's keys go, a key shared
    // by several actions stays with the first in menu order, and the view options take effect.
    void ApplyConfiguration();

    // --- text tools on the active editor -----------------------------------------------------------
    void ChangeTextCase(int kind);
    void ChangeTagCase(bool upper);
    void SortLines(bool ascending);
    void DeleteSpaces();
    void DeleteEmptyLines();
    void DeleteWhiteSpaces();
    void RemovePolishLetters();
    void StripTags();
    void StripAttributes(bool keepListed);
    void JoinParagraphs();
    void SetMaxLineLength();
    void SelectBetweenDelimiters(const QString& delimiters, bool inclusive);

    // --- other commands -------------------------------------------------------------------------------
    void InsertDateTime();
    void InsertFile();
    void InsertFilePath();
    void SelectCurrentLine();
    void ShowCallTip();
    void ToggleComment();
    void ToggleBlockComment();
    void GoToLine();
    void ShowSearch(bool replace);
    // Repeats the last search: in the stored direction, or the other one.
    void SearchAgain(bool opposite);
    // One search from the caret with the dialog's text and options; false when nothing was found (the
    // end-of-search box was shown) or the expression is bad (its error was shown).
    // A long one can be cancelled from its notice (or Escape): then it selects nothing, shows no box and
    // SearchCancelled() is true until the next search. One runs at a time: a find asked for meanwhile
    // does nothing.
    bool FindNext(const QString& text, const TSearchOptions& options, bool backwards);
    bool SearchCancelled() const { return cancelled_; }
    // Replaces the selection when it is a match, then finds the next one.
    bool ReplaceNext(const QString& text, const QString& replacement, const TSearchOptions& options, bool backwards);
    // Replaces every match (in the selection when `selectionOnly`) as one undo step; the number replaced.
    int ReplaceAll(const QString& text, const QString& replacement, const TSearchOptions& options, bool selectionOnly);

    // What the search across documents sets while it collects lines: 0 interactive, 88 found lines,
    // 99 replaced lines.
    int SearchTag = 0;
    // Called when a search reaches its end (the search across documents resets itself there).
    std::function<void()> SearchFinished = [] {};

    // The idle refresh: enabled and ticked states, the caption and the status bar.
    void UpdateActions();
    void UpdateStatusBar();

    TCallTips& CallTips() { return tips_; }
    TfrmFindReplace* FindDialog() const { return find_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    // The tool on the selection (nothing without one), on the selection or else everything, or on the
    // whole text; each one undo step.
    void onSelection(const std::function<QString(const QString&)>& tool);
    void onSelectionElseAll(const std::function<QString(const QString&)>& tool);
    void onWholeText(const std::function<QString(const QString&)>& tool);
    bool editable() const;
    bool readOnly() const;
    bool handleKeyPress(QKeyEvent* e);
    // With call tips on: the parameter opener typed right after a word that has tips shows them once the
    // character is in.
    void offerCallTipWhileTyping(QChar typed);
    void showCallTips(const QString& word, int64_t at);
    // Closes ( [ { " ' as they are typed; false when the key is left to the editor.
    bool autoClosePair(QKeyEvent* e, QChar typed);
    void addResultLine();
    void notFound();
    // The document's text for the search core, kept while it is unchanged.
    const searchengine::Subject& searchedText(const platform::EditDocument& document);
    // A search beside the window (a notice past a moment, Escape cancels); none when it was cancelled
    // or the text changed meanwhile (the status bar says which).
    // Styles a far match's surroundings before it shows, the window answering; false when stopped.
    bool styledForMatch(const platform::EditDocument& document, qsizetype offset, int shownForMs);
    std::optional<TSearchMatch> findAnswering(const TSearchPattern& pattern, const platform::EditDocument& document,
                                              qsizetype from, bool backwards);

    TfrmMain& form_;
    TCallTips tips_;
    QPointer<TfrmFindReplace> find_;
    QString lastText_;
    // The text of the document searched last, kept while it is unchanged: Find Next on a big page would
    // otherwise read and check all of it again at every step.
    QPointer<const platform::EditDocument> searched_;
    uint64_t searchedVersion_ = 0;
    searchengine::Subject searchedText_;
    bool searching_ = false;
    bool cancelled_ = false;
    QString lastReplacement_;
    bool showWhiteSpace_ = false;
    // Offset of the opening character of the pair typed last (-1: none), for Backspace right after it.
    int64_t pairOpenedAt_ = -1;
};

// Not modal: the user searches and edits in turn. Enter runs "Znajdź", Escape hides it.
class TfrmFindReplace : public QDialog {
    Q_OBJECT
public:
    TfrmFindReplace(TEditCommands& commands, QWidget* parent);

    // Shows the find (false) or the find-and-replace (true) form with a search text.
    void Open(bool replace, const QString& text);
    TSearchOptions Options() const;
    bool Backwards() const;
    // The options back into [Search].
    void StoreOptions() const;

    QComboBox* cbFind = nullptr;
    QLineEdit* edReplace = nullptr;
    QCheckBox* chbCase = nullptr;
    QCheckBox* chbWholeWords = nullptr;
    QCheckBox* chbRegExp = nullptr;
    QCheckBox* chbBackwards = nullptr;
    QCheckBox* chbFromCaret = nullptr;
    QCheckBox* chbSelectionOnly = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnReplaceAll = nullptr;

private:
    TEditCommands& commands_;
    QWidget* replaceRow_ = nullptr;
    bool firstSearch_ = true;
};

} // namespace mirex
