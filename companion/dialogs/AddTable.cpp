// The table dialog, its sparse grid and the table's text; see the header.
#include "AddTable.h"

#include "code_pages.h"
#include "dialog_filter.h"
#include "input_box.h"
#include "msg_box.h"
#include "RegularFile.h"

#include "SafeFileWriter.h"
#include "StandardDialogs.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace mirex {

// ---------------------------------------------------------------- the sparse grid

void TTableData::Resize(int rows, int cols) {
    // Both sizes are kept within 1..kMaxSize. Cells outside the new bounds are erased, so
    // shrinking and then growing again gives empty cells, not the old text.
    rows_ = std::clamp(rows, 1, kMaxSize);
    cols_ = std::clamp(cols, 1, kMaxSize);
    for (auto it = cells_.begin(); it != cells_.end();) {
        // Keys are decoded as the row in the high 32 bits and the column in the low 32.
        const int r = int(it.key() >> 32), c = int(it.key() & 0xffffffffu);
        if (r >= rows_ || c >= cols_)
            it = cells_.erase(it);
        else
            ++it;
    }
}

// A cell absent from the hash reads as an empty string; any position may be asked for.
QString TTableData::Cell(int row, int col) const {
    return cells_.value(Key(row, col));
}

// Writes outside the grid are ignored. Empty text removes the entry, so cells_ holds only
// non-empty cells.
void TTableData::SetCell(int row, int col, const QString& text) {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return;
    if (text.isEmpty())
        cells_.remove(Key(row, col));
    else
        cells_.insert(Key(row, col), text);
}

// Every cell is moved into a new hash in one pass, so no move overwrites a cell not yet moved.
// newPlace must give distinct positions; cells mapped to the same key keep only one of them.
template <typename F> void TTableData::Remap(F newPlace) {
    QHash<quint64, QString> moved;
    moved.reserve(cells_.size());
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
        const auto [r, c] = newPlace(int(it.key() >> 32), int(it.key() & 0xffffffffu));
        moved.insert(Key(r, c), it.value());
    }
    cells_ = std::move(moved);
}

void TTableData::ReverseColumns() {
    // With 3 columns, column 0 goes to 2, 1 stays at 1, and 2 goes to 0.
    Remap([this](int r, int c) { return std::pair{r, cols_ - 1 - c}; });
}

void TTableData::ReverseRows() {
    Remap([this](int r, int c) { return std::pair{rows_ - 1 - r, c}; });
}

// The swap comes after the remap; the transpose lambda does not read the sizes.
void TTableData::Transpose() {
    Remap([](int r, int c) { return std::pair{c, r}; });
    std::swap(rows_, cols_);
}

namespace {
// Where index i goes when the entry at `from` moves to `to`.
int Shifted(int i, int from, int to) {
    // Moving from 1 to 3 gives: index 1 goes to 3, 2 to 1, 3 to 2, and 0 and 4 stay. Moving from 3
    // to 1 gives: 3 goes to 1, 1 to 2, and 2 to 3.
    if (i == from) return to;
    if (from < to && i > from && i <= to) return i - 1;
    if (to < from && i >= to && i < from) return i + 1;
    return i;
}
} // namespace

void TTableData::MoveRow(int from, int to) {
    // Moves to the same place or out of range change nothing.
    if (from == to || from < 0 || to < 0 || from >= rows_ || to >= rows_) return;
    Remap([from, to](int r, int c) { return std::pair{Shifted(r, from, to), c}; });
}

void TTableData::MoveColumn(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= cols_ || to >= cols_) return;
    Remap([from, to](int r, int c) { return std::pair{r, Shifted(c, from, to)}; });
}

// ---------------------------------------------------------------- import

QStringList SplitDelimitedLine(const QString& line, const QString& separator) {
    // An empty separator (an empty "Inny:" box) keeps the whole line as one field.
    if (separator.isEmpty()) return {line};
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    bool endedBySeparator = false;
    while (i < n) {
        endedBySeparator = false;
        QString field;
        // A field counts as quoted only when the quote is its first character.
        if (line[i] == QLatin1Char('"')) {
            // A quoted field: up to the closing quote, "" standing for one quote; what follows the
            // closing quote up to the separator is kept as it stands.
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (line[j] == QLatin1Char('"')) {
                    // A doubled quote inside a quoted field stands for one quote character.
                    if (j + 1 < n && line[j + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                field += line[j++];
            }
            if (!closed) {
                // No closing quote: the field is the text as it stands.
                fields << line.mid(i);
                return fields;
            }
            // Text after the closing quote is joined to the field, so "x"y,z gives xy and z.
            const qsizetype sep = line.indexOf(separator, j);
            if (sep < 0) {
                field += line.mid(j);
                i = n;
            } else {
                field += line.mid(j, sep - j);
                i = sep + separator.size();
                endedBySeparator = true;
            }
        } else {
            const qsizetype sep = line.indexOf(separator, i);
            if (sep < 0) {
                field = line.mid(i);
                i = n;
            } else {
                field = line.mid(i, sep - i);
                i = sep + separator.size();
                endedBySeparator = true;
            }
        }
        // A trailing separator ends the loop with i == n, so "a,b," gives only a and b. Adjacent
        // separators give empty fields: "a,,b" gives a, "" and b.
        fields << field;
    }
    (void)endedBySeparator; // a separator at the very end adds no field
    // An empty line never enters the loop and still yields one empty field.
    if (fields.isEmpty()) fields << QString();
    return fields;
}

void ImportDelimited(TTableData& grid, const QString& data, const QString& separator, bool trim) {
    // The grid is reset to one empty cell first, so empty data leaves just that.
    grid.ClearCells();
    grid.Resize(1, 1);
    QStringList lines = data.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Only the one empty line that a final line break produces is dropped. Other empty lines
    // become rows with a single empty cell.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.isEmpty()) return;
    std::vector<QStringList> rows;
    rows.reserve(size_t(lines.size()));
    int cols = 1;
    for (const QString& line : std::as_const(lines)) {
        rows.push_back(SplitDelimitedLine(line, separator));
        // The column count is the widest line's field count; shorter rows leave their last cells
        // empty.
        cols = std::max(cols, int(rows.back().size()));
    }
    // Resize clamps to kMaxSize, and the loops stop at the same bound, so extra rows and fields
    // are dropped.
    grid.Resize(int(rows.size()), cols);
    for (int r = 0; r < int(rows.size()) && r < TTableData::kMaxSize; ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()) && c < TTableData::kMaxSize; ++c)
            grid.SetCell(r, c, trim ? rows[size_t(r)][c].trimmed() : rows[size_t(r)][c]);
}

// ---------------------------------------------------------------- the table's text

QString BuildTableText(const TTableData& grid, const TTableOptions& o) {
    const QString I(std::max(0, o.Indent), QLatin1Char(' '));
    const QString S(std::max(0, o.TabWidth), QLatin1Char(' '));
    const QString NL = QStringLiteral("\r\n");
    QString t;
    t.reserve(qsizetype(grid.RowCount()) * grid.ColCount() * 12 + 256);

    t += QStringLiteral("<table");
    // A border of 1 is left out of the text, while any other value, 0 included, is written.
    if (o.Border != 1) t += QStringLiteral(" border=\"%1\"").arg(o.Border);
    t += QStringLiteral(" cellspacing=\"%1\"").arg(o.Spacing);
    // The summary attribute is always present; it is empty unless the title should be used for it.
    t +=
        o.CaptionAsSummary ? QStringLiteral(" summary=\"%1\"").arg(o.Title) : QStringLiteral(" summary=\"\"");
    if (!o.StyleClass.isEmpty()) t += QStringLiteral(" class=\"%1\"").arg(o.StyleClass);
    if (!o.StyleId.isEmpty()) t += QStringLiteral(" id=\"%1\"").arg(o.StyleId);
    t += QLatin1Char('>') + NL;
    // A title of only spaces writes no caption.
    if (!o.Title.trimmed().isEmpty())
        t += I + QStringLiteral("<caption>") + o.Title + QStringLiteral("</caption>") + NL;

    enum class Kind { Header, Footer, Body };
    // Appends one tr row, wrapped in thead or tfoot for those kinds. For example, Indent 0,
    // TabWidth 2, SeparateRow on, SeparateCell off and cells a, b give "  <tr>\r\n
    // <td>a</td><td>b</td>\r\n  </tr>\r\n". With SeparateRow off, no line break follows </tr>, so
    // all rows share one line.
    auto row = [&](int r, Kind kind) {
        if (kind == Kind::Header)
            t += I + QStringLiteral("<thead>") + NL + S;
        else if (kind == Kind::Footer)
            t += I + QStringLiteral("<tfoot>") + NL + S;
        else if (o.SeparateRow)
            t += S;
        t += I + QStringLiteral("<tr>");
        if (o.SeparateRow) t += NL + S + S;
        // Only the header row uses th cells.
        const QString tag = kind == Kind::Header ? QStringLiteral("th") : QStringLiteral("td");
        const int last = grid.ColCount() - 1;
        for (int c = 0; c <= last; ++c) {
            if (c == 0) t += I;
            QString cell = grid.Cell(r, c);
            // Cells holding only spaces count as empty too and get FillText.
            if (o.FillEmpty && cell.trimmed().isEmpty()) cell = o.FillText;
            t += QLatin1Char('<') + tag + QLatin1Char('>') + cell + QStringLiteral("</") + tag +
                 QLatin1Char('>');
            if (c < last) {
                if (o.SeparateCell) t += NL + I + S + S;
            } else if (o.SeparateRow) {
                t += NL + I + S;
            }
        }
        t += QStringLiteral("</tr>");
        if (o.SeparateRow) t += NL;
        if (kind == Kind::Header)
            t += I + QStringLiteral("</thead>") + NL;
        else if (kind == Kind::Footer)
            t += I + QStringLiteral("</tfoot>") + NL;
    };

    int first = 0, last = grid.RowCount() - 1;
    // Row 0 becomes the header. When only a footer is wanted, an empty thead pair is written, and
    // likewise an empty tfoot when only a header is wanted.
    if (o.InsHeader) {
        row(0, Kind::Header);
        first = 1;
    } else if (o.InsFoot) {
        t += I + QStringLiteral("<thead>") + NL + I + QStringLiteral("</thead>") + NL;
    }
    if (o.InsFoot) {
        // The last row becomes the footer, written before tbody. With one row and both options,
        // row 0 is written as both header and footer, and the body loop runs zero times (first 1,
        // last -1).
        row(grid.RowCount() - 1, Kind::Footer);
        --last;
    } else if (o.InsHeader) {
        t += I + QStringLiteral("<tfoot>") + NL + I + QStringLiteral("</tfoot>") + NL;
    }
    t += I + QStringLiteral("<tbody>") + NL;
    for (int r = first; r <= last; ++r)
        row(r, Kind::Body);
    t += I + QStringLiteral("</tbody>") + NL + I + QStringLiteral("</table>");
    return t;
}

// ---------------------------------------------------------------- the model

QVariant TTableModel::data(const QModelIndex& index, int role) const {
    // Display and edit read the same text, so an editor opens on the cell's current content.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return data_.Cell(index.row(), index.column());
}

// Storing empty text removes the cell from the grid, through SetCell.
bool TTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    data_.SetCell(index.row(), index.column(), value.toString());
    emit dataChanged(index, index);
    return true;
}

QVariant TTableModel::headerData(int section, Qt::Orientation, int role) const {
    // Row and column headers both number from 1.
    if (role == Qt::DisplayRole) return section + 1;
    return {};
}

Qt::ItemFlags TTableModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// ---------------------------------------------------------------- the dialog

namespace {
QCheckBox* Box(QWidget* parent, const QString& text, const char* name, bool checked) {
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setChecked(checked);
    return b;
}

QSpinBox* Spin(QWidget* parent, const char* name, int min, int max, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

// A byte-order mark decides first, and the UTF-8 one is stripped. UTF-16 of either byte order goes
// whole to decodeCodePage. Data without a mark is read as UTF-8 when valid, else with
// decodeWin1250.
QString DecodeDataFile(const QByteArray& bytes) {
    int bom = 0;
    const Signature sig = detectSignature(bytes, &bom);
    if (sig == Signature::Utf8) return QString::fromUtf8(bytes.mid(bom));
    if (sig == Signature::Utf16LE || sig == Signature::Utf16BE) return decodeCodePage(cpUtf16, bytes);
    if (isValidUtf8(bytes)) return QString::fromUtf8(bytes);
    return decodeWin1250(bytes);
}
} // namespace

TImportTableForm::TImportTableForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImportTableForm"));
    setWindowTitle(QStringLiteral("Definiowanie i import tabeli"));
    setSizeGripEnabled(true);
    setMinimumSize(560, 300);

    Model = new TTableModel(Grid, this);
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));

    // --- "Parametry tabeli"
    auto* params = new QWidget(pcPages);
    params->setObjectName(QStringLiteral("tsParams"));
    auto* toolbar = new QToolBar(params);
    toolbar->setObjectName(QStringLiteral("tbTable"));
    toolbar->setIconSize(QSize(16, 16));
    // Adds a tool-bar action with a standard icon, its tooltip and its slot.
    auto tool = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon,
                    void (TImportTableForm::*slot)()) {
        QAction* a = toolbar->addAction(style()->standardIcon(icon), hint);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        // A tool bar's buttons take no keyboard focus by default; in a dialog Tab must reach them.
        toolbar->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
    };
    tool("actImport", QStringLiteral("Importuj dane do projektu tabeli"), QStyle::SP_ArrowDown,
         &TImportTableForm::ImportData);
    tool("actReverseCols", QStringLiteral("Odwróć kolejność kolumn"), QStyle::SP_BrowserReload,
         &TImportTableForm::ReverseColumns);
    tool("actReverseRows", QStringLiteral("Odwróć kolejność wierszy"), QStyle::SP_ArrowUp,
         &TImportTableForm::ReverseRows);
    tool("actTranspose", QStringLiteral("Zamień wiersze z kolumnami"), QStyle::SP_TitleBarNormalButton,
         &TImportTableForm::TransposeTable);
    tool("actClearTable", QStringLiteral("Wyczyść zawartość tabeli"), QStyle::SP_DialogResetButton,
         &TImportTableForm::ClearTable);

    // SpinEdit5 sets the columns and SpinEdit4 the rows, with the grid's own 1..kMaxSize range.
    SpinEdit5 = Spin(params, "SpinEdit5", 1, TTableData::kMaxSize, 1);
    SpinEdit4 = Spin(params, "SpinEdit4", 1, TTableData::kMaxSize, 1);
    seSpacing = Spin(params, "seSpacing", 0, 1024, 0);
    seBorder = Spin(params, "seBorder", 0, 1024, 1);
    edTTitle = new QLineEdit(params);
    edTTitle->setObjectName(QStringLiteral("edTTitle"));
    chbCaptionAsSummary =
        Box(params, QStringLiteral("Tytuł tabeli jako opis (summary)"), "chbCaptionAsSummary", true);
    chbTrimSpaces = Box(params, QStringLiteral(" Usuwaj zbędne spacje podczas importu do projektu tabeli"),
                        "chbTrimSpaces", true);
    chbSeparateRow = Box(params, QStringLiteral(" Każdy wiersz w osobnej linii"), "chbSeparateRow", true);
    chbSeparateCell = Box(params, QStringLiteral(" Każda komórka w osobnej linii"), "chbSeparateCell", false);
    chbInsHeader = Box(params, QStringLiteral(" Pierwszy wiersz jako nagłówek"), "chbInsHeader", false);
    chbInsFoot = Box(params, QStringLiteral(" Ostatni wiersz jako stopka"), "chbInsFoot", false);
    chbFillEmpty = Box(params, QStringLiteral(" Wypełnij puste komórki"), "chbFillEmpty", false);
    // The fill text is "&nbsp;" by default and is editable only while "Wypełnij puste komórki" is
    // checked.
    edFillChar = new QLineEdit(QStringLiteral("&nbsp;"), params);
    edFillChar->setObjectName(QStringLiteral("edFillChar"));
    edFillChar->setEnabled(false);
    edStyleClass = new QLineEdit(params);
    edStyleClass->setObjectName(QStringLiteral("edStyleClass"));
    edStyleID = new QLineEdit(params);
    edStyleID->setObjectName(QStringLiteral("edStyleID"));

    StringGrid1 = new QTableView(params);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(Model);
    // Editing starts only on double-click, so arrow keys and typing do not open an editor.
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked);
    // Moved sections are handled by onSectionMoved, which moves the data instead of the view.
    StringGrid1->horizontalHeader()->setSectionsMovable(true);
    StringGrid1->verticalHeader()->setSectionsMovable(true);
    StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 6);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    StringGrid1->setMinimumHeight(120);

    auto* sizes = new QGridLayout;
    sizes->addWidget(new QLabel(QStringLiteral(" Kolumny"), params), 0, 0);
    sizes->addWidget(SpinEdit5, 0, 1);
    sizes->addWidget(new QLabel(QStringLiteral(" Wiersze"), params), 1, 0);
    sizes->addWidget(SpinEdit4, 1, 1);
    sizes->addWidget(new QLabel(QStringLiteral("Odstępy"), params), 0, 2);
    sizes->addWidget(seSpacing, 0, 3);
    sizes->addWidget(new QLabel(QStringLiteral("Ramka"), params), 1, 2);
    sizes->addWidget(seBorder, 1, 3);
    sizes->setColumnStretch(4, 1);

    auto* fill = new QHBoxLayout;
    fill->addWidget(chbFillEmpty);
    fill->addWidget(edFillChar, 1);
    auto* boxes = new QGridLayout;
    boxes->addWidget(chbSeparateRow, 0, 0);
    boxes->addWidget(chbInsHeader, 0, 1);
    boxes->addWidget(chbSeparateCell, 1, 0);
    boxes->addWidget(chbInsFoot, 1, 1);
    boxes->addWidget(chbTrimSpaces, 2, 0, 1, 2);
    boxes->addLayout(fill, 3, 0, 1, 2);

    auto* styleBox = new QGroupBox(QStringLiteral("Ustawienia stylu"), params);
    auto* styleForm = new QFormLayout(styleBox);
    styleForm->addRow(QStringLiteral("class"), edStyleClass);
    styleForm->addRow(QStringLiteral("id"), edStyleID);

    auto* left = new QVBoxLayout;
    left->addLayout(sizes);
    left->addWidget(new QLabel(QStringLiteral("Tytuł tabeli (pozostaw pusty, aby pominąć)"), params));
    left->addWidget(edTTitle);
    left->addWidget(chbCaptionAsSummary);
    left->addLayout(boxes);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(styleBox);
    right->addStretch(1);
    top->addLayout(right);

    auto* paramsLayout = new QVBoxLayout(params);
    paramsLayout->addWidget(toolbar);
    paramsLayout->addLayout(top);
    paramsLayout->addWidget(StringGrid1, 1);
    pcPages->addTab(params, QStringLiteral("Parametry tabeli"));

    // --- "Dane źródłowe"
    auto* source = new QWidget(pcPages);
    source->setObjectName(QStringLiteral("tsSource"));
    auto* clear = new QPushButton(style()->standardIcon(QStyle::SP_DialogResetButton), QString(), source);
    clear->setObjectName(QStringLiteral("btnClearData"));
    clear->setToolTip(QStringLiteral("Wyczyść pole danych"));
    btnPaste = new QPushButton(QStringLiteral(" Wklej dane"), source);
    btnPaste->setObjectName(QStringLiteral("btnPaste"));
    btnPaste->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_V));
    auto* load = new QPushButton(QStringLiteral(" Wczytaj dane"), source);
    load->setObjectName(QStringLiteral("btnLoad"));
    auto* save = new QPushButton(QStringLiteral("Zapisz dane"), source);
    save->setObjectName(QStringLiteral("btnSave"));
    for (QPushButton* b : std::initializer_list<QPushButton*>{clear, btnPaste, load, save})
        b->setAutoDefault(false);

    auto* separators = new QGroupBox(QStringLiteral("Rodzaj separatora"), source);
    rgSeparator = new QButtonGroup(this);
    auto* sepLayout = new QHBoxLayout(separators);
    const QString captions[] = {QStringLiteral("Tabulator"), QStringLiteral("Przecinek"),
                                QStringLiteral("Średnik"), QStringLiteral("Inny:")};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(captions[i], separators);
        r->setObjectName(QStringLiteral("rbSeparator%1").arg(i));
        // The button ids 0..3 are what Separator() switches on.
        rgSeparator->addButton(r, i);
        sepLayout->addWidget(r);
    }
    rgSeparator->button(0)->setChecked(true);
    edSeparator = new QLineEdit(separators);
    edSeparator->setObjectName(QStringLiteral("edSeparator"));
    edSeparator->setMaximumWidth(80);
    // Lets eventFilter see focus entering the separator box.
    edSeparator->installEventFilter(this);
    sepLayout->addWidget(edSeparator);
    sepLayout->addStretch(1);

    Memo1 = new QPlainTextEdit(source);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab goes on to the next control, so the keyboard is never held here; pasted tab-separated data
    // keeps its tabs.
    Memo1->setTabChangesFocus(true);

    auto* dataButtons = new QHBoxLayout;
    for (QPushButton* b : std::initializer_list<QPushButton*>{clear, btnPaste, load, save})
        dataButtons->addWidget(b);
    dataButtons->addStretch(1);
    auto* sourceLayout = new QVBoxLayout(source);
    sourceLayout->addLayout(dataButtons);
    sourceLayout->addWidget(separators);
    sourceLayout->addWidget(Memo1, 1);
    pcPages->addTab(source, QStringLiteral("Dane źródłowe"));

    auto* insert = new QPushButton(QStringLiteral("Wstaw tabelę"), this);
    insert->setObjectName(QStringLiteral("btnInsert"));
    insert->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(insert);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPages, 1);
    layout->addLayout(buttons);
    resize(640, 560);

    // --- behaviour
    connect(insert, &QPushButton::clicked, this, &TImportTableForm::InsertClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each spin box change resizes the grid through the model.
    connect(SpinEdit5, &QSpinBox::valueChanged, this,
            [this](int cols) { Model->Change([&](TTableData& g) { g.Resize(g.RowCount(), cols); }); });
    connect(SpinEdit4, &QSpinBox::valueChanged, this,
            [this](int rows) { Model->Change([&](TTableData& g) { g.Resize(rows, g.ColCount()); }); });
    // After every model reset the spin boxes show the grid's clamped size again.
    connect(Model, &QAbstractItemModel::modelReset, this, &TImportTableForm::SyncSpinBoxes);
    connect(chbFillEmpty, &QCheckBox::toggled, edFillChar, &QWidget::setEnabled);
    // Unchecking "one row per line" also unchecks and disables "one cell per line"; checking it
    // enables that box again.
    connect(chbSeparateRow, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) chbSeparateCell->setChecked(false);
        chbSeparateCell->setEnabled(on);
    });
    connect(
        StringGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this,
        [this](int, int oldVisual, int newVisual) { onSectionMoved(Qt::Horizontal, oldVisual, newVisual); });
    connect(
        StringGrid1->verticalHeader(), &QHeaderView::sectionMoved, this,
        [this](int, int oldVisual, int newVisual) { onSectionMoved(Qt::Vertical, oldVisual, newVisual); });
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Ustaw szerokość..."), this,
                       [this] { SetSelectedSizes(Qt::Horizontal); });
        menu.addAction(QStringLiteral("Ustaw wysokość..."), this, [this] { SetSelectedSizes(Qt::Vertical); });
        menu.exec(StringGrid1->viewport()->mapToGlobal(at));
    });
    // Switching pages rebuilds TableText without any message. Focus goes to the first control of
    // the page shown.
    connect(pcPages, &QTabWidget::currentChanged, this, [this](int page) {
        BuildTable(false);
        if (page == 0)
            SpinEdit5->setFocus();
        else
            Memo1->setFocus();
    });
    connect(clear, &QPushButton::clicked, Memo1, &QPlainTextEdit::clear);
    connect(btnPaste, &QPushButton::clicked, this, &TImportTableForm::PasteData);
    connect(load, &QPushButton::clicked, this, &TImportTableForm::LoadData);
    connect(save, &QPushButton::clicked, this, &TImportTableForm::SaveData);
    // The paste button follows the clipboard while the dialog exists.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TImportTableForm::UpdatePasteEnabled);
    // WidgetShortcut makes Ctrl+A select all only while Memo1 has focus.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), Memo1, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, Memo1, &QPlainTextEdit::selectAll);
    UpdatePasteEnabled();
}

bool TImportTableForm::eventFilter(QObject* watched, QEvent* event) {
    // Entering the separator box chooses it.
    if (watched == edSeparator && event->type() == QEvent::FocusIn) rgSeparator->button(3)->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

// A blocked signal keeps these writes from resizing the grid again. A focused box already showing
// the right value is left alone.
void TImportTableForm::SyncSpinBoxes() {
    // The spin boxes follow the grid, but not while the user is changing them.
    for (auto [box, value] : {std::pair{SpinEdit5, Grid.ColCount()}, std::pair{SpinEdit4, Grid.RowCount()}}) {
        if (box->hasFocus() && box->value() == value) continue;
        const QSignalBlocker block(box);
        box->setValue(value);
    }
}

void TImportTableForm::UpdatePasteEnabled() {
    btnPaste->setEnabled(!QApplication::clipboard()->text().isEmpty());
}

void TImportTableForm::onSectionMoved(Qt::Orientation orientation, int oldVisual, int newVisual) {
    // The header moves only what it shows; the data moves with it, and the header goes back to the
    // plain order, so position and data always agree.
    QHeaderView* header =
        orientation == Qt::Horizontal ? StringGrid1->horizontalHeader() : StringGrid1->verticalHeader();
    {
        const QSignalBlocker block(header);
        // With the header's signals blocked, undoing the move does not raise sectionMoved again.
        header->moveSection(newVisual, oldVisual);
    }
    Model->Change([&](TTableData& g) {
        if (orientation == Qt::Horizontal)
            g.MoveColumn(oldVisual, newVisual);
        else
            g.MoveRow(oldVisual, newVisual);
    });
}

QString TImportTableForm::Separator() const {
    switch (rgSeparator->checkedId()) {
    case 1:
        return QStringLiteral(",");
    case 2:
        return QStringLiteral(";");
    case 3:
        return edSeparator->text();
    default:
        return QStringLiteral("\t");
    }
}

// Indent and TabWidth come from the dialog's public fields, set by the caller, not from any
// control.
TTableOptions TImportTableForm::Options() const {
    TTableOptions o;
    o.Border = seBorder->value();
    o.Spacing = seSpacing->value();
    o.Title = edTTitle->text();
    o.CaptionAsSummary = chbCaptionAsSummary->isChecked();
    o.SeparateRow = chbSeparateRow->isChecked();
    o.SeparateCell = chbSeparateCell->isChecked();
    o.InsHeader = chbInsHeader->isChecked();
    o.InsFoot = chbInsFoot->isChecked();
    o.FillEmpty = chbFillEmpty->isChecked();
    o.FillText = edFillChar->text();
    o.StyleClass = edStyleClass->text();
    o.StyleId = edStyleID->text();
    o.Indent = Indent;
    o.TabWidth = TabWidth;
    return o;
}

// Replaces the grid's contents and size with the parsed data.
void TImportTableForm::ImportData() {
    const QString data = Memo1->toPlainText();
    const QString separator = Separator();
    const bool trim = chbTrimSpaces->isChecked();
    Model->Change([&](TTableData& g) { ImportDelimited(g, data, separator, trim); });
}

void TImportTableForm::ReverseColumns() {
    Model->Change([](TTableData& g) { g.ReverseColumns(); });
}
void TImportTableForm::ReverseRows() {
    Model->Change([](TTableData& g) { g.ReverseRows(); });
}
void TImportTableForm::TransposeTable() {
    Model->Change([](TTableData& g) { g.Transpose(); });
}
void TImportTableForm::ClearTable() {
    Model->Change([](TTableData& g) { g.ClearCells(); });
}

// Collects the distinct columns or rows touched by the selection, falling back to the current
// cell. The prompt starts from the lowest one's size. Non-numbers and negative sizes are ignored.
// Only the view changes, not the table's text.
void TImportTableForm::SetSelectedSizes(Qt::Orientation orientation) {
    QSet<int> chosen;
    for (const QModelIndex& i : StringGrid1->selectionModel()->selectedIndexes())
        chosen.insert(orientation == Qt::Horizontal ? i.column() : i.row());
    if (chosen.isEmpty() && StringGrid1->currentIndex().isValid())
        chosen.insert(orientation == Qt::Horizontal ? StringGrid1->currentIndex().column()
                                                    : StringGrid1->currentIndex().row());
    if (chosen.isEmpty()) return;
    QList<int> sections = chosen.values();
    std::sort(sections.begin(), sections.end());
    QHeaderView* header =
        orientation == Qt::Horizontal ? StringGrid1->horizontalHeader() : StringGrid1->verticalHeader();
    const std::optional<QString> answer =
        InputQuery(this, QStringLiteral("Wpisz wartość"),
                   orientation == Qt::Horizontal ? QStringLiteral("Podaj nową szerokość kolumn(y):")
                                                 : QStringLiteral("Podaj nową wysokość wierszy (wiersza):"),
                   QString::number(header->sectionSize(sections.first())));
    if (!answer) return;
    bool ok = false;
    const int size = answer->trimmed().toInt(&ok);
    if (!ok || size < 0) return;
    for (int s : std::as_const(sections))
        header->resizeSection(s, size);
}

void TImportTableForm::PasteData() {
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    // For non-empty data: Yes replaces it, No inserts at the cursor, and Cancel keeps everything.
    if (!Memo1->toPlainText().isEmpty()) {
        const int answer = MessageBox(this, QStringLiteral("Zastąpić istniejącą zawartość?"),
                                      QStringLiteral("Wklejanie"), MsgIcon::Warning, MsgButtons::YesNoCancel);
        if (answer == platform::IDCANCEL) return;
        if (answer == platform::IDYES) Memo1->clear();
    }
    Memo1->insertPlainText(text);
}

void TImportTableForm::LoadData() {
    const QString name = platform::chooseOpenFile(
        this, QStringLiteral("Wczytaj dane"), QString(),
        DialogFilterForQt(QStringLiteral(
            "Pliki tekstowe (*.txt)|*.txt|Pliki z separatorem (*.csv)|*.csv|Wszystkie pliki (*.*)|*.*")));
    if (name.isEmpty()) return;
    // The read is capped at kMaxListFileBytes; failures are reported with the reason from
    // ReadFailureText.
    const platform::WholeFile f = platform::readWholeFile(name, platform::kMaxListFileBytes);
    if (!f.ok()) {
        MessageBox(this, QStringLiteral("Nie udało się wczytać wskazanego pliku!\n\n%1\n%2").arg(name, ReadFailureText(f)),
                   QStringLiteral("Błąd odczytu"), MsgIcon::Error);
        return;
    }
    QString text = DecodeDataFile(f.bytes);
    // All line endings become "\n" for the editor.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Memo1->setPlainText(text);
}

void TImportTableForm::SaveData() {
    QString name = platform::chooseSaveFile(
        this, QStringLiteral("Zapisz dane"), QString(),
        DialogFilterForQt(QStringLiteral("Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*")));
    if (name.isEmpty()) return;
    // A name without a suffix gets ".txt".
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".txt");
    QString text = Memo1->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The program's code page where it holds every character, else UTF-8, so nothing turns into "?".
    int lost = 0;
    QByteArray bytes = encodeWin1250(text, &lost);
    // The whole file then goes as UTF-8 without a byte-order mark, which DecodeDataFile reads back
    // through its UTF-8 check.
    if (lost) bytes = text.toUtf8();
    if (!platform::WriteFileSafely(name, bytes))
        MessageBox(this, QStringLiteral("Nie udało się poprawnie zapisać pliku!"),
                   QStringLiteral("Błąd zapisu"), MsgIcon::Error);
}

bool TImportTableForm::BuildTable(bool tellUser) {
    // The cell count is computed in 64 bits, so the product cannot overflow int.
    const qint64 cells = qint64(Grid.RowCount()) * Grid.ColCount();
    // An oversized table leaves TableText as it was. The warning shows only when tellUser is set.
    if (cells > kMaxBuiltCells) {
        if (tellUser)
            MessageBox(this,
                       QStringLiteral("Tabela ma %1 komórek, a wstawić można najwyżej %2.\n"
                                      "Zmniejsz liczbę kolumn lub wierszy.")
                           .arg(cells)
                           .arg(kMaxBuiltCells),
                       QStringLiteral("Zbyt duża tabela"), MsgIcon::Warning);
        return false;
    }
    TableText = BuildTableText(Grid, Options());
    return true;
}

// The grid and options persist between showings; only the spin boxes and the paste button are
// refreshed. The first page is shown.
void TImportTableForm::PrepareShow() {
    SyncSpinBoxes();
    UpdatePasteEnabled();
    pcPages->setCurrentIndex(0);
    SpinEdit5->setFocus();
}

bool TImportTableForm::Execute() {
    PrepareShow();
    setResult(QDialog::Rejected);
    if (!platform::runModalDialog(this, QStringLiteral("TImportTableForm"))) return false;
    // When the modal run ends without the button's accept, the table is built here, with the size
    // warning; too large a table returns false.
    if (result() != QDialog::Accepted) {
        if (!BuildTable(true)) return false;
    }
    return true;
}

void TImportTableForm::InsertClicked() {
    // When the table is too large the dialog stays open, so the user can shrink it.
    if (BuildTable(true)) accept();
}

} // namespace mirex
