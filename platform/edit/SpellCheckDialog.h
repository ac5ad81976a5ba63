// Checking the spelling of an edit view in a dialog: each unknown word is selected in the view and shown
// in its line, with suggestions, to be changed (once or everywhere), ignored (once or for the session),
// added to the user's dictionary, or the check cancelled. What is text and what is markup is the word
// parser's; replacing goes through the view, so each change is one undoable edit.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace platform {

class EditView;
class SpellChecker;

class SpellCheckDialog : public QDialog {
    Q_OBJECT
public:
    enum class Action { Cancel, Ignore, IgnoreAll, Add, Change, ChangeAll };

    explicit SpellCheckDialog(QWidget *parent = nullptr);

    // Shows a word, the line it stands in (and where in it) and the suggestions.
    void showWord(const QString &word, const QString &line, int column, const QStringList &suggestions);
    QString word() const { return word_; }
    // The text the word is to be changed to (the chosen suggestion or what the user typed).
    QString replacement() const;
    Action action() const { return action_; }

    QLabel *ContextLabel = nullptr;
    QLineEdit *ChangeToEdit = nullptr;
    QListWidget *SuggestionsList = nullptr;
    QPushButton *IgnoreBtn = nullptr;
    QPushButton *IgnoreAllBtn = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *ChangeBtn = nullptr;
    QPushButton *ChangeAllBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    void finish(Action action);
    QString word_;
    Action action_ = Action::Cancel;
};

// One check of one view.
class SpellCheckRun {
public:
    enum class Mode {
        Selection, // the selected text only
        Smart,     // the whole text, from the word at the caret to the end, then from the start
    };
    struct Result {
        bool cancelled = false;
        int words = 0;   // words looked at
        int changed = 0; // words replaced
    };

    SpellCheckRun(SpellChecker &checker, EditView &view);
    // Runs the check, showing the dialog (through the dialog seam, source "SpellCheckDialog") for each
    // unknown word. The dialog is made once per run, with `parent` as its parent.
    Result run(Mode mode, QWidget *parent);
    // Ends a run from outside (the next word is not shown; the run reports cancelled).
    void endCheck() { ended_ = true; }
    bool isChecking() const { return checking_; }

private:
    SpellChecker &checker_;
    QPointer<EditView> view_;
    bool checking_ = false;
    bool ended_ = false;
};

}  // namespace platform
