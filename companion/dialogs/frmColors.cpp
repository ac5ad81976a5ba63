// The colour palette window and its palette files; see the header.
#include "frmColors.h"
#include "UserFolders.h"

#include "code_pages.h"
#include "data_folders.h"
#include "dialog_filter.h"
#include "files_man.h"
#include "msg_box.h"
#include "RegularFile.h"

#include "SafeFileWriter.h"
#include "StandardDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace mirex {

// Packs the colour with red in the low byte and blue in the high byte, clamping each part first.
// Example: (300, 128, -5) becomes 255 | 128<<8 | 0 = 0x0080FF.
uint32_t PaletteColor(int red, int green, int blue) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return c(red) | (c(green) << 8) | (c(blue) << 16);
}

// The inverse of PaletteColor: the low byte is red and bits 16 to 23 are blue.
QColor ToQColor(uint32_t bgr) {
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

uint32_t FromQColor(const QColor& c) {
    return PaletteColor(c.red(), c.green(), c.blue());
}

namespace {
// "\r\n" is tried first, so a Windows line ending counts as one break rather than two.
QStringList TextLines(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}
} // namespace

// Only lines made entirely of digits, blanks and TABs with at least one digit count as colours.
// The header lines written by PalFileText contain letters or dashes, so they drop out. Missing
// parts stay 0 and parts after the third are ignored. Example: "12\t300" gives red 12, green 255,
// blue 0.
std::vector<uint32_t> ParsePalText(const QString& text) {
    static const QRegularExpression colourLine(QStringLiteral("^[0-9 \t]*[0-9][0-9 \t]*$"));
    std::vector<uint32_t> colors;
    for (const QString& line : TextLines(text)) {
        if (!colourLine.match(line).hasMatch()) continue;
        const QStringList numbers =
            line.split(QRegularExpression(QStringLiteral("[ \t]+")), Qt::SkipEmptyParts);
        int rgb[3] = {0, 0, 0};
        for (int i = 0; i < 3 && i < numbers.size(); ++i) {
            // Only digits here; a number too long for an int is above 255 all the same.
            bool ok = false;
            const qlonglong v = numbers[i].toLongLong(&ok);
            rgb[i] = !ok || v > 255 ? 255 : int(v);
        }
        colors.push_back(PaletteColor(rgb[0], rgb[1], rgb[2]));
    }
    return colors;
}

// Only lines containing a TAB are read. Missing or non-numeric parts become 255 and numbers are
// clamped to 0..255. Example: "-4 128\tRed" gives 0, 128 and 255, because "Red" is not a number.
std::vector<uint32_t> ParseGplText(const QString& text) {
    std::vector<uint32_t> colors;
    for (const QString& line : TextLines(text)) {
        if (!line.contains(QLatin1Char('\t'))) continue;
        // The name after the colour is TAB-separated, so blanks and TABs both end an item; otherwise
        // the blue of "0 0 255\tBlue" would read as "255\tBlue", no number.
        const QStringList items =
            line.split(QRegularExpression(QStringLiteral("[ \t]+")), Qt::SkipEmptyParts);
        int rgb[3] = {255, 255, 255};
        for (int i = 0; i < 3 && i < items.size(); ++i) {
            bool ok = false;
            const int v = items[i].toInt(&ok);
            rgb[i] = ok ? std::clamp(v, 0, 255) : 255;
        }
        colors.push_back(PaletteColor(rgb[0], rgb[1], rgb[2]));
    }
    return colors;
}

// Always writes kPaletteSize colour lines, padding short input with white. The result reads back
// through ParsePalText as the same number of colours. The text is encoded as Windows-1250.
QByteArray PalFileText(const std::vector<uint32_t>& cells, const QString& version) {
    QString text = QStringLiteral("Mirex - Paleta kolorów\r\nWersja ") + version + QStringLiteral("\r\n") +
                   QString(29, QLatin1Char('-')) + QStringLiteral("\r\n");
    for (int i = 0; i < kPaletteSize; ++i) {
        const uint32_t c = i < int(cells.size()) ? cells[size_t(i)] : kPaletteWhite;
        text += QStringLiteral("%1\t%2\t%3\r\n").arg(c & 0xff).arg((c >> 8) & 0xff).arg((c >> 16) & 0xff);
    }
    return encodeWin1250(text);
}

// The read is capped at kMaxSmallListFileBytes. CCF and CCT files return with no colours and no
// error. A file that is valid UTF-8 is decoded as UTF-8, otherwise as Windows-1250. Any extension
// other than GPL is parsed as a .pal text.
TPaletteRead ReadPaletteFile(const QString& path) {
    TPaletteRead result;
    const platform::WholeFile f = platform::readWholeFile(path, platform::kMaxSmallListFileBytes);
    if (!f.ok()) {
        result.Error = QStringLiteral("Nie można odczytać pliku palety:\n%1\n\n%2").arg(path, ReadFailureText(f));
        return result;
    }
    const QByteArray& bytes = f.bytes;
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QLatin1String("CCF") || ext == QLatin1String("CCT")) return result;
    const QString text = isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decodeWin1250(bytes);
    result.Colors = ext == QLatin1String("GPL") ? ParseGplText(text) : ParsePalText(text);
    // A readable file that yields no colour lines is reported as damaged or as not a palette.
    if (result.Colors.empty())
        result.Error = QStringLiteral("Plik nie zawiera palety kolorów lub jest uszkodzony:\n%1").arg(path);
    return result;
}

// White marks a free cell, so adding white is always refused because a white cell is already
// present. Returns -1 for a duplicate or when there is no free cell. Example: with cells [red,
// white, white], adding blue fills index 1 and returns 1.
int AddColorTo(std::vector<uint32_t>& cells, uint32_t color) {
    if (std::find(cells.begin(), cells.end(), color) != cells.end()) return -1;
    const auto freePlace = std::find(cells.begin(), cells.end(), kPaletteWhite);
    if (freePlace == cells.end()) return -1;
    *freePlace = color;
    return int(freePlace - cells.begin());
}

// A single colour shared across the program. It is updated when a colour is inserted or picked in
// the colour dialog.
QColor& WebColor() {
    static QColor color = Qt::white;
    return color;
}

// ---------------------------------------------------------------- the window

namespace {
// Each cell filled with its colour; the current cell with a raised frame.
class PaletteDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Each cell's text holds its colour as a decimal number. Text that is not a number paints as
    // white.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        bool ok = false;
        const uint32_t c = index.data(Qt::DisplayRole).toString().toUInt(&ok);
        const QRect r = option.rect;
        p->fillRect(r, ToQColor(ok ? c : kPaletteWhite));
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (view && view->currentIndex() == index) {
            // Shrunk by one pixel so the lines fall inside the cell. White on the top and left
            // with grey on the right and bottom gives the raised look.
            const QRect f = r.adjusted(0, 0, -1, -1);
            p->setPen(Qt::white);
            p->drawLine(f.topLeft(), f.topRight());
            p->drawLine(f.topLeft(), f.bottomLeft());
            p->setPen(Qt::gray);
            p->drawLine(f.topRight(), f.bottomRight());
            p->drawLine(f.bottomLeft(), f.bottomRight());
        }
    }
};
} // namespace

TfrmPallette::TfrmPallette(QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("frmPallette"));
    setWindowTitle(QStringLiteral("Paleta kolorów"));
    auto* body = new QWidget(this);
    body->setMinimumSize(206, 240);

    cbPals = new QComboBox(body);
    cbPals->setObjectName(QStringLiteral("cbPals"));
    sgPallette = new QTableWidget(kPaletteRows, kPaletteColumns, body);
    sgPallette->setObjectName(QStringLiteral("sgPallette"));
    sgPallette->horizontalHeader()->hide();
    sgPallette->verticalHeader()->hide();
    sgPallette->setShowGrid(true);
    sgPallette->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the edit key opens a cell's number for typing. A typed change then reaches the
    // itemChanged handler below.
    sgPallette->setEditTriggers(QAbstractItemView::EditKeyPressed);
    sgPallette->setItemDelegate(new PaletteDelegate(sgPallette));
    sgPallette->setContextMenuPolicy(Qt::CustomContextMenu);
    sgPallette->horizontalHeader()->setMinimumSectionSize(4);
    sgPallette->verticalHeader()->setMinimumSectionSize(4);
    // The 8 columns share the window's width: never a horizontal scroll bar.
    sgPallette->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    sgPallette->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every cell starts as the white free-cell marker. SetCellColor relies on each of these items
    // existing.
    for (int r = 0; r < kPaletteRows; ++r)
        for (int c = 0; c < kPaletteColumns; ++c)
            sgPallette->setItem(r, c, new QTableWidgetItem(QString::number(kPaletteWhite)));
    // Watching resizes lets FitCells share the grid's room again whenever the grid changes size.
    sgPallette->installEventFilter(this);

    edColor = new QLineEdit(QStringLiteral("#000000"), body);
    edColor->setObjectName(QStringLiteral("edColor"));
    edColor->setReadOnly(true);
    shColor = new QFrame(body);
    shColor->setObjectName(QStringLiteral("shColor"));
    shColor->setFrameShape(QFrame::Box);
    shColor->setFixedSize(40, 22);
    shColor->setAutoFillBackground(true);
    shColor->setToolTip(QStringLiteral("Kliknij, aby zmienić kolor..."));
    shColor->setCursor(Qt::PointingHandCursor);
    shColor->installEventFilter(this);

    auto button = [body](const QString& text, const char* name, const QString& hint = QString()) {
        auto* b = new QPushButton(text, body);
        b->setObjectName(QLatin1String(name));
        if (!hint.isEmpty()) b->setToolTip(hint);
        return b;
    };
    QPushButton* insert = button(QStringLiteral("Wstaw kolor"), "btnInsertColor");
    QPushButton* add = button(QStringLiteral("Do palety"), "btnAddColor",
                              QStringLiteral("Dodaj zdefiniowany kolor do palety"));
    QPushButton* other = button(QStringLiteral("Inny kolor..."), "btnOtherColor");
    QPushButton* open = button(QStringLiteral("Otwórz..."), "btnOpen");
    QPushButton* save = button(QStringLiteral("Zapisz..."), "btnSave");
    QPushButton* clear = button(QStringLiteral("Wyczyść paletę"), "btnClear");
    chbAutoInsert = new QCheckBox(QStringLiteral("Dodaj wstawiany kolor do palety"), body);
    chbAutoInsert->setObjectName(QStringLiteral("chbAutoInsert"));

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(edColor, 1);
    colourRow->addWidget(shColor);
    auto* buttons = new QGridLayout;
    buttons->addWidget(insert, 0, 0);
    buttons->addWidget(add, 0, 1);
    buttons->addWidget(other, 1, 0);
    buttons->addWidget(clear, 1, 1);
    buttons->addWidget(open, 2, 0);
    buttons->addWidget(save, 2, 1);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(cbPals);
    layout->addWidget(sgPallette, 1);
    layout->addLayout(colourRow);
    layout->addLayout(buttons);
    layout->addWidget(chbAutoInsert);
    setWidget(body);
    // Matches the "#000000" already in the field, so the field and the swatch agree from the
    // start.
    ShowColor(0);

    connect(sgPallette, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
        if (row >= 0 && col >= 0) ShowColor(CellColor(row, col));
    });
    connect(sgPallette, &QTableWidget::cellDoubleClicked, this, [this] { InsertColorClicked(); });
    connect(sgPallette, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
        // Bulk and programmatic writes run under a QSignalBlocker on the grid. As a result, only
        // edits the user types mark the palette as changed.
        if (!signalsBlocked()) changed_ = true;
    });
    connect(sgPallette, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* insertAction =
            menu.addAction(QStringLiteral("Wstaw kolor"), this, &TfrmPallette::InsertColorClicked);
        menu.setDefaultAction(insertAction);
        menu.addAction(QStringLiteral("Zmień kolor..."), this, &TfrmPallette::ChangeColorClicked);
        menu.exec(sgPallette->viewport()->mapToGlobal(at));
    });
    connect(insert, &QPushButton::clicked, this, &TfrmPallette::InsertColorClicked);
    connect(add, &QPushButton::clicked, this, [this] { AddColor(true); });
    connect(other, &QPushButton::clicked, this, &TfrmPallette::OtherColorClicked);
    connect(open, &QPushButton::clicked, this, &TfrmPallette::OpenClicked);
    connect(save, &QPushButton::clicked, this, &TfrmPallette::SaveClicked);
    connect(clear, &QPushButton::clicked, this, &TfrmPallette::ClearPaletteClicked);
    connect(cbPals, &QComboBox::activated, this, &TfrmPallette::ChooseListedPalette);
    connect(chbAutoInsert, &QCheckBox::toggled, this, [this](bool on) {
        // The warning appears only when the box is switched on while the window is visible.
        // Setting the box before the window is shown stays silent.
        if (on && isVisible())
            MessageBox(
                this,
                QStringLiteral("Uwaga!\rWłączenie tej funkcji spowoduje, że nie będziesz\rpowiadamiany o "
                               "konieczności zapisywania zmienionej\rpalety przy zamykaniu okna.\r\rMusisz "
                               "pamiętać o ręcznym zapisywaniu palety lub\rzrezygnuj z tej funkcji.")
                    .replace(QLatin1Char('\r'), QLatin1Char('\n')),
                QStringLiteral("Ostrzeżenie"), MsgIcon::Warning);
    });
}

// A missing item or a text that is not a number reads as white, which counts as a free cell.
uint32_t TfrmPallette::CellColor(int row, int col) const {
    const QTableWidgetItem* item = sgPallette->item(row, col);
    bool ok = false;
    const uint32_t c = item ? item->text().toUInt(&ok) : 0;
    return ok ? c : kPaletteWhite;
}

void TfrmPallette::SetCellColor(int row, int col, uint32_t bgr) {
    sgPallette->item(row, col)->setText(QString::number(bgr));
}

std::vector<uint32_t> TfrmPallette::Cells() const {
    std::vector<uint32_t> cells;
    cells.reserve(kPaletteSize);
    for (int r = 0; r < kPaletteRows; ++r)
        for (int c = 0; c < kPaletteColumns; ++c)
            cells.push_back(CellColor(r, c));
    return cells;
}

// Signals are blocked so that loading or clearing does not mark the palette as changed. Cells
// beyond the input become white, so SetCells({}) empties the whole palette.
void TfrmPallette::SetCells(const std::vector<uint32_t>& cells) {
    const QSignalBlocker block(sgPallette);
    for (int i = 0; i < kPaletteSize; ++i)
        SetCellColor(i / kPaletteColumns, i % kPaletteColumns,
                     i < int(cells.size()) ? cells[size_t(i)] : kPaletteWhite);
    sgPallette->viewport()->update();
}

// Only the low 24 bits are kept. The hex text written into edColor is what InsertColorClicked
// inserts.
void TfrmPallette::ShowColor(uint32_t bgr) {
    current_ = bgr & 0xffffff;
    edColor->setText(ColorToHtmlHex(current_));
    QPalette p = shColor->palette();
    p.setColor(QPalette::Window, ToQColor(current_));
    shColor->setPalette(p);
}

// Every .pal file is listed before any .gpl file, and within a folder files are sorted by name
// ignoring case. The first file seen with a given name wins.
void TfrmPallette::LoadPaletteList() {
    cbPals->clear();
    QStringList seen;
    for (const char* mask : {"*.pal", "*.gpl"})
        for (const QString& folder : DataFolders(QStringLiteral("palettes"))) {
            QDir dir(folder);
            for (const QFileInfo& fi :
                 dir.entryInfoList({QLatin1String(mask)}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
                // A palette of the user's own hides a shipped one of the same name.
                if (seen.contains(fi.fileName())) continue;
                seen << fi.fileName();
                cbPals->addItem(fi.completeBaseName(), fi.absoluteFilePath());
            }
        }
    // Leaves no entry chosen, so activating any entry afterwards differs from listIndex_ and
    // loads.
    listIndex_ = -1;
    cbPals->setCurrentIndex(-1);
}

bool TfrmPallette::LoadPalette(const QString& file) {
    // Clearing first means a failed read leaves an empty, unchanged palette rather than the
    // previous one.
    SetCells({});
    changed_ = false;
    const TPaletteRead read = ReadPaletteFile(file);
    if (!read.Error.isEmpty()) {
        MessageBox(this, read.Error, QStringLiteral("Błąd odczytu"), MsgIcon::Error);
        return false;
    }
    SetCells(read.Colors);
    changed_ = false;
    return true;
}

void TfrmPallette::ChooseListedPalette(int index) {
    // Picking the entry that is already loaded does nothing.
    if (index == listIndex_) return;
    if (!MayDropChanges()) {
        // On refusal, the combo box goes back to the previous entry, which may be none (-1).
        cbPals->setCurrentIndex(listIndex_);
        return;
    }
    listIndex_ = index;
    LoadPalette(cbPals->itemData(index).toString());
}

// Does nothing for a duplicate colour, for white, or when the palette is full.
void TfrmPallette::AddColor(bool setChanged) {
    std::vector<uint32_t> cells = Cells();
    const int place = AddColorTo(cells, current_);
    if (place < 0) return;
    const QSignalBlocker block(sgPallette);
    SetCellColor(place / kPaletteColumns, place % kPaletteColumns, current_);
    sgPallette->viewport()->update();
    if (setChanged) changed_ = true;
}

void TfrmPallette::InsertColorClicked() {
    // WebColor is updated only when an insert callback is set and reports that the text went in.
    if (InsertText && InsertText(edColor->text())) WebColor() = ToQColor(current_);
}

void TfrmPallette::OtherColorClicked() {
    // An empty optional means the user cancelled the colour dialog, and nothing changes.
    if (const std::optional<QColor> c =
            platform::chooseColor(this, ToQColor(current_), QStringLiteral("Kolor"))) {
        WebColor() = *c;
        ShowColor(FromQColor(*c));
    }
}

void TfrmPallette::ChangeColorClicked() {
    const int row = sgPallette->currentRow(), col = sgPallette->currentColumn();
    if (row < 0 || col < 0) return;
    const uint32_t before = CellColor(row, col);
    // The field shows the cell's colour even if the colour dialog is then cancelled.
    ShowColor(before);
    const std::optional<QColor> c = platform::chooseColor(this, ToQColor(before), QStringLiteral("Kolor"));
    // A cancelled dialog or the same colour leaves the cell alone and the palette unchanged.
    if (!c || FromQColor(*c) == before) return;
    {
        const QSignalBlocker block(sgPallette);
        SetCellColor(row, col, FromQColor(*c));
    }
    sgPallette->viewport()->update();
    ShowColor(FromQColor(*c));
    changed_ = true;
}

void TfrmPallette::ClearPaletteClicked() {
    if (!MayDropChanges()) return;
    SetCells({});
    changed_ = false;
}

void TfrmPallette::OpenClicked() {
    if (!MayDropChanges()) return;
    const QString file = platform::chooseOpenFile(
        this, QStringLiteral("Otwórz paletę"), DataFolders(QStringLiteral("palettes")).value(0),
        DialogFilterForQt(QStringLiteral("Palety kolorów (*.pal)|*.pal|Paleta programu GIMP (*.gpl)|*.gpl")));
    if (!file.isEmpty()) LoadPalette(file);
}

bool TfrmPallette::SaveClicked() {
    // The user's own palettes folder, where the list looks first.
    const QString own = platform::userDataHome() + QStringLiteral("/mirex2/palettes");
    // The folder is created so that the save dialog can start in it.
    QDir().mkpath(own);
    QString file =
        platform::chooseSaveFile(this, QStringLiteral("Zapisz paletę"), own,
                                 DialogFilterForQt(QStringLiteral("Palety kolorów (*.pal)|*.pal")));
    if (file.isEmpty()) return false;
    // ".pal" is added only when the chosen name has no suffix at all.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pal");
    if (!platform::WriteFileSafely(file, PalFileText(Cells(), ProgramVersion()))) {
        MessageBox(this, QStringLiteral("Zapisanie palety nie powiodło się!"), QStringLiteral("Błąd zapisu"),
                   MsgIcon::Error);
        return false;
    }
    // Unsaved changes are cleared only after a successful write.
    changed_ = false;
    return true;
}

bool TfrmPallette::MayDropChanges() {
    if (!changed_) return true;
    // No is the default button, and only Yes lets the caller go on and drop the changes.
    return MessageBox(this,
                      QStringLiteral("Nie zapisałeś jeszcze zmienionej palety. Na pewno chcesz kontynuować?"),
                      QStringLiteral("Uwaga - możliwa utrata palety"), MsgIcon::Warning, MsgButtons::YesNo,
                      platform::IDNO) == platform::IDYES;
}

void TfrmPallette::closeEvent(QCloseEvent* e) {
    // The auto-added colour does not mark the palette as changed, so on its own it never triggers
    // the question below.
    if (chbAutoInsert->isChecked()) AddColor(false);
    if (!MayDropChanges()) {
        // Ignoring the event keeps the window open.
        e->ignore();
        return;
    }
    QDockWidget::closeEvent(e);
}

void TfrmPallette::showEvent(QShowEvent* e) {
    QDockWidget::showEvent(e);
    // Each show starts with no unsaved changes recorded.
    changed_ = false;
    FitCells();
}

bool TfrmPallette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == shColor && event->type() == QEvent::MouseButtonRelease) {
        OtherColorClicked();
        // The click is consumed, so the swatch behaves like a button.
        return true;
    }
    if (watched == sgPallette && event->type() == QEvent::Resize) FitCells();
    return QDockWidget::eventFilter(watched, event);
}

void TfrmPallette::FitCells() {
    // The cells share the grid's room: 32 rows of at least 12 pixels, 8 columns across.
    const QSize client = sgPallette->maximumViewportSize();
    // Rows never shrink below 12 pixels, so a short grid scrolls vertically. Columns stop at the
    // 4-pixel minimum section size set in the constructor. Example: a viewport 200 pixels wide
    // gives columns of 25.
    const int rowHeight = std::max(12, client.height() / kPaletteRows);
    const int colWidth = std::max(4, client.width() / kPaletteColumns);
    sgPallette->verticalHeader()->setDefaultSectionSize(rowHeight);
    sgPallette->horizontalHeader()->setDefaultSectionSize(colWidth);
}

} // namespace mirex
