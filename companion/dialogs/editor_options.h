// The editor options dialog: the look of the one editor (font, colours, line numbers, caret line,
// wrapping) and its tabs and indentation. OK applies them to the editor and the settings and writes the
// editor settings file (".sci"); Anuluj leaves everything as it was.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace mirex {

class TOptionsHost;

class TfrmEditorOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorOptions(TOptionsHost& host, QWidget* parent = nullptr);

    // Fills the controls from the editor, shows the dialog (through the dialog seam) and applies it on OK.
    bool Execute();
    void FormShow();
    void Apply();

    QFont EditorFont;
    QColor TextColor;
    QColor BackColor;

    QPushButton* btnFont = nullptr;
    QPushButton* btnTextColor = nullptr;
    QPushButton* btnBackColor = nullptr;
    QSpinBox* seTabWidth = nullptr;
    QSpinBox* seIndentWidth = nullptr;
    QCheckBox* chbUseTabs = nullptr;
    QCheckBox* chbKeepIndent = nullptr;
    QCheckBox* chbTabIndents = nullptr;
    QCheckBox* chbBackspaceUnindents = nullptr;
    QCheckBox* chbIndentGuides = nullptr;
    QCheckBox* chbLineNumbers = nullptr;
    QCheckBox* chbCaretLine = nullptr;
    QComboBox* cbWrap = nullptr;

private:
    void ShowChoices();
    TOptionsHost& host_;
};

} // namespace mirex
