// Hunspell behind the spell checker, with the user's word list in a plain file beside the program's
// settings; and the word parser that skips markup, addresses and numbers.
#include "SpellChecker.h"

#include <chrono>
#include <utility>

#include "CodePages.h"
#include "RegularFile.h"
#include "SafeFileWriter.h"

#include <hunspell/hunspell.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

#ifndef QUORIN_HUNSPELL_VERSION
// The build may pass the linked library's version in this macro; without it the macro is defined
// here so that libraryVersion() still compiles.
#define QUORIN_HUNSPELL_VERSION ""
#endif
QString SpellChecker::libraryVersion() { return QStringLiteral(QUORIN_HUNSPELL_VERSION); }

SpellChecker::SpellChecker() = default;
SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::systemDictionaryFolders()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

// Only records what to open and marks it pending; the first call that goes through
// carryOutPendingOpen() runs open() with these values. The close() first waits out any background
// reading and drops the current dictionary, so the checker is not ready until then.
void SpellChecker::openWhenUsed(const QStringList& folders, const QString& language, const QString& userDictionary)
{
    close();
    folders_ = folders;
    language_ = language;
    userDictionary_ = userDictionary;
    lastError_.clear();
    pending_ = true;
}

void SpellChecker::readPutOffInBackground()
{
    // Starts at most one reading: nothing when no open is pending or a reading already holds the
    // future, which stays valid until open() or close() takes its result.
    if (!pending_ || reading_.valid())
        return;
    QString aff, dic;
    if (!findDictionary(folders_, language_, aff, dic))
        return;
    readingAff_ = aff;
    readingDic_ = dic;
    // The paths are encoded into byte arrays captured by value, so the worker thread touches no
    // member of the checker while it builds the Hunspell object.
    reading_ = std::async(std::launch::async, [a = QFile::encodeName(aff), d = QFile::encodeName(dic)] {
        return std::make_unique<Hunspell>(a.constData(), d.constData());
    });
}

bool SpellChecker::isReadingInBackground() const
{
    // A zero wait only polls the future, so this never blocks; a finished but not yet collected
    // reading counts as not running.
    return reading_.valid() && reading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool SpellChecker::findDictionary(const QStringList& folders, const QString& language, QString& aff, QString& dic)
{
    for (const QString& folder : folders) {
        // An empty entry is skipped rather than being taken as the current folder.
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        const QString a = dir.filePath(language + QStringLiteral(".aff"));
        const QString d = dir.filePath(language + QStringLiteral(".dic"));
        // Both files of the pair must be in the same folder; a folder with only one of them is
        // passed over and the search goes on to the next folder.
        if (QFileInfo(a).isFile() && QFileInfo(d).isFile()) {
            aff = a;
            dic = d;
            return true;
        }
    }
    return false;
}

void SpellChecker::carryOutPendingOpen() const
{
    if (!pending_)
        return;
    // The checker is never a constant object itself: only the moment of its open was put off.
    auto* self = const_cast<SpellChecker*>(this);
    self->pending_ = false;
    self->open(folders_, language_, userDictionary_);
}

bool SpellChecker::open(const QStringList& folders, const QString& language, const QString& userDictionary)
{
    // A dictionary read in the background serves this open when it is of the same files.
    std::unique_ptr<Hunspell> read;
    QString readAff, readDic;
    // get() blocks until a background reading ends; its result and paths are taken here because
    // the close() below would otherwise wait for it and throw it away.
    if (reading_.valid()) {
        read = reading_.get();
        readAff = std::exchange(readingAff_, QString());
        readDic = std::exchange(readingDic_, QString());
    }
    close();
    folders_ = folders;
    language_ = language;
    userDictionary_ = userDictionary;
    lastError_.clear();
    // The language becomes part of a file name, so a name with a slash or a leading dot is refused
    // before any folder is searched.
    if (language.isEmpty() || language.contains(QLatin1Char('/')) || language.startsWith(QLatin1Char('.'))) {
        lastError_ = QStringLiteral("No dictionary language is set.");
        return false;
    }
    QString aff, dic;
    if (!findDictionary(folders, language, aff, dic)) {
        lastError_ = QStringLiteral("No dictionary \"%1\" was found in %2.")
                         .arg(language, folders.isEmpty() ? QStringLiteral("(no folder)") : folders.join(QStringLiteral(", ")));
        return false;
    }
    // The background result is reused only when it was read from exactly the pair found now; e.g.
    // if the folders changed between openWhenUsed and this open, the files are read again here, on
    // this thread.
    auto h = read && readAff == aff && readDic == dic
                 ? std::move(read)
                 : std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    const std::string encoding = h->get_dict_encoding();
    const int32_t cp = codePageForCharset(encoding);
    // On an unsupported encoding `h` is dropped here and hunspell_ stays null from close(), so the
    // checker is not ready and codePage_ remains 0.
    if (cp < 0) {
        lastError_ = QStringLiteral("The dictionary %1 uses the encoding \"%2\", which is not supported.")
                         .arg(dic, QString::fromStdString(encoding));
        return false;
    }
    hunspell_ = std::move(h);
    // Bumped so callers that cache answers from the previous dictionary forget them.
    ++generation_;
    codePage_ = cp;
    dictionaryFile_ = dic;

    userDictionaryProblem_.clear();
    if (!userDictionary.isEmpty()) {
        // The user's list goes through the bounded reader: a link to a device or a pipe at its name
        // would never end the read, and a checker without the user's words is better than none.
        const WholeFile file = readWholeFile(userDictionary, kMaxListFileBytes);
        if (file.ok()) {
            // Lines are trimmed, so a list saved with CRLF endings still yields clean words; a
            // word the dictionary's encoding cannot hold exactly is left out silently.
            const QStringList words = QString::fromUtf8(file.bytes).split(QLatin1Char('\n'));
            std::string encoded;
            for (QString w : words) {
                w = w.trimmed();
                if (!w.isEmpty() && encode(w, encoded))
                    hunspell_->add(encoded);
            }
        } else if (file.problem != ReadProblem::Missing) {
            userDictionaryProblem_ = QStringLiteral("The user word list \"%1\" was not read: %2")
                                         .arg(userDictionary, readProblemText(file));
        }
    }
    return true;
}

bool SpellChecker::reload()
{
    // Copies first, because open() assigns these very members from its arguments.
    const QStringList folders = folders_;
    const QString language = language_, user = userDictionary_;
    return open(folders, language, user);
}

void SpellChecker::close()
{
    // A reading in the background ends before the checker lets it go (its result is of no use now).
    if (reading_.valid())
        reading_.get();
    pending_ = false;
    // The generation moves only when a dictionary was actually open, so closing an idle checker
    // leaves caches valid.
    if (hunspell_)
        ++generation_;
    hunspell_.reset();
    dictionaryFile_.clear();
    codePage_ = 0;
}

bool SpellChecker::encode(const QString& word, std::string& out) const
{
    ConversionReport report;
    out.clear();
    // A conversion that had to substitute any character counts as failure, so a word outside the
    // dictionary's code page is never checked in a mangled form.
    if (!encodeFromUtf16(codePage_, reinterpret_cast<const char16_t*>(word.utf16()), static_cast<size_t>(word.size()),
                         out, &report))
        return false;
    return report.substituted == 0;
}

QString SpellChecker::decode(const std::string& text) const
{
    return decodeToQString(codePage_, QByteArray::fromStdString(text));
}

bool SpellChecker::check(const QString& word) const
{
    carryOutPendingOpen();
    if (!hunspell_)
        return false;
    // The readiness test comes first: an empty word is acceptable only to a ready checker.
    if (word.isEmpty())
        return true;
    std::string encoded;
    if (!encode(word, encoded))
        return false;
    return hunspell_->spell(encoded);
}

QStringList SpellChecker::suggest(const QString& word) const
{
    carryOutPendingOpen();
    QStringList out;
    std::string encoded;
    if (!hunspell_ || word.isEmpty() || !encode(word, encoded))
        return out;
    // Suggestions come back in the dictionary's code page and are turned into QString with the
    // same code page that encoded the word.
    for (const std::string& s : hunspell_->suggest(encoded))
        out << decode(s);
    return out;
}

bool SpellChecker::addWord(const QString& word)
{
    carryOutPendingOpen();
    const QString w = word.trimmed();
    std::string encoded;
    if (!hunspell_ || w.isEmpty() || w.contains(QLatin1Char('\n')) || w.contains(QLatin1Char('\r')) ||
        !encode(w, encoded))
        return false;
    // The word is accepted for the session before the file is touched; the false returned when
    // there is no user file, or when reading or writing it fails, does not take the word back.
    hunspell_->add(encoded);
    ++generation_;
    if (userDictionary_.isEmpty())
        return false;
    // Rewritten whole through the safe writer, so a failed write never cuts the user's list.
    const WholeFile in = readWholeFile(userDictionary_, kMaxListFileBytes);
    if (!in.ok() && in.problem != ReadProblem::Missing) {
        lastError_ = QStringLiteral("Cannot read \"%1\": %2").arg(userDictionary_, readProblemText(in));
        return false;
    }
    QByteArray old = in.bytes;
    QDir().mkpath(QFileInfo(userDictionary_).absolutePath());
    // Adds the missing final line break so the new word does not join the last one, e.g. "colour"
    // without a break plus "favour" gives "colour\nfavour\n".
    if (!old.isEmpty() && !old.endsWith('\n'))
        old += '\n';
    return WriteFileSafely(userDictionary_, old + w.toUtf8() + '\n', &lastError_);
}

bool SpellChecker::ignoreWord(const QString& word)
{
    carryOutPendingOpen();
    const QString w = word.trimmed();
    std::string encoded;
    if (!hunspell_ || w.isEmpty() || !encode(w, encoded))
        return false;
    // Unlike addWord, a word with a line break is not refused here, since nothing is written.
    hunspell_->add(encoded);
    ++generation_;
    return true;
}

// ---------------------------------------------------------------------------------------------------

WordParser::WordParser() : separators_(QStringLiteral("&")) {}

void WordParser::setText(const QString& text)
{
    text_ = text;
    position_ = 0;
}

void WordParser::addSeparators(const QString& characters)
{
    // Duplicates are dropped, so separators_ holds each character once.
    for (QChar c : characters)
        if (!separators_.contains(c))
            separators_ += c;
}

bool WordParser::isWordAt(int i, int& length, bool* digit) const
{
    const int n = static_cast<int>(text_.size());
    char32_t code = text_.at(i).unicode();
    length = 1;
    // A high surrogate followed by a low one is read as one code point of length 2; a lone
    // surrogate stays one unit of length 1 and is judged by its own category.
    if (QChar::isHighSurrogate(code) && i + 1 < n && text_.at(i + 1).isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text_.at(i), text_.at(i + 1));
        length = 2;
    }
    if (digit)
        *digit = QChar::isDigit(code);
    // Separators are checked only for one-unit characters, so a separator list cannot exclude a
    // letter outside the Basic Multilingual Plane.
    return (QChar::isLetterOrNumber(code) || QChar::isMark(code)) && !(length == 1 && separators_.contains(QChar(code)));
}

namespace {

bool isApostrophe(QChar c) { return c == QLatin1Char('\'') || c == QChar(0x2019); }

bool endsAddress(QChar c)
{
    return c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"') ||
           c == QLatin1Char('\'') || c == QLatin1Char('(') || c == QLatin1Char(')');
}

}  // namespace

// Skips a tag, a character reference or an internet address at the position; true when one was skipped.
bool WordParser::skipMarkup()
{
    const int n = static_cast<int>(text_.size());
    const QChar c = text_.at(position_);
    if (c == QLatin1Char('<') && position_ + 1 < n) {
        const QChar d = text_.at(position_ + 1);
        // A '<' followed by a space or a digit, as in "a < b", is ordinary text; an unclosed tag
        // swallows the rest of the text.
        if (d.isLetter() || d == QLatin1Char('/') || d == QLatin1Char('!') || d == QLatin1Char('?')) {
            const int end = static_cast<int>(text_.indexOf(QLatin1Char('>'), position_ + 1));
            position_ = end < 0 ? n : end + 1;
            return true;
        }
    }
    if (c == QLatin1Char('&')) {
        int i = position_ + 1;
        if (i < n && text_.at(i) == QLatin1Char('#'))
            ++i;
        const int first = i;
        // Accepts up to 32 ASCII letters or digits after "&" or "&#", so "&#xE9;" passes as well;
        // e.g. "&amp;" ends with i on ';' and position_ moves past it.
        while (i < n && i - first < 32 && (text_.at(i).isLetterOrNumber()) && text_.at(i).unicode() < 128)
            ++i;
        if (i > first && i < n && text_.at(i) == QLatin1Char(';')) {
            position_ = i + 1;
            return true;
        }
        // Not a reference: the "&" is then stepped over by next() as a non-word character, since
        // "&" is always a separator.
        return false;
    }
    if (!c.isLetterOrNumber())
        return false;
    // An address begins at a word start: a scheme, "www." or a run holding "@" and a dot after it.
    int end = position_;
    while (end < n && !endsAddress(text_.at(end)))
        ++end;
    const QStringView run = QStringView(text_).mid(position_, end - position_);
    static const char* const prefixes[] = {"http://", "https://", "ftp://", "mailto:", "file:", "www."};
    bool address = false;
    for (const char* p : prefixes)
        address = address || run.startsWith(QLatin1String(p), Qt::CaseInsensitive);
    if (!address) {
        const qsizetype at = run.indexOf(QLatin1Char('@'));
        address = at > 0 && run.indexOf(QLatin1Char('.'), at) > at + 1;
    }
    if (address) {
        position_ = end;
        return true;
    }
    return false;
}

bool WordParser::next(QString& word, int* start)
{
    word.clear();
    const int n = static_cast<int>(text_.size());
    while (position_ < n) {
        // Markup is tested only where a word could start, since the inner loop below consumes a
        // whole word before control returns here.
        if (skipMarkup())
            continue;
        int length = 1;
        if (!isWordAt(position_, length)) {
            position_ += length;
            continue;
        }
        const int first = position_;
        bool digit = false;
        while (position_ < n) {
            const QChar c = text_.at(position_);
            bool isDigit = false;
            int after = 1;
            if (isWordAt(position_, length, &isDigit)) {
                digit = digit || isDigit;
                position_ += length;
            } else if (isApostrophe(c) && position_ + 1 < n && isWordAt(position_ + 1, after) &&
                       position_ > first) {
                ++position_;
            } else {
                break;
            }
        }
        // A run holding any digit is dropped whole, e.g. "abc1" yields no word, and the search
        // goes on after it.
        if (digit)
            continue;
        word = text_.mid(first, position_ - first);
        if (start)
            *start = first;
        return true;
    }
    return false;
}

}  // namespace platform
