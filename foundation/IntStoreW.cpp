// IntStoreW: growth in steps of three and the checked element access; see IntStoreW.h.
#include "IntStoreW.h"

#include "Exception.h"

#include <algorithm>
#include <new>

IntStoreW::IntStoreW(uint32_t n, int32_t fill) {
    resize(n, fill);
}

IntStoreW::IntStoreW(const IntStoreW& other) {
    *this = other;
}

IntStoreW& IntStoreW::operator=(const IntStoreW& other) {
    if (this == &other) return *this;
    // Grows without copying, since every item is overwritten next; the capacity never shrinks, so
    // a larger block already held here is kept.
    kvexrealloc(other.capacity, false);
    if (other.count) std::copy(other.items.get(), other.items.get() + other.count, items.get());
    count = other.count;
    return *this;
}

int32_t& IntStoreW::operator[](int32_t index) {
    if (index < 0 || uint32_t(index) >= count) throw Exception("int &IntStoreW::operator[]: bad index");
    return items[size_t(index)];
}

const int32_t& IntStoreW::operator[](int32_t index) const {
    if (index < 0 || uint32_t(index) >= count) throw Exception("int &IntStoreW::operator[]: bad index");
    return items[size_t(index)];
}

void IntStoreW::kvexrealloc(uint32_t needed, bool copy) {
    if (capacity >= needed) return;
    uint64_t missing = uint64_t(needed) - capacity;
    // Rounds the shortfall up to a multiple of three: capacity 0 and needed 4 give missing 4, then
    // (4 + 2) / 3 * 3 = 6, so the new capacity is 6.
    uint64_t newCapacity = capacity + (missing + 2) / 3 * 3;
    // Keeps the block's size in bytes within 32 bits.
    if (newCapacity > UINT32_MAX / sizeof(int32_t))
        throw Exception("IntStoreW::kvexrealloc(): can't allocate memory");
    std::unique_ptr<int32_t[]> fresh(new (std::nothrow) int32_t[size_t(newCapacity)]);
    if (!fresh) throw Exception("IntStoreW::kvexrealloc(): can't allocate memory");
    if (copy && count) std::copy(items.get(), items.get() + count, fresh.get());
    items = std::move(fresh);
    capacity = uint32_t(newCapacity);
}

uint32_t IntStoreW::resize(uint32_t newCount, int32_t fill) {
    // A smaller or equal count changes nothing, so items are never dropped here.
    if (newCount <= count) return count;
    kvexrealloc(newCount, true);
    std::fill(items.get() + count, items.get() + newCount, fill);
    count = newCount;
    return count;
}

bool IntStoreW::setAt(int32_t index, int32_t value, bool grow, int32_t fill) {
    if (index < 0) return false;
    if (uint32_t(index) >= count) {
        if (!grow) return false;
        // Growing to index + 1 fills the gap with fill: count 2 and index 4 set items 2 and 3 to
        // fill before item 4 gets value.
        resize(uint32_t(index) + 1, fill);
    }
    items[size_t(index)] = value;
    return true;
}

int32_t IntStoreW::allEqual() const {
    // An empty store does not count as all equal.
    if (count == 0) return 0;
    for (uint32_t i = 1; i < count; ++i)
        if (items[i] != items[0]) return 0;
    return 1;
}
