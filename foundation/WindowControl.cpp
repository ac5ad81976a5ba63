// Placement texts, desktop clamping and the busy guard.
#include "WindowControl.h"

#include "ScreenCursor.h"
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>

using namespace platform;

// Bounding rectangle of every screen's geometry, so gaps between screens of different sizes count
// as desktop; with no screens it stays a null QRect.
QRect DesktopRect() {
    QRect r;
    for (QScreen* s : QGuiApplication::screens())
        r = r.united(s->geometry());
    return r;
}

// Only left and top move, and only when the window starts above or left of the desktop, or within
// 50 pixels of its right or bottom edge. Example: desktop 0,0,1920x1080, width 800, left 1900:
// 1900 >= 1870 gives left = 1920 - 800 = 1120. A left of 1860 stays, with the window partly off
// screen.
bool ClampBoundsToDesktop(const QRect& desktop, int32_t& left, int32_t& top, int32_t width, int32_t height) {
    const int32_t oldLeft = left, oldTop = top;
    const int32_t deskRight = desktop.x() + desktop.width();
    const int32_t deskBottom = desktop.y() + desktop.height();
    if (top < desktop.y())
        top = desktop.y();
    else if (top >= deskBottom - 50)
        top = deskBottom - height;
    if (left < desktop.x())
        left = desktop.x();
    else if (left >= deskRight - 50)
        left = deskRight - width;
    return left != oldLeft || top != oldTop;
}

// Width and height are references here but are only read.
bool ClampBoundsToDesktop(int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
    return ClampBoundsToDesktop(DesktopRect(), left, top, width, height);
}

void SetFormBounds(QWidget* form, const int32_t* left, const int32_t* top, const int32_t* width,
                   const int32_t* height) {
    if (!form)
        return;
    // A null pointer keeps the form's current value for that coordinate.
    int32_t l = left ? *left : form->x();
    int32_t t = top ? *top : form->y();
    int32_t w = width ? *width : form->width();
    int32_t h = height ? *height : form->height();
    // Clamped before anything is applied, so the form is never placed off the desktop even for a
    // moment.
    ClampBoundsToDesktop(l, t, w, h);
    // The stored place is the frame's; a form whose native window exists before it was ever shown would
    // take a plain move() for its client area's place.
    form->resize(w, h);
    moveFrameTo(form, QPoint(l, t));
}

void ClampFormToDesktop(QWidget* form) {
    if (!form)
        return;
    int32_t l = form->x(), t = form->y(), w = form->width(), h = form->height();
    // Moves only when clamping changed something, so a form already on the desktop is not moved
    // again.
    if (ClampBoundsToDesktop(l, t, w, h))
        moveFrameTo(form, QPoint(l, t));
}

bool SaveFormPlacement(StrStoreExW& placement, QWidget* form) {
    if (!form)
        return false;
    IntStoreW values;
    // A negative result means the stored text could not be read; it is cleared and rebuilt instead
    // of being partly reused.
    if (placement.readIntegerList(values) < 0)
        values.clearItems();
    // Padding to five keeps indices 0 to 4 valid; values beyond them, as read, are written back
    // unchanged.
    if (values.getCount() < 5)
        values.resize(5, 0);
    const Qt::WindowStates st = form->windowState();
    if (st & Qt::WindowMinimized) {
        // A minimised window keeps the bounds stored before.
    } else if (st & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        const QRect n = form->normalGeometry();
        // An invalid normal geometry keeps the bounds stored before, as for a minimised window.
        if (n.isValid()) {
            values[0] = n.x();
            values[1] = n.y();
            values[2] = n.width();
            values[3] = n.height();
        }
    } else {
        values[0] = form->x();
        values[1] = form->y();
        values[2] = form->width();
        values[3] = form->height();
    }
    // Full-screen alone stores 0, and so does a window that is minimised while maximised, because
    // the minimised bit is tested too.
    values[4] = (st & Qt::WindowMaximized) && !(st & Qt::WindowMinimized) ? PlacementMaximized : 0;
    return placement.writeIntegerList(values);
}

int RestoreFormPlacement(const StrStoreExW& placement, QWidget* form) {
    if (!form)
        return 0;
    IntStoreW values;
    // Fewer than four values, or an unreadable text (negative), leaves the form untouched and
    // returns 0.
    if (placement.readIntegerList(values) < 4)
        return 0;
    int32_t left = values[0], top = values[1], width = values[2], height = values[3];
    // A width or height of 0 or less skips the bounds, but the maximised flag below is still
    // applied.
    if (width > 0 && height > 0)
        SetFormBounds(form, &left, &top, &width, &height);
    if (values.getCount() > 4 && (values[4] & PlacementMaximized)) {
        // The restored bounds are the stored ones; the window comes up maximised over them.
        if (width > 0 && height > 0)
            form->setGeometry(values[0], values[1], width, height);
        // Clears only the minimised bit and adds maximised; other state bits the form had are
        // kept.
        form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    }
    // 1 whenever four values were read, even if the bounds were skipped.
    return 1;
}

// ---------------------------------------------------------------- the busy guard

namespace {
// A window uses its title. A child widget with a "text" property uses that property, and any other
// child uses its title; setCaptionOf makes the same choice, so the destructor writes back where
// the constructor read.
QString captionOf(const QWidget* w) {
    if (w->isWindow())
        return w->windowTitle();
    const QVariant text = w->property("text");
    return text.isValid() ? text.toString() : w->windowTitle();
}

void setCaptionOf(QWidget* w, const QString& caption) {
    if (w->isWindow() || !w->property("text").isValid())
        w->setWindowTitle(caption);
    else
        w->setProperty("text", caption);
}
} // namespace

WindowControl::WindowControl(int32_t f, QWidget* form) : WindowControl(f, form, nullptr) {}

// Saved, spare and current values all start at the state found now; the caption and the control
// cursor need a non-null control.
WindowControl::WindowControl(int32_t f, QWidget* c, QObject* item) : control(c), statusItem(item), flags(f) {
    if (flags & GuardScreenCursor)
        savedScreenCursor = spareScreenCursor = currentScreenCursor = screenCursor();
    if ((flags & GuardCaption) && c)
        savedCaption.setQString(captionOf(c));
    if ((flags & GuardControlCursor) && c)
        savedControlCursor = spareControlCursor = currentControlCursor = controlCursor(c);
}

// control is a QPointer: if the widget was destroyed during the scope, it reads null and the
// caption and control cursor are not restored.
WindowControl::~WindowControl() {
    if ((flags & GuardScreenCursor) || restoreScreenCursor)
        setScreenCursor(savedScreenCursor);
    if ((flags & GuardCaption) && control)
        setCaptionOf(control, savedCaption.toQString());
    if ((flags & GuardControlCursor) && control)
        setControlCursor(control, savedControlCursor);
}

void WindowControl::SetBusyCursor() {
    // restoreScreenCursor is set on the first call only, so later calls do not capture the
    // hourglass as the cursor to restore.
    if (!(flags & GuardScreenCursor) && !restoreScreenCursor) {
        // Without the screen-cursor guard nothing would put the cursor back: remember it now.
        savedScreenCursor = spareScreenCursor = currentScreenCursor = screenCursor();
        restoreScreenCursor = true;
    }
    // currentScreenCursor records only what this guard set; a cursor changed elsewhere is not
    // noticed here.
    if (currentScreenCursor != crHourGlass) {
        setScreenCursor(crHourGlass);
        currentScreenCursor = crHourGlass;
    }
}
