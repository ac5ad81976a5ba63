// The entity window and its table; see the header.
#include "entity_form.h"

#include "RegularFile.h"
#include "code_pages.h"
#include "insert_ops.h"

#include "EditDocument.h"
#include "EditView.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mirex {

std::vector<TEntityRow> ParseEntityTable(const QString& text) {
    std::vector<TEntityRow> rows;
    // Lines may end in CRLF, LF or CR. Each line holds tab-separated fields. For
    // "&#160;\t&nbsp;\ta\tb" the number is "&#160;", the name is "&nbsp;", and the fields after
    // the second are joined back into the description "a\tb". Lines with fewer than three fields,
    // blank lines among them, are skipped.
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() < 3) continue;
        rows.push_back({parts[0], parts[1], parts.mid(2).join(QLatin1Char('\t'))});
    }
    return rows;
}

const std::vector<TEntityRow>& EntityTable() {
    // The table is built once, on the first call. It is read from the ":/entities/ENCJE" resource,
    // capped at kMaxListFileBytes, and decoded as Windows-1250. A failed read leaves the table
    // empty for the rest of the run.
    static const std::vector<TEntityRow> table = [] {
        const platform::WholeFile f =
            platform::readWholeFile(QStringLiteral(":/entities/ENCJE"), platform::kMaxListFileBytes);
        return f.ok() ? ParseEntityTable(decodeWin1250(f.bytes)) : std::vector<TEntityRow>{};
    }();
    return table;
}

int EntityCodePoint(const TEntityRow& row) {
    // Removes "&#" and ";" and parses what remains as decimal, so "&#160;" gives 160. A
    // non-numeric or negative result gives -1.
    QString n = row.Number;
    n.remove(QStringLiteral("&#"));
    n.remove(QLatin1Char(';'));
    bool ok = false;
    const int v = n.toInt(&ok);
    return ok && v >= 0 ? v : -1;
}

QString TEntityInsert::Text() const {
    return ComputeInsertEntity(Name, Pattern).text;
}

namespace {
// "&nbsp;" becomes "nbsp".
QString Bare(QString cell) {
    cell.remove(QLatin1Char('&'));
    cell.remove(QLatin1Char(';'));
    return cell;
}
} // namespace

// The Name column yields the bare name with the pattern "&%s;". The Number column, and every case
// where the character cannot be used, yields the bare number, such as "#160", with the same
// pattern. For a code point above 255, such as 300, the Character column falls back to the number.
TEntityInsert ComputeEntityInsert(const TEntityRow& row, TEntityColumn column, uint8_t documentCodePage) {
    const QString pattern = QStringLiteral("&%s;");
    if (column == TEntityColumn::Name) return {Bare(row.Name), pattern};
    if (column == TEntityColumn::Character) {
        const int cp = EntityCodePoint(row);
        if (cp >= 0 && cp <= 255) {
            // The number is a Unicode code point; the character goes in only where the document's
            // file can hold it, so saving never turns it into another letter or a "?".
            const QString ch = QString(QChar(char16_t(cp)));
            int lost = 0;
            const bool unicode = documentCodePage == cpUtf8 || documentCodePage == cpUtf16;
            // Only the count of characters that could not be encoded is used; the encoded bytes
            // are discarded.
            if (!unicode) encodeCodePage(documentCodePage, ch, &lost);
            if (unicode || lost == 0) return {ch, QStringLiteral("%s")};
        }
    }
    return {Bare(row.Number), pattern};
}

// ---------------------------------------------------------------- the window

namespace {
// Rows of the first 256 numbers on the tooltip colour with the number in bold, the others on the
// window colour in italics; the third column shows the character itself.
class EntityDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto& table = EntityTable();
        const int row = index.row();
        // The model row is used as an index into EntityTable(), which works because the
        // constructor fills the rows in table order.
        const int cp = row < int(table.size()) ? EntityCodePoint(table[size_t(row)]) : -1;
        const bool low = cp >= 0 && cp < 256;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        p->save();
        // The selection colour takes precedence over both the tooltip and the window backgrounds.
        p->fillRect(option.rect, selected ? pal.highlight() : low ? pal.toolTipBase() : pal.window());
        QFont font = option.font;
        if (low && index.column() == 0) font.setBold(true);
        if (!low) font.setItalic(true);
        p->setFont(font);
        p->setPen(selected ? pal.highlightedText().color()
                  : low    ? pal.toolTipText().color()
                           : pal.windowText().color());
        QString text;
        if (index.column() == 2) {
            // Column 2 draws the character for the row's code point instead of the cell's stored
            // text, and stays blank when the code point is -1. The font is scaled by 1.2, so 10
            // points becomes 12.
            if (cp >= 0) text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
            QFont big = font;
            big.setItalic(false);
            big.setPointSizeF(font.pointSizeF() * 1.2);
            p->setFont(big);
        } else {
            // The text is cut with an ellipsis to fit the cell width less 4 pixels.
            text = QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight,
                                                 option.rect.width() - 4);
        }
        p->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, text);
        p->restore();
    }
};
} // namespace

TfrmEntities::TfrmEntities(QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("frmEntities"));
    setWindowTitle(QStringLiteral("Encje"));
    auto* body = new QWidget(this);
    body->setMinimumWidth(240);

    const auto& table = EntityTable();
    // There is one row per table entry. The cells hold the number, the name and the description,
    // and the description is also each cell's tooltip. The third column's text is replaced on
    // screen by the delegate.
    sgEnt = new QTableWidget(int(table.size()), 3, body);
    sgEnt->setObjectName(QStringLiteral("sgEnt"));
    sgEnt->setHorizontalHeaderLabels(
        {QStringLiteral("Numer"), QStringLiteral("Nazwa"), QStringLiteral("Znak")});
    sgEnt->verticalHeader()->hide();
    // The row height is the font height plus 6 pixels.
    sgEnt->verticalHeader()->setDefaultSectionSize(sgEnt->fontMetrics().height() + 6);
    sgEnt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgEnt->setSelectionMode(QAbstractItemView::SingleSelection);
    sgEnt->setItemDelegate(new EntityDelegate(sgEnt));
    for (int r = 0; r < int(table.size()); ++r) {
        const TEntityRow& e = table[size_t(r)];
        const QString cells[3] = {e.Number, e.Name, e.Description};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(e.Description);
            sgEnt->setItem(r, c, item);
        }
    }
    sgEnt->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    sgEnt->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    sgEnt->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    sgEnt->setColumnWidth(2, 32);
    // The cursor starts on the name cell of the first row, so the "zaznaczone" choice inserts a
    // name by default.
    if (!table.empty()) sgEnt->setCurrentCell(0, 1);

    cbKindOfPaste = new QComboBox(body);
    cbKindOfPaste->setObjectName(QStringLiteral("cbKindOfPaste"));
    cbKindOfPaste->setToolTip(QStringLiteral("Co wstawiać?"));
    // The order of these entries is fixed by the cases in InsertColumn: 1 is the number, 2 the
    // name and 3 the character.
    cbKindOfPaste->addItems({QStringLiteral("zaznaczone"), QStringLiteral("numer"), QStringLiteral("nazwę"),
                             QStringLiteral("znak")});
    auto* insert = new QPushButton(QStringLiteral("Wstaw"), body);
    insert->setObjectName(QStringLiteral("btnInsert"));
    auto* close = new QPushButton(QStringLiteral("Zamknij"), body);
    close->setObjectName(QStringLiteral("btnClose"));

    auto* row = new QHBoxLayout;
    row->addWidget(cbKindOfPaste, 1);
    row->addWidget(insert);
    row->addWidget(close);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(sgEnt, 1);
    layout->addLayout(row);
    setWidget(body);

    connect(insert, &QPushButton::clicked, this, &TfrmEntities::InsertSelected);
    connect(sgEnt, &QTableWidget::cellDoubleClicked, this, [this] { InsertSelected(); });
    connect(close, &QPushButton::clicked, this, &QDockWidget::close);
}

TEntityColumn TfrmEntities::InsertColumn() const {
    switch (cbKindOfPaste->currentIndex()) {
    case 1:
        return TEntityColumn::Number;
    case 2:
        return TEntityColumn::Name;
    case 3:
        return TEntityColumn::Character;
    default:
        // For "zaznaczone", the current column is used, with -1 clamped to 0. The cast relies on
        // TEntityColumn's values 0, 1 and 2 standing for the Numer, Nazwa and Znak columns.
        return TEntityColumn(std::clamp(sgEnt->currentColumn(), 0, 2));
    }
}

bool TfrmEntities::InsertSelected() {
    const auto& table = EntityTable();
    const int row = sgEnt->currentRow();
    platform::EditView* editor = Editor ? Editor() : nullptr;
    // Nothing is inserted, and false is returned, without an Editor callback returning an editor
    // or without a valid current row.
    if (!editor || row < 0 || row >= int(table.size())) return false;
    const TEntityInsert ins = ComputeEntityInsert(table[size_t(row)], InsertColumn(),
                                                  DocumentCodePage ? DocumentCodePage() : cpUnknown);
    InsertOps::InsertEntity(*editor, ins.Name, ins.Pattern);
    return true;
}

void TfrmEntities::keyPressEvent(QKeyEvent* e) {
    // Escape closes the dock; every other key goes to QDockWidget.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDockWidget::keyPressEvent(e);
}

} // namespace mirex
