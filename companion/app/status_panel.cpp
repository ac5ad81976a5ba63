// The status bar's panels; see the header.
#include "status_panel.h"

#include <algorithm>

namespace mirex {

TStatusPanel::TStatusPanel(int designWidth, bool takesRest, QWidget* parent)
    : QLabel(parent), designWidth_(designWidth) {
    setTextFormat(Qt::PlainText);
    // Ignored: the layout gives the other panels what they ask first and this one what is left.
    setSizePolicy(takesRest ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TStatusPanel::SetDesignWidth(int width) {
    designWidth_ = width;
    updateGeometry();
}

QSize TStatusPanel::sizeHint() const {
    QSize s = QLabel::sizeHint();
    s.setWidth(std::max(s.width(), designWidth_));
    return s;
}

QSize TStatusPanel::minimumSizeHint() const {
    // A window narrower than all the panels together cuts each of them a little, none to nothing first.
    return QSize(std::min(16, sizeHint().width()), QLabel::minimumSizeHint().height());
}

} // namespace mirex
