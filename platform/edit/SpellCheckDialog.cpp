// The spell-check dialog and the run that walks a view's words through it.
#include "SpellCheckDialog.h"

#include "EditDocument.h"
#include "EditView.h"
#include "SpellChecker.h"
#include "StandardDialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {
// How much of a long line shows around the word.
constexpr int kContextChars = 60;
}  // namespace

// Builds the dialog as one grid: the word in its line, the "Change to" edit and the suggestions
// down the left, and the buttons in a column on the right spanning all six rows. Every button ends
// the dialog through finish with its own action, so the caller learns which button was pressed
// from action().
SpellCheckDialog::SpellCheckDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SpellCheckDialog"));
    setWindowTitle(QStringLiteral("Spell Check"));
    auto *grid = new QGridLayout(this);
    auto *notFound = new QLabel(QStringLiteral("Not in dictionary:"));
    ContextLabel = new QLabel;
    ContextLabel->setObjectName(QStringLiteral("ContextLabel"));
    ContextLabel->setTextFormat(Qt::RichText);
    ContextLabel->setWordWrap(true);
    ContextLabel->setFrameShape(QFrame::StyledPanel);
    ContextLabel->setMinimumSize(360, 48);
    ContextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *changeLabel = new QLabel(QStringLiteral("C&hange to:"));
    ChangeToEdit = new QLineEdit;
    ChangeToEdit->setObjectName(QStringLiteral("ChangeToEdit"));
    changeLabel->setBuddy(ChangeToEdit);
    auto *suggestLabel = new QLabel(QStringLiteral("Su&ggestions:"));
    SuggestionsList = new QListWidget;
    SuggestionsList->setObjectName(QStringLiteral("SuggestionsList"));
    suggestLabel->setBuddy(SuggestionsList);
    grid->addWidget(notFound, 0, 0);
    grid->addWidget(ContextLabel, 1, 0);
    grid->addWidget(changeLabel, 2, 0);
    grid->addWidget(ChangeToEdit, 3, 0);
    grid->addWidget(suggestLabel, 4, 0);
    grid->addWidget(SuggestionsList, 5, 0);

    auto *buttons = new QVBoxLayout;
    // Buttons are not auto-default, so Enter does not go to whichever button last had focus; only
    // Change, made the default below, answers Enter.
    const auto add = [&](const char *caption, const char *name, Action action) {
        auto *b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, action] { finish(action); });
        return b;
    };
    IgnoreBtn = add("&Ignore", "IgnoreBtn", Action::Ignore);
    IgnoreAllBtn = add("I&gnore All", "IgnoreAllBtn", Action::IgnoreAll);
    AddBtn = add("&Add to Dictionary", "AddBtn", Action::Add);
    buttons->addSpacing(12);
    ChangeBtn = add("&Change", "ChangeBtn", Action::Change);
    ChangeAllBtn = add("Change A&ll", "ChangeAllBtn", Action::ChangeAll);
    buttons->addStretch(1);
    CancelBtn = add("Cancel", "CancelBtn", Action::Cancel);
    ChangeBtn->setDefault(true);
    grid->addLayout(buttons, 0, 1, 6, 1);

    // Picking a suggestion copies it into the edit, and that edit's textChanged then decides
    // whether Change can be pressed.
    connect(SuggestionsList, &QListWidget::currentTextChanged, ChangeToEdit, &QLineEdit::setText);
    connect(SuggestionsList, &QListWidget::itemDoubleClicked, this, [this] { finish(Action::Change); });
    // Change and Change All are enabled only for a replacement that is not empty and differs from
    // the word, so a change always alters the text.
    connect(ChangeToEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        ChangeBtn->setEnabled(!text.isEmpty() && text != word_);
        ChangeAllBtn->setEnabled(!text.isEmpty() && text != word_);
    });
}

// Called once for each misspelt word before the dialog is shown; the same dialog object is reused
// for the whole run.
void SpellCheckDialog::showWord(const QString &word, const QString &line, int column, const QStringList &suggestions)
{
    word_ = word;
    // Cancel stays the action when the dialog is closed without any button, for example by Escape,
    // which calls reject() and never reaches finish.
    action_ = Action::Cancel;
    // The line around the word, the word itself marked.
    const int from = std::max(0, column - kContextChars);
    const int to = std::min(int(line.size()), column + int(word.size()) + kContextChars);
    const QString before = line.mid(from, column - from);
    const QString after = line.mid(column + word.size(), to - column - int(word.size()));
    ContextLabel->setText((from > 0 ? QStringLiteral("…") : QString()) + before.toHtmlEscaped() +
                          QStringLiteral("<b><span style=\"color:#c00000\">") + word.toHtmlEscaped() +
                          QStringLiteral("</span></b>") + after.toHtmlEscaped() +
                          (to < line.size() ? QStringLiteral("…") : QString()));
    SuggestionsList->clear();
    SuggestionsList->addItems(suggestions);
    // Selecting row 0 fills the edit with the first suggestion; with no suggestions the edit holds
    // the word itself, which leaves Change disabled.
    if (!suggestions.isEmpty())
        SuggestionsList->setCurrentRow(0);
    else
        ChangeToEdit->setText(word);
    // Recomputed here because word_ has just changed, so the state set by an earlier textChanged
    // may belong to the previous word.
    const bool differs = !replacement().isEmpty() && replacement() != word_;
    ChangeBtn->setEnabled(differs);
    ChangeAllBtn->setEnabled(differs);
    // Focus goes to the edit with its text selected, so typing replaces the proposal.
    ChangeToEdit->setFocus();
    ChangeToEdit->selectAll();
}

QString SpellCheckDialog::replacement() const { return ChangeToEdit->text(); }

// The action is stored before the dialog closes, so it can be read once the modal loop returns.
void SpellCheckDialog::finish(Action action)
{
    action_ = action;
    if (action == Action::Cancel)
        reject();
    else
        accept();
}

// ---------------------------------------------------------------------------------------------------

SpellCheckRun::SpellCheckRun(SpellChecker &checker, EditView &view) : checker_(checker), view_(&view) {}

// Checks the words of a snapshot of the document, or of the selection, one by one. Each word is
// either replaced from a Change All list, known to be good, or asked about in the dialog. Nothing
// happens without a document or a ready checker.
SpellCheckRun::Result SpellCheckRun::run(Mode mode, QWidget *parent)
{
    Result result;
    EditDocument *document = view_ ? view_->editDocument() : nullptr;
    if (!document || !checker_.isReady())
        return result;
    checking_ = true;
    ended_ = false;
    const QString text = document->text();
    // A whole-document run starts at the caret. A selection run starts at the selection's start,
    // so every word is already in document order and the rotation below moves nothing.
    int64_t from = 0, to = text.size(), caret = 0;
    if (mode == Mode::Selection) {
        int64_t anchor = 0;
        view_->selectionOffsets(anchor, caret);
        from = std::min(anchor, caret);
        to = std::max(anchor, caret);
        caret = from;
    } else {
        caret = view_->caretOffset();
    }

    struct Word {
        int64_t start;
        QString text;
    };
    std::vector<Word> words;
    {
        WordParser parser;
        // The parser reports starts within the slice; adding from turns them into document
        // offsets.
        parser.setText(from == 0 && to == text.size() ? text : text.mid(from, to - from));
        QString w;
        int start = 0;
        while (parser.next(w, &start))
            words.push_back({from + start, w});
    }
    // The smart order: from the word at the caret to the end, then from the start up to it.
    const auto split = std::find_if(words.begin(), words.end(),
                                    [caret](const Word &w) { return w.start + w.text.size() > caret; });
    std::rotate(words.begin(), split, words.end());
    const size_t wrapAt = size_t(words.end() - split);

    QHash<QString, QString> changeAll;
    QHash<QString, bool> known;
    uint64_t generation = checker_.generation();
    // Word starts come from the snapshot. Each replacement shifts the words after it by the
    // difference in length, for example "colour" to "color" moves them by -1.
    int64_t delta = 0; // what replacements so far moved the text after them
    SpellCheckDialog dialog(parent);
    for (size_t i = 0; i < words.size() && view_; ++i) {
        if (i == wrapAt)
            delta = 0; // the words before the caret lie before every change made so far
        if (ended_) {
            result.cancelled = true;
            break;
        }
        const Word &w = words[i];
        ++result.words;
        // When the checker's generation moves on, the cached answers may be out of date, so they
        // are asked again.
        if (checker_.generation() != generation) {
            known.clear();
            generation = checker_.generation();
        }
        const int64_t at = w.start + delta;
        const auto replace = [&](const QString &with) {
            view_->setSelectionOffsets(at, at + w.text.size());
            view_->replaceSelection(with);
            delta += with.size() - w.text.size();
            ++result.changed;
        };
        // A word chosen for Change All is replaced at once, without checking it or asking.
        if (const auto it = changeAll.constFind(w.text); it != changeAll.constEnd()) {
            replace(*it);
            continue;
        }
        // Results are cached per distinct word text, so a repeated word is checked only once per
        // generation.
        auto k = known.find(w.text);
        if (k == known.end())
            k = known.insert(w.text, checker_.check(w.text));
        if (*k)
            continue;

        // The word is selected and scrolled into view so it can be seen behind the dialog; its
        // line and column come from the shifted offset, which matches the current text.
        view_->setSelectionOffsets(at, at + w.text.size());
        view_->ensureCaretVisible();
        const LineCharacter lc = document->positions().lineCharacterFromOffset(at);
        dialog.showWord(w.text, document->lineText(lc.line), int(lc.character), checker_.suggest(w.text));
        const bool answered = runModalDialog(&dialog, QStringLiteral("SpellCheckDialog"));
        const SpellCheckDialog::Action action = answered ? dialog.action() : SpellCheckDialog::Action::Cancel;
        // A refused modal run counts as Cancel, and a view that is gone after the dialog also ends
        // the run.
        if (action == SpellCheckDialog::Action::Cancel || !view_) {
            result.cancelled = true;
            break;
        }
        switch (action) {
        case SpellCheckDialog::Action::Ignore: break;
        case SpellCheckDialog::Action::IgnoreAll: checker_.ignoreWord(w.text); break;
        case SpellCheckDialog::Action::Add: checker_.addWord(w.text); break;
        case SpellCheckDialog::Action::Change:
        case SpellCheckDialog::Action::ChangeAll: {
            const QString with = dialog.replacement();
            // An empty or unchanged replacement does nothing, even for Change All, so no mapping
            // is stored for it.
            if (with.isEmpty() || with == w.text)
                break;
            if (action == SpellCheckDialog::Action::ChangeAll)
                changeAll.insert(w.text, with);
            replace(with);
            break;
        }
        case SpellCheckDialog::Action::Cancel: break;
        }
    }
    checking_ = false;
    return result;
}

}  // namespace platform
