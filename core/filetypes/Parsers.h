// The file-type table (the parser list): one parserclass per file type with its extensions, scheme file,
// word delimiters and option bits, plus the shared colour-scheme entry; its 18 built-in rows, reading and
// writing it in the registry, the lookups, loading the scheme files into an edit document's scheme
// collections, and the fixed list of element names that end-tag completion consults.
#pragma once

#include "Options.h"
#include "PointerArrayManagerW.h"
#include "StrStoreW.h"

#include <cstdint>

namespace platform {
class EditDocument;
}

// Bits of parserclass::parserflags.
constexpr int32_t PARSERFLAG_HIGHLIGHT = 0x1;       // syntax highlighting on for this file type
constexpr int32_t PARSERFLAG_LIVESPELLING = 0x4;    // live spelling for this file type
constexpr int32_t PARSERFLAG_COLORSCHEME = 0x8;     // the entry is the colour scheme, not a file type
constexpr int32_t PARSERFLAG_HIDDEN = 0x10;         // left out of the editor options' list of file types
constexpr int32_t PARSERFLAGS_INITIAL = 0x7fff0003; // a new entry's flags (bits 2 and 0x7fff0000 mean nothing more)

// Kinds of ReportSchemeLoadError.
constexpr int32_t SCHEMEERROR_COLOR = 2;
constexpr int32_t SCHEMEERROR_SYNTAX = 3;

// Registry key of the table, below HKEY_CURRENT_USER.
inline constexpr const char16_t *kFileTypesAndParsersKey = u"Software\\Orvane\\Tagsmith Lite v6\\FileTypesAndParsers";

class parserclass {
public:
    parserclass();

    // what 1: the extensions when filetype is -1 or this entry's type, else null; 2: the description;
    // 3: "On" or "Off" for bit 1 of the flags; anything else: null.
    const char16_t *GetText(int32_t what, int32_t filetype) const;
    // what 1: the name when the description is null or equals this entry's without regard to case.
    const char16_t *GetNameForDescription(int32_t what, const char16_t *description) const;

    int32_t filetype = 0;
    int32_t parserflags = PARSERFLAGS_INITIAL;
    StrStoreW description;
    StrStoreW name;
    StrStoreW fileextensions;  // comma-separated, without dots, in capitals
    StrStoreW schemefile;      // full path, empty for none
    StrStoreW delimiters;
};

// Delete callbacks of the two lists.
bool DeleteParserItem(void *item);
bool DeleteTagNameItem(void *item);

parserclass *AddParser(PointerArrayManagerW *list, const char16_t *description, const char16_t *name,
                       int32_t filetype, const char16_t *extensions, const char16_t *schemefile,
                       const char16_t *delimiters, int32_t flags);
// Appends the 18 built-in entries, then reads the stored values over them. 0, -1 null list, -2 reading failed.
int32_t AddDefaultParsers(PointerArrayManagerW *list);
// 0, -1 null list, -2 when a key could not be opened or a value not read or written (all entries processed).
int32_t ReadParsers(PointerArrayManagerW *list, const char16_t *key);
int32_t WriteParsers(PointerArrayManagerW *list, const char16_t *key);
// by 1: the first entry named `name` (without regard to case); by 2: the first of file type `filetype`.
parserclass *FindParser(PointerArrayManagerW *list, int32_t by, int32_t filetype, const char16_t *name);
const char16_t *FindParserNameByDescription(PointerArrayManagerW *list, int32_t what, const char16_t *description,
                                            int32_t start);
// 1 nothing to load, 0 loaded, -1 null argument, -2 no scheme item, -3 the file could not be loaded (reported).
int32_t LoadParserScheme(platform::EditDocument *document, parserclass *entry);
// Which entries LoadParserSchemes loads.
constexpr int32_t SCHEMELOAD_ALL = 0;
constexpr int32_t SCHEMELOAD_COLORONLY = 1;  // the colour scheme entries; file types wait for EnsureParserScheme
// LoadParserScheme for every entry (or only the colour schemes); -2 at the first failure, -1 null list,
// else 0.
int32_t LoadParserSchemes(PointerArrayManagerW *list, platform::EditDocument *document,
                          int32_t which = SCHEMELOAD_ALL);
// A file type's scheme is read when a document of that type first needs it: loads the entry's scheme
// into the master document unless its collection has an item of that name already (loaded, or failed
// and reported before, so a broken file is reported once), then gives the document a copy of the
// master's item when it has none (it copied the master's collections when it was made).
// 0 there now (or nothing to load), -1 null argument, -2/-3 as LoadParserScheme.
int32_t EnsureParserScheme(platform::EditDocument *master, platform::EditDocument *document, parserclass *entry);
void ReportSchemeLoadError(parserclass *entry, int32_t kind);

// WriteParsers of the program's own table (theprogram's parsers) under the table's key; the settings
// writer's hook for it.
bool WriteProgramParsers();

// Installs the delete callback, empties the list and appends the element names; 0.
int32_t BuildTagNameList(PointerArrayManagerW *list);
int32_t AddTagName(PointerArrayManagerW *list, const char16_t *text);
etcclass *FindTagName(PointerArrayManagerW *list, const char16_t *text);
