// Replacement lists ("Podmianki"): named lists of before/after pairs kept as ".swa" files, the escapes
// that write special characters in them, applying a list to the selection or the whole document, and
// the dialog that edits the lists. The text work is pure functions; the dialog only edits and files.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;

namespace platform {
class EditView;
}

namespace mirex {

struct TSwapPair {
    QString Before;
    QString After;
    bool operator==(const TSwapPair&) const = default;
};

// "//" "/" (starting no other escape), "/P" CR LF, "/T" TAB, "/C" CR, "/L" and "/F" LF, "/S" the
// no-break space; case-sensitive; anything else stays as written.
QString DecodeSwapEscapes(const QString& text);

// The pairs of a pair text: one per line, before the first TAB and after it; lines with an empty
// before-part are left out.
std::vector<TSwapPair> ParseSwapLines(const QString& pairText);
// Every pair applied in order, each to the result of the ones before it, escapes decoded.
QString ApplySwapsToText(const QString& text, const std::vector<TSwapPair>& pairs, bool ignoreCase);
// On the selection, or on the whole document when nothing is selected; one undo step.
void ApplySwaps(platform::EditView& editor, const QString& pairText, bool ignoreCase);

// A ".swa" file: Windows-1250, CR LF lines. Reading splits any line break; at most `maxPairs` lines.
std::vector<TSwapPair> ReadSwapFile(const QByteArray& bytes, int maxPairs);
// `lost` gets the number of characters the code page could not hold.
QByteArray WriteSwapFile(const std::vector<TSwapPair>& pairs, int* lost = nullptr);
// The file name for a typed list name: a plain name (no folder, no ".."), ".swa" added when it has no
// extension; none when the name cannot be a file of the lists' folder.
std::optional<QString> SwapFileNameFor(const QString& typed);

// Where lists are saved (the user's own folder), and every list there and in the shipped folder.
QString SwapsSaveFolder();
QStringList SwapListFiles();

class TfrmSwap : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPairRows = 254;

    explicit TfrmSwap(QWidget* parent = nullptr);

    QTableWidget* sgSwaps = nullptr;
    QComboBox* cbSwaps = nullptr;
    QCheckBox* chbCase = nullptr;
    QLabel* sbFile = nullptr;
    QLabel* sbModified = nullptr;

    // The grid's pairs whose before-cell is not empty, in grid order.
    std::vector<TSwapPair> Pairs() const;
    // Those pairs as the lines that ApplySwaps takes.
    QString PairText() const;
    bool Changed() const { return changed_; }
    QString CurrentFile() const { return current_; }

    bool LoadList(const QString& path);
    bool SaveList();
    void ClearList();
    bool DeleteList();
    void MoveRow(int delta);
    void AppendEscape(const QString& escape);
    void RefillLists();
    // The question about unsaved changes: true to go on.
    bool ConfirmUnsaved();

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setChanged(bool changed);
    void fillGrid(const std::vector<TSwapPair>& pairs);
    QString current_;
    bool changed_ = false;
    bool filling_ = false;
};

} // namespace mirex
