// The program's spell checker and the engine's spell-check callback. The engine drives spell checking of
// document text during a job through SpellCheckCallback (handed over as pointer 30002 at start-up): it
// begins a text, asks for its words one by one, checks each and may add one to the user's dictionary.
// The checker itself belongs to the main window, which makes it with CreateSpellCheckComponent and
// installs it here; without one every check answers "no spell checker".
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class volatileclass;
namespace platform {
class SpellChecker;
}

// Flags of SpellCheckCallback; only the first one that matches acts, in this order.
namespace spellflag {
inline constexpr int32_t CheckWord = 0x1;
inline constexpr int32_t NextWord = 0x20;
inline constexpr int32_t Reload = 0x2;
inline constexpr int32_t AddWord = 0x4;
inline constexpr int32_t BeginText = 0x8;
inline constexpr int32_t EndText = 0x10;
}  // namespace spellflag

// The dictionary quorin checks with: American English, as the shipped default was.
inline constexpr const char* kDefaultSpellLanguage = "en_US";
// The user's own words, in the per-user "Dictionary" folder.
inline constexpr const char* kUserDictionaryFile = "userwords.dic";

// The dictionary language chosen in the spelling options ("Language" under the settings key's
// "Dictionary"); empty when none was chosen.
QString StoredSpellLanguage();
bool StoreSpellLanguage(const QString& language);

// The folders searched for a dictionary: the per-user data folder's "Dictionary", then the program
// folder's "Dictionary" when that is another folder, then the system's dictionary folders.
QStringList SpellDictionaryFolders(const volatileclass& state);
// A spell checker on those folders with the stored language (else the default one), which reads its
// dictionary when first asked; when no dictionary is found it is not ready, with the reason in its
// lastError().
std::unique_ptr<platform::SpellChecker> CreateSpellCheckComponent(const volatileclass& state);

// The checker the callback uses (not owned; null for none). The owner clears it before deleting it.
void SetSpellCheckComponent(platform::SpellChecker* checker);
platform::SpellChecker* SpellCheckComponent();

// The callback. Results by flag:
//   1     the word in text is acceptable: nonzero; 0 when not, or without a checker
//   0x20  the next word of the text being parsed: a pointer to a copy of it (valid until the next call;
//         an empty text at the end); 0 without a parser (no text begun)
//   2     reload the checker's dictionaries: 0
//   4     add the word in text to the user's dictionary: 1 when added, else 0
//   8     begin the text: 1, or -1 without a checker (or when the checker has no dictionary)
//   0x10  end: the parser is freed: 0
// Anything else answers 0.
intptr_t SpellCheckCallback(const char16_t* text, int32_t flags);
