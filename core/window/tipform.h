// The tip window: one text shown once with "Do not show this again" (ShowTipOnce), or the tip of the day,
// one tip of a table at a time with Previous and Next and "Show tips at startup". At most one exists; the
// program-wide pointer KvexTipForm holds it. The window's placement is shared by every tip window.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TKvexTipForm : public QDialog {
    Q_OBJECT
public:
    explicit TKvexTipForm(QWidget* owner);
    ~TKvexTipForm() override;

    // Puts a text (lines split at any line break) into the text box, scrolled to the top.
    void SetTipText(const QString& text);
    // Single-text mode (no tips): Previous and Next hidden, the box "Do not show this again" unchecked.
    // Tips mode: counts the tips, brings the index into range, advances to the next tip, shows the
    // buttons and captions the box "Show tips at startup", checked from showatstartup.
    void SetupTips();
    void ShowNextTip();
    void ShowPreviousTip();
    void ShowTip();
    // The placement; in tips mode also the start-up box's state, the index and the start-up bit.
    void SaveTipState();

    bool TipsMode() const { return hastips; }

    // The tip table (tips mode), ending before its first empty text; empty in single-text mode.
    QStringList tips;
    bool hastips = false;
    int tipindex = 0;
    uint8_t showatstartup = 1;
    int tipcount = 0;

    QLabel* TipImage = nullptr;
    QLabel* RzLabel1 = nullptr;
    QPlainTextEdit* TipTextBox = nullptr;
    QCheckBox* NotAgainCheckBox = nullptr;
    QPushButton* PreviousTipButton = nullptr;
    QPushButton* NextTipButton = nullptr;
    QPushButton* OKBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    bool statesaved = false;
};

// The tip window while one exists.
extern QPointer<TKvexTipForm> KvexTipForm;

// Flags of ShowTipOnce.
inline constexpr int kTipOnceAlways = 0x1; // show even when the bit is clear or start-up is not complete

// Shows `text` modally when `bit` is set in `word` and start-up is complete (or always with
// kTipOnceAlways). Afterwards a ticked "Do not show this again" clears the bit, an unticked one sets it.
// The caller stores the word. True when the window was shown.
bool ShowTipOnce(const QString& text, uint32_t& word, uint32_t bit, int flags);

// The tip of the day with a table: an existing tips window is brought up; otherwise (when `force` or the
// start-up bit of tipflags is set) a new one shows the tip after the last one seen, modelessly.
void ShowTipsWindow(const QStringList& table, bool force, QWidget* owner);

// Bit of interfaceclass::tipflags: show the tips at start-up.
inline constexpr uint32_t kTipShowAtStartup = 0x2;
