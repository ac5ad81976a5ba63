// The colour palette tool window: 256 colours in an 8 by 32 grid, loaded from and saved to palette
// files, inserting the chosen colour in its HTML form; and the pure pieces it stands on (reading PAL and
// GPL palettes, the PAL file's text, adding a colour to the free places).
#pragma once

#include <QColor>
#include <QDockWidget>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QTableWidget;

namespace mirex {

constexpr int kPaletteColumns = 8;
constexpr int kPaletteRows = 32;
constexpr int kPaletteSize = kPaletteColumns * kPaletteRows;
// White marks a free place of the palette.
constexpr uint32_t kPaletteWhite = 16777215;

// Colours are Windows colour numbers (0x00BBGGRR).
uint32_t PaletteColor(int red, int green, int blue);
QColor ToQColor(uint32_t bgr);
uint32_t FromQColor(const QColor& c);

// The colours of a palette file's text, in file order.
// PAL: every line of digits, blanks and TABs (at least one digit) gives red, green and blue as its
// first three numbers; missing ones are 0, larger than 255 are 255.
std::vector<uint32_t> ParsePalText(const QString& text);
// GPL: every line with a TAB gives red, green and blue as its first three items (separated by blanks
// or TABs); an item that is no number is 255, values are kept within 0 .. 255.
std::vector<uint32_t> ParseGplText(const QString& text);
// The PAL file as "Zapisz..." writes it: title, version, a rule and 256 lines of red, green and blue.
QByteArray PalFileText(const std::vector<uint32_t>& cells, const QString& version);

struct TPaletteRead {
    std::vector<uint32_t> Colors;
    QString Error; // empty when the file was read
};
// Reads a palette file by its extension: ".GPL" the GPL form, ".CCF" and ".CCT" nothing, any other the
// PAL form. A file that cannot be read, or a PAL or GPL file without one colour line, is refused.
TPaletteRead ReadPaletteFile(const QString& path);

// Stores `color` in the first free place unless the palette holds it already; the place, or -1.
int AddColorTo(std::vector<uint32_t>& cells, uint32_t color);

// The colour the main window's colour dialog starts with, shared by every command that opens it.
QColor& WebColor();

class TfrmPallette : public QDockWidget {
    Q_OBJECT
public:
    explicit TfrmPallette(QWidget* parent = nullptr);

    QComboBox* cbPals = nullptr;
    QTableWidget* sgPallette = nullptr;
    QLineEdit* edColor = nullptr;
    QFrame* shColor = nullptr;
    QCheckBox* chbAutoInsert = nullptr;

    // Puts text in place of the editor's selection; false when the editor takes no text now.
    std::function<bool(const QString&)> InsertText;

    bool Changed() const { return changed_; }
    uint32_t CurrentColor() const { return current_; }
    // The cells' colours, row by row.
    std::vector<uint32_t> Cells() const;
    void SetCells(const std::vector<uint32_t>& cells);

    void ShowColor(uint32_t bgr);
    void LoadPaletteList();
    // Fills the grid from a file (after emptying it); false, with the user told, when refused.
    bool LoadPalette(const QString& file);
    void AddColor(bool setChanged);
    // The commands.
    void InsertColorClicked();
    void ChangeColorClicked();
    void OtherColorClicked();
    void ClearPaletteClicked();
    void OpenClicked();
    bool SaveClicked();
    // The unsaved-changes question; true when it is fine to go on.
    bool MayDropChanges();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    uint32_t CellColor(int row, int col) const;
    void SetCellColor(int row, int col, uint32_t bgr);
    void FitCells();
    void ChooseListedPalette(int index);

    uint32_t current_ = 0;
    bool changed_ = false;
    int listIndex_ = -1;
};

} // namespace mirex
