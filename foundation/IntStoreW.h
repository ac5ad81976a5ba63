// IntStoreW: a short growable array of 32-bit integers (positions, flags, a line's numbers) whose element
// access rejects a bad index with an exception, since a bad index there is a programming error.
#pragma once
#include <cstdint>
#include <memory>

class IntStoreW {
public:
    IntStoreW() = default;
    IntStoreW(uint32_t count, int32_t fill);
    IntStoreW(const IntStoreW& other);
    IntStoreW& operator=(const IntStoreW& other);
    ~IntStoreW() = default;

    // Throws Exception "int &IntStoreW::operator[]: bad index" for an index that is not below count.
    int32_t& operator[](int32_t index);
    const int32_t& operator[](int32_t index) const;

    // Grows to count items (new ones set to fill), never shrinks; returns the larger of the old and new
    // count.
    uint32_t resize(uint32_t newCount, int32_t fill);
    // Stores value at index; past the end only with grow (the gap filled with fill). False when not stored.
    bool setAt(int32_t index, int32_t value, bool grow = false, int32_t fill = 0);
    // Appends a value (the readers build lists this way).
    void append(int32_t value) { setAt(int32_t(count), value, true, 0); }
    // 1 when there is at least one item and all equal the first, else 0.
    int32_t allEqual() const;
    // Makes the capacity reach needed, growing in steps of 3 items; copies the items when copy is set.
    void kvexrealloc(uint32_t needed, bool copy);

    uint32_t getCount() const { return count; }
    uint32_t getCapacity() const { return capacity; }
    // Forgets the items but keeps the block.
    void clearItems() { count = 0; }

    uint32_t count = 0;               // items in use
    uint32_t capacity = 0;            // items allocated
    std::unique_ptr<int32_t[]> items; // null while the capacity is 0
};
