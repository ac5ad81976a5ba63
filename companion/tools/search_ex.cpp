// Search and replace across documents: found and replaced lines, and the dialog.
#include "search_ex.h"

#include "EditDocumentSearch.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mirex {

namespace {

// Counts line breaks (CR LF, LF or a lone CR) as the text is walked forwards.
class TLineCounter {
public:
    // The counter keeps only a view of the text, so the string it was built from must outlive it;
    // each counter is used for one forward walk.
    explicit TLineCounter(QStringView text) : text_(text) {}
    // The 0-based line of `offset` (offsets must not go backwards).
    int lineAt(qsizetype offset) {
        const QChar* data = text_.data();
        for (; at_ < offset; ++at_) {
            const char16_t c = data[at_].unicode();
            // A CR followed by an LF is not counted, so a CR LF pair adds one line, at its LF, and
            // a CR at the very end still counts. For "a\r\nb", lineAt(3) skips the CR at 1, counts
            // the LF at 2 and returns 1. The character at `offset` itself is not looked at, so a
            // match that starts on a break belongs to the line before that break.
            if (c == u'\n' || (c == u'\r' && (at_ + 1 >= text_.size() || data[at_ + 1] != u'\n')))
                ++line_;
        }
        return line_;
    }

private:
    QStringView text_;
    // at_ is the next offset not yet looked at, and line_ is the number of breaks before it. Both
    // only grow, which is why a later call with a smaller offset gets the old line.
    qsizetype at_ = 0;
    int line_ = 0;
};

// Counts every break in `text` with the same rules: "\r\n" gives 1, "\r\n\n" gives 2 and "\r"
// gives 1.
int lineBreaksIn(QStringView text) {
    TLineCounter c(text);
    return c.lineAt(text.size());
}

} // namespace

// Relies on findAll giving matches in order of start, because the counter cannot go back. Lines
// then never decrease, so checking only the last entry is enough to keep each line once.
std::vector<int> FoundLines(const QString& text, const TSearchPattern& pattern) {
    std::vector<int> out;
    TLineCounter counter(text);
    for (const TSearchMatch& m : pattern.findAll(text)) {
        // The counter is 0-based, and the result lines are 1-based.
        const int line = counter.lineAt(m.Start) + 1;
        if (out.empty() || out.back() != line)
            out.push_back(line);
    }
    return out;
}

TReplacePlan PlanReplacements(const QString& text, const TSearchPattern& pattern, const QString& replacement,
                              const std::function<bool(const TSearchMatch&)>& keep) {
    TReplacePlan plan;
    TLineCounter counter(text);
    int added = 0; // line breaks that earlier replacements added (or took away)
    for (const TSearchMatch& m : pattern.findAll(text)) {
        // A refused match stays as it is: it gets no range and changes neither `added` nor the
        // lines.
        if (keep && !keep(m))
            continue;
        // The pattern builds the text for each match, so its number of breaks can differ from
        // match to match. That is why the shift is measured again after every match.
        const QString with = pattern.replacementFor(text, m, replacement);
        const int line = counter.lineAt(m.Start) + added + 1;
        if (plan.Lines.empty() || plan.Lines.back() != line)
            plan.Lines.push_back(line);
        // The breaks inside the matched text go away with it. Replacing "a\nb" with "c" takes 1
        // off `added`.
        added += lineBreaksIn(with) - lineBreaksIn(QStringView(text).mid(m.Start, m.Length));
        // Ranges use offsets into the original text, not into the partly replaced one, so none of
        // them is shifted by the replacements before it.
        plan.Ranges.push_back({m.Start, m.Length, with});
    }
    return plan;
}

namespace {

// Whether the search core finds this pattern's matches in the document's UTF-8 bytes, without a copy of
// its text (a plain search that the byte search can take).
bool SearchesBytes(const TSearchPattern& pattern) {
    // Only a valid pattern whose core holds search bytes takes the byte path. Every other pattern
    // makes the callers below fall back to a copy of the text.
    return pattern.isValid() && !pattern.core().bytes.isEmpty();
}

// Calls `found` with each match in the document (UTF-16 offsets) and the 0-based line it starts on.
void EachByteMatch(const platform::EditDocument& document, const TSearchPattern& pattern,
                   const std::function<void(const TSearchMatch&, int line)>& found) {
    const platform::EditPositions& positions = document.positions();
    platform::EditPositions::Walk walk(positions);
    const QByteArrayView utf8 = document.utf8Text();
    // Matches come back as UTF-8 byte positions, from the start of the document to its end.
    searchengine::eachByteMatch(pattern.core(), utf8, 0, utf8.size(), [&](intptr_t at, intptr_t length) {
        const qsizetype start = qsizetype(walk.offsetFromPosition(at));
        // Both ends go through the same walk, so the UTF-16 length is the difference of the two
        // offsets. A "ą" is 2 bytes but 1 unit, so it adds 1 to the length.
        const qsizetype end = qsizetype(walk.offsetFromPosition(at + length));
        found({start, end - start}, positions.lineCharacterFromPosition(at).line);
    });
}

} // namespace

std::vector<int> FoundLines(const platform::EditDocument& document, const TSearchPattern& pattern) {
    if (!SearchesBytes(pattern))
        return FoundLines(document.text(), pattern);
    std::vector<int> out;
    EachByteMatch(document, pattern, [&](const TSearchMatch&, int line) {
        // The line from EachByteMatch is 0-based, and the stored one is 1-based. Matches come in
        // order, so comparing with the last entry is enough.
        if (out.empty() || out.back() != line + 1)
            out.push_back(line + 1);
    });
    return out;
}

TReplacePlan PlanReplacements(const platform::EditDocument& document, const TSearchPattern& pattern,
                              const QString& replacement, const std::function<bool(const TSearchMatch&)>& keep) {
    // A run that asks about each match shows it and waits: that one works on a copy of the text.
    if (!SearchesBytes(pattern) || keep)
        return PlanReplacements(document.text(), pattern, replacement, keep);
    TReplacePlan plan;
    // Every match is the search text in some letter case, with the same line breaks.
    const int change = lineBreaksIn(replacement) - lineBreaksIn(pattern.text());
    int added = 0;
    EachByteMatch(document, pattern, [&](const TSearchMatch& m, int line) {
        if (keep && !keep(m))
            return;
        // `line` is the 0-based source line, so the 1 makes the result 1-based, as on the text
        // path.
        const int resultLine = line + added + 1;
        if (plan.Lines.empty() || plan.Lines.back() != resultLine)
            plan.Lines.push_back(resultLine);
        added += change;
        // Every range gets the same replacement string; the text path instead asks the pattern for
        // each match.
        plan.Ranges.push_back({m.Start, m.Length, replacement});
    });
    return plan;
}

// ---------------------------------------------------------------- the dialog

TfrmSearchEx::TfrmSearchEx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSearchEx"));
    setWindowTitle(QStringLiteral("Wyszukiwanie/zastępowanie zaawansowane"));
    pcPages = new QTabWidget(this);
    auto* settingsPage = new QWidget;
    auto* filesPage = new QWidget;
    pcPages->addTab(settingsPage, QStringLiteral("&Ustawienia"));
    pcPages->addTab(filesPage, QStringLiteral("&Pliki"));

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    memSrchText = new QPlainTextEdit(this);
    memRepText = new QPlainTextEdit(this);
    // Both boxes get the same fixed-pitch font, focus rule and height cap.
    for (QPlainTextEdit* m : {memSrchText, memRepText}) {
        m->setFont(fixed);
        // Tab goes on to the next control (a Tab typed in would keep the keyboard here for good).
        m->setTabChangesFocus(true);
        m->setMaximumHeight(90);
    }
    chbReplace = new QCheckBox(QStringLiteral(" Z&astąp"), this);
    chbIgnoreCase = new QCheckBox(QStringLiteral(" &Wielkość liter"), this);
    chbWholeWords = new QCheckBox(QStringLiteral(" Tylko &całe słowa"), this);
    chbRegEx = new QCheckBox(QStringLiteral(" Wyrażenia &regularne"), this);
    chbConfirmEvery = new QCheckBox(QStringLiteral("Potwierdź &każdą zmianę"), this);
    auto* options = new QGroupBox(QStringLiteral("Opcje"), this);
    auto* ol = new QVBoxLayout(options);
    ol->addWidget(chbIgnoreCase);
    ol->addWidget(chbWholeWords);
    ol->addWidget(chbRegEx);
    auto* sl = new QGridLayout(settingsPage);
    auto* findLabel = new QLabel(QStringLiteral(" &Znajdź"), this);
    // The buddy makes the label's shortcut put the focus in the search box; the same holds for the
    // file list further down.
    findLabel->setBuddy(memSrchText);
    sl->addWidget(findLabel, 0, 0);
    sl->addWidget(memSrchText, 1, 0);
    sl->addWidget(chbReplace, 2, 0);
    sl->addWidget(memRepText, 3, 0);
    // The options group spans rows 1 to 3 of column 1, beside the two text boxes and the replace
    // tick.
    sl->addWidget(options, 1, 1, 3, 1, Qt::AlignTop);
    sl->addWidget(chbConfirmEvery, 4, 0);
    // Column 0, with the text boxes, takes all the extra width.
    sl->setColumnStretch(0, 1);

    clbFiles = new QListWidget(this);
    clbFiles->setTextElideMode(Qt::ElideMiddle);
    chbDefaultChecked = new QCheckBox(QStringLiteral(" &Domyślnie zaznaczaj"), this);
    chbDefaultChecked->setChecked(true);
    auto* all = new QPushButton(QStringLiteral("Zaznacz &wszystkie"), this);
    auto* none = new QPushButton(QStringLiteral("Odz&nacz wszystkie"), this);
    auto* fl = new QVBoxLayout(filesPage);
    auto* filesLabel = new QLabel(QStringLiteral(" &Ogranicz operację zaawansowanego szukania/zastępowania do plików:"), this);
    filesLabel->setBuddy(clbFiles);
    fl->addWidget(filesLabel);
    fl->addWidget(clbFiles, 1);
    auto* fb = new QHBoxLayout;
    fb->addWidget(chbDefaultChecked);
    fb->addStretch();
    fb->addWidget(all);
    fb->addWidget(none);
    fl->addLayout(fb);
    // Each changed tick emits itemChanged, so updateControls runs once per entry.
    auto tickAll = [this](bool on) {
        for (int i = 0; i < clbFiles->count(); ++i)
            clbFiles->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(all, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [tickAll] { tickAll(false); });

    btnRun = new QPushButton(QStringLiteral("Znajdź/za&stąp"), this);
    btnRun->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Za&mknij"), this);
    // The run button only closes the dialog as accepted; the caller reads Request() afterwards.
    connect(btnRun, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnRun);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPages, 1);
    layout->addLayout(bottom);

    connect(chbReplace, &QCheckBox::toggled, this, [this](bool on) {
        updateControls();
        if (on) {
            // The old replacement text is selected, so typing overwrites it.
            memRepText->selectAll();
            memRepText->setFocus();
        }
    });
    connect(memSrchText, &QPlainTextEdit::textChanged, this, &TfrmSearchEx::updateControls);
    connect(clbFiles, &QListWidget::itemChanged, this, &TfrmSearchEx::updateControls);
    // The filter sees the press before the view makes the pressed entry current, and itemClicked
    // needs what was true at that moment.
    clbFiles->viewport()->installEventFilter(this);
    connect(clbFiles, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // A click on the check box itself has toggled it already.
        if (item == pressedItem_ && pressedWasCurrent_ && item->checkState() == pressedState_)
            item->setCheckState(pressedState_ == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        pressedItem_ = nullptr;
    });
    resize(560, 360);
    updateControls();
}

// Records the pressed entry, whether it was already current and its tick state, for the
// itemClicked handler. The event is still passed on, so the press works as usual.
bool TfrmSearchEx::eventFilter(QObject* watched, QEvent* event) {
    if (watched == clbFiles->viewport() && event->type() == QEvent::MouseButtonPress) {
        pressedItem_ = clbFiles->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        pressedWasCurrent_ = pressedItem_ && pressedItem_ == clbFiles->currentItem();
        pressedState_ = pressedItem_ ? pressedItem_->checkState() : Qt::Unchecked;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSearchEx::updateControls() {
    const bool replace = chbReplace->isChecked();
    memRepText->setEnabled(replace);
    chbConfirmEvery->setVisible(replace);
    // Whole words are offered only while the search text has no space. Request() then reads the
    // box as off, even if it is ticked.
    chbWholeWords->setEnabled(!memSrchText->toPlainText().contains(u' '));
    // The run needs a non-empty search text and at least one ticked document.
    btnRun->setEnabled(!memSrchText->toPlainText().isEmpty() && !CheckedFiles().isEmpty());
}

void TfrmSearchEx::RefreshFileList(const QStringList& names) {
    // While a run is going on, the list is left as it is.
    if (RunState != 0)
        return;
    bool same = clbFiles->count() == names.size();
    for (int i = 0; same && i < names.size(); ++i)
        same = clbFiles->item(i)->data(Qt::UserRole).toString().compare(names[i], Qt::CaseInsensitive) == 0;
    if (same)
        return;
    // The blocker keeps itemChanged from calling updateControls once for each new entry; it is
    // called once at the end instead.
    QSignalBlocker block(clbFiles);
    // clear() deletes the items, so a recorded press must not point at one of them.
    pressedItem_ = nullptr;
    clbFiles->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, clbFiles);
        item->setData(Qt::UserRole, name);
        item->setToolTip(name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(chbDefaultChecked->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
    block.unblock();
    updateControls();
}

// The result has one entry per row, in list order, as it is now.
std::vector<bool> TfrmSearchEx::CheckedRows() const {
    std::vector<bool> out;
    for (int i = 0; i < clbFiles->count(); ++i)
        out.push_back(clbFiles->item(i)->checkState() == Qt::Checked);
    return out;
}

QStringList TfrmSearchEx::CheckedFiles() const {
    QStringList out;
    for (int i = 0; i < clbFiles->count(); ++i)
        if (clbFiles->item(i)->checkState() == Qt::Checked)
            out << clbFiles->item(i)->data(Qt::UserRole).toString();
    return out;
}

TSearchExRequest TfrmSearchEx::Request() const {
    TSearchExRequest r;
    r.Text = memSrchText->toPlainText();
    r.Replacement = memRepText->toPlainText();
    r.Replace = chbReplace->isChecked();
    // Confirmation is asked for only when replacing, even if the hidden box is still ticked.
    r.ConfirmEvery = r.Replace && chbConfirmEvery->isChecked();
    r.Options.CaseSensitive = chbIgnoreCase->isChecked();
    r.Options.WholeWords = chbWholeWords->isEnabled() && chbWholeWords->isChecked();
    r.Options.RegularExpression = chbRegEx->isChecked();
    r.Files = CheckedFiles();
    return r;
}

} // namespace mirex
