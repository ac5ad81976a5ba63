// The editor's call tips: per language a built-in list ("CT_" and the language's name) whose first five
// lines set how a tip is found and shown and whose other lines are the tips. Lists of several languages
// add up, each language once.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace mirex {

class TCallTips {
public:
    QString EndDefinition;
    QString ParametersEnd;
    QString ParametersSeparators;
    QString ParametersStart;
    QString WordCharacters;
    QStringList ApiStrings;

    // Loads the built-in list of a language; false, changing nothing, when there is none. A language
    // already loaded only sets the five properties again.
    bool Load(const QString& language);
    // Takes a list in the resources' form (five property lines, then the tips).
    void AddList(const QString& language, const QString& listText);
    // The word before `caret` made of WordCharacters (empty when none).
    QString WordBefore(const QString& text, qsizetype caret) const;
    // The tips whose name (their text up to ParametersStart) is `word`, ignoring case.
    QStringList TipsFor(const QString& word) const;
    // The built-in list of a language, empty when there is none.
    static QString BuiltInList(const QString& language);

private:
    QSet<QString> loaded_;
};

} // namespace mirex
