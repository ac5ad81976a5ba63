// Window placement and the busy guard. Window positions and sizes are kept in the registry as an
// integer-list text ("1,5,left,top,width,height,flags,"; flags bit 0: maximised, the bounds then being
// the restored ones) and restored windows are kept on the desktop. WindowControl shows the busy cursor
// for a scope and restores the cursor and a caption when the scope ends, also through an exception.
#pragma once

#include "StrStoreExW.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>

// Placement flags (value 4 of the text).
constexpr int32_t PlacementMaximized = 0x1;

bool SaveFormPlacement(StrStoreExW& placement, QWidget* form);
int RestoreFormPlacement(const StrStoreExW& placement, QWidget* form);
// Against the desktop of all screens; width and height never change. True when left or top changed.
bool ClampBoundsToDesktop(int32_t& left, int32_t& top, int32_t& width, int32_t& height);
bool ClampBoundsToDesktop(const QRect& desktop, int32_t& left, int32_t& top, int32_t width, int32_t height);
void ClampFormToDesktop(QWidget* form);
// Null arguments keep the form's current value; the bounds are clamped before they are set.
void SetFormBounds(QWidget* form, const int32_t* left, const int32_t* top, const int32_t* width,
                   const int32_t* height);
// The desktop rectangle the clamping uses (all screens together).
QRect DesktopRect();

class WindowControl {
public:
    static constexpr int32_t GuardScreenCursor = 1;
    static constexpr int32_t GuardCaption = 2;
    static constexpr int32_t GuardControlCursor = 8;

    WindowControl(int32_t flags, QWidget* form);
    WindowControl(int32_t flags, QWidget* control, QObject* statusItem);
    ~WindowControl();
    WindowControl(const WindowControl&) = delete;
    WindowControl& operator=(const WindowControl&) = delete;

    // Shows the hourglass unless the guard already shows it. The cursor it replaced comes back when the
    // guard goes, whether or not the guard was made to guard the screen cursor.
    void SetBusyCursor();

    QPointer<QWidget> control;
    QObject* statusItem = nullptr;
    int32_t flags = 0;
    StrStoreW savedCaption;
    StrStoreW spareText;
    int16_t savedScreenCursor = 0, spareScreenCursor = 0, currentScreenCursor = 0;
    int16_t savedControlCursor = 0, spareControlCursor = 0, currentControlCursor = 0;

private:
    bool restoreScreenCursor = false;
};
