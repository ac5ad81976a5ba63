// Completion while typing; see the header.
#include "auto_complete.h"

#include "call_tips.h"
#include "main_form.h"
#include "settings.h"

#include "EditDocument.h"
#include "EditLineCommands.h"
#include "EditView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

namespace mirex {

namespace {
const QString kPolishLetters = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");

bool IsAcceptKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
}
} // namespace

TCompletionWords TCompletionWords::ForLanguage(const QString &language)
{
    TCompletionWords out;
    TCallTips list;
    list.AddList(language, TCallTips::BuiltInList(language));
    if (list.ApiStrings.isEmpty())
        return out;
    out.WordCharacters = list.WordCharacters + kPolishLetters;
    if (out.WordCharacters.contains(QLatin1Char('<'))) {
        out.Opener = QLatin1Char('<');
        out.WordCharacters.remove(QLatin1Char('<'));
    }
    QStringList words;
    for (const QString &tip : list.ApiStrings) {
        // The name: up to the parameters' start (a blank, "(" or ":"), or up to the tip's end.
        qsizetype end = list.ParametersStart.isEmpty() ? -1 : tip.indexOf(list.ParametersStart);
        QString name = (end < 0 ? tip : tip.left(end)).trimmed();
        while (!name.isEmpty() && !out.WordCharacters.contains(name.back()))
            name.chop(1); // "<br/>" and "<hr>" end in no word character
        if (name.size() > (out.Opener.isNull() ? 0 : 1))
            words << name;
    }
    std::sort(words.begin(), words.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString &w : words)
        if (out.Words.isEmpty() || out.Words.back().compare(w, Qt::CaseInsensitive) != 0)
            out.Words << w;
    return out;
}

QString TCompletionWords::WordBefore(const QString &before) const
{
    if (Words.isEmpty())
        return {};
    qsizetype start = before.size();
    while (start > 0 && WordCharacters.contains(before[start - 1]))
        --start;
    if (!Opener.isNull() && start > 0 && before[start - 1] == Opener)
        --start;
    return before.mid(start);
}

QStringList TCompletionWords::CandidatesFor(const QString &typed) const
{
    const bool opened = !Opener.isNull() && typed.startsWith(Opener);
    if (typed.size() < (opened ? 2 : 3))
        return {};
    // An element's words all begin with the opener: a word typed without it is no element.
    if (!Opener.isNull() && !opened)
        return {};
    QStringList out;
    for (const QString &w : Words)
        if (w.startsWith(typed, Qt::CaseInsensitive))
            out << w;
    if (out.size() == 1 && out.front().compare(typed, Qt::CaseInsensitive) == 0)
        return {};
    return out;
}

// A child of the editor: it goes with the editor, and a filter that goes is no longer asked.
TAutoCompletion::TAutoCompletion(TfrmMain &form) : QObject(form.SciEditor), form_(form)
{
    form_.SciEditor->installEditorEventFilter(this);
}

const TCompletionWords &TAutoCompletion::WordsOf(const QString &language)
{
    const QString key = language.toUpper();
    auto it = words_.find(key);
    if (it == words_.end())
        it = words_.insert(key, TCompletionWords::ForLanguage(key));
    return *it;
}

bool TAutoCompletion::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    platform::EditView *view = form_.SciEditor;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    if (view && platform::isCompletionListActive(*view) && plain &&
        (IsAcceptKey(key->key()) || key->key() == Qt::Key_Escape)) {
        // The list's keys are the list's: no command bound to them (Tab indents) runs meanwhile.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (IsAcceptKey(key->key()))
            platform::acceptCompletion(*view);
        else
            platform::cancelCompletionList(*view);
        return true;
    }
    if (event->type() == QEvent::KeyPress && key->text().size() == 1 &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && Settings().EnableAutoComplete &&
        !pending_) {
        // The key is the editor's to insert: the list follows once it is in.
        pending_ = true;
        QMetaObject::invokeMethod(this, &TAutoCompletion::OfferAfterTyping, Qt::QueuedConnection);
    }
    return false;
}

void TAutoCompletion::OfferAfterTyping()
{
    pending_ = false;
    platform::EditView *view = form_.SciEditor;
    const TMirexDocument *doc = form_.ActiveDocument();
    if (!Settings().EnableAutoComplete || !view || !doc || view->isReadOnly() || view->hasSelectedText() ||
        platform::isCompletionListActive(*view) ||
        (!view->hasFocus() && !view->isAncestorOf(QApplication::focusWidget())))
        return;
    const TCompletionWords &words = WordsOf(doc->Language);
    if (words.Words.isEmpty())
        return;
    // Only the end of the text before the caret: typing never copies the whole document.
    const platform::EditPositions &pos = doc->Doc.positions();
    const intptr_t to = pos.positionFromOffset(view->caretOffset());
    const QString before = doc->Doc.textRange(std::max<intptr_t>(0, to - 256), to);
    const QString typed = words.WordBefore(before);
    const QStringList candidates = words.CandidatesFor(typed);
    if (!candidates.isEmpty())
        platform::showCompletionList(*view, int(typed.size()), candidates);
}

} // namespace mirex
