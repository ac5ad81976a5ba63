// One panel of the main window's status bar. The panels after the first ask for their design width or
// their whole text, whichever is wider, and give way together when the window is too narrow for them
// all; the first (the hints) takes what they leave, up to its own limit.
#pragma once

#include <QLabel>

namespace mirex {

class TStatusPanel : public QLabel {
    Q_OBJECT
public:
    // `designWidth`: the width the panel has at least while there is room. `takesRest`: the hints panel,
    // which asks for nothing and takes what the others leave.
    TStatusPanel(int designWidth, bool takesRest, QWidget* parent = nullptr);

    int DesignWidth() const { return designWidth_; }
    void SetDesignWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int designWidth_;
};

} // namespace mirex
