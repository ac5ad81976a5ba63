// The screen cursor shim: a single value, as the class library has it, kept as one override cursor.
#include "ScreenCursor.h"

#include <QGuiApplication>
#include <QWidget>

namespace platform {

namespace {
// g_screen keeps the last id asked for even while no GUI application exists, so screenCursor()
// still reports it. g_pushed tells whether this shim has its one override cursor on Qt's stack.
int16_t g_screen = crDefault;
bool g_pushed = false;

struct Pair {
    int16_t id;
    Qt::CursorShape shape;
};
// crNoDrop and crNo both map to Qt::ForbiddenCursor, so cursorIdOf(Qt::ForbiddenCursor) returns
// crNoDrop, the first match. crDefault has no entry, so cursorShapeOf(crDefault) falls through to
// the arrow.
constexpr Pair kPairs[] = {
    {crArrow, Qt::ArrowCursor},       {crCross, Qt::CrossCursor},      {crIBeam, Qt::IBeamCursor},
    {crSizeNESW, Qt::SizeBDiagCursor}, {crSizeNS, Qt::SizeVerCursor},   {crSizeNWSE, Qt::SizeFDiagCursor},
    {crSizeWE, Qt::SizeHorCursor},    {crUpArrow, Qt::UpArrowCursor},  {crHourGlass, Qt::WaitCursor},
    {crDrag, Qt::DragCopyCursor},     {crNoDrop, Qt::ForbiddenCursor}, {crHSplit, Qt::SplitHCursor},
    {crVSplit, Qt::SplitVCursor},     {crNo, Qt::ForbiddenCursor},     {crAppStart, Qt::BusyCursor},
    {crHelp, Qt::WhatsThisCursor},    {crHandPoint, Qt::PointingHandCursor}, {crSizeAll, Qt::SizeAllCursor},
    {crNone, Qt::BlankCursor},
};
} // namespace

Qt::CursorShape cursorShapeOf(int16_t id) {
    for (const Pair& p : kPairs)
        if (p.id == id)
            return p.shape;
    return Qt::ArrowCursor;
}

// A shape missing from the table, such as Qt::OpenHandCursor, comes back as crDefault.
int16_t cursorIdOf(Qt::CursorShape shape) {
    for (const Pair& p : kPairs)
        if (p.shape == shape)
            return p.id;
    return crDefault;
}

int16_t screenCursor() { return g_screen; }

void setScreenCursor(int16_t id) {
    if (id == g_screen)
        return;
    g_screen = id;
    if (!qGuiApp)
        return;
    // Popping the one pushed override lets each widget show its own cursor again.
    if (id == crDefault) {
        if (g_pushed)
            QGuiApplication::restoreOverrideCursor();
        g_pushed = false;
        return;
    }
    // Changing the pushed cursor instead of pushing another keeps Qt's override stack at one
    // entry, so a single restore undoes it.
    if (g_pushed) {
        QGuiApplication::changeOverrideCursor(QCursor(cursorShapeOf(id)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(cursorShapeOf(id)));
        g_pushed = true;
    }
}

// WA_SetCursor is set only when a cursor was given to this widget explicitly. Without it the
// widget shows its parent's cursor, which counts as crDefault here.
int16_t controlCursor(const QWidget* w) {
    if (!w || !w->testAttribute(Qt::WA_SetCursor))
        return crDefault;
    return cursorIdOf(w->cursor().shape());
}

void setControlCursor(QWidget* w, int16_t id) {
    if (!w)
        return;
    if (id == crDefault)
        w->unsetCursor();
    else
        w->setCursor(cursorShapeOf(id));
}

} // namespace platform
