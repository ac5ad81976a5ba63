// Placing a top-level window by the top left corner of its frame (the window manager's title bar and
// border), which is what both programs store as a window's place.
#pragma once
#include <QPoint>

class QWidget;

namespace platform {

// Moves a top-level window so that its frame's top left corner stands at `frame`. QWidget::move means
// that already for a window without a native window yet and for one the window manager has framed;
// a window whose native window was made before it was ever shown (the owner of a box asked at start)
// would take the point as its client area's instead and come up a title bar too high. Resize the
// window before, not after, placing it.
void moveFrameTo(QWidget* window, const QPoint& frame);

} // namespace platform
