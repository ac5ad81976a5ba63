// Window and shell helpers shared by many windows of the main program: focus changes that never act
// while the program shuts down or builds its main window, bringing a window forward, changing its state,
// keeping it on top, enabling the main window, presetting file dialogs, and the "Error saving" text.
#pragma once

#include "KvexTDInfo.h"
#include "StrStoreW.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

class Exception;

// The splash once it exists (its owner sets and clears it). The main window is the window services'
// MainWindow().
extern QPointer<QWidget> splashwindow;

// Flags of BringFormToFront.
namespace bringflag {
inline constexpr int32_t All = 0x1;            // 2, 4, 8, 0x20 and 0x40 (without 0x40 when 0x80 is set too)
inline constexpr int32_t Show = 0x2;
inline constexpr int32_t Focus = 0x4;
inline constexpr int32_t Foreground = 0x8;
inline constexpr int32_t Activate = 0x10;
inline constexpr int32_t RestoreForm = 0x20;
inline constexpr int32_t RestoreApplication = 0x40;
inline constexpr int32_t KeepApplication = 0x80;
} // namespace bringflag

int SafeSetActiveControl(QWidget* form, QWidget* control);
int SafeSetFocus(QWidget* control);
bool IsFocusInside(const QWidget* window);
// The steps BringFormToFront takes for the flags, in the order it takes them.
std::vector<int32_t> BringFormToFrontSteps(int32_t flags);
int BringFormToFront(QWidget* form, int32_t flags);
// 0 restore (a minimised or maximised form only), 1 minimise, 2 maximise; other values change nothing.
int ChangeWindowState(QWidget* form, int32_t state);
bool KeepOnTop(QWidget* window, bool on, bool show);
void EnableMainForm(bool enable);
QWidget* GetMainFormHandle(void* ignored, int32_t flags);
// For a file dialog: the path's file name and folder become the dialog's file name and initial folder;
// an empty path empties both. Other widgets are left alone.
void SetFileDialogPath(QWidget* dialog, const StrStoreW& path);
void BuildSaveErrorText(StrStoreW& text, const char16_t* fileName, KvexTDInfo* info, const Exception* error);
// Menus here show PNG images everywhere; there are no plain image lists to swap in.
void ReplacePngImageLists(QObject* menuItem);
