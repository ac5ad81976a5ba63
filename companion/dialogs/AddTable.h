// The table dialog: a grid filled by hand or imported from delimited text, built into an XHTML table.
// The grid's cells live in a sparse store, so even the largest grid the dialog allows (32000 by 32000)
// holds only the cells that have text; the pure pieces (import, rearranging, the table's text) work on
// that store alone.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace mirex {

class TTableData {
public:
    static constexpr int kMaxSize = 32000;

    int RowCount() const { return rows_; }
    int ColCount() const { return cols_; }
    // Sizes are kept within 1 .. kMaxSize; cells outside the new size are dropped.
    void Resize(int rows, int cols);
    // Data cells from 0; outside the grid a cell reads empty and takes no text.
    QString Cell(int row, int col) const;
    void SetCell(int row, int col, const QString& text);
    void ClearCells() { cells_.clear(); }
    void ReverseColumns();
    void ReverseRows();
    // Rows become columns; the sizes swap.
    void Transpose();
    // Moves a whole row or column to another place, the ones between shifting by one.
    void MoveRow(int from, int to);
    void MoveColumn(int from, int to);
    qsizetype StoredCells() const { return cells_.size(); }

private:
    static quint64 Key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    template <typename F> void Remap(F newPlace);
    int rows_ = 1;
    int cols_ = 1;
    QHash<quint64, QString> cells_;
};

// One line split at a separator. A field that begins with a double quote runs to its closing quote
// (two quotes inside stand for one) and may hold the separator; the quotes are not part of the text.
// Text after the last separator is the last field, and a separator at the very end adds no empty
// field. An empty separator keeps the line whole.
QStringList SplitDelimitedLine(const QString& line, const QString& separator);
// The grid from delimited text: one row per line (a last line break starts no row), the columns as
// many as the longest line has fields, cells trimmed when asked. At least one cell.
void ImportDelimited(TTableData& grid, const QString& data, const QString& separator, bool trim);

struct TTableOptions {
    int Border = 1;
    int Spacing = 0;
    QString Title;
    bool CaptionAsSummary = true;
    bool SeparateRow = true;
    bool SeparateCell = false;
    bool InsHeader = false;
    bool InsFoot = false;
    bool FillEmpty = false;
    QString FillText = QStringLiteral("&nbsp;");
    QString StyleClass;
    QString StyleId;
    int Indent = 0;   // blanks before each line but the first
    int TabWidth = 4; // blanks of one step in
};

// The most cells a table may have to be built; a larger one would be a text of many gigabytes.
constexpr qint64 kMaxBuiltCells = 1000000;
// The table's text, lines ended by CR LF.
QString BuildTableText(const TTableData& grid, const TTableOptions& options);

// The grid's model: the fixed row and column are the headers, numbered from 1.
class TTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TTableModel(TTableData& data, QObject* parent = nullptr)
        : QAbstractTableModel(parent), data_(data) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : data_.RowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : data_.ColCount();
    }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Runs a change of the whole grid and tells the views.
    template <typename F> void Change(F f) {
        beginResetModel();
        f(data_);
        endResetModel();
    }

private:
    TTableData& data_;
};

class TImportTableForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportTableForm(QWidget* parent = nullptr);

    // In: the caret's column, the table's base indentation; the editor's tab width.
    int Indent = 0;
    int TabWidth = 4;
    // Out: the table.
    QString TableText;

    TTableData Grid;
    TTableModel* Model = nullptr;

    QTabWidget* pcPages = nullptr;
    QSpinBox* SpinEdit5 = nullptr; // columns
    QSpinBox* SpinEdit4 = nullptr; // rows
    QSpinBox* seSpacing = nullptr;
    QSpinBox* seBorder = nullptr;
    QLineEdit* edTTitle = nullptr;
    QCheckBox* chbCaptionAsSummary = nullptr;
    QCheckBox* chbTrimSpaces = nullptr;
    QCheckBox* chbSeparateRow = nullptr;
    QCheckBox* chbSeparateCell = nullptr;
    QCheckBox* chbInsHeader = nullptr;
    QCheckBox* chbInsFoot = nullptr;
    QCheckBox* chbFillEmpty = nullptr;
    QLineEdit* edFillChar = nullptr;
    QLineEdit* edStyleClass = nullptr;
    QLineEdit* edStyleID = nullptr;
    QTableView* StringGrid1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QButtonGroup* rgSeparator = nullptr; // 0 TAB, 1 ",", 2 ";", 3 the box
    QLineEdit* edSeparator = nullptr;
    QPushButton* btnPaste = nullptr;

    TTableOptions Options() const;
    QString Separator() const;
    // The toolbar's commands.
    void ImportData();
    void ReverseColumns();
    void ReverseRows();
    void TransposeTable();
    void ClearTable();
    // The data page's commands.
    void PasteData();
    void LoadData();
    void SaveData();
    // Sets the widths of the selected columns or the heights of the selected rows through an input box.
    void SetSelectedSizes(Qt::Orientation orientation);
    // Builds TableText; false (the user told) when the grid is too large to become text.
    bool BuildTable(bool tellUser);

    void PrepareShow();
    bool Execute();
    void InsertClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncSpinBoxes();
    void UpdatePasteEnabled();
    void onSectionMoved(Qt::Orientation orientation, int oldVisual, int newVisual);
};

} // namespace mirex
