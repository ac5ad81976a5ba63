// A status bar label's holder; see the header.
#include "StatusPanelHolder.h"

#include <QEvent>
#include <QStatusBar>

#include <algorithm>

namespace platform {

StatusPanelHolder* StatusPanelHolder::addTo(QStatusBar* bar, QLabel* label, int stretch) {
    auto* holder = new StatusPanelHolder(label, bar);
    bar->addWidget(holder, stretch);
    return holder;
}

StatusPanelHolder::StatusPanelHolder(QLabel* label, QWidget* parent) : QWidget(parent), label_(label) {
    label_->setParent(this);
    label_->move(0, 0);
    label_->show();
    shape_ = read();
    setSizePolicy(shape_.policy);
    setMinimumSize(shape_.minimum);
    setMaximumSize(shape_.maximum);
}

StatusPanelHolder::Shape StatusPanelHolder::read() const {
    Shape s{label_->sizeHint(), label_->minimumSizeHint(), label_->minimumSize(), label_->maximumSize(),
            label_->sizePolicy()};
    // The layout never gives the label less than its minimum: a text narrower than that changes nothing.
    s.hint = s.hint.expandedTo(s.minimum).boundedTo(s.maximum);
    s.hint.setWidth(std::max(s.hint.width(), shape_.hint.width()));
    // A plain label's least width is its text's: it only grows too, or every shorter text would ask.
    s.minimumHint.setWidth(std::max(s.minimumHint.width(), shape_.minimumHint.width()));
    return s;
}

void StatusPanelHolder::follow() {
    const Shape now = read();
    if (now == shape_) return;
    shape_ = now;
    setSizePolicy(now.policy);
    setMinimumSize(now.minimum);
    setMaximumSize(now.maximum);
    updateGeometry();
}

// Before the holder shows, the label's changes send it nothing: what it asks is read afresh.
QSize StatusPanelHolder::sizeHint() const {
    return isVisible() ? shape_.hint : read().hint;
}

QSize StatusPanelHolder::minimumSizeHint() const {
    return isVisible() ? shape_.minimumHint : read().minimumHint;
}

bool StatusPanelHolder::event(QEvent* event) {
    // A child's geometry request reaches a parent without a layout as this event.
    if (event->type() == QEvent::LayoutRequest) {
        follow();
        return true;
    }
    // What changed while hidden (frames, limits set before the window showed) is taken up on showing.
    if (event->type() == QEvent::Show) follow();
    return QWidget::event(event);
}

void StatusPanelHolder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    label_->setGeometry(rect());
}

} // namespace platform
