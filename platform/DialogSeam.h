// The one test seam of every box of both programs and the engine: message boxes, questions, input,
// file, colour and font dialogs and the programs' own modal dialogs. Each is described as a
// DialogRequest and offered to the seam first (StandardDialogs.h does that for every kind); in a test,
// scripted answers come back and no window is shown, and a box that the script did not expect fails
// the test at once. Nothing ever blocks under test.
//
// Scripted mode is switched on only by a test: by installing a ScriptedDialogs, or by the test runner
// setting QUORIN_SCRIPTED_DIALOGS=1 in the environment of the tests and of the programs they start.
// Which Qt platform runs does not matter: a program started offscreen by hand shows its boxes for real.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// Button ids, those of the plain Windows message box.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// What a dialog layer is about to show.
struct DialogRequest {
    QString source;       // which layer asks: "TaskMessageBox", "TaskInputBox", "PlainMessageBox", "mirex2", ...
    QString caption;      // window title
    QString instruction;  // main instruction (may be empty)
    QString text;         // content
    QString footer;
    QString expandedText;
    QString verificationText; // caption of the check box, empty when none
    bool verificationChecked = false;
    uint32_t type = 0;        // the message-box type word as the caller gave it
    int icon = 0;             // 0 none, 0x10 error, 0x20 question, 0x30 warning, 0x40 information
    std::vector<std::pair<int, QString>> buttons; // id and caption in the order shown
    int defaultButton = -1;
    bool escapeAllowed = false;
    int escapeResult = IDCANCEL;   // the answer that Escape (or closing the window) gives
    int inputType = -1;            // -1 no input field
    QString inputText;
    QStringList inputItems;        // choices of a list input
    QPointer<QWidget> dialog;      // the real dialog the layer built (not shown), for tests that drive it

    bool hasButton(int id) const;
    QString describe() const; // one readable block, for failure messages
};

struct DialogAnswer {
    int button = IDOK;
    std::optional<bool> verificationChecked;
    // The text typed; for file dialogs the names chosen, one a line.
    std::optional<QString> inputText;
};

class DialogSeam {
public:
    // The environment variable by which the test runner switches scripted mode on ("1").
    static constexpr const char* kScriptedVariable = "QUORIN_SCRIPTED_DIALOGS";

    // Called by a dialog layer before it shows anything. An answer means: show nothing, return it.
    // std::nullopt means: no test is running, show the box for real (on a platform without a screen
    // a line on standard error says which box waits for an answer nobody can give).
    // Under test without a script (or past its end) the box is unexpected and the test fails at once.
    static std::optional<DialogAnswer> intercept(DialogRequest& request);

    // True when a script is installed or the test runner switched scripted mode on.
    static bool underTest();
};

// Installs scripted answers for its lifetime (nested scripts replace the outer one until they go). The
// script is seen by every copy of the seam in the process, the engine library's included.
// Each box takes the next step in order. A step may check the box before answering; a failed check,
// a box with no step left, or steps left unused when the script goes, call the failure handler, which by
// default ends the process with a message that names the box.
class ScriptedDialogs {
public:
    using Check = std::function<bool(const DialogRequest&)>;
    using Driver = std::function<DialogAnswer(DialogRequest&)>;
    using FailureHandler = std::function<void(const QString& why)>;

    ScriptedDialogs();
    explicit ScriptedDialogs(FailureHandler onFailure);
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Answers the next box with a button id.
    ScriptedDialogs& answer(int button);
    ScriptedDialogs& answer(DialogAnswer a);
    // Answers the next box when its text, instruction or caption contains the given text.
    ScriptedDialogs& answerIf(const QString& contains, int button);
    ScriptedDialogs& answerIf(Check check, DialogAnswer a, QString what = QString());
    // Lets the test look at the request (and the real dialog in request.dialog) and choose the answer.
    ScriptedDialogs& drive(Driver driver);

    // Every box seen so far, in order.
    const std::vector<DialogRequest>& seen() const { return m_seen; }
    int remaining() const { return int(m_steps.size()); }
    // The failure handler is also called from the destructor when steps are left; this checks early.
    bool allUsed() const { return m_steps.empty(); }

private:
    friend class DialogSeam;
    struct Step {
        Check check;
        Driver driver;
        DialogAnswer answer;
        QString what;
    };
    std::optional<DialogAnswer> take(DialogRequest& r);
    void failed(const QString& why);

    std::deque<Step> m_steps;
    std::vector<DialogRequest> m_seen;
    FailureHandler m_onFailure;
    ScriptedDialogs* m_outer = nullptr;
};

} // namespace platform
