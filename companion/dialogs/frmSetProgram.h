// The external-program properties dialog: one of the eight slots, edited for the options dialog. The
// caller fills the show-mode list and Prog, runs Execute and copies Prog back when it gives true.
#pragma once
#include "ext_programs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace mirex {

// Whether a path names the running program itself (letter case aside, links followed): a slot that
// started it would only hand its file to the running instance.
bool IsOwnProgramFile(const QString& path);

class TfrmProgsProps : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgsProps(QWidget* parent = nullptr);

    TExtBrowser Prog;

    QLineEdit* edPath = nullptr;
    QLineEdit* edParams = nullptr;
    QLineEdit* edName = nullptr;
    QComboBox* cbShowMode = nullptr;
    QCheckBox* chbReload = nullptr;
    QLabel* lblParam = nullptr;

    // Fills the controls from Prog, shows the dialog modally (through the dialog seam); true after OK.
    bool Execute();
    void FormShow();
    void actDoneExecute();   // stores the controls into Prog and closes with OK
    void actBrowseExecute(); // the program file chosen in a file dialog

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace mirex
