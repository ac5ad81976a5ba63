// History lists: entries with integers, duplicate rules, bounds, and their registry form.
#include "StringArrayStoreW.h"
#include "StoredStringArray.h"

#include "KvexRegistryExW.h"
#include "WideText.h"

#include <set>

using namespace platform;

// Used as the list's item deleter: the unique_ptr takes the entry and deletes it when the function
// returns, so the call always reports true.
bool DeleteStringArrayEntry(void* item) {
    std::unique_ptr<StringArrayStoreObject> owned(static_cast<StringArrayStoreObject*>(item));
    return true;
}

// Used as the list's item cloner: the copy constructor below gives the clone its own text and its
// own integers.
void* CloneStringArrayEntry(const void* item) {
    return new StringArrayStoreObject(*static_cast<const StringArrayStoreObject*>(item));
}

// ---------------------------------------------------------------- entries

StringArrayStoreObject::StringArrayStoreObject(const char16_t* t) : text(std::make_unique<StrStoreW>(t)) {}

// Deep copy: the text is copied into a new StrStoreW, and the integers are copied only when the
// source has them, so an entry without integers stays without.
StringArrayStoreObject::StringArrayStoreObject(const StringArrayStoreObject& other)
    : text(std::make_unique<StrStoreW>(*other.text)) {
    if (other.ints)
        ints = std::make_unique<IntStoreW>(*other.ints);
}

// Self-assignment returns early. The text is copied into the existing StrStoreW, while the
// integers are replaced by a fresh copy or dropped, so two entries never share one IntStoreW.
StringArrayStoreObject& StringArrayStoreObject::operator=(const StringArrayStoreObject& other) {
    if (this == &other)
        return *this;
    *text = *other.text;
    if (other.ints)
        ints = std::make_unique<IntStoreW>(*other.ints);
    else
        ints.reset();
    return *this;
}

StringArrayStoreObject::~StringArrayStoreObject() = default;

// A negative index is refused. The IntStoreW is made only on the first set, so entries that never
// get an integer carry none.
bool StringArrayStoreObject::setIntValue(int32_t index, int32_t value) {
    if (index < 0)
        return false;
    if (!ints)
        ints = std::make_unique<IntStoreW>();
    return ints->setAt(index, value, true, -1);
}

// Reads the stored form "::n,v1,...,vn::text". For example, "::2,5,-1::abc" gives the integers 5
// and -1 and the text "abc". A value without the leading "::" is all text, and null counts as
// empty. Old integers are dropped first.
bool StringArrayStoreObject::parseEntry(const char16_t* stored) {
    ints.reset();
    const char16_t* s = stored ? stored : u"";
    if (!(s[0] == u':' && s[1] == u':')) {
        text->setString(s);
        return true;
    }
    const char16_t* p = s + 2;
    // On malformed input, "::2,5::abc" reads 5, then finds ':' where ',' must follow. The last
    // "::" sits before "abc", so the text becomes "abc", the integer 5 stays, and the result is
    // false.
    auto fail = [&] {
        // The text is what follows the last "::" (integers read so far may stay).
        const int32_t last = FindLastSubString(s, u"::", StrStoreW::FindLastCase);
        text->setString(last >= 0 ? s + last + 2 : s);
        return false;
    };
    const char16_t* after = p;
    const int32_t n = parseInt32(p, &after);
    // after == p means parseInt32 read nothing; the count must be at least 1 and followed by a
    // comma.
    if (after == p || n < 1 || *after != u',')
        return fail();
    p = after + 1;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = parseInt32(p, &after);
        if (after == p)
            return fail();
        setIntValue(i, v);
        p = after;
        // A comma separates the integers, and "::" must follow the last one.
        if (i < n - 1) {
            if (*p != u',')
                return fail();
            ++p;
        } else {
            if (!(p[0] == u':' && p[1] == u':'))
                return fail();
            p += 2;
        }
    }
    // Everything after the closing "::" is the text, even when it holds "::" itself.
    text->setString(p);
    return true;
}

// ---------------------------------------------------------------- the list

StringArrayStoreW::StringArrayStoreW() : StringArrayStoreW(20) {}

// The base class gets the deleter, and the cloner is set here, so copies of the list copy each
// entry deeply.
StringArrayStoreW::StringArrayStoreW(int32_t maximum) : PointerArrayManagerW(DeleteStringArrayEntry), maxStrings(maximum) {
    itemCloner = CloneStringArrayEntry;
}

// Null when getEntry finds no entry at that index.
const char16_t* StringArrayStoreW::getText(int32_t index) const {
    const StringArrayStoreObject* e = getEntry(index);
    return e ? e->text->getString() : nullptr;
}

// The bound and the two version numbers are copied along with the items. Deleter and cloner are
// set again after copyFrom, so this list keeps this file's entry handlers.
bool StringArrayStoreW::copyList(const StringArrayStoreW& other) {
    maxStrings = other.maxStrings;
    version = other.version;
    formatVersion = other.formatVersion;
    const bool ok = copyFrom(other);
    itemDeleter = DeleteStringArrayEntry;
    itemCloner = CloneStringArrayEntry;
    return ok;
}

namespace {
// Lets null texts be compared as empty ones.
const char16_t* nz(const char16_t* s) { return s ? s : u""; }

bool sameText(const char16_t* a, const char16_t* b, bool caseSensitive) {
    return caseSensitive ? compareWide(a, b) == 0 : compareWideNoCase(a, b) == 0;
}

// Compares only the first n units of both (n is where the new text's comment begins).
bool samePrefix(const char16_t* entry, const char16_t* text, size_t n, bool caseSensitive) {
    // An entry shorter than n cannot share the prefix. The case-sensitive branch compares unit by
    // unit.
    if (wideLength(entry) < n)
        return false;
    if (caseSensitive) {
        for (size_t i = 0; i < n; ++i)
            if (entry[i] != text[i])
                return false;
        return true;
    }
    return compareWideNoCaseN(entry, text, n) == 0;
}

// Index of the first '(' or -1. addString uses it only when it is above 0, so a text opening with
// '(' is compared whole.
int32_t parenIndex(const char16_t* s) {
    for (int32_t i = 0; s[i]; ++i)
        if (s[i] == u'(')
            return i;
    return -1;
}
} // namespace

// Returns 1 or 0, or the index or -1 with FindReturnIndex. With FindContainedInText an entry
// matches when it occurs anywhere in text, so "foo" matches "a foo b". Empty entries never match
// that way.
int32_t StringArrayStoreW::findString(const char16_t* text, int32_t flags) const {
    const bool caseSensitive = flags & FindCaseSensitive;
    for (uint32_t i = 0; i < getCount(); ++i) {
        const char16_t* e = getText(int32_t(i));
        if (!e)
            continue;
        bool hit;
        if (flags & FindContainedInText)
            hit = *e && FindLastSubString(nz(text), e, caseSensitive ? StrStoreW::FindLastCase : 0) >= 0;
        else
            hit = sameText(e, nz(text), caseSensitive);
        if (hit)
            return (flags & FindReturnIndex) ? int32_t(i) : 1;
    }
    return (flags & FindReturnIndex) ? -1 : 0;
}

// Returns 1 when the text was taken and 0 otherwise. Null text always fails. Empty text fails
// unless AddAcceptEmpty is set, and AddEmptyIsSuccess reports 1 without adding. New entries go to
// the front unless AddAtEnd is set.
int32_t StringArrayStoreW::addString(const char16_t* text, int32_t* outIndex, int32_t flags) {
    if (outIndex)
        *outIndex = -1;
    if (!text)
        return 0;
    if (!*text && !(flags & AddAcceptEmpty))
        return (flags & AddEmptyIsSuccess) ? 1 : 0;
    const bool caseSensitive = flags & AddCaseSensitive;
    if ((flags & AddIfNew) && findString(text, caseSensitive ? FindCaseSensitive : 0))
        return 0;

    auto* entry = new StringArrayStoreObject(text);
    int32_t index = (flags & AddAtEnd) ? addItem(entry) : insertItem(entry, 0);
    // The list did not take the entry, so it is freed here.
    if (index < 0) {
        DeleteStringArrayEntry(entry);
        return 0;
    }

    // Other entries equal to the new one are removed; after a removal i stays, because the next
    // entry moves into it. With AddCompareBeforeParen only the units before the new text's first
    // '(' count: for "host (a)", p is 5 and "host (b)" is removed. AddTakeOldSpelling gives the
    // new entry the removed entry's text and recomputes p from it.
    if (flags & AddRemoveEqual) {
        int32_t p = (flags & AddCompareBeforeParen) ? parenIndex(entry->text->getString()) : -1;
        for (int32_t i = 0; i < int32_t(getCount());) {
            StringArrayStoreObject* other = getEntry(i);
            if (!other || other == entry) {
                ++i;
                continue;
            }
            const char16_t* mine = nz(entry->text->getString());
            const char16_t* theirs = nz(other->text->getString());
            const bool equal = p > 0 ? samePrefix(theirs, mine, size_t(p), caseSensitive)
                                     : sameText(theirs, mine, caseSensitive);
            if (!equal) {
                ++i;
                continue;
            }
            if (flags & AddTakeOldSpelling) {
                *entry->text = *other->text;
                if (flags & AddCompareBeforeParen)
                    p = parenIndex(nz(entry->text->getString()));
            }
            removeAt(i, true);
        }
    }
    // Removals above the new entry shift it, so its index is looked up again.
    index = indexOfItem(entry);

    // A maxStrings of -1 means no bound. With a bound of 20, appending to 20 entries puts the new
    // one at index 20. truncate deletes it, so the call returns 0 and *outIndex stays -1.
    if (!(flags & AddNoTrim) && maxStrings != -1 && getCount() > uint32_t(std::max(0, maxStrings))) {
        // A new entry that the bound cuts away at once was not taken (appending to a full list).
        const bool cutsNew = index >= maxStrings;
        if (truncate(std::max(0, maxStrings), TruncateEnable | TruncateDelete) < 0)
            return 0;
        if (cutsNew)
            return 0;
    }
    if (outIndex)
        *outIndex = index;
    return 1;
}

// Gives -1 when the entry, its integers or that index is missing, the same value as a stored -1.
int32_t StringArrayStoreW::getIntValue(int32_t entry, int32_t index) const {
    const StringArrayStoreObject* e = getEntry(entry);
    if (!e || !e->ints || index < 0 || uint32_t(index) >= e->ints->getCount())
        return -1;
    return (*e->ints)[index];
}

bool StringArrayStoreW::setIntValue(int32_t entry, int32_t index, int32_t value) {
    StringArrayStoreObject* e = getEntry(entry);
    return e && e->setIntValue(index, value);
}

// Writes the form parseEntry reads. Integers 5 and -1 with text "abc" give "::2,5,-1::abc". When
// every integer is -1 the plain text is written. A text opening with "::" gets "::1,-1::" in
// front, which parseEntry strips again.
bool StringArrayStoreW::formatEntry(StrStoreW& target, int32_t entry) const {
    const StringArrayStoreObject* e = getEntry(entry);
    if (!e)
        return false;
    const char16_t* t = nz(e->text->getString());
    const bool startsLikeStored = t[0] == u':' && t[1] == u':';
    bool anyInteger = false;
    if (e->ints)
        for (uint32_t i = 0; i < e->ints->getCount(); ++i)
            anyInteger |= (*e->ints)[int32_t(i)] != -1;
    target.setString(u"");
    if (anyInteger) {
        target.appendString(u"::");
        target.appendUnsigned(e->ints->getCount()).appendCharacter(u',');
        for (uint32_t i = 0; i < e->ints->getCount(); ++i) {
            if (i)
                target.appendCharacter(u',');
            target.appendInteger((*e->ints)[int32_t(i)]);
        }
        target.appendString(u"::");
    } else if (startsLikeStored) {
        // A text that itself begins with "::" would read back as something else; one "no integer" keeps it.
        target.appendString(u"::1,-1::");
    }
    target.appendString(t);
    return true;
}

// Appends unless CopyClearFirst is set; entries without text are skipped.
void StringArrayStoreW::copyToStrings(QStringList& list, int32_t flags) const {
    if (flags & CopyClearFirst)
        list.clear();
    for (uint32_t i = 0; i < getCount(); ++i)
        if (const char16_t* t = getText(int32_t(i)))
            list.append(QString::fromUtf16(t));
}

// "string12" gives 12, "String0" gives 0, and "String012" or "String" give -1. Ten digits at most
// still fit int64_t.
int64_t StoredStringArrayIndex(const QString& name) {
    // "String" (in any case) and the index in decimal as saveStringArray writes it: 1 to 10 digits,
    // no sign, no leading zero but in "String0".
    constexpr qsizetype prefix = 6;
    const qsizetype digits = name.size() - prefix;
    if (digits < 1 || digits > 10 || (digits > 1 && name.at(prefix) == u'0'))
        return -1;
    int64_t i = 0;
    for (qsizetype k = prefix; k < name.size(); ++k) {
        const char16_t c = name.at(k).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        i = i * 10 + (c - u'0');
    }
    if (QStringView(name).left(prefix).compare(u"String", Qt::CaseInsensitive) != 0)
        return -1;
    return i;
}

// CountMaximum reads up to the bound, or nothing when there is none; CountStored reads up to the
// stored NumberOfStrings. The list is cleared and the numbers read before the open is checked, so
// a missing key leaves an empty list and returns false.
bool StringArrayStoreW::loadStringArray(RegRoot root, const char16_t* path, int32_t count) {
    KvexRegistryExW reg(KvexRegistryExW::UseDefaultUser);
    reg.SetRootKey(root);
    const bool opened = reg.OpenKeyEx(path, true);
    clear(true);
    bool fromStored = false;
    if (count == CountMaximum) {
        count = maxStrings == -1 ? 0 : maxStrings;
    } else if (count == CountStored) {
        int32_t n = 0;
        reg.ReadIntegerEx(u"NumberOfStrings", n, KvexRegistryExW::WriteBackMissing);
        count = std::max(0, n);
        fromStored = true;
    }
    reg.ReadIntegerEx(u"Version", version, KvexRegistryExW::WriteBackMissing);
    reg.ReadIntegerEx(u"FormatVersion", formatVersion, KvexRegistryExW::WriteBackMissing);
    if (!opened)
        return false;

    // Only the indexes that exist are visited, so a damaged "NumberOfStrings" cannot make this loop long.
    std::set<int64_t> present;
    QStringList names;
    reg.GetValueNames(names);
    // Value names of the mirror key count too, but only when its key is open; the set merges
    // duplicates.
    if (KvexRegistryExW* m = reg.Mirror(); m && (reg.Options() & KvexRegistryExW::MirrorKeyOpen)) {
        QStringList more;
        m->GetValueNames(more);
        names += more;
    }
    for (const QString& n : names) {
        const int64_t i = StoredStringArrayIndex(n);
        if (i >= 0 && i < count)
            present.insert(i);
    }
    bool ok = true;
    // The set yields indexes in ascending order, so entries keep the stored order and gaps are
    // closed up.
    for (int64_t i : present) {
        const QString valueName = QStringLiteral("String%1").arg(i);
        const char16_t* vn = wideData(valueName);
        // The whole entry is read: a long address or path is never cut on the way in.
        StrStoreW stored;
        // The data type comes from the main key when the value is there, otherwise from the
        // mirror.
        const TRegDataType type = reg.ValueExists(valueName) ? reg.GetDataType(valueName)
                                                            : reg.Mirror()->GetDataType(valueName);
        if (type != TRegDataType::rdString && type != TRegDataType::rdExpandString) {
            ok = false; // a value of another kind cannot be read as an entry
            continue;
        }
        reg.ReadStringEx(vn, stored, 0);
        // An empty value adds no entry.
        if (stored.isEmpty())
            continue;
        auto* entry = new StringArrayStoreObject();
        entry->parseEntry(stored.getString());
        if (addItem(entry) < 0) {
            DeleteStringArrayEntry(entry);
            ok = false;
        }
    }
    // A count taken from NumberOfStrings is loaded whole; only the other modes apply the bound.
    if (!fromStored && maxStrings != -1 && getCount() > uint32_t(maxStrings))
        truncate(maxStrings, TruncateEnable | TruncateDelete);
    return ok;
}

namespace {

// Walks what saveStringArray keeps under its key with this count: each number, each entry's text, and
// each entry name that must hold nothing. Saving writes them; the check compares them with the key, so
// the two can never disagree on the layout. Every value is visited; true when each visit was.
template <typename Number, typename Text, typename Absent>
bool WalkStoredLayout(const StringArrayStoreW& list, int32_t count, Number number, Text text, Absent absent) {
    // The count modes match loading, and NumberOfStrings is visited only for CountStored.
    // FormatVersion is always 1. With a count of 20 and 3 entries, String3 to String19 are visited
    // as names that must hold nothing. ok &= keeps visiting after a failure.
    bool ok = true;
    if (count == StringArrayStoreW::CountMaximum) {
        count = list.maxStrings == -1 ? 0 : list.maxStrings;
    } else if (count == StringArrayStoreW::CountStored) {
        count = int32_t(list.getCount());
        ok &= number(u"NumberOfStrings", count);
    }
    ok &= number(u"Version", list.version);
    ok &= number(u"FormatVersion", 1);
    for (int32_t i = 0; i < count; ++i) {
        const QString valueName = QStringLiteral("String%1").arg(i);
        StrStoreW stored;
        if (list.formatEntry(stored, i))
            ok &= text(valueName, stored);
        else
            ok &= absent(valueName);
    }
    return ok;
}

}  // namespace

// True only when the key opens, each number is an equal DWORD, each entry an equal string, and
// each absent name has no value. Values outside the walked names are not looked at.
bool StringArrayIsStoredAs(const StringArrayStoreW& list, RegRoot root, const char16_t* path, int32_t count) {
    RegKey key;
    if (RegKey::openKey(root, QString::fromUtf16(path), KEY_READ, key) != ERROR_SUCCESS)
        return false;
    const auto holds = [&key](const QString& name, const RegValue& expected) {
        RegValue v;
        return key.queryValue(name, v) == ERROR_SUCCESS && v == expected;
    };
    return WalkStoredLayout(
        list, count,
        [&](const char16_t* name, int32_t n) {
            return holds(QString::fromUtf16(name), RegValue::fromDword(uint32_t(n)));
        },
        [&](const QString& name, const StrStoreW& t) { return holds(name, RegValue::fromString(t.toQString())); },
        [&](const QString& name) { return !key.valueExists(name); });
}

// Values are written and absent names deleted through the same walk the check uses. The key is
// closed before the batch is committed, and the commit runs only when the batch reports no error
// so far.
bool StringArrayStoreW::saveStringArray(RegRoot root, const char16_t* path, int32_t count) {
    // The list lands whole or not at all, and in one transaction rather than one per entry.
    RegTransaction batch(root);
    KvexRegistryExW reg(0);
    reg.SetRootKey(root);
    if (!reg.OpenKeyEx(path, true))
        return false;
    bool ok = WalkStoredLayout(
        *this, count, [&](const char16_t* name, int32_t n) { return reg.WriteIntegerEx(name, n); },
        [&](const QString& name, const StrStoreW& t) { return reg.WriteStringEx(wideData(name), t); },
        [&](const QString& name) { return reg.DeleteValueEx(wideData(name)); });
    reg.CloseKey();
    if (batch.result() == ERROR_SUCCESS && batch.commit() != ERROR_SUCCESS)
        ok = false;
    return ok;
}
