// PointerArrayManagerW: the owning array of pointers behind every list of the main program (strings,
// lines, nodes, documents, tabs, inserters). Its owner installs a delete callback right after construction,
// and a clone callback where the array is copied; it can be kept sorted by a comparator or used sparsely
// with free slots. Bad indexes and refusing deleters are answered by results; nothing here throws except
// allocation failure of the integer list beside the items.
#pragma once
#include "IntStoreW.h"

#include <cstdint>
#include <memory>

// Destroys one item and returns true; false means it was not deleted and its slot keeps it.
using ItemDeleteFunc = bool (*)(void* item);
// Returns a new deep copy of one item.
using ItemCloneFunc = void* (*)(const void* item);
// Below 0 when the key sorts before the item, 0 when equal, above 0 after.
using ItemCompareFunc = int (*)(const void* key, const void* item);
// Orders two slots (pointers to the stored pointers), as the C library's quick sort expects.
using SlotCompareFunc = int (*)(const void* slotA, const void* slotB);

class StrStoreW;
// The deleter and cloner shared by every list of StrStoreW pointers.
bool DeleteStrStoreItem(void* item);
void* CloneStrStoreItem(const void* item);

class PointerArrayManagerW {
public:
    static constexpr int32_t NotFound = -1000000001; // findSorted without an equal item
    // Flags of setItem.
    static constexpr int32_t SetKeepDense = 1; // without it the array becomes sparse
    // Flags of addItemInFreeSlot, findFreeSlot, compact, removeItem, truncate.
    static constexpr int32_t SlotAny = 1;
    static constexpr int32_t CompactMakeDense = 1;
    static constexpr int32_t RemoveDelete = 1;
    static constexpr int32_t TruncateEnable = 1;
    static constexpr int32_t TruncateDelete = 2;

    PointerArrayManagerW() = default;
    explicit PointerArrayManagerW(ItemDeleteFunc deleter) : itemDeleter(deleter) {}
    PointerArrayManagerW(const PointerArrayManagerW&) = delete;
    PointerArrayManagerW& operator=(const PointerArrayManagerW&) = delete;
    ~PointerArrayManagerW();

    int32_t addItem(void* item);
    int32_t addItemSorted(void* item, ItemCompareFunc compare);
    int32_t insertItem(void* item, int32_t index);
    bool setItem(void* item, int32_t index, bool replace, bool grow, int32_t flags);
    int32_t addItemInFreeSlot(void* item, int32_t flags);
    int32_t findFreeSlot(int32_t flags) const;
    bool removeAt(int32_t index, bool destroy);
    bool removeItem(void* item, ItemCompareFunc compare, int32_t flags);
    int32_t truncate(int32_t first, int32_t flags);
    int32_t findInsertPosition(const void* key, ItemCompareFunc compare) const;
    int32_t findSorted(const void* key, ItemCompareFunc compare) const;
    int32_t indexOfItem(const void* item) const;
    bool containsItem(const void* item) const { return indexOfItem(item) >= 0; }
    void compact(int32_t flags);
    void sort(SlotCompareFunc compare);
    bool clear(bool destroy);
    // Makes this array a copy of source. With a clone callback the items are deep copies; without one the
    // pointers are shared and this array does not own them (it gets no deleters).
    bool copyFrom(const PointerArrayManagerW& source, uint32_t mostSlots = UINT32_MAX);
    bool ensureCapacity(uint32_t needed);
    bool setExtraInt(int32_t index, int32_t value);

    // Reading: the item in a slot, null for an empty slot or an index outside the slots.
    void* getItem(int32_t index) const {
        return (index >= 0 && uint32_t(index) < capacity) ? items[size_t(index)] : nullptr;
    }
    template <class T> T* item(int32_t index) const { return static_cast<T*>(getItem(index)); }
    uint32_t getCount() const { return count; }
    // Number of slots that walks over "all items" cover: the count, or every slot when sparse.
    uint32_t slotsInUse() const { return sparse ? capacity : count; }

    uint8_t sparse = 0;
    uint8_t unchanged = 1;
    uint32_t growStep = 10;
    uint32_t count = 0;
    uint32_t limit = 1000000; // copied with the array; not enforced
    int32_t current = -1;
    std::unique_ptr<IntStoreW> extra;
    ItemDeleteFunc itemDeleter = nullptr;
    ItemDeleteFunc altDeleter = nullptr;
    ItemCloneFunc itemCloner = nullptr;
    std::unique_ptr<void*[]> items;
    uint32_t capacity = 0;

private:
    // Deletes one item with the alternative deleter when set, else the item deleter; true when it is gone
    // (or only forgotten, without a deleter).
    bool deleteItem(void* item) const;
};
