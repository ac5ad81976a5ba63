// Holds one status bar label so that a new text which still fits asks nothing of the window's layout.
// A label's setText always asks its parent's layout to be done again, and a status bar's layout, once
// done, asks the same of the main window's (every dock set again): on every key for a caret panel. The
// holder has no layout of its own, so the label's request stops here; the holder passes it on only when
// what the label asks of the bar changed (its width grown, its height, its limits or policy). The width
// it asks for, and its least width, only grow: a shorter caret text keeps the room the longer one had.
#pragma once

#include <QLabel>
#include <QSize>
#include <QSizePolicy>
#include <QWidget>

class QStatusBar;

namespace platform {

class StatusPanelHolder : public QWidget {
public:
    // Takes `label` into a new holder and adds the holder to `bar` with `stretch`.
    static StatusPanelHolder* addTo(QStatusBar* bar, QLabel* label, int stretch = 0);

    explicit StatusPanelHolder(QLabel* label, QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Shape {
        QSize hint, minimumHint, minimum, maximum;
        QSizePolicy policy;
        bool operator==(const Shape&) const = default;
    };
    Shape read() const;
    // Takes up what the label asks now; tells the bar's layout only when that differs from before.
    void follow();

    QLabel* label_;
    Shape shape_;
};

} // namespace platform
