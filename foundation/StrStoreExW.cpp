// StrStoreExW: deep copies, the line and delimiter readers and the integer-list text; see StrStoreExW.h.
#include "StrStoreExW.h"

#include "WideText.h"

StrStoreExW& StrStoreExW::operator=(const StrStoreExW& other) {
    if (this == &other) return *this;
    // Everything of the old state goes first: text, locations, counters and the contents of the
    // lists.
    clear(true);
    setString(other.getString(), other.getStringLength());
    copyIntegerList(other);
    if (other.stringlist) {
        // Entries keep their slot numbers: readers ask for entry 0 and must not find a later one there.
        createStringList();
        // slotsInUse covers every slot of a sparse list; empty slots are skipped, and
        // setListString grows the new list up to each index it writes.
        for (uint32_t i = 0; i < other.stringlist->slotsInUse(); ++i)
            if (auto* s = other.stringlist->item<StrStoreW>(int32_t(i)))
                setListString(int32_t(i), s->getString());
    } else {
        stringlist.reset();
    }
    // The read position is copied, so the copy goes on reading where the source stopped.
    readpos = other.readpos;
    intval3 = other.intval3;
    intval2 = other.intval2;
    if (other.locarray) {
        createLocArray();
        // At most one location per character plus the one after the end is taken; the cloner
        // installed by createLocArray makes them deep copies.
        locarray->copyFrom(*other.locarray, uint32_t(other.getStringLength()) + 1);
    } else {
        locarray.reset();
    }
    return *this;
}

void StrStoreExW::copyIntegerList(const StrStoreExW& other) {
    if (!other.intlist) {
        intlist.reset();
        return;
    }
    createIntList();
    *intlist = *other.intlist;
}

IntStoreW* StrStoreExW::createIntList() {
    if (!intlist) intlist = std::make_unique<IntStoreW>();
    return intlist.get();
}

PointerArrayManagerW* StrStoreExW::createStringList() {
    // The list owns its strings through the StrStoreW deleter.
    if (!stringlist) stringlist = std::make_unique<PointerArrayManagerW>(DeleteStrStoreItem);
    return stringlist.get();
}

PointerArrayManagerW* StrStoreExW::createLocArray() {
    if (!locarray) {
        locarray = std::make_unique<PointerArrayManagerW>(DeleteLocationItem);
        // With the cloner set, copyFrom deep-copies locations instead of sharing the pointers.
        locarray->itemCloner = CloneLocationItem;
    }
    return locarray.get();
}

// Locations are always dropped because the text they described is gone; the lists are emptied only
// with all set.
void StrStoreExW::clear(bool all) {
    setString(nullptr);
    locarray.reset();
    intval1 = intval2 = intval3 = 0;
    readpos = 0;
    if (all) {
        if (intlist) intlist->clearItems();
        if (stringlist) stringlist->clear(false);
        if (stringlist2) stringlist2->clear(false);
    }
}

bool StrStoreExW::readLine(StrStoreW& target) {
    target.setString(nullptr);
    int32_t n = getStringLength();
    // A negative read position and the end of the text both end reading with false and an empty
    // target.
    if (n == 0 || readpos >= n || readpos < 0) return false;
    const char16_t* s = getString();
    int32_t i = readpos;
    while (i < n && s[i] != u'\r' && s[i] != u'\n')
        ++i;
    target.setString(s + readpos, i - readpos);
    // CR LF counts as one break, a lone CR or LF as one. Example: "a\r\nb" from 0 gives "a" and
    // read position 3, then "b", then false.
    if (i < n && s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n')
        i += 2;
    else if (i < n)
        ++i;
    readpos = i;
    return true;
}

// Returns the index of the next delimiter outside quotes and puts the read position after it, or
// -1 with the read position at the end. Example: a,'b,c',d with ',' returns 1, then 7.
int32_t StrStoreExW::findDelimiter(char16_t delimiter, int32_t& state) {
    const char16_t* s = getString();
    int32_t n = getStringLength();
    int32_t i = readpos < 0 ? 0 : readpos;
    // Skips to just past the closing quote; false when the text ends first.
    auto skipRun = [&](char16_t quote) {
        while (i < n && s[i] != quote)
            ++i;
        if (i >= n) return false;
        ++i;
        return true;
    };
    // A run left open by the previous call is finished first, so its delimiters stay hidden across
    // lines.
    if (state & (InSingleQuotes | InDoubleQuotes)) {
        if (!skipRun((state & InSingleQuotes) ? u'\'' : u'"')) {
            readpos = n;
            return -1; // still inside the run: the state stays for the next line
        }
        state &= ~(InSingleQuotes | InDoubleQuotes);
    }
    while (i < n) {
        char16_t c = s[i];
        if (c == u'\'' || c == u'"') {
            ++i;
            // The state is set before the skip, so an unclosed run leaves it set for the next
            // call.
            state |= c == u'\'' ? InSingleQuotes : InDoubleQuotes;
            if (!skipRun(c)) {
                readpos = n;
                return -1;
            }
            state &= ~(InSingleQuotes | InDoubleQuotes);
            continue;
        }
        if (c == delimiter) {
            readpos = i + 1;
            return i;
        }
        ++i;
    }
    readpos = n;
    return -1;
}

const char16_t* StrStoreExW::getListString(int32_t index) const {
    if (!stringlist) return nullptr;
    // Null also for an index outside the list or an empty slot.
    auto* s = stringlist->item<StrStoreW>(index);
    return s ? s->getString() : nullptr;
}

bool StrStoreExW::setListString(int32_t index, const char16_t* text) {
    if (index < 0) return false;
    createStringList();
    // fresh keeps ownership until setItem accepts the pointer (replacing the slot and growing the
    // list as needed).
    auto fresh = std::make_unique<StrStoreW>(text);
    if (!stringlist->setItem(fresh.get(), index, true, true, 0))
        return false; // the new string goes with fresh
    fresh.release();
    return true;
}

bool StrStoreExW::writeIntegerList(const IntStoreW& values) {
    // The whole text and the lists are replaced. Example: values 5 and -2 give "1,2,5,-2,".
    clear(true);
    appendString(u"1,");
    appendUnsigned(values.count).appendCharacter(u',');
    for (uint32_t i = 0; i < values.count; ++i)
        appendInteger(values.items[i]).appendCharacter(u',');
    return true;
}

int32_t StrStoreExW::readIntegerList(IntStoreW& target) const {
    // On every failure the target is left empty and -1 is returned; on success the count is
    // returned.
    target.clearItems();
    const char16_t* p = getString();
    const char16_t* end = p + getStringLength();
    // One place: optional white space and a signed number (an empty place reads as 0), then a comma.
    auto readPlace = [&](int32_t& value) {
        const char16_t* after = p;
        value = platform::parseInt32(p, &after);
        p = after;
        if (p >= end || *p != u',') return false;
        ++p;
        return true;
    };
    int32_t version = 0, count = 0;
    // Only version 1 is read, and a negative count is refused.
    if (!readPlace(version) || version != 1 || !readPlace(count) || count < 0) {
        target.clearItems();
        return -1;
    }
    // Values are appended as they are read: a stored count alone never decides how much is allocated.
    for (int32_t k = 0; k < count; ++k) {
        int32_t v = 0;
        if (!readPlace(v)) {
            target.clearItems();
            return -1;
        }
        target.append(v);
    }
    // Nothing may follow the last comma. Example: "1,2,5,-2," reads 2 values; "1,2,5," fails
    // because the second value is missing.
    if (p != end || target.count != uint32_t(count)) {
        target.clearItems();
        return -1;
    }
    return count;
}

bool DeleteStrStoreExItem(void* item) {
    // The unique_ptr deletes the extended string, with its lists, at scope end; the deleter always
    // reports success.
    std::unique_ptr<StrStoreExW> owned(static_cast<StrStoreExW*>(item));
    return true;
}

void* CloneStrStoreExItem(const void* item) {
    // A null item gives a null copy; otherwise the copy constructor makes a deep copy.
    return item ? new StrStoreExW(*static_cast<const StrStoreExW*>(item)) : nullptr;
}
