// The spell-check callback the engine calls while it runs a job, on the program's one spell checker.
#include "SpellCheck.h"

#include "KvexRegistryExW.h"
#include "Options.h"
#include "SpellChecker.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Not owned: the main window installs and removes it through SetSpellCheckComponent.
platform::SpellChecker* component = nullptr;

// The text being parsed between a begin (8) and an end (0x10), and the copy of the last word handed out.
struct SpellSession {
    // Present only between a BeginText and an EndText, or until the checker is cleared.
    std::unique_ptr<platform::WordParser> parser;
    // Holds the last word handed out, so the pointer returned for NextWord stays valid until the
    // next call changes it.
    std::u16string word;
};

SpellSession& session()
{
    static SpellSession s;
    return s;
}

// A null pointer from the engine becomes an empty QString rather than a crash.
QString fromWide(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

}  // namespace

namespace {
QString DictionaryKey() { return QString::fromUtf16(kSettingsKey) + QStringLiteral("\\Dictionary"); }
} // namespace

QString StoredSpellLanguage()
{
    KvexRegistryExW reg(0);
    StrStoreW language;
    const std::u16string key = DictionaryKey().toStdU16String();
    // Returns an empty string when the key cannot be opened or has no Language value, and
    // CreateSpellCheckComponent then uses kDefaultSpellLanguage.
    if (!reg.OpenKeyReadOnlyEx(key.c_str()) || !reg.ReadStringEx(u"Language", language))
        return QString();
    return language.toQString();
}

bool StoreSpellLanguage(const QString& language)
{
    KvexRegistryExW reg(0);
    const std::u16string key = DictionaryKey().toStdU16String();
    // False when the key cannot be opened or the value is not written.
    return reg.OpenKeyEx(key.c_str(), true) && reg.WriteStringEx(u"Language", language);
}

QStringList SpellDictionaryFolders(const volatileclass& state)
{
    QStringList folders;
    const QString user = state.appdatafolder.toQString();
    const QString program = state.programfolder.toQString();
    if (!user.isEmpty())
        folders << QDir(user).filePath(QStringLiteral("Dictionary"));
    if (!program.isEmpty()) {
        const QString shipped = QDir(program).filePath(QStringLiteral("Dictionary"));
        // Paths are cleaned before comparing, so a program folder that is the same as the user
        // folder, written differently, is not listed twice.
        if (folders.isEmpty() || QDir::cleanPath(shipped) != QDir::cleanPath(folders.first()))
            folders << shipped;
    }
    folders << platform::SpellChecker::systemDictionaryFolders();
    return folders;
}

std::unique_ptr<platform::SpellChecker> CreateSpellCheckComponent(const volatileclass& state)
{
    auto checker = std::make_unique<platform::SpellChecker>();
    const QString user = state.appdatafolder.toQString();
    // Without a per-user folder, the checker gets an empty path for the user's words.
    const QString words = user.isEmpty() ? QString()
                                         : QDir(user).filePath(QStringLiteral("Dictionary/") +
                                                               QLatin1String(kUserDictionaryFile));
    const QString stored = StoredSpellLanguage();
    checker->openWhenUsed(SpellDictionaryFolders(state), stored.isEmpty() ? QLatin1String(kDefaultSpellLanguage) : stored,
                          words);
    return checker;
}

void SetSpellCheckComponent(platform::SpellChecker* checker)
{
    component = checker;
    // Clearing the checker also drops any text being parsed, so a later NextWord answers 0.
    if (!checker)
        session().parser.reset();
}

platform::SpellChecker* SpellCheckComponent() { return component; }

intptr_t SpellCheckCallback(const char16_t* text, int32_t flags)
{
    SpellSession& s = session();
    // The flags are tested in the order CheckWord, NextWord, Reload, AddWord, BeginText, EndText.
    // For example, flags 9 (1|8) act only as CheckWord.
    if (flags & spellflag::CheckWord)
        return component && component->check(fromWide(text)) ? 1 : 0;
    if (flags & spellflag::NextWord) {
        if (!s.parser)
            return 0;
        QString word;
        s.parser->next(word);
        s.word = word.toStdU16String();
        // Points into s.word, which is replaced by the next NextWord and cleared by EndText.
        return reinterpret_cast<intptr_t>(s.word.c_str());
    }
    if (flags & spellflag::Reload) {
        if (component)
            component->reload();
        return 0;
    }
    if (flags & spellflag::AddWord)
        return component && component->addWord(fromWide(text)) ? 1 : 0;
    if (flags & spellflag::BeginText) {
        // Refused while the checker has no dictionary, so the engine never walks words it cannot
        // check; any earlier parser is left untouched.
        if (!component || !component->isReady())
            return -1;
        if (!s.parser)
            s.parser = std::make_unique<platform::WordParser>();
        // "&" is added as a word separator on every begin, including on a parser kept from an
        // earlier text.
        s.parser->addSeparators(QStringLiteral("&"));
        s.parser->setText(fromWide(text));
        return 1;
    }
    if (flags & spellflag::EndText) {
        s.parser.reset();
        s.word.clear();
        return 0;
    }
    return 0;
}
