// PointerArrayManagerW: growth, sorted insertion, sparse slotCount, deletion callbacks and copying.
#include "PointerArrayManagerW.h"

#include "StrStoreW.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// Deletes the StrStoreW when owned leaves scope and always reports success, so an array using it
// never keeps a refused item.
bool DeleteStrStoreItem(void* item) {
    std::unique_ptr<StrStoreW> owned(static_cast<StrStoreW*>(item));
    return true;
}

// Deep copy through the StrStoreW copy constructor, suited as itemCloner; null stays null.
void* CloneStrStoreItem(const void* item) {
    return item ? new StrStoreW(*static_cast<const StrStoreW*>(item)) : nullptr;
}

PointerArrayManagerW::~PointerArrayManagerW() {
    clear(true);
}

// altDeleter takes precedence; with neither deleter set nothing is deleted and true is returned.
bool PointerArrayManagerW::deleteItem(void* item) const {
    if (ItemDeleteFunc d = altDeleter ? altDeleter : itemDeleter) return d(item);
    return true;
}

bool PointerArrayManagerW::ensureCapacity(uint32_t needed) {
    if (capacity >= needed) return true;
    // Rounds the shortfall up to a multiple of growStep, zero counting as 1, then adds a margin by
    // capacity: capacity 150, growStep 10, needed 160 gives 160 plus 100, so 260.
    uint64_t step = growStep ? growStep : 1;
    uint64_t newCapacity = capacity + (uint64_t(needed) - capacity + step - 1) / step * step;
    // A growing array gets a margin by its size, so lists of many thousand lines reallocate rarely.
    if (capacity > 100000)
        newCapacity += 100000;
    else if (capacity > 10000)
        newCapacity += 10000;
    else if (capacity > 1000)
        newCapacity += 1000;
    else if (capacity > 100)
        newCapacity += 100;
    // Refuses sizes whose byte count would not fit 32 bits; the old array is untouched on any
    // failure.
    if (newCapacity > UINT32_MAX / sizeof(void*)) return false;
    std::unique_ptr<void*[]> fresh(new (std::nothrow) void*[size_t(newCapacity)]);
    if (!fresh) return false;
    std::copy(items.get(), items.get() + capacity, fresh.get());
    // New slots are null, which findFreeSlot and compact read as free.
    std::fill(fresh.get() + capacity, fresh.get() + newCapacity, nullptr);
    items = std::move(fresh);
    capacity = uint32_t(newCapacity);
    return true;
}

int32_t PointerArrayManagerW::addItem(void* item) {
    // Asking for ten more slots keeps repeated appends from reallocating each time; returns the
    // new index or -1.
    if (count >= capacity && !ensureCapacity(capacity + 10)) return -1;
    items[count] = item;
    unchanged = 0;
    return int32_t(count++);
}

int32_t PointerArrayManagerW::insertItem(void* item, int32_t index) {
    // index may equal count, which appends; items from index up move one slot higher.
    if (index < 0 || uint32_t(index) > count) return -1;
    if (count >= capacity && !ensureCapacity(capacity + 10)) return -1;
    std::copy_backward(items.get() + index, items.get() + count, items.get() + count + 1);
    items[size_t(index)] = item;
    ++count;
    unchanged = 0;
    return index;
}

// An item comparing equal to one present goes in at that item's position, ahead of it.
int32_t PointerArrayManagerW::addItemSorted(void* item, ItemCompareFunc compare) {
    if (!compare) return addItem(item);
    if (count >= capacity && !ensureCapacity(capacity + 10)) return -1;
    int32_t pos = findInsertPosition(item, compare);
    if (pos < 0) return -1;
    return insertItem(item, pos);
}

// Writes any slot, growing to index + 1 when grow allows, without changing count, and marks the
// array sparse unless SetKeepDense is set. With replace, a different old item is deleted first; a
// refused deletion leaves the slot as it was.
bool PointerArrayManagerW::setItem(void* item, int32_t index, bool replace, bool grow, int32_t flags) {
    if (index < 0) return false;
    if (uint32_t(index) >= capacity) {
        if (!grow || !ensureCapacity(uint32_t(index) + 1)) return false;
    }
    if (!(flags & SetKeepDense)) sparse = 1;
    void*& slot = items[size_t(index)];
    if (replace && slot && slot != item && !deleteItem(slot)) return false;
    slot = item;
    unchanged = 0;
    return true;
}

// A dense array appends. A sparse one takes the lowest null slot below capacity, or grows and
// takes the first new slot, without changing count.
int32_t PointerArrayManagerW::addItemInFreeSlot(void* item, int32_t flags) {
    if (!(flags & SlotAny)) return -1;
    if (!sparse) return addItem(item);
    int32_t freeSlot = findFreeSlot(SlotAny);
    if (freeSlot < 0) {
        freeSlot = int32_t(capacity);
        if (!ensureCapacity(capacity + 1)) return -1;
    }
    items[size_t(freeSlot)] = item;
    unchanged = 0;
    return freeSlot;
}

// Without SlotAny the answer is 1 when a null slot lies below count and 0 otherwise, not an index.
int32_t PointerArrayManagerW::findFreeSlot(int32_t flags) const {
    if (!(flags & SlotAny)) {
        for (uint32_t i = 0; i < count && i < capacity; ++i)
            if (!items[i]) return 1;
        return 0;
    }
    for (uint32_t i = 0; i < capacity; ++i)
        if (!items[i]) return int32_t(i);
    return -1;
}

// A refusing deleter keeps the item and gives false; otherwise later items move down and the
// vacated last slot is nulled.
bool PointerArrayManagerW::removeAt(int32_t index, bool destroy) {
    if (index < 0 || uint32_t(index) >= count) return false;
    void* item = items[size_t(index)];
    if (destroy && item && !deleteItem(item)) return false;
    std::copy(items.get() + index + 1, items.get() + count, items.get() + index);
    --count;
    items[count] = nullptr;
    unchanged = 0;
    return true;
}

// With compare the array must be sorted by it, since the search is binary; otherwise pointer
// identity is used.
bool PointerArrayManagerW::removeItem(void* item, ItemCompareFunc compare, int32_t flags) {
    int32_t index = compare ? findSorted(item, compare) : indexOfItem(item);
    if (index < 0) return true; // not there counts as removed
    return removeAt(index, flags & RemoveDelete);
}

// Removes from the end toward first so nothing shifts: count 5, first 2 removes slots 4, 3, 2 and
// returns 3. A refusal returns -1, earlier removals stand.
int32_t PointerArrayManagerW::truncate(int32_t first, int32_t flags) {
    if (!(flags & TruncateEnable) || first < 0 || uint32_t(first) >= count) return 0;
    int32_t removed = 0;
    for (int32_t i = int32_t(count) - 1; i >= first; --i) {
        if (!removeAt(i, flags & TruncateDelete)) return -1;
        ++removed;
    }
    return removed;
}

// Returns an equal item's index or key's insert position; null key or compare give -1, an empty
// array 0. Items 10, 20, 30 with key 35: probes 1 and 2 compare greater, 2 is last, so 3.
int32_t PointerArrayManagerW::findInsertPosition(const void* key, ItemCompareFunc compare) const {
    if (!key || !compare) return -1;
    if (count == 0) return 0;
    int32_t low = 0, high = int32_t(count), probe = int32_t(count / 2);
    for (;;) {
        int c = compare(key, items[size_t(probe)]);
        if (c == 0) return probe;
        int32_t next;
        if (c < 0) {
            if (probe == 0) return 0;
            high = probe - 1;
            next = (low + high) / 2;
            if (next == probe) return next;
        } else {
            if (probe == int32_t(count) - 1) return int32_t(count);
            low = probe + 1;
            next = (low + high) / 2;
            if (next == probe) return low;
        }
        probe = next;
    }
}

int32_t PointerArrayManagerW::findSorted(const void* key, ItemCompareFunc compare) const {
    int32_t pos = findInsertPosition(key, compare);
    if (pos < 0 || uint32_t(pos) >= count || compare(key, items[size_t(pos)]) != 0) return NotFound;
    return pos;
}

int32_t PointerArrayManagerW::indexOfItem(const void* item) const {
    uint32_t n = std::min(slotsInUse(), capacity);
    for (uint32_t i = 0; i < n; ++i)
        if (items[i] == item) return int32_t(i);
    return -1;
}

// Moves non-null items forward in order and nulls the rest; only CompactMakeDense sets count to
// the number kept.
void PointerArrayManagerW::compact(int32_t flags) {
    uint32_t n = std::min(slotsInUse(), capacity), w = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (items[i]) items[w++] = items[i];
    std::fill(items.get() + w, items.get() + n, nullptr);
    current = -1;
    if (flags & CompactMakeDense) {
        sparse = 0;
        count = w;
    }
}

// qsort hands compare pointers to the slots, not the items themselves.
void PointerArrayManagerW::sort(SlotCompareFunc compare) {
    uint32_t n = std::min(slotsInUse(), capacity);
    if (compare && n > 1) std::qsort(items.get(), n, sizeof(void*), compare);
}

bool PointerArrayManagerW::clear(bool destroy) {
    // The side integers are dropped in both modes.
    extra.reset();
    bool ok = true;
    // Every slot, not only those below the count: an item a deleter refused earlier is still in its slot.
    if (destroy) {
        for (uint32_t i = 0; i < capacity; ++i) {
            if (!items[i]) continue;
            if (altDeleter || itemDeleter) {
                if (deleteItem(items[i]))
                    items[i] = nullptr;
                else
                    ok = false;
            }
        }
        // The array is freed even when some items were refused, and capacity drops to 0.
        items.reset();
        sparse = 0;
        count = 0;
        capacity = 0;
        current = -1;
        return ok;
    }
    // Without destroy only itemDeleter is consulted and capacity is kept; refused items stay in
    // their slots.
    for (uint32_t i = 0; i < capacity; ++i) {
        if (!items[i]) continue;
        if (!itemDeleter || itemDeleter(items[i]))
            items[i] = nullptr;
        else
            ok = false;
    }
    count = 0;
    current = -1;
    return ok;
}

// Deletes its own items first, then copies every slot up to mostSlots, beyond count too, as a
// sparse array keeps items there; without a cloner the pointers are shared.
bool PointerArrayManagerW::copyFrom(const PointerArrayManagerW& source, uint32_t mostSlots) {
    if (&source == this) return true;
    clear(true);
    itemCloner = source.itemCloner;
    current = source.current;
    // Shared pointers are owned by the source alone: a copy without a cloner must not delete them too.
    itemDeleter = itemCloner ? source.itemDeleter : nullptr;
    altDeleter = itemCloner ? source.altDeleter : nullptr;
    growStep = source.growStep;
    limit = source.limit;
    unchanged = source.unchanged;
    sparse = source.sparse;
    uint32_t slotCount = std::min(source.capacity, mostSlots);
    // The count never covers slotCount that were not copied.
    count = std::min(source.count, slotCount);
    if (!ensureCapacity(slotCount)) return false;
    for (uint32_t i = 0; i < slotCount; ++i) {
        void* item = source.items[i];
        items[i] = (item && itemCloner) ? itemCloner(item) : item;
    }
    return true;
}

// The side integer store is created on first use and freed again by clear.
bool PointerArrayManagerW::setExtraInt(int32_t index, int32_t value) {
    if (index < 0) return false;
    if (!extra) extra = std::make_unique<IntStoreW>();
    return extra->setAt(index, value, true, 0);
}
