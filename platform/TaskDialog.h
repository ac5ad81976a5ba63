// A task dialog on Qt: main instruction, content, expandable text, footer with icon, common and custom
// buttons (optionally as command links), radio buttons, a verification check box, a marquee progress bar
// and an input field. Texts are plain; with links allowed, only <a href="..."> links to http, https and
// mailto become live, everything else shows as typed. Every showing goes through the dialog seam.
#pragma once

#include "DialogSeam.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace platform {

// Footer icons, in the order of the Windows task dialog.
constexpr int TD_ICON_NONE = 0;
constexpr int TD_ICON_WARNING = 1;
constexpr int TD_ICON_QUESTION = 2;
constexpr int TD_ICON_ERROR = 3;
constexpr int TD_ICON_INFORMATION = 4;

// The message-box type word: buttons in the low four bits, the icon in 0xF0, the default button in
// 0x300, and the foreground request.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
constexpr uint32_t MB_CANCELTRYCONTINUE = 0x6;
constexpr uint32_t MB_TYPEMASK = 0xF;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_ICONMASK = 0xF0;
// Earlier spellings of the icon bits, kept for the code already written with them.
constexpr int MB_ICON_ERROR = MB_ICONERROR;
constexpr int MB_ICON_QUESTION = MB_ICONQUESTION;
constexpr int MB_ICON_WARNING = MB_ICONWARNING;
constexpr int MB_ICON_INFORMATION = MB_ICONINFORMATION;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;
constexpr uint32_t MB_SETFOREGROUND = 0x10000;

// Input field kinds.
constexpr int TD_INPUT_NONE = -1;
constexpr int TD_INPUT_EDIT = 0;
constexpr int TD_INPUT_MEMO = 1;
constexpr int TD_INPUT_EDIT_COMBO = 2;
constexpr int TD_INPUT_LIST_COMBO = 3;
constexpr int TD_INPUT_DATE = 4;
constexpr int TD_INPUT_CUSTOM = 5; // no control of its own here: shown as an edit field

struct TaskDialogModel {
    QString title;
    QString instruction;
    QString content;
    QString expandedText;
    QString expandLabel = QStringLiteral("More...");   // shown while the extra text is hidden
    QString collapseLabel = QStringLiteral("Less..."); // shown while it is visible
    QString footer;
    QString verificationText;
    int mainIcon = 0;   // MB_ICON_*
    int footerIcon = 0; // TD_ICON_*
    bool hyperlinks = false;
    bool commandLinks = false; // custom buttons as command links
    bool progressMarquee = false;
    bool verificationChecked = false;
    bool allowCancel = false;  // Escape and the close button give escapeResult
    int escapeResult = IDCANCEL;
    std::vector<std::pair<int, QString>> commonButtons; // ids IDOK.. with captions, in the order shown
    std::vector<std::pair<int, QString>> customButtons; // ids 100 and up
    std::vector<std::pair<int, QString>> radioButtons;
    int defaultButton = -1;
    int defaultRadio = -1;
    int inputType = TD_INPUT_NONE;
    QString inputText;
    QStringList inputItems;
};

struct TaskDialogResult {
    int button = IDCANCEL;
    bool verificationChecked = false;
    int radio = -1;
    QString inputText;
};

// The standard captions of the common buttons.
QString commonButtonCaption(int id);

// Plain text for a label: escaped, line breaks kept; with links, well-formed <a href="...">text</a> whose
// address is http, https or mailto become links and nothing else does.
QString taskDialogRichText(const QString& plain, bool links);
// Whether a link of the dialog may be opened (http, https, mailto).
bool isAllowedDialogLink(const QString& url);

class TaskDialog : public QDialog {
    Q_OBJECT
public:
    explicit TaskDialog(const TaskDialogModel& model, QWidget* parent = nullptr);

    // The button with the id (common or custom), for tests and default handling.
    QAbstractButton* button(int id) const;
    QCheckBox* verificationBox() const { return m_verify; }
    QAbstractButton* expandButton() const;
    bool isExpanded() const;
    TaskDialogResult outcome() const;
    const TaskDialogModel& model() const { return m_model; }

    void reject() override; // Escape and the close button, allowed only where the model says

signals:
    void verificationToggled(bool checked);
    void linkClicked(const QString& url);

private:
    void fitWidthToTexts();
    QLabel* textLabel(const QString& text, const char* name);
    void finish(int id);
    void openLink(const QString& url);

    TaskDialogModel m_model;
    std::vector<std::pair<int, QAbstractButton*>> m_buttons;
    QCheckBox* m_verify = nullptr;
    QPushButton* m_expand = nullptr;
    QLabel* m_expanded = nullptr;
    QButtonGroup* m_radios = nullptr;
    QWidget* m_input = nullptr;
    int m_chosen = -1;
};

// Whether a task dialog can be made here: a widget application runs, and no test has switched it off.
bool taskDialogAvailable();
// Tests of the fallback path make the task dialog unavailable for a while.
void setTaskDialogAvailableForTesting(bool available);

// Builds the dialog, asks the seam (source names the layer, type is the caller's type word) and shows it
// modally when no test answers. The answer is the id of the button chosen.
// prepare, when given, sees the dialog before it is offered to the seam or shown (to connect handlers).
TaskDialogResult runTaskDialog(const TaskDialogModel& model, QWidget* parent, const QString& source, uint32_t type,
                               const std::function<void(TaskDialog&)>& prepare = {});

// The plain message box: caption, text, a type word of MB_ flags; through the seam too.
// Runs a real modal box above every window of the program, windows that stay on top included, and gives
// it the keyboard once it shows; returns what QDialog::exec() returns. Every box of the dialog layer
// comes up through here.
int execAboveProgram(QDialog* dialog);

int runPlainMessageBox(QWidget* parent, const QString& text, const QString& caption, uint32_t type,
                       const QString& source = QStringLiteral("PlainMessageBox"));

} // namespace platform
