// The progress and log window of one open-from-the-web transfer (the class keeps the name of the update
// check it was first made for; only the web transfer uses it now). It shows a moving bar, the bytes
// received and every line the HTTP client reports, and offers Cancel while the transfer runs and Close
// afterwards. A closed window is not freed at once: it goes to the run-time state's deferred list.
#pragma once

#include <QDialog>

#include <cstdint>

class PointerArrayManagerW;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class fileinfoextraclass;
namespace platform {
class EditDocument;
class EditView;
}

// flags4 bits the window reads.
inline constexpr uint32_t kProgressAutoClose = 0x8;        // close automatically when done
inline constexpr uint32_t kProgressKeepOnTop = 0x200000;   // the initial keep-on-top state

// The log view's look: read-only, a fixed-pitch font, the line-number bar and the caret line, Tab moving
// the focus on; then the window's common edit-view setup (kind editviewkind::Progress: tab width and
// the editor's colours).
void SetupProgressEditView(platform::EditView* view);

class TUpdateCheckForm : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateCheckForm(QWidget* owner);
    ~TUpdateCheckForm() override;

    void AddLogLine(const QString& text);
    // The bytes received so far and, when known, of how many.
    void ShowBytes(qint64 received, qint64 total);
    void SetDoneState();
    void CompleteOperation();
    void LoadAutoCloseOption();
    void SavePlacement();

    void FormShow();
    void FormActivate();
    void CancelBtnClick();
    void CloseBtnClick();
    void AutoCloseCheckBoxClick();
    void KeepOnTopCheckBoxClick();

    // The log as plain lines (tests, and the window's own copy command).
    QString LogText() const;
    bool IsDone() const { return donestate != 0; }
    bool HandedOver() const { return handedover; }

    QLabel* MainLabel = nullptr;
    QProgressBar* AdvProgressBar1 = nullptr;
    QLabel* BytesLabel = nullptr;
    platform::EditView* ProgressEdit = nullptr;
    platform::EditDocument* ProgressEditDocument = nullptr;
    QWidget* BottomPanel = nullptr;
    QCheckBox* AutoCloseCheckBox = nullptr;
    QCheckBox* KeepOnTopCheckBox = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    PointerArrayManagerW* deferredlist = nullptr;
    fileinfoextraclass* request = nullptr;  // cleared by the record when it goes first
    uint8_t donestate = 0;
    uint8_t keepontop = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void reject() override;

private:
    bool Synchronous() const;
    // The window's text area is what is kept and put back: its frame's position is known only once the
    // window manager has framed it, and one mixed with the other moves the window on each open.
    void RestorePlacement();
    // Moves the window so that its frame lies whole on the screen's work area.
    void KeepWholeOnScreen();
    bool handedover = false;
};
