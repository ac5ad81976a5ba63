// The entity tool window: the HTML character entities of the program's own table, each with its number,
// name and description, inserted as the number, the name or the character itself; and the pure pieces
// it stands on (the table, what an insert puts in).
#pragma once

#include <QDockWidget>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QTableWidget;

namespace platform {
class EditView;
}

namespace mirex {

struct TEntityRow {
    QString Number;      // "&#34;"
    QString Name;        // "&quot;"
    QString Description; // English, with the Polish in brackets
};

// The table of the "ENCJE" resource, in the order of the numbers.
const std::vector<TEntityRow>& EntityTable();
// The rows of the resource's text (TAB-separated lines; lines without two TABs are skipped).
std::vector<TEntityRow> ParseEntityTable(const QString& text);
// The code point of a row's number ("&#8658;" gives 8658); -1 when it holds none.
int EntityCodePoint(const TEntityRow& row);

// What an insert puts in and keeps as the last insert (kind 2): the text is Pattern with Name.
struct TEntityInsert {
    QString Name;
    QString Pattern;
    QString Text() const;
};
enum class TEntityColumn { Number = 0, Name = 1, Character = 2 };
// The character is the one of the number, for 0 .. 255, when the document's code page can hold it;
// otherwise (and above 255) the numeric reference goes in.
TEntityInsert ComputeEntityInsert(const TEntityRow& row, TEntityColumn column, uint8_t documentCodePage);

class TfrmEntities : public QDockWidget {
    Q_OBJECT
public:
    explicit TfrmEntities(QWidget* parent = nullptr);

    QTableWidget* sgEnt = nullptr;
    QComboBox* cbKindOfPaste = nullptr; // "zaznaczone", "numer", "nazwę", "znak"

    // The editor that takes the insert and its document's code page; nullptr when none takes text now.
    std::function<platform::EditView*()> Editor;
    std::function<uint8_t()> DocumentCodePage;

    // The column the insert takes: the selected one, or the one the kind list names.
    TEntityColumn InsertColumn() const;
    // Inserts the selected row; false when nothing was inserted.
    bool InsertSelected();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace mirex
