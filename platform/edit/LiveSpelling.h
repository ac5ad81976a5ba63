// Live spelling of an edit view: misspelt words in the lines the view shows get a wavy underline, a short
// pause after the text changes, scrolls or another document is shown. Only the shown lines are checked
// (never the whole document per keystroke; of a long line only the part on the screen), and answers are
// cached per word until the checker's dictionary changes. The marks belong to the document, so every
// view of it shows them.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstddef>
#include <cstdint>

namespace platform {

class EditView;
class SpellChecker;

// The indicator the marks use: the message-line and flash indicators take 8-14, the embedded style
// sheets' colours 16-20.
constexpr int kSpellingIndicator = 21;

class LiveSpelling : public QObject {
    Q_OBJECT
public:
    // The checker is not owned and must outlive this object (or be cleared with setChecker first).
    LiveSpelling(EditView *view, const SpellChecker *checker, QObject *parent = nullptr);
    ~LiveSpelling() override;

    void setChecker(const SpellChecker *checker);
    // Off removes every mark of the view's document.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // The pause after a change before the shown lines are checked (ms).
    void setDelay(int ms) { timer_.setInterval(ms); }
    // Checks the shown lines now.
    void checkNow();

    // The first and last document line the last check looked at (-1 before any).
    int firstCheckedLine() const { return firstChecked_; }
    int lastCheckedLine() const { return lastChecked_; }
    // Whether the character at a UTF-16 offset of the view's document carries a spelling mark.
    static bool isMarked(const EditView &view, int64_t offset);

private:
    void schedule();
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool known(const QString &word);
    // Marks the misspelt words of a byte range of the text; the part of a long line the screen shows.
    void checkRange(intptr_t from, intptr_t to);
    bool shownPart(intptr_t lineStart, intptr_t lineEnd, intptr_t &from, intptr_t &to) const;

    QPointer<EditView> view_;
    const SpellChecker *checker_ = nullptr;
    bool enabled_ = false;
    QTimer timer_;
    QHash<QString, bool> cache_;
    uint64_t generation_ = 0;
    int firstChecked_ = -1;
    int lastChecked_ = -1;
};

}  // namespace platform
