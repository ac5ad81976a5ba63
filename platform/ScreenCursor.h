// The class library's screen cursor: one cursor id for the whole application (0 the default, -11 the
// hourglass, ...), on top of Qt's override cursor, and the same ids for one control's cursor.
#pragma once

#include <QCursor>
#include <cstdint>

class QWidget;

namespace platform {

constexpr int16_t crDefault = 0;
constexpr int16_t crNone = -1;
constexpr int16_t crArrow = -2;
constexpr int16_t crCross = -3;
constexpr int16_t crIBeam = -4;
constexpr int16_t crSizeNESW = -6;
constexpr int16_t crSizeNS = -7;
constexpr int16_t crSizeNWSE = -8;
constexpr int16_t crSizeWE = -9;
constexpr int16_t crUpArrow = -10;
constexpr int16_t crHourGlass = -11;
constexpr int16_t crDrag = -12;
constexpr int16_t crNoDrop = -13;
constexpr int16_t crHSplit = -14;
constexpr int16_t crVSplit = -15;
constexpr int16_t crNo = -18;
constexpr int16_t crAppStart = -19;
constexpr int16_t crHelp = -20;
constexpr int16_t crHandPoint = -21;
constexpr int16_t crSizeAll = -22;

Qt::CursorShape cursorShapeOf(int16_t id);
int16_t cursorIdOf(Qt::CursorShape shape);

// The application-wide cursor: crDefault shows each widget's own.
int16_t screenCursor();
void setScreenCursor(int16_t id);

// A control's own cursor as an id (crDefault when it has none set).
int16_t controlCursor(const QWidget* w);
void setControlCursor(QWidget* w, int16_t id);

} // namespace platform
