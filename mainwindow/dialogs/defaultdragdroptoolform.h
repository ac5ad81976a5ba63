// The dialog that chooses the default tool for dropped files and whether it is shown on every drop. It
// works on its own copy of the tool settings and gives them back only on OK.
#pragma once

#include "StrStoreW.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;

// Bit of the tool settings' flags word: show the dialog when files are dropped for tool processing.
inline constexpr uint32_t kToolsShowDialogOnDrop = 0x1;

// The radio items in order and the engine tool type of each.
inline constexpr std::array<int32_t, 8> kDragDropToolTypes = {1, 2, 11, 3, 4, 5, 12, 13};

class TDragDropToolForm : public QDialog {
    Q_OBJECT
public:
    explicit TDragDropToolForm(QWidget* parent = nullptr);

    // Copies the program's tool settings in and shows them.
    void FormShow();
    // OK: the chosen type (or -1) and the copy go back into the program's tool settings.
    void OKBtnClick();
    void HelpBtnClick();

    // The dialog's copy of the tool settings.
    int32_t defaultdragdroptool = 0;
    uint32_t toolsflags40 = 0;
    StrStoreW lasttoolfile;
    StrStoreW lastvalidatetoolfile;

    QButtonGroup* ToolGroup = nullptr;
    QCheckBox* ShowCheck = nullptr;
};

// Flags of ShowDefaultToolDialog.
inline constexpr int kToolDialogApplicationOwner = 0x1;
inline constexpr int kToolDialogDragDropOwner = 0x2;

// The dialog shown modally: 1 OK, 2 Cancel, -1 when it cannot be made.
int ShowDefaultToolDialog(QObject* sender, int ignored, int flags);
