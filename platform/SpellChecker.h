// Spell checking of words on hunspell, and the word parser that cuts document text into the words to
// check. The checker knows nothing of either program: it opens one dictionary (an .aff/.dic pair found
// in a list of folders) plus a user word list that it keeps in a plain file, one word per line.
// A missing dictionary is a state the checker reports, never a failure that ends anything.
#pragma once

#include <QString>
#include <QStringList>

#include <future>
#include <memory>

class Hunspell;

namespace platform {

class SpellChecker {
public:
    SpellChecker();
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // The version of the spelling library this build links ("1.7.1").
    static QString libraryVersion();

    // The folders the system's dictionary packages install into, in the order they are searched.
    static QStringList systemDictionaryFolders();

    // Looks for "<language>.aff" and "<language>.dic" in each folder in turn and opens the first pair
    // found; then adds the words of the user dictionary file (which may be missing or empty; a new
    // word is appended to it). False, with the reason in lastError(), when no dictionary could be
    // opened; the checker is then not ready and every check answers "not acceptable".
    bool open(const QStringList& folders, const QString& language, const QString& userDictionary);
    // The same open, put off until something first asks the checker (a check, a suggestion, whether it
    // is ready, its dictionary or its error): reading a dictionary takes a noticeable part of a start,
    // and most sessions never spell-check.
    void openWhenUsed(const QStringList& folders, const QString& language, const QString& userDictionary);
    // Opens again with the same folders, language and user file (picks up changed files).
    bool reload();
    // Closes the dictionary; the checker is not ready afterwards.
    void close();

    // Starts reading the dictionary of an open put off by openWhenUsed on a thread of its own, so that
    // the first question finds it read; a question that needs it before then waits for the reading to
    // end. Nothing happens when no open is put off or its dictionary is not found (the open reports it).
    void readPutOffInBackground();
    // True while that reading runs (asking nothing else, never waiting).
    bool isReadingInBackground() const;
    // True while an open put off by openWhenUsed has not happened yet (asking nothing else).
    bool isOpenPutOff() const { return pending_; }
    bool isReady() const { carryOutPendingOpen(); return hunspell_ != nullptr; }
    QString language() const { return language_; }
    QString dictionaryFile() const { carryOutPendingOpen(); return dictionaryFile_; }
    QString userDictionary() const { return userDictionary_; }
    QString lastError() const { carryOutPendingOpen(); return lastError_; }
    // Why the user's word list was left out of the last open (it is a folder, a device or a pipe, too
    // big, unreadable); empty when it was read or is missing. The dictionary is usable all the same.
    QString userDictionaryProblem() const { carryOutPendingOpen(); return userDictionaryProblem_; }

    // True when the word is spelled right or is one of the user's words; false when not ready. A word
    // the dictionary's encoding cannot hold is not acceptable.
    bool check(const QString& word) const;
    QStringList suggest(const QString& word) const;
    // Adds the word to this session and appends it to the user dictionary file (the folder is made when
    // missing). False when not ready, for an empty word or one with a line break, or when the file
    // could not be written (the word then stays accepted for this session only; lastError() says why,
    // and the file keeps its old words).
    bool addWord(const QString& word);
    // Accepts the word for the rest of this session only (Ignore All); nothing is written.
    bool ignoreWord(const QString& word);
    // Counts every change of what the checker accepts (open, close, added and ignored words), so that
    // callers caching answers know when to forget them.
    uint64_t generation() const { return generation_; }

private:
    // Carries out an open that openWhenUsed put off, once.
    void carryOutPendingOpen() const;
    bool encode(const QString& word, std::string& out) const;
    QString decode(const std::string& text) const;

    // The dictionary files of the language in the first folder that has both; false when none has.
    static bool findDictionary(const QStringList& folders, const QString& language, QString& aff, QString& dic);

    std::unique_ptr<Hunspell> hunspell_;
    // A dictionary being read in the background, and the files it is read from.
    std::future<std::unique_ptr<Hunspell>> reading_;
    QString readingAff_, readingDic_;
    int32_t codePage_ = 0;  // the dictionary's encoding (65001 for UTF-8)
    QStringList folders_;
    QString language_;
    QString dictionaryFile_;
    QString userDictionary_;
    QString lastError_;
    QString userDictionaryProblem_;
    uint64_t generation_ = 0;
    bool pending_ = false;
};

// Cuts a text into the words a spell check looks at, in order. Markup is not text: tags ("<...>"),
// character references ("&amp;", "&#233;"), internet addresses ("http://...", "www....", "name@host.x")
// and words holding a digit are skipped. A word is a run of letters (and combining marks), with
// apostrophes allowed between letters; any character listed as a separator ends a word ("&" always is).
class WordParser {
public:
    WordParser();

    void setText(const QString& text);
    // Adds characters that may not stand inside a word.
    void addSeparators(const QString& characters);
    QString separators() const { return separators_; }

    // The next word, false at the end of the text. start receives its offset in the text (UTF-16 units).
    bool next(QString& word, int* start = nullptr);

private:
    // Whether the character at i is part of a word; its length in UTF-16 units goes to length (2 for a
    // letter outside the Basic Multilingual Plane).
    bool isWordAt(int i, int& length, bool* digit = nullptr) const;
    bool skipMarkup();

    QString text_;
    QString separators_;
    int position_ = 0;
};

}  // namespace platform
