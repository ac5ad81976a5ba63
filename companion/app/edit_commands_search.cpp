// Searching and replacing in mirex2's window: the commands and the find and replace window.
#include "edit_commands.h"
#include "HistoryCombo.h"

#include "code_pages.h"
#include "files_man.h"
#include "ini_man.h"
#include "input_box.h"
#include "main_commands.h"
#include "main_form.h"
#include "msg_box.h"
#include "results_panel.h"
#include "settings.h"
#include "text_tools.h"

#include "BackgroundFind.h"
#include "EditDocument.h"
#include "EditLineCommands.h"
#include "EditView.h"
#include "StandardDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace mirex {

// ---------------------------------------------------------------- search

void TEditCommands::ShowSearch(bool replace) {
    // The replace form is never opened on a read-only document; the plain find form still is.
    if (replace && readOnly())
        return;
    if (!find_)
        find_ = new TfrmFindReplace(*this, &form_);
    // The text searched last stays unless the selection gives a new one.
    QString text = find_->cbFind->currentText().isEmpty() ? lastText_ : find_->cbFind->currentText();
    if (form_.SciEditor->hasSelectedText()) {
        // SearchTextFromSelection may give an empty text, and then the remembered or typed text is
        // kept.
        const QString fromSelection = SearchTextFromSelection(form_.SciEditor->selectedText());
        if (!fromSelection.isEmpty())
            text = fromSelection;
    }
    // Open reloads the check boxes from the settings each time, so the dialog always starts from
    // the stored options.
    find_->Open(replace, text);
}

void TEditCommands::SearchAgain(bool opposite) {
    // With nothing searched yet, there is nothing to repeat, so the find window opens instead.
    if (lastText_.isEmpty()) {
        ShowSearch(false);
        return;
    }
    const TSettings& s = Settings();
    TSearchOptions o;
    o.CaseSensitive = s.CaseSensitive;
    o.WholeWords = s.WholeWords;
    // Without the dialog, the options come from the settings, with expressions on as the dialog's
    // own default. Once the dialog exists, its current boxes replace all three.
    o.RegularExpression = true;
    if (find_)
        o = find_->Options();
    // The stored direction is flipped by `opposite`: stored Backwards true and opposite true gives
    // a forward search, and either one alone gives a backward one.
    FindNext(lastText_, o, s.Backwards != opposite);
}

void TEditCommands::notFound() {
    // Only an interactive search shows the box. The search across documents stays silent, but
    // SearchFinished runs in every case so it can reset itself.
    if (SearchTag == 0)
        MessageBox(&form_, QStringLiteral("Zakończono przeszukiwanie dokumentu."), QStringLiteral("Znajdź/zastąp"),
                   MsgIcon::Information);
    SearchFinished();
}

void TEditCommands::addResultLine() {
    const TMirexDocument* doc = form_.ActiveDocument();
    ResultsPanel* panel = form_.Commands() ? form_.Commands()->pnValidator() : nullptr;
    if (!doc || !panel)
        return;
    const QString line = SearchResultLine(doc->FileName, form_.SciEditor->caretLineCharacter().line + 1);
    // The same file and line is listed once, however many matches on it are found or replaced.
    if (!panel->Lines().contains(line))
        panel->AppendText(line);
}

const searchengine::Subject& TEditCommands::searchedText(const platform::EditDocument& document) {
    // The copy is rebuilt when another document is searched or this one's version moved on. A
    // deleted document leaves `searched_` null, which never equals a live one.
    if (searched_ != &document || searchedVersion_ != document.textVersion()) {
        // The old copy goes first, so two copies of a big text never live at once.
        searchedText_ = searchengine::Subject();
        searchedText_ = searchengine::Subject(document.text());
        searched_ = &document;
        searchedVersion_ = document.textVersion();
    }
    return searchedText_;
}

std::optional<TSearchMatch> TEditCommands::findAnswering(const TSearchPattern& pattern,
                                                         const platform::EditDocument& document, qsizetype from,
                                                         bool backwards) {
    // Reading `searchedText(document)` here also refreshes `searchedText_`, which ReplaceNext
    // later reads to build the replacement.
    const std::shared_ptr<searchengine::FindJob> job = pattern.findJob(searchedText(document), from, backwards);
    // With no job, the result is the default match, the same value FindNext keeps when the byte
    // search finds nothing.
    if (!job)
        return TSearchMatch();
    // The window answers while an expression reads a big page; what it may do meanwhile is checked
    // after: another search waits for this one, and an edit or another document makes the match's
    // place wrong.
    const QPointer<const platform::EditDocument> kept(&document);
    const uint64_t version = document.textVersion();
    // While this flag is set, FindNext and ReplaceNext return false at once, so a find started
    // from the answering window does not start a second job.
    searching_ = true;
    const bool ended = searchengine::runFindAnswering(
        &form_, job, {QStringLiteral("Wyszukiwanie..."), QStringLiteral("Anuluj"), QStringLiteral("Wyszukiwanie")});
    searching_ = false;
    // A false result is taken as the user's cancel: nothing is selected, no box is shown, and
    // SearchCancelled() reports it until the next search.
    if (!ended) {
        cancelled_ = true;
        form_.statusBar()->showMessage(QStringLiteral("Przerwano wyszukiwanie."), 5000);
        return std::nullopt;
    }
    const TMirexDocument* now = form_.ActiveDocument();
    // The match offsets are only valid if the same document still exists, is still the active one
    // and has the same text version as when the job began.
    if (!kept || !now || &now->Doc != kept.data() || kept->textVersion() != version) {
        form_.statusBar()->showMessage(QStringLiteral("Przerwano wyszukiwanie: tekst zmienił się w jego trakcie."),
                                       5000);
        return std::nullopt;
    }
    if (!job->match.found())
        return TSearchMatch();
    // The core's start and length are narrowed to qsizetype for the editor's offset calls.
    return TSearchMatch{qsizetype(job->match.start), qsizetype(job->match.length)};
}

bool TEditCommands::FindNext(const QString& text, const TSearchOptions& options, bool backwards) {
    // The flag is cleared before the busy check, so a refused find does not look cancelled.
    cancelled_ = false;
    if (searching_)
        return false;
    const TSearchPattern pattern(text, options);
    if (!pattern.isValid()) {
        MessageBox(&form_, pattern.errorText(), QStringLiteral("Znajdź/zastąp"), MsgIcon::Error);
        return false;
    }
    lastText_ = text;
    const TMirexDocument* doc = form_.ActiveDocument();
    if (!doc)
        return false;
    int64_t anchor = 0, caret = 0;
    form_.SciEditor->selectionOffsets(anchor, caret);
    // A forward search starts after the selection and a backward one before it, so the match just
    // selected is skipped. With 10..15 selected, forward starts at 15 and backward at 10.
    const int64_t from = backwards ? std::min(anchor, caret) : std::max(anchor, caret);
    const platform::EditDocument& document = doc->Doc;
    TSearchMatch m;
    // Only patterns whose core has literal bytes take this fast path. Expressions and other
    // patterns go through the answering job below.
    if (const searchengine::Pattern& core = pattern.core(); !core.bytes.isEmpty()) {
        // Plain text steps to its next match in the editor's own bytes, with no copy of the text.
        const platform::EditPositions& at = document.positions();
        const QByteArrayView bytes = document.utf8Text();
        // The offset is turned into a byte position, searched over the whole buffer, and the hit
        // is turned back into offsets. Its length is therefore measured in offsets, not in UTF-8
        // bytes.
        const searchengine::ByteRange r =
            searchengine::findBytes(core, bytes, at.positionFromOffset(from), !backwards, 0, bytes.size());
        if (r.start >= 0) {
            m.Start = qsizetype(at.offsetFromPosition(r.start));
            m.Length = qsizetype(at.offsetFromPosition(r.start + r.length)) - m.Start;
        }
    } else {
        const std::optional<TSearchMatch> found = findAnswering(pattern, document, qsizetype(from), backwards);
        // No value here means cancelled or stale, and the status bar already said so, so no
        // end-of-search box is shown.
        if (!found)
            return false;
        m = *found;
    }
    if (!m.found()) {
        notFound();
        return false;
    }
    form_.SciEditor->setSelectionOffsets(m.Start, m.Start + m.Length);
    form_.SciEditor->ensureCaretVisible();
    // Tag 88 is the search across documents collecting found lines, so each hit adds its line to
    // the results panel.
    if (SearchTag == 88)
        addResultLine();
    return true;
}

bool TEditCommands::ReplaceNext(const QString& text, const QString& replacement, const TSearchOptions& options,
                                bool backwards) {
    if (readOnly())
        return false;
    const TSearchPattern pattern(text, options);
    if (!pattern.isValid()) {
        MessageBox(&form_, pattern.errorText(), QStringLiteral("Znajdź/zastąp"), MsgIcon::Error);
        return false;
    }
    // The replacement is remembered only once the pattern has proved valid.
    lastReplacement_ = replacement;
    platform::EditView* e = form_.SciEditor;
    const TMirexDocument* doc = form_.ActiveDocument();
    int64_t anchor = 0, caret = 0;
    e->selectionOffsets(anchor, caret);
    const int64_t start = std::min(anchor, caret);
    if (e->hasSelectedText() && doc) {
        // Whether the selection is a match is a search too, as long as any on a big page.
        cancelled_ = false;
        if (searching_)
            return false;
        const std::optional<TSearchMatch> found = findAnswering(pattern, doc->Doc, start, false);
        if (!found)
            return false;
        const TSearchMatch here = *found;
        // The selection counts as a match only if a search from its start finds one that starts
        // there with exactly its length. With 10..15 selected, a match at 10 of length 5 is
        // replaced; a match at 12 leaves the text as it is.
        if (here.Start == start && here.Length == std::max(anchor, caret) - start) {
            const QString with = pattern.replacementFor(searchedText_.text, here, replacement);
            e->replaceSelection(with);
            // Moving the caret to the start of the replaced text makes the backward FindNext
            // search before it rather than inside the new text.
            if (backwards)
                e->setCaretOffset(start);
            if (SearchTag == 99)
                addResultLine();
        }
    }
    // The next match is always looked for, whether or not anything was replaced, so the first
    // Replace on an unselected match only selects it.
    return FindNext(text, options, backwards);
}

int TEditCommands::ReplaceAll(const QString& text, const QString& replacement, const TSearchOptions& options,
                              bool selectionOnly) {
    if (readOnly())
        return 0;
    const TSearchPattern pattern(text, options);
    if (!pattern.isValid()) {
        MessageBox(&form_, pattern.errorText(), QStringLiteral("Znajdź/zastąp"), MsgIcon::Error);
        return 0;
    }
    lastText_ = text;
    lastReplacement_ = replacement;
    int count = 0;
    // `count` is taken by reference and filled by replaceAll, so it is valid once onSelection or
    // onWholeText returns.
    auto tool = [&](const QString& t) { return pattern.replaceAll(t, replacement, &count); };
    // Selection only with no selection falls back to the whole text; either way the change is one
    // undo step.
    if (selectionOnly && form_.SciEditor->hasSelectedText())
        onSelection(tool);
    else
        onWholeText(tool);
    if (count > 0 && SearchTag == 99)
        addResultLine();
    form_.statusBar()->showMessage(QStringLiteral("Zamieniono: %1").arg(count), 5000);
    // Replacing nothing is reported like a search that reached the end, including the call to
    // SearchFinished.
    if (count == 0)
        notFound();
    return count;
}

// ---------------------------------------------------------------- the find and replace window

TfrmFindReplace::TfrmFindReplace(TEditCommands& commands, QWidget* parent)
    : QDialog(parent), commands_(commands) {
    setObjectName(QStringLiteral("frmFindReplace"));
    setModal(false);
    auto* grid = new QGridLayout(this);
    auto* findLabel = new QLabel(QStringLiteral("&Szukaj:"));
    grid->addWidget(findLabel, 0, 0);
    cbFind = new QComboBox;
    findLabel->setBuddy(cbFind);
    // What is typed is searched for, never a remembered entry that starts with it.
    platform::makeHistoryCombo(cbFind, QComboBox::InsertAtTop);
    cbFind->setMinimumWidth(280);
    grid->addWidget(cbFind, 0, 1);
    replaceRow_ = new QWidget;
    auto* rr = new QHBoxLayout(replaceRow_);
    rr->setContentsMargins(0, 0, 0, 0);
    edReplace = new QLineEdit;
    auto* replaceLabel = new QLabel(QStringLiteral("Zamień &na:"));
    replaceLabel->setBuddy(edReplace);
    grid->addWidget(replaceLabel, 1, 0);
    rr->addWidget(edReplace);
    grid->addWidget(replaceRow_, 1, 1);
    chbCase = new QCheckBox(QStringLiteral("&Uwzględniaj wielkość liter"));
    chbWholeWords = new QCheckBox(QStringLiteral("&Tylko całe słowa"));
    chbRegExp = new QCheckBox(QStringLiteral("Wyrażenie &regularne"));
    chbBackwards = new QCheckBox(QStringLiteral("Szukaj wst&ecz"));
    chbFromCaret = new QCheckBox(QStringLiteral("Od &kursora"));
    chbSelectionOnly = new QCheckBox(QStringLiteral("T&ylko w zaznaczeniu"));
    auto* options = new QGridLayout;
    options->addWidget(chbCase, 0, 0);
    options->addWidget(chbWholeWords, 1, 0);
    options->addWidget(chbRegExp, 2, 0);
    options->addWidget(chbBackwards, 0, 1);
    options->addWidget(chbFromCaret, 1, 1);
    options->addWidget(chbSelectionOnly, 2, 1);
    grid->addLayout(options, 2, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    btnFind = new QPushButton(QStringLiteral("&Znajdź"));
    // As the default button, Find is what Enter presses in the dialog.
    btnFind->setDefault(true);
    btnFind->setAutoDefault(true);
    btnReplace = new QPushButton(QStringLiteral("Za&mień"));
    btnReplaceAll = new QPushButton(QStringLiteral("Zamień &wszystko"));
    auto* btnClose = new QPushButton(QStringLiteral("Zamkni&j"));
    for (QPushButton* b : {btnFind, btnReplace, btnReplaceAll, btnClose})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);

    // A new text goes to the top of the history once; then the check boxes are written back to the
    // settings.
    auto remember = [this] {
        const QString t = cbFind->currentText();
        if (!t.isEmpty() && cbFind->findText(t) < 0)
            cbFind->insertItem(0, t);
        StoreOptions();
    };
    // Without "from the caret" the first search starts at the document's edge. A cancelled search puts
    // the caret and selection back as they were before it, and the next one starts at the edge again.
    auto search = [this](const std::function<void()>& run) {
        platform::EditView* e = static_cast<TfrmMain*>(parentWidget())->SciEditor;
        int64_t anchor = 0, caret = 0;
        e->selectionOffsets(anchor, caret);
        // Only the first search after Open starts at the edge, and never with From caret or
        // Selection only checked.
        const bool fromEdge = firstSearch_ && !chbFromCaret->isChecked() && !chbSelectionOnly->isChecked();
        if (fromEdge)
            e->setCaretOffset(chbBackwards->isChecked() && e->editDocument() ? e->editDocument()->positions().length() : 0);
        firstSearch_ = false;
        run();
        if (fromEdge && commands_.SearchCancelled()) {
            // After a cancel, the selection saved before the caret was moved is put back, and the
            // next search begins at the edge again.
            e->setSelectionOffsets(anchor, caret);
            firstSearch_ = true;
        }
    };
    connect(btnFind, &QPushButton::clicked, this, [=, this] {
        remember();
        search([&] { commands_.FindNext(cbFind->currentText(), Options(), Backwards()); });
    });
    connect(btnReplace, &QPushButton::clicked, this, [=, this] {
        remember();
        search([&] { commands_.ReplaceNext(cbFind->currentText(), edReplace->text(), Options(), Backwards()); });
    });
    // Replace All skips the edge handling because it works on the whole text or the selection, not
    // from the caret.
    connect(btnReplaceAll, &QPushButton::clicked, this, [=, this] {
        remember();
        commands_.ReplaceAll(cbFind->currentText(), edReplace->text(), Options(), chbSelectionOnly->isChecked());
    });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmFindReplace::Open(bool replace, const QString& text) {
    const TSettings& s = Settings();
    chbCase->setChecked(s.CaseSensitive);
    chbWholeWords->setChecked(s.WholeWords);
    chbBackwards->setChecked(s.Backwards);
    chbFromCaret->setChecked(s.FromCaret);
    chbSelectionOnly->setChecked(s.SelectionOnly);
    // Searches are regular expressions unless the user switches it off.
    chbRegExp->setChecked(true);
    cbFind->setCurrentText(text);
    for (QWidget* w : std::initializer_list<QWidget*>{replaceRow_, btnReplace, btnReplaceAll})
        w->setVisible(replace);
    // Row 1, column 0 of the grid holds the replace label, hidden and shown with its row.
    if (QLayoutItem* label = static_cast<QGridLayout*>(layout())->itemAtPosition(1, 0))
        label->widget()->setVisible(replace);
    setWindowTitle(replace ? QStringLiteral("Znajdź i zastąp") : QStringLiteral("Znajdź"));
    platform::fitWidthToTitle(this);
    // Reopening the dialog makes its next search start at the document's edge again.
    firstSearch_ = true;
    adjustSize();
    show();
    raise();
    activateWindow();
    cbFind->setFocus();
    // The whole search text is selected, so typing replaces it at once.
    cbFind->lineEdit()->selectAll();
}

TSearchOptions TfrmFindReplace::Options() const {
    // Direction, From caret and Selection only are not part of the options; callers read them
    // separately.
    TSearchOptions o;
    o.CaseSensitive = chbCase->isChecked();
    o.WholeWords = chbWholeWords->isChecked();
    o.RegularExpression = chbRegExp->isChecked();
    return o;
}

bool TfrmFindReplace::Backwards() const { return chbBackwards->isChecked(); }

// These five boxes go to the settings, which Open and SearchAgain read back.
void TfrmFindReplace::StoreOptions() const {
    TSettings& s = Settings();
    s.CaseSensitive = chbCase->isChecked();
    s.WholeWords = chbWholeWords->isChecked();
    s.Backwards = chbBackwards->isChecked();
    s.FromCaret = chbFromCaret->isChecked();
    s.SelectionOnly = chbSelectionOnly->isChecked();
}

} // namespace mirex
