// The find and replace dialog: the text to search (and the replacement), the option set, direction,
// scope and origin. It only collects the choice; the window's search commands carry it out. Run through
// the dialog seam (source "TFindReplaceDialog"), so a test fills it and presses its buttons.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Bytes of the search settings kept for the run and in "EditorSearchDlgOptions".
namespace searchbyte {
inline constexpr size_t Options = 0;    // searchengine option bits
inline constexpr size_t Direction = 1;  // 0 forward, 1 backward
inline constexpr size_t Scope = 2;      // 0 the whole text, 1 the selection
inline constexpr size_t Origin = 3;     // 0 from the caret, 1 the whole scope
} // namespace searchbyte

class TFindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    enum class Action { None, Find, Replace, ReplaceAll };

    // replace: the dialog also asks for the replacement and offers Replace and Replace All.
    TFindReplaceDialog(QWidget* owner, const QString& title, bool replace);

    void SetHistory(const QStringList& findtexts, const QStringList& replacetexts);
    void SetSearchText(const QString& text);
    void SetReplaceText(const QString& text);
    void SetOptions(const std::array<uint8_t, 4>& options);
    // The scope choice "Selected text" is offered only with a selection.
    void SetHasSelection(bool selection);

    QString SearchText() const;
    QString ReplaceText() const;
    std::array<uint8_t, 4> Options() const;
    Action ChosenAction() const { return chosen; }

    QComboBox* FindCombo = nullptr;
    QComboBox* ReplaceCombo = nullptr;
    QCheckBox* CaseCheck = nullptr;
    QCheckBox* WholeWordsCheck = nullptr;
    QCheckBox* RegexCheck = nullptr;
    QCheckBox* PromptCheck = nullptr;
    QCheckBox* WrapCheck = nullptr;
    QRadioButton* ForwardRadio = nullptr;
    QRadioButton* BackwardRadio = nullptr;
    QRadioButton* GlobalRadio = nullptr;
    QRadioButton* SelectionRadio = nullptr;
    QRadioButton* FromCursorRadio = nullptr;
    QRadioButton* EntireScopeRadio = nullptr;
    QPushButton* FindBtn = nullptr;
    QPushButton* ReplaceBtn = nullptr;
    QPushButton* ReplaceAllBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void Choose(Action action);
    void UpdateButtons();

    bool replacing = false;
    uint8_t otherbits = 0;  // option bits the dialog shows no box for
    Action chosen = Action::None;
};
