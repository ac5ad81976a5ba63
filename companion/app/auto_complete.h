// Completion while typing: once the start of a word that a list of the document's language knows has
// been typed (a PHP function such as "str", a CSS property, an HTML element's "<" and first letter), the
// editor offers the known words that begin so. Return or Tab takes the chosen word in place of what was
// typed, Esc or typing on past every word dismisses the list. The words are the names of the language's
// built-in call tips (the PHP functions and constructs, the CSS properties, the XHTML start tags); with
// " Włącz autouzupełnianie podczas pisania" unticked no list comes.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace mirex {

class TfrmMain;

// The words of a language's list and what a word is made of; pure, for the tests.
struct TCompletionWords {
    QString WordCharacters; // from the list, with the Polish letters
    QChar Opener;           // "<" for HTML: a word's first character only
    QStringList Words;      // sorted without regard to case, each once

    static TCompletionWords ForLanguage(const QString &language);
    // The word being typed that ends at the end of `before` (empty when none).
    QString WordBefore(const QString &before) const;
    // The words a typed word may become: those beginning with it (ignoring case), none when it is too
    // short to ask (three characters, or the opener and one) or when it is already the only word.
    QStringList CandidatesFor(const QString &typed) const;
};

class TAutoCompletion : public QObject {
public:
    explicit TAutoCompletion(TfrmMain &form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OfferAfterTyping();
    const TCompletionWords &WordsOf(const QString &language);

    TfrmMain &form_;
    QHash<QString, TCompletionWords> words_;
    bool pending_ = false;
};

} // namespace mirex
