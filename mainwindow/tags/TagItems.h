// What the Tags menu's items and the inserter items insert, as functions on text: the start and end
// texts and insertion flags of each Tags item in HTML and XHTML documents, the DOCTYPE declarations, the
// colour value, and the split of an inserter item's text at its bar. The window's InsertTagPair puts them
// into the document.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Flags of InsertTagPair.
namespace tagflag {
inline constexpr int NewLine = 0x1;  // the new-line command right behind the inserted start text
inline constexpr int KeepCase = 0x2; // never upper-cased
inline constexpr int Unindent = 0x4; // the backspace-unindent command once at the caret afterwards
} // namespace tagflag

struct TagInsertion {
    QString start;
    QString end;
    int flags = 0;
    bool operator==(const TagInsertion&) const = default;
};

// The insertions of a Tags item in order (the WML prologue has two), empty for a name that inserts
// nothing of its own (the colour and date items, submenus, unknown names).
std::vector<TagInsertion> TagsItemInsertions(const QString& item, bool xhtml);
// Every item TagsItemInsertions knows, in menu-table order of no importance.
QStringList TagsInsertionItems();
// "<!DOCTYPE root PUBLIC "public id" "system id">" of a declaration item; empty for other names.
QString DoctypeDeclaration(const QString& item);
// "#rrggbb" in lower-case hexadecimal.
QString FormatColourValue(const QColor& colour);

// An inserter item's text split into the texts and flags handed to InsertTagPair: the code 8 after
// "tab | CR" dropped, the text split at the first "|", " />" for the last ">" with the XHTML form flag in
// an XHTML document, and keep-case added there by the XHTML flag.
TagInsertion BuildInserterInsertion(const QString& text, int32_t itemflags, bool xhtml);
