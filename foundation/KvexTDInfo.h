// The main program's one message box: TaskMessageBox takes the arguments and gives the answers of the
// plain Windows message box (owner, text, caption, type word of MB_ flags, button id) and shows a task
// dialog, with KvexTDInfo for what a plain box cannot do: a main instruction, a footer with an icon,
// expandable text, custom buttons, a verification check box, an input field. ReportFunctionError and
// QuorinError build the program's report of a failed internal call on it and return the code given.
#pragma once

#include "StrStoreW.h"
#include "StringArrayStoreW.h"
#include "TaskDialog.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

class KvexTDInfo {
public:
    // Bits of dispflags.
    static constexpr int32_t DispHyperlinks = 0x1;
    static constexpr int32_t DispProgressMarquee = 0x2;
    static constexpr int32_t DispCommandLinks = 0x4;
    static constexpr int32_t DispAddCancel = 0x8;
    static constexpr int32_t DispRemoveOk = 0x10;
    static constexpr int32_t DispInstructionOnce = 0x20;
    static constexpr int32_t DispFooterOnce = 0x40;
    static constexpr int32_t DispExpandedOnce = 0x80;
    static constexpr int32_t DispVerifyChecked = 0x100;
    static constexpr int32_t DispSaveButtons = 0x200;
    static constexpr int32_t DispNoCancel = 0x400;
    static constexpr int32_t DispReloadButtons = 0x800;
    // Footer icons.
    static constexpr int32_t IconNone = 0, IconWarning = 1, IconQuestion = 2, IconError = 3, IconInformation = 4;
    // Input types (6: no input, a message box).
    static constexpr uint8_t InputEdit = 0, InputMemo = 1, InputEditCombo = 2, InputListCombo = 3, InputDate = 4,
                             InputCustom = 5, InputNone = 6;
    // Flags of SetExpandedText, SetFooterInfo, SetFooterWarning.
    static constexpr int32_t TextOnce = 1;
    static constexpr int32_t TextLinks = 2;
    // The first custom button's id.
    static constexpr int32_t FirstCustomButton = 100;

    KvexTDInfo();
    ~KvexTDInfo();
    KvexTDInfo(const KvexTDInfo&) = delete;
    KvexTDInfo& operator=(const KvexTDInfo&) = delete;

    void AddButton(const char16_t* caption);
    void SetExpandedText(const char16_t* text, int32_t flags = 0);
    void SetFooterInfo(const char16_t* text, int32_t flags = 0);
    void SetFooterWarning(const char16_t* text, int32_t flags = 0);
    void SetChangesLostFooter(int32_t kind);
    void SetVerification(const char16_t* text, bool checked);

    StrStoreW instruction;
    StrStoreW footer;
    StrStoreW expandlabel;
    StrStoreW collapselabel;
    StrStoreW expandedtext;
    int32_t footericon = 0;
    int32_t dispflags = DispHyperlinks;
    int32_t state = 0;
    int32_t defaultbutton = -1;
    std::unique_ptr<StringArrayStoreW> buttons;
    QPointer<QWidget> ownerwindow;
    uint8_t useownerwindow = 0;
    uint8_t inputtype = InputNone;
    StrStoreW inputtext;
    std::unique_ptr<StrStoreW> verificationtext;
    // Choices of a list or combo input (the platform dialog's items).
    QStringList inputitems;
};

int TaskMessageBox(QWidget* owner, const char16_t* text, const char16_t* caption, uint32_t type,
                   const char16_t* instruction = nullptr, KvexTDInfo* info = nullptr);
int TaskMessageBox(QWidget* owner, StrStoreW text, const char16_t* caption, uint32_t type,
                   const char16_t* instruction = nullptr, KvexTDInfo* info = nullptr);
// The same with an input field; its text is left in info->inputtext.
int TaskInputBox(QWidget* owner, const char16_t* text, const char16_t* caption, uint32_t type,
                 const char16_t* instruction, KvexTDInfo* info);
// The plain message box, the footer appended to the text; the instruction is not shown.
int PlainMessageBox(QWidget* ownerWindow, const char16_t* text, const char16_t* caption, uint32_t type,
                    const char16_t* instruction, KvexTDInfo* info);
QWidget* GetDialogOwnerWindow(QWidget* owner, const KvexTDInfo* info);
// The verification box's handler: mirrors the box in bit 0 of state of the record the dialog carries.
void TaskDialogVerifyClick(QObject* sender, bool checked);

int32_t ReportFunctionError(int32_t code, const char16_t* functionName, const char16_t* detail);
int32_t QuorinError(int32_t code, const char16_t* functionName, int32_t which);
