// Replacement lists: escapes, applying pairs, the ".swa" files and the dialog that edits them.
#include "swaps.h"
#include "UserFolders.h"

#include "code_pages.h"
#include "input_box.h"
#include "msg_box.h"
#include "RegularFile.h"
#include "settings.h"

#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditView.h"
#include "SafeFileWriter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mirex {

// Turns the list's escapes into characters: "/P" into CR LF, "/C" into CR, "/L" and "/F" into LF,
// "/T" into a tab, "/S" into a no-break space and "//" into one slash. So "a/Tb" gives "a", a tab
// and "b".
QString DecodeSwapEscapes(const QString& text) {
    // One scan from the left: "//" is consumed whole, so "///P" is a slash and then a line break.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Any character that is not a slash is copied as it is, and so is a slash at the end of
        // the text.
        if (c != u'/' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        switch (text[i + 1].unicode()) {
        case u'/': out += u'/'; break;
        case u'P': out += QStringLiteral("\r\n"); break;
        case u'T': out += u'\t'; break;
        case u'C': out += u'\r'; break;
        case u'L':
        case u'F': out += u'\n'; break;
        case u'S': out += QChar(0x00A0); break;
        // For an unknown letter, the slash is kept and i is not moved on, so "/X" stays "/X" and
        // the X is read as ordinary text.
        default: out += c; continue;
        }
        // Steps over the escape letter that was just used.
        ++i;
    }
    return out;
}

// Reads "before<TAB>after" lines. Only the first tab splits, so any later tabs stay in the after
// text.
std::vector<TSwapPair> ParseSwapLines(const QString& pairText) {
    std::vector<TSwapPair> out;
    for (QString line : pairText.split(u'\n')) {
        // The CR is dropped, so text with CR LF breaks gives the same pairs as text with LF
        // breaks.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype tab = line.indexOf(u'\t');
        // Lines with no tab, or with a tab first (an empty before text), give no pair.
        if (tab <= 0)
            continue;
        out.push_back({line.left(tab), line.mid(tab + 1)});
    }
    return out;
}

// Pairs run in order, each on the result of the ones before it. With a→b and then b→c, "ab"
// becomes "cc".
QString ApplySwapsToText(const QString& text, const std::vector<TSwapPair>& pairs, bool ignoreCase) {
    QString out = text;
    for (const TSwapPair& p : pairs) {
        const QString before = DecodeSwapEscapes(p.Before);
        if (before.isEmpty()) // the empty text would match everywhere
            continue;
        // The escapes are decoded on both sides, so "/P" in a pair matches and writes real line
        // breaks.
        out.replace(before, DecodeSwapEscapes(p.After), ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    return out;
}

// With no selection, the whole text is selected and used.
void ApplySwaps(platform::EditView& editor, const QString& pairText, bool ignoreCase) {
    const std::vector<TSwapPair> pairs = ParseSwapLines(pairText);
    if (!editor.hasSelectedText())
        editor.selectAll();
    const QString selected = editor.selectedText();
    const QString result = ApplySwapsToText(selected, pairs, ignoreCase);
    // When no pair changes anything, the editor is left untouched.
    if (result != selected)
        editor.replaceSelection(result);
}

// The file is windows-1250 text, one pair per line. Any of CR LF, CR or LF ends a line.
std::vector<TSwapPair> ReadSwapFile(const QByteArray& bytes, int maxPairs) {
    std::vector<TSwapPair> out;
    QString text = decodeWin1250(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Only one final break is dropped, so a file ending in a newline gets no extra empty row.
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.isEmpty())
        return out;
    // Line n fills pair row n, an empty line an empty row.
    for (const QString& line : text.split(u'\n')) {
        // Lines beyond maxPairs are ignored.
        if (int(out.size()) >= maxPairs)
            break;
        const qsizetype tab = line.indexOf(u'\t');
        // Empty lines and lines without a tab are kept as rows, so each row keeps its line's
        // position. "a\tb\n\nc" gives (a,b), (empty,empty) and (c,empty).
        out.push_back(tab < 0 ? TSwapPair{line, QString()} : TSwapPair{line.left(tab), line.mid(tab + 1)});
    }
    return out;
}

// Rows with an empty before text are not written. Every line ends in CR LF, so the file ends with
// a break that ReadSwapFile drops.
QByteArray WriteSwapFile(const std::vector<TSwapPair>& pairs, int* lost) {
    QString text;
    for (const TSwapPair& p : pairs)
        if (!p.Before.isEmpty())
            text += p.Before + u'\t' + p.After + QStringLiteral("\r\n");
    return encodeWin1250(text, lost);
}

// Takes a bare file name only. Separators of either kind, "." and ".." are refused. "list" becomes
// "list.swa", while "list.txt" and "a.b" stay as typed.
std::optional<QString> SwapFileNameFor(const QString& typed) {
    const QString name = typed.trimmed();
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u"..")
        return std::nullopt;
    return QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".swa") : name;
}

QString SwapsSaveFolder() {
    return platform::userDataHome() + QStringLiteral("/mirex2/swaps");
}

// Lists the user's folder first, then the "swaps" folder next to the program.
QStringList SwapListFiles() {
    QStringList out;
    QStringList names;
    for (const QString& folder : {SwapsSaveFolder(), Settings().ExeFolder + QStringLiteral("swaps")}) {
        // A folder that is not absolute is skipped; an empty ExeFolder, for example, would leave
        // just "swaps".
        if (!QFileInfo(folder).isAbsolute())
            continue;
        // The user's own list hides a shipped one of the same name.
        for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
            if (!names.contains(fi.fileName())) {
                names << fi.fileName();
                out << fi.absoluteFilePath();
            }
    }
    return out;
}

// ---------------------------------------------------------------- the dialog

TfrmSwap::TfrmSwap(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSwap"));
    setWindowTitle(QStringLiteral("Podmianki"));
    resize(560, 460);

    cbSwaps = new QComboBox(this);
    cbSwaps->setObjectName(QStringLiteral("cbSwaps"));
    // The delete action is added to the combo box below, so it shows in the box's right-click
    // menu.
    cbSwaps->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The grid always has kPairRows rows; Pairs() and fillGrid() walk exactly that many.
    sgSwaps = new QTableWidget(kPairRows, 2, this);
    sgSwaps->setObjectName(QStringLiteral("sgSwaps"));
    sgSwaps->setHorizontalHeaderLabels({QStringLiteral("Przed zmianą"), QStringLiteral("Po zmianie")});
    sgSwaps->setContextMenuPolicy(Qt::CustomContextMenu);
    sgSwaps->setSelectionMode(QAbstractItemView::SingleSelection);
    // The two columns share the grid's width, whatever the dialog's size.
    sgSwaps->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    sgSwaps->verticalHeader()->hide();
    // Tab leaves the list for the next control (Qt's grid would go round its cells for good); the arrow
    // keys move from cell to cell.
    sgSwaps->setTabKeyNavigation(false);
    chbCase = new QCheckBox(QStringLiteral("Ignoruj wielkość znaków"), this);
    chbCase->setObjectName(QStringLiteral("chbCase"));

    auto* save = new QAction(QStringLiteral("Zapisz listę"), this);
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    auto* clear = new QAction(QStringLiteral("Wyczyść listę"), this);
    clear->setShortcut(QKeySequence(QStringLiteral("Ctrl+Del")));
    auto* up = new QAction(QStringLiteral("Wiersz do góry"), this);
    up->setShortcut(QKeySequence(QStringLiteral("Ctrl+Up")));
    auto* down = new QAction(QStringLiteral("Wiersz w dół"), this);
    down->setShortcut(QKeySequence(QStringLiteral("Ctrl+Down")));
    auto* remove = new QAction(QStringLiteral("Usuń listę"), this);
    // These shortcuts work while the focus is anywhere in the dialog, including the grid. Deleting
    // a list has no shortcut and is reached only from the combo box and its button.
    for (QAction* a : {save, clear, up, down}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    cbSwaps->addAction(remove);
    connect(save, &QAction::triggered, this, [this] { SaveList(); });
    connect(clear, &QAction::triggered, this, &TfrmSwap::ClearList);
    connect(up, &QAction::triggered, this, [this] { MoveRow(-1); });
    connect(down, &QAction::triggered, this, [this] { MoveRow(1); });
    connect(remove, &QAction::triggered, this, [this] { DeleteList(); });

    auto* special = new QMenu(QStringLiteral("Wstaw znak specjalny"), this);
    const std::pair<const char*, const char*> escapes[] = {
        {"Koniec linii (CRLF)", "/P"}, {"Koniec linii (CR)", "/C"}, {"Koniec linii (LF)", "/L"},
        {"Znak tabulacji", "/T"},      {"Twarda spacja", "/S"}};
    for (const auto& [caption, escape] : escapes) {
        QAction* a = special->addAction(QString::fromUtf8(caption));
        const QString e = QString::fromLatin1(escape);
        connect(a, &QAction::triggered, this, [this, e] { AppendEscape(e); });
    }
    special->setDefaultAction(special->actions().first());
    auto* popup = new QMenu(this);
    popup->addAction(save);
    popup->addAction(clear);
    popup->addSeparator();
    popup->addAction(up);
    popup->addAction(down);
    popup->addSeparator();
    popup->addMenu(special);
    // The position comes in viewport coordinates, so it is mapped from the viewport to place the
    // menu under the click.
    connect(sgSwaps, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(sgSwaps->viewport()->mapToGlobal(at)); });

    auto* btnSave = new QPushButton(QStringLiteral("Zapisz listę"), this);
    auto* btnClear = new QPushButton(QStringLiteral("Wyczyść listę"), this);
    auto* btnDelete = new QPushButton(QStringLiteral("Usuń listę"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto* btnApply = new QPushButton(QStringLiteral("Podmień"), this);
    btnApply->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("Anuluj"), this);
    connect(btnSave, &QPushButton::clicked, save, &QAction::trigger);
    connect(btnClear, &QPushButton::clicked, clear, &QAction::trigger);
    connect(btnDelete, &QPushButton::clicked, remove, &QAction::trigger);
    connect(btnApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Delete is offered only while a list is chosen in the box.
    connect(cbSwaps, &QComboBox::currentIndexChanged, this, [remove, btnDelete](int index) {
        remove->setEnabled(index >= 0);
        btnDelete->setEnabled(index >= 0);
    });
    // activated fires only when the user picks an entry. Picking the list already shown does
    // nothing.
    connect(cbSwaps, &QComboBox::activated, this, [this](int index) {
        const QString path = cbSwaps->itemData(index).toString();
        if (path == current_)
            return;
        if (ConfirmUnsaved())
            LoadList(path);
        else
            RefillLists(); // back to the list still shown
    });
    connect(sgSwaps, &QTableWidget::itemChanged, this, [this] {
        // Fills done in code set filling_, so only the user's edits mark the list as changed.
        if (!filling_)
            setChanged(true);
    });

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    sbFile = new QLabel(status);
    sbModified = new QLabel(status);
    sbModified->setMinimumWidth(110);
    status->addWidget(sbFile, 1);
    status->addWidget(sbModified);

    auto* top = new QHBoxLayout;
    top->addWidget(cbSwaps, 1);
    top->addWidget(btnSave);
    top->addWidget(btnDelete);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chbCase);
    buttons->addStretch();
    buttons->addWidget(btnClear);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sgSwaps, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);

    // Every cell gets an item at the start. setChanged(false) then sets both status labels.
    fillGrid({});
    setChanged(false);
    const QString remembered = Settings().SwapsFileName;
    // The list used last time is opened again, but only while that file still exists.
    if (!remembered.isEmpty() && QFileInfo(remembered).isFile())
        LoadList(remembered);
}

void TfrmSwap::setChanged(bool changed) {
    changed_ = changed;
    sbModified->setText(changed ? QStringLiteral("Zmodyfikowana") : QString());
    // The file label follows current_, so callers that change current_ call this afterwards.
    sbFile->setText(QFileInfo(current_).fileName());
}

// Every cell gets a new item, and rows past the end of `pairs` get empty ones. filling_ keeps the
// itemChanged handler from marking the list as changed.
void TfrmSwap::fillGrid(const std::vector<TSwapPair>& pairs) {
    filling_ = true;
    for (int row = 0; row < kPairRows; ++row) {
        const bool has = row < int(pairs.size());
        sgSwaps->setItem(row, 0, new QTableWidgetItem(has ? pairs[size_t(row)].Before : QString()));
        sgSwaps->setItem(row, 1, new QTableWidgetItem(has ? pairs[size_t(row)].After : QString()));
    }
    filling_ = false;
}

std::vector<TSwapPair> TfrmSwap::Pairs() const {
    std::vector<TSwapPair> out;
    for (int row = 0; row < kPairRows; ++row) {
        const QTableWidgetItem* before = sgSwaps->item(row, 0);
        const QTableWidgetItem* after = sgSwaps->item(row, 1);
        // Rows with an empty before text are skipped, so empty rows between pairs vanish from the
        // saved list.
        if (before && !before->text().isEmpty())
            out.push_back({before->text(), after ? after->text() : QString()});
    }
    return out;
}

// The result is in the form ParseSwapLines reads: one "before<TAB>after" line per pair, joined by
// LF.
QString TfrmSwap::PairText() const {
    QStringList lines;
    for (const TSwapPair& p : Pairs())
        lines << p.Before + u'\t' + p.After;
    return lines.join(u'\n');
}

void TfrmSwap::RefillLists() {
    // With signals blocked, currentIndexChanged does not fire, so the delete action and button are
    // set here by hand.
    QSignalBlocker block(cbSwaps);
    cbSwaps->clear();
    for (const QString& path : SwapListFiles())
        cbSwaps->addItem(QFileInfo(path).completeBaseName(), path);
    // findData gives -1 when current_ is empty or not among the files, which leaves the box with
    // no choice.
    cbSwaps->setCurrentIndex(cbSwaps->findData(current_));
    const bool chosen = cbSwaps->currentIndex() >= 0;
    for (QAction* a : cbSwaps->actions())
        a->setEnabled(chosen);
    // The delete button is not a member, so it is found by its object name.
    if (auto* b = findChild<QPushButton*>(QStringLiteral("btnDelete")))
        b->setEnabled(chosen);
}

bool TfrmSwap::LoadList(const QString& path) {
    const platform::WholeFile f = platform::readWholeFile(path, platform::kMaxSmallListFileBytes);
    // A missing file gets its own message; any other read problem goes to ReportUnreadFile. In
    // both cases the grid stays as it is.
    if (f.problem == platform::ReadProblem::Missing) {
        MessageBox(this, QStringLiteral("Plik o podanej nazwie nie istnieje:\n") + path, QStringLiteral("Błąd odczytu"),
                   MsgIcon::Warning);
        return false;
    }
    if (!f.ok()) {
        ReportUnreadFile(this, path, f, QStringLiteral("Lista podmianek nie została wczytana."));
        return false;
    }
    fillGrid(ReadSwapFile(f.bytes, kPairRows));
    current_ = path;
    // The path is remembered, so the next dialog opens this list.
    Settings().SwapsFileName = path;
    setChanged(false);
    RefillLists();
    return true;
}

// Always asks for a name, offering the current list's name, and saves only into the user's folder,
// even when the list came from the program's folder.
bool TfrmSwap::SaveList() {
    const std::optional<QString> typed = InputQuery(this, QStringLiteral("Zapisz podmiankę"),
                                                    QStringLiteral("Podaj nazwę pliku dla podmianki:"),
                                                    QFileInfo(current_).completeBaseName());
    if (!typed)
        return false;
    const std::optional<QString> name = SwapFileNameFor(*typed);
    if (!name) {
        MessageBox(this, QStringLiteral("Nazwa pliku nie może zawierać ścieżki:\n") + *typed,
                   QStringLiteral("Zapisz podmiankę"), MsgIcon::Error);
        return false;
    }
    const QString path = SwapsSaveFolder() + u'/' + *name;
    // Overwriting needs a Yes; No is the default answer.
    if (QFileInfo::exists(path) &&
        MessageBox(this, QStringLiteral("Plik o nazwie\n") + path + QStringLiteral("\n\njuż istnieje. Chcesz go zastąpić?"),
                   QStringLiteral("Zapisz podmiankę"), MsgIcon::Warning, MsgButtons::YesNo, platform::IDNO) != platform::IDYES)
        return false;
    int lost = 0;
    const QByteArray bytes = WriteSwapFile(Pairs(), &lost);
    // Characters windows-1250 cannot hold are counted; saving them needs a Yes.
    if (lost > 0 &&
        MessageBox(this, QStringLiteral("Niektórych znaków listy nie da się zapisać w stronie kodowej windows-1250; "
                                        "zostaną zastąpione znakiem \"?\".\nZapisać mimo to?"),
                   QStringLiteral("Zapisz podmiankę"), MsgIcon::Warning, MsgButtons::YesNo, platform::IDNO) != platform::IDYES)
        return false;
    QString error;
    // The user's folder is created first, since it may not exist yet.
    if (!QDir().mkpath(SwapsSaveFolder()) || !platform::WriteFileSafely(path, bytes, &error)) {
        MessageBox(this, QStringLiteral("Podczas zapisu pliku wystąpił błąd.\n\n") + path + u'\n' + error,
                   QStringLiteral("Zapisz podmiankę"), MsgIcon::Error);
        return false;
    }
    current_ = path;
    Settings().SwapsFileName = path;
    setChanged(false);
    RefillLists();
    return true;
}

// Only the grid is emptied; the file on disk stays, and the list is marked as changed.
void TfrmSwap::ClearList() {
    if (MessageBox(this, QStringLiteral("Na pewno chcesz wyczyścić całą listę?"), QStringLiteral("Czyszczenie listy"),
                   MsgIcon::Warning, MsgButtons::YesNo, platform::IDNO) != platform::IDYES)
        return;
    fillGrid({});
    setChanged(true);
}

bool TfrmSwap::DeleteList() {
    // Takes the list chosen in the box. RefillLists keeps the box on current_, and it is empty
    // when nothing is chosen.
    const QString path = cbSwaps->currentData().toString();
    if (path.isEmpty())
        return false;
    if (MessageBox(this, QStringLiteral("Na pewno chcesz usunąć wskazaną listę z dysku?"), QStringLiteral("Usuń listę"),
                   MsgIcon::Question, MsgButtons::YesNo, platform::IDNO) != platform::IDYES)
        return false;
    if (!QFile::remove(path)) {
        MessageBox(this, QStringLiteral("Usunięcie wskazanej listy z dysku nie powiodło się!"), QStringLiteral("Usuń listę"),
                   MsgIcon::Error);
        return false;
    }
    // When the shown list is deleted, the dialog no longer names a file. In every case the grid is
    // emptied and marked as unchanged.
    if (path == current_)
        current_.clear();
    RefillLists();
    fillGrid({});
    setChanged(false);
    return true;
}

void TfrmSwap::MoveRow(int delta) {
    const int row = sgSwaps->currentRow();
    const int other = row + delta;
    // Nothing happens without a current row or past either end: row 0 moving up gives -1.
    if (row < 0 || other < 0 || other >= kPairRows)
        return;
    const int column = std::max(0, sgSwaps->currentColumn());
    for (int c = 0; c < 2; ++c) {
        // takeItem leaves both cells empty. A null from an empty cell is replaced by a new item,
        // so every cell still has one.
        QTableWidgetItem* a = sgSwaps->takeItem(row, c);
        QTableWidgetItem* b = sgSwaps->takeItem(other, c);
        sgSwaps->setItem(row, c, b ? b : new QTableWidgetItem);
        sgSwaps->setItem(other, c, a ? a : new QTableWidgetItem);
    }
    // The cursor follows the moved row and keeps its column (0 when none was current).
    sgSwaps->setCurrentCell(other, column);
    setChanged(true);
}

// The escape goes at the end of the cell's text, not at a cursor. With no current cell, it goes
// into row 0, column 0. Changing the text emits itemChanged, which marks the list as changed.
void TfrmSwap::AppendEscape(const QString& escape) {
    const int row = std::max(0, sgSwaps->currentRow());
    const int column = std::max(0, sgSwaps->currentColumn());
    QTableWidgetItem* item = sgSwaps->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        sgSwaps->setItem(row, column, item);
    }
    item->setText(item->text() + escape);
}

// Yes saves and returns whether the save went through, so a cancelled or failed save keeps the
// dialog open. No drops the changes, and Cancel stops.
bool TfrmSwap::ConfirmUnsaved() {
    if (!changed_)
        return true;
    const int answer = MessageBox(this,
                                  QStringLiteral("Nie zapisałeś jeszcze zmian w aktualnej podmiance.\nChcesz zrobić to teraz?"),
                                  QStringLiteral("Uwaga!"), MsgIcon::Warning, MsgButtons::YesNoCancel);
    if (answer == platform::IDCANCEL)
        return false;
    if (answer == platform::IDNO)
        return true;
    return SaveList();
}

// The run button, Close and Esc all go through the unsaved check before the dialog closes.
void TfrmSwap::accept() {
    if (ConfirmUnsaved())
        QDialog::accept();
}

void TfrmSwap::reject() {
    if (ConfirmUnsaved())
        QDialog::reject();
}

void TfrmSwap::showEvent(QShowEvent* e) {
    // The files are read again on each show, so lists saved or deleted since then appear.
    RefillLists();
    QDialog::showEvent(e);
}

} // namespace mirex
