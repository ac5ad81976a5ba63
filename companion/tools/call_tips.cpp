// Call-tip lists from the program's resources.
#include "call_tips.h"

#include "RegularFile.h"
#include <QFile>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits here. BuiltInList calls it before
// every lookup.
static void initCallTipResources() { Q_INIT_RESOURCE(calltips); }

namespace mirex {

QString TCallTips::BuiltInList(const QString& language) {
    initCallTipResources();
    // A slash is refused, so the name cannot reach beyond the calltips folder. "html" looks up
    // ":/calltips/CT_HTML".
    if (language.isEmpty() || language.contains(u'/'))
        return {};
    return QString::fromUtf8(
        platform::readWholeFile(QStringLiteral(":/calltips/CT_") + language.toUpper(), platform::kMaxListFileBytes)
            .bytes);
}

bool TCallTips::Load(const QString& language) {
    const QString list = BuiltInList(language);
    if (list.isEmpty())
        return false;
    AddList(language, list);
    return true;
}

void TCallTips::AddList(const QString& language, const QString& listText) {
    // Lists holding CRLF are split on CRLF, and a text without one is split on LF. A trailing
    // empty line is dropped, and short lists are padded to the five property lines.
    QStringList lines = listText.split(QStringLiteral("\r\n"));
    if (lines.size() == 1)
        lines = listText.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    while (lines.size() < 5)
        lines << QString();
    // The five properties are set on every call, before the duplicate check. Tips are appended
    // only on a language's first call, keyed by its upper-cased name.
    EndDefinition = lines[0];
    ParametersEnd = lines[1];
    ParametersSeparators = lines[2];
    ParametersStart = lines[3];
    WordCharacters = lines[4];
    const QString key = language.toUpper();
    if (loaded_.contains(key))
        return;
    loaded_.insert(key);
    ApiStrings << lines.mid(5);
}

QString TCallTips::WordBefore(const QString& text, qsizetype caret) const {
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    qsizetype start = caret;
    while (start > 0 && WordCharacters.contains(text[start - 1]))
        --start;
    // "<" opens an HTML name; it is part of the word only at its start.
    const qsizetype lt = text.mid(start, caret - start).lastIndexOf(u'<');
    // Example: with "a<b<div" before the caret the word is "<div"; a "<" at the word's first place
    // stays part of it.
    if (lt > 0)
        start += lt;
    return text.mid(start, caret - start);
}

QStringList TCallTips::TipsFor(const QString& word) const {
    QStringList out;
    if (word.isEmpty())
        return out;
    for (const QString& tip : ApiStrings) {
        // When ParametersStart is empty, the whole tip is its name.
        const qsizetype end = ParametersStart.isEmpty() ? -1 : tip.indexOf(ParametersStart);
        const QStringView name = end < 0 ? QStringView(tip) : QStringView(tip).left(end);
        if (name.trimmed().compare(word, Qt::CaseInsensitive) == 0)
            out << tip;
    }
    return out;
}

} // namespace mirex
