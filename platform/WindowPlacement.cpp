// See WindowPlacement.h.
#include "WindowPlacement.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// Made but never framed: no frame margins are known, so move() places the client area there.
bool unframedNativeWindow(const QWidget* window) {
    return window->isWindow() && !window->isVisible() && window->testAttribute(Qt::WA_WState_Created) &&
           window->windowHandle() && window->frameGeometry().topLeft() == window->geometry().topLeft();
}

// The native window is told the frame's place, which the window manager honours when it maps the window.
// The widget's geometry holds the same point, so the show that follows leaves the native window as it is.
void placeFrame(QWidget* window, const QPoint& frame) {
    window->move(frame);
    QWindow* native = window->windowHandle();
    if (native->size() != window->size())
        native->resize(window->size());
    native->setFramePosition(frame);
}

// Any later change of the window's geometry (a layout's resize) tells the native window a client area
// again, so the frame's place is given once more just before the window is first shown (a widget gets its
// show event before its native window is mapped).
class FramePlacer : public QObject {
public:
    static constexpr const char* kName = "platform-frame-placer";
    FramePlacer(QWidget* window, const QPoint& frame) : QObject(window), frame_(frame) { setObjectName(kName); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->windowHandle() && window->frameGeometry().topLeft() == window->geometry().topLeft())
                placeFrame(window, frame_);
            window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPoint frame_;
};

} // namespace

void moveFrameTo(QWidget* window, const QPoint& frame) {
    if (!window)
        return;
    // A later placement replaces one still waiting for the show.
    for (QObject* earlier : window->findChildren<QObject*>(QLatin1String(FramePlacer::kName), Qt::FindDirectChildrenOnly)) {
        window->removeEventFilter(earlier);
        earlier->deleteLater();
    }
    if (!unframedNativeWindow(window)) {
        window->move(frame);
        return;
    }
    placeFrame(window, frame);
    window->installEventFilter(new FramePlacer(window, frame));
}

} // namespace platform
