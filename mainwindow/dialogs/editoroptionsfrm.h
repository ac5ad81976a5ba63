// The editor options dialog: the editor configuration and four interface option words on seven tabs.
// It edits copies, taken on every show, and writes them back only on OK; saving the settings and
// applying them to the documents and views afterwards is the main window's (OptionsEditorOptionsClick).
// Every check box is wired from one table of (object name, word, bit), because the same bit value means
// different options in different words.
#pragma once

#include "Options.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <span>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// The option words the dialog edits.
enum class OptionWord {
    E,  // prgconfigclass::configflags40 ("Flags40" of Editor\Options)
    I,  // interfaceclass::interfaceflags40 ("Flags40" of Editor\Interface)
    V,  // interfaceclass::flags2v45
    F3, // interfaceclass::flags3
    F4, // interfaceclass::flags4
};

struct OptionCheckBoxRow {
    const char* name; // object name; the click handler's name is this with "Click" appended
    int tab;          // index of the tab it is on
    const char* caption;
    OptionWord word;
    uint32_t bit;
};

// The tabs, in order.
namespace optionstab {
inline constexpr int General1 = 0;
inline constexpr int General2 = 1;
inline constexpr int Editor1 = 2;
inline constexpr int Editor2 = 3;
inline constexpr int HtmlAndResults = 4;
inline constexpr int FileTypes = 5;
inline constexpr int FileOptions = 6;
} // namespace optionstab

// Password security: stored web passwords are deleted when the dialog closes with it on (flags3).
inline constexpr uint32_t kPasswordSecurityBit = 0x40;
// The font-colour tip shown once (tipflags).
inline constexpr uint32_t kFontColorTipBit = 0x80000;

std::span<const OptionCheckBoxRow> EditorOptionCheckBoxes();

class TEditorOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditorOptionsForm(QWidget* owner);
    ~TEditorOptionsForm() override;

    // Takes fresh copies of the settings and shows them (the main window calls it before each show).
    void FormShow();
    // Writes the copies back into the program's settings and closes with OK.
    void OKBtnClick();
    void HelpBtnClick();
    void ChangeFontBtnClick();
    void ChangeColorBtnClick();
    void BackgroundColorBtnClick();
    void LineNumberColorBtnClick();
    void HighlightColorBtnClick();
    void FocusColorBtnClick();
    void EditRowBtnClick();
    void EditorOptionsPageControlChange(int index);

    // The copy's word (tests and the handlers).
    uint32_t& Word(OptionWord word);
    QCheckBox* CheckBox(const QString& name) const;

    QTabWidget* EditorOptionsPageControl = nullptr;
    QLineEdit* RightMarginEdit = nullptr;
    QLineEdit* TabWidthEdit = nullptr;
    QLineEdit* IndentWidthEdit = nullptr;
    QLineEdit* FocusTimeEdit = nullptr;
    QButtonGroup* SaveFormatGroup = nullptr;
    QButtonGroup* DocChangeGroup = nullptr;
    QLabel* FontNameLabel = nullptr;
    QLabel* FontSizeLabel = nullptr;
    QLabel* SampleLabel = nullptr;
    QPushButton* ChangeFontBtn = nullptr;
    QPushButton* ChangeColorBtn = nullptr;
    QPushButton* BackgroundColorBtn = nullptr;
    QPushButton* LineNumberColorBtn = nullptr;
    QPushButton* HighlightColorBtn = nullptr;
    QPushButton* FocusColorBtn = nullptr;
    QFontComboBox* ResultsFontComboBox = nullptr;
    QTreeWidget* FileTypesListView = nullptr;
    QPushButton* EditRowBtn = nullptr;
    QComboBox* NoExtensionComboBox = nullptr;
    QLineEdit* DefaultExtensionEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    // The copies.
    prgconfigclass config;
    uint32_t flags40 = 0;
    uint32_t flags2v45 = 0;
    uint32_t flags3 = 0;
    uint32_t flags4 = 0;
    QString resultsfontname;
    bool firstshow = true;
    bool filetypesfilled = false;

private:
    void ShowFont();
    void FillFileTypeRow(int row);
    // The colour dialog on a colour of the copy; true when one was chosen.
    bool ChooseColor(uint32_t& color, const QString& caption);
    // The question that offers to switch a highlight on; Yes ticks its box.
    void OfferHighlight(const char* box, const char16_t* text, const char16_t* caption);
};

// A font family's own name: the font list's form of a family two foundries make ("C059 [UKWN]") without
// its foundry.
QString PlainFontFamily(const QString& name);
// The family the results window shows in when no font of its own is set (the interface font's).
QString DefaultResultsFamily();

// The dialog, made on first use and kept for the run (null before and after).
extern TEditorOptionsForm* EditorOptionsForm;
