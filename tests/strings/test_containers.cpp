// IntStoreW, PointerArrayManagerW and ErrorStoreW: growth rules, the checked index, sorted insertion,
// sparse slots, deleters that refuse, copying with and without a cloner, and error chaining.
#include "ErrorStoreW.h"
#include "Exception.h"
#include "IntStoreW.h"
#include "PointerArrayManagerW.h"
#include "StrStoreW.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {
// Items that count their own lives, so a test sees double deletes and leaks.
struct Tracked {
    // Both constructors raise it and the destructor lowers it, so it equals the Tracked objects
    // now alive, stack ones included; TearDown expects zero.
    static inline int alive = 0;
    // Counts destructor runs; only SetUp resets it, so a test can total every delete, including
    // those made while arrays are destroyed.
    static inline int deleted = 0;
    int value;
    explicit Tracked(int v) : value(v) { ++alive; }
    Tracked(const Tracked& o) : value(o.value) { ++alive; }
    ~Tracked() {
        --alive;
        ++deleted;
    }
};
// Deleter that frees the item and returns true, which the arrays take as the item being gone.
bool deleteTracked(void* p) {
    delete static_cast<Tracked*>(p);
    return true;
}
// Deleter that frees nothing and returns false, which the arrays take as a refusal: removeAt and
// clear then report failure and the slot keeps its pointer.
bool refuseDelete(void*) {
    return false;
}
// Clones through the copy constructor, so each clone raises alive like any other Tracked.
void* cloneTracked(const void* p) {
    return new Tracked(*static_cast<const Tracked*>(p));
}
// Orders by value through the sign of the difference: negative when the key sorts before the item,
// zero when they are equal. Both arguments are item pointers.
int compareTracked(const void* key, const void* item) {
    return static_cast<const Tracked*>(key)->value - static_cast<const Tracked*>(item)->value;
}
// sort hands the comparator the addresses of two slots, so each is dereferenced once to reach the
// item pointers before comparing as compareTracked does.
int compareSlots(const void* a, const void* b) {
    return compareTracked(*static_cast<void* const*>(a), *static_cast<void* const*>(b));
}
int valueAt(const PointerArrayManagerW& a, int i) {
    return a.item<Tracked>(i)->value;
}

// Resets both counters before each test so earlier counts never carry over, and fails the test
// afterwards if any Tracked is still alive.
struct TrackedTest : ::testing::Test {
    void SetUp() override { Tracked::alive = Tracked::deleted = 0; }
    void TearDown() override { EXPECT_EQ(Tracked::alive, 0) << "items leaked"; }
};
} // namespace

// IntStoreW(3, 7) makes three elements, all 7. Every index below 0 or at or past the count, here
// -1, 3 and 1000, throws Exception with this exact text.
TEST(IntStoreW, IndexIsChecked) {
    IntStoreW a(3, 7);
    EXPECT_EQ(a[2], 7);
    a[1] = 5;
    EXPECT_EQ(a[1], 5);
    for (int32_t bad : {-1, 3, 1000}) {
        try {
            (void)a[bad];
            FAIL() << bad;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "int &IntStoreW::operator[]: bad index");
        }
    }
}

TEST(IntStoreW, GrowthAndResize) {
    IntStoreW a;
    // kvexrealloc grows in steps: asking for 5 gives capacity 6, 6 still fits, and 7 grows it to
    // 9.
    a.kvexrealloc(5, true);
    EXPECT_EQ(a.capacity, 6u);
    a.kvexrealloc(6, true);
    EXPECT_EQ(a.capacity, 6u);
    a.kvexrealloc(7, true);
    EXPECT_EQ(a.capacity, 9u);
    IntStoreW five(5, 1);
    // resize never shrinks: asking for 2 returns the unchanged count 5. Growing to 8 keeps the old
    // elements and fills indexes 5 to 7 with 9.
    EXPECT_EQ(five.resize(2, 0), 5u);
    EXPECT_EQ(five.count, 5u);
    EXPECT_EQ(five.resize(8, 9), 8u);
    EXPECT_EQ(five[4], 1);
    EXPECT_EQ(five[7], 9);

    IntStoreW s;
    // Without the grow flag setAt refuses an index past the count. With it, index 3 on an empty
    // store fills 0 to 2 with the last argument, -1, and sets count to 4. A negative index is
    // refused even then.
    EXPECT_FALSE(s.setAt(0, 1));
    EXPECT_TRUE(s.setAt(3, 4, true, -1));
    EXPECT_EQ(s.count, 4u);
    EXPECT_EQ(s[0], -1);
    EXPECT_EQ(s[3], 4);
    EXPECT_FALSE(s.setAt(-1, 1, true, 0));
    EXPECT_EQ(s.count, 4u);
}

// allEqual gives 0 for an empty store and 1 for a single element. Assignment and the copy
// constructor copy the elements, so writing b[0] leaves a untouched.
TEST(IntStoreW, AllEqualAndCopy) {
    EXPECT_EQ(IntStoreW().allEqual(), 0);
    EXPECT_EQ(IntStoreW(1, 4).allEqual(), 1);
    IntStoreW a(3, 2);
    EXPECT_EQ(a.allEqual(), 1);
    a[2] = 3;
    EXPECT_EQ(a.allEqual(), 0);
    IntStoreW b;
    b = a;
    EXPECT_EQ(b.count, 3u);
    EXPECT_GE(b.capacity, a.capacity);
    b[0] = 100;
    EXPECT_EQ(a[0], 2);
    IntStoreW c(a);
    EXPECT_EQ(c[2], 3);
}

// Each row grows an exact capacity by one slot. The grown capacity is the old one plus 10, plus a
// margin that rises with size: 100 at 150 (giving 260), 1000 at 1500, 10000 at 20000, 100000 at
// 200000, and nothing more at 0 or 100.
TEST(PointerArrayManagerW, CapacityMargins) {
    struct Row {
        uint32_t capacity, need, grown;
    };
    for (Row r : {Row{150, 151, 260}, Row{100, 101, 110}, Row{1500, 1501, 2510}, Row{0, 1, 10},
                  Row{20000, 20001, 30010}, Row{200000, 200001, 300010}}) {
        PointerArrayManagerW a;
        ASSERT_TRUE(a.ensureCapacity(r.capacity));
        ASSERT_EQ(a.capacity, r.capacity);
        ASSERT_TRUE(a.ensureCapacity(r.need));
        EXPECT_EQ(a.capacity, r.grown) << r.capacity;
    }
}

// On 10, 20, 30 the result is the index of the first item not less than the key: 5 gives 0, 25
// gives 2, 35 the end at 3, and 20 gives 1, before the equal item. An empty array gives 0 and a
// null key -1.
TEST_F(TrackedTest, FindInsertPosition) {
    auto build = [](std::initializer_list<int> values, PointerArrayManagerW& a) {
        for (int v : values)
            a.addItem(new Tracked(v));
    };
    PointerArrayManagerW three(deleteTracked), four(deleteTracked), empty(deleteTracked);
    build({10, 20, 30}, three);
    build({10, 20, 30, 40}, four);
    struct Row {
        PointerArrayManagerW* a;
        int key, pos;
    };
    for (Row r : {Row{&three, 5, 0}, Row{&three, 25, 2}, Row{&three, 35, 3}, Row{&three, 20, 1},
                  Row{&four, 15, 1}, Row{&empty, 1, 0}}) {
        Tracked key(r.key);
        EXPECT_EQ(r.a->findInsertPosition(&key, compareTracked), r.pos) << r.key;
    }
    EXPECT_EQ(three.findInsertPosition(nullptr, compareTracked), -1);
    Tracked missing(21), present(30);
    // findSorted returns the index of an equal item, 2 for 30; for the missing 21 it returns
    // -1000000001 rather than -1.
    EXPECT_EQ(three.findSorted(&missing, compareTracked), -1000000001);
    EXPECT_EQ(three.findSorted(&present, compareTracked), 2);
}

TEST_F(TrackedTest, SortedInsertKeepsOrderForAnyInput) {
    // The fixed seed makes failures repeat. Values 0 to 49 over up to 299 inserts force
    // duplicates; the array must match the multiset's nondecreasing order.
    std::mt19937 rng(7);
    for (int round = 0; round < 30; ++round) {
        PointerArrayManagerW a(deleteTracked);
        std::multiset<int> model;
        int n = int(rng() % 300);
        for (int i = 0; i < n; ++i) {
            int v = int(rng() % 50); // many duplicates
            ASSERT_GE(a.addItemSorted(new Tracked(v), compareTracked), 0);
            model.insert(v);
        }
        ASSERT_EQ(a.count, model.size());
        int i = 0;
        for (int v : model)
            ASSERT_EQ(valueAt(a, i++), v);
    }
}

TEST_F(TrackedTest, InsertRemoveAndTruncate) {
    PointerArrayManagerW a(deleteTracked);
    for (int v : {1, 2, 4})
        a.addItem(new Tracked(v));
    // Inserting at 2 puts 3 between 2 and 4. Index 9 lies past the count, so insertItem returns -1
    // and stores nothing; stray lives on the stack and must never reach the deleter.
    EXPECT_EQ(a.insertItem(new Tracked(3), 2), 2);
    Tracked stray(9);
    EXPECT_EQ(a.insertItem(&stray, 9), -1);
    EXPECT_EQ(a.count, 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(valueAt(a, i), i + 1);
    EXPECT_FALSE(a.removeAt(4, true));
    EXPECT_FALSE(a.removeAt(-1, true));
    EXPECT_TRUE(a.removeAt(0, true));
    EXPECT_EQ(valueAt(a, 0), 2);
    EXPECT_TRUE(a.removeItem(&stray, nullptr, 1)); // not stored: counts as removed, nothing changes
    EXPECT_EQ(a.count, 3u);
    void* third = a.getItem(2);
    EXPECT_TRUE(a.containsItem(third));
    EXPECT_TRUE(a.removeItem(third, nullptr, 1));
    EXPECT_FALSE(a.containsItem(third));
    EXPECT_EQ(a.count, 2u);
    a.addItem(new Tracked(7));
    EXPECT_EQ(a.truncate(1, 0), 0); // bit 0 is required
    // The array now holds 2, 3, 7. A target of 5 is above the count, so nothing is dropped and 0
    // comes back; truncating to 1 then drops two items and returns 2.
    EXPECT_EQ(a.truncate(5, 1 | 2), 0);
    EXPECT_EQ(a.truncate(1, 1 | 2), 2);
    EXPECT_EQ(a.count, 1u);
    EXPECT_EQ(a.unchanged, 0);
}

TEST_F(TrackedTest, RefusingDeletersLeaveItemsInPlace) {
    // one and two live on the stack, so only a refusing deleter may be given them. Each refusal
    // leaves the item in its slot: removeAt returns false, truncate -1, clear false.
    PointerArrayManagerW a(refuseDelete);
    Tracked one(1), two(2);
    a.addItem(&one);
    a.addItem(&two);
    EXPECT_FALSE(a.removeAt(0, true));
    EXPECT_EQ(a.count, 2u);
    EXPECT_EQ(a.getItem(0), &one);
    EXPECT_EQ(a.truncate(0, 1 | 2), -1);
    EXPECT_FALSE(a.clear(false));
    EXPECT_EQ(a.getItem(0), &one); // refused: the slot keeps it
    // Removing without deleting never asks the deleter.
    a.count = 2;
    // clear(false) set the count to 0 even though the deleter refused, which is why the count is
    // put back just above.
    EXPECT_TRUE(a.removeAt(0, false));
    // With no deleter, clear(true) only empties the array, so the stack objects are never freed.
    a.itemDeleter = nullptr;
    EXPECT_TRUE(a.clear(true));
}

TEST_F(TrackedTest, ItemsKeptByARefusingDeleterAreDeletedLater) {
    // refuse is static so the lambda needs no capture. A refused clear(false) still sets count to
    // 0 while both items stay alive in slots past it.
    static bool refuse;
    refuse = true;
    PointerArrayManagerW a([](void* p) { return refuse ? false : deleteTracked(p); });
    a.addItem(new Tracked(1));
    a.addItem(new Tracked(2));
    EXPECT_FALSE(a.clear(false));
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(Tracked::alive, 2);
    refuse = false;
    EXPECT_TRUE(a.clear(true)); // reaches the slots past the count too; TearDown sees no leak
}

TEST_F(TrackedTest, AltDeleterTakesPrecedence) {
    static int altCalls;
    altCalls = 0;
    PointerArrayManagerW a(refuseDelete);
    // altDeleter is used in place of refuseDelete for each deletion: item 1 replaced in slot 0,
    // item 2 removed at index 1, item 3 freed by clear.
    a.altDeleter = [](void* p) {
        ++altCalls;
        return deleteTracked(p);
    };
    a.addItem(new Tracked(1));
    a.addItem(new Tracked(2));
    EXPECT_TRUE(a.setItem(new Tracked(3), 0, true, false, 1));
    EXPECT_TRUE(a.removeAt(1, true));
    EXPECT_TRUE(a.clear(true));
    EXPECT_EQ(altCalls, 3);
}

TEST_F(TrackedTest, SparseSlots) {
    PointerArrayManagerW a(deleteTracked);
    Tracked outside(20);
    EXPECT_FALSE(a.setItem(&outside, 20, false, false, 0)); // past the capacity without the grow flag
    EXPECT_EQ(a.capacity, 0u);

    PointerArrayManagerW s(deleteTracked);
    // Index 20 lies past the capacity; with the grow flag it is stored although the count stays 0,
    // and sparse becomes 1.
    ASSERT_TRUE(s.setItem(new Tracked(20), 20, false, true, 0));
    EXPECT_EQ(s.count, 0u);
    EXPECT_EQ(s.sparse, 1);
    EXPECT_EQ(s.addItemInFreeSlot(new Tracked(0), 1), 0);
    EXPECT_EQ(s.addItemInFreeSlot(&outside, 0), -1);
    EXPECT_EQ(s.findFreeSlot(1), 1);
    EXPECT_EQ(s.indexOfItem(s.getItem(20)), 20);
    EXPECT_TRUE(s.setItem(new Tracked(21), 20, true, false, 0)); // replacing deletes the old item
    // Three alive: outside on the stack, item 0 and item 21; item 20 was deleted when replaced.
    EXPECT_EQ(Tracked::alive, 3);
    // compact moves the items down to slots 0 and 1 in their old order, sets count 2, clears
    // sparse and resets current to -1.
    s.compact(1);
    EXPECT_EQ(s.sparse, 0);
    EXPECT_EQ(s.count, 2u);
    EXPECT_EQ(valueAt(s, 0), 0);
    EXPECT_EQ(valueAt(s, 1), 21);
    EXPECT_EQ(s.current, -1);
    EXPECT_EQ(s.findFreeSlot(0), 0);
}

TEST_F(TrackedTest, CopyFromWithAndWithoutCloner) {
    {
        PointerArrayManagerW src(deleteTracked);
        for (int v : {3, 1, 2})
            src.addItem(new Tracked(v));
        src.itemCloner = cloneTracked;
        PointerArrayManagerW deep;
        // With a cloner set, copyFrom clones each item, so three originals and three clones make
        // six alive.
        ASSERT_TRUE(deep.copyFrom(src));
        EXPECT_EQ(deep.count, 3u);
        EXPECT_NE(deep.getItem(0), src.getItem(0));
        EXPECT_EQ(valueAt(deep, 0), 3);
        EXPECT_EQ(Tracked::alive, 6);

        // Without a cloner the copies share src's pointers and carry no deleter. partial's own
        // item 99 is deleted when the copy replaces it.
        src.itemCloner = nullptr;
        PointerArrayManagerW shared;
        ASSERT_TRUE(shared.copyFrom(src));
        EXPECT_EQ(shared.getItem(1), src.getItem(1));
        EXPECT_EQ(shared.itemDeleter, nullptr); // the copy does not own what it shares
        PointerArrayManagerW partial(deleteTracked);
        partial.addItem(new Tracked(99)); // replaced by the copy
        ASSERT_TRUE(partial.copyFrom(src, 2));
        EXPECT_EQ(partial.count, 2u);   // never more than the copied slots
        ASSERT_TRUE(src.copyFrom(src)); // a copy onto itself changes nothing
        EXPECT_EQ(src.count, 3u);
    } // every array destroyed: each item deleted exactly once (TearDown checks none leaked)
    // Seven deletions: three originals by src, three clones by deep and item 99; a shared pointer
    // freed twice would raise this count.
    EXPECT_EQ(Tracked::deleted, 7);
}

TEST_F(TrackedTest, SortAndExtraIntegers) {
    PointerArrayManagerW a(deleteTracked);
    for (int v : {5, 3, 9, 1})
        a.addItem(new Tracked(v));
    a.sort(compareSlots);
    const int sorted[] = {1, 3, 5, 9};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(valueAt(a, i), sorted[i]);
    // setExtraInt(17, 4) grows extra to 18 integers, the new ones 0; a negative index is refused.
    // clear(true) later frees extra and the slot buffer.
    EXPECT_TRUE(a.setExtraInt(17, 4));
    EXPECT_EQ(a.extra->count, 18u);
    EXPECT_EQ((*a.extra)[17], 4);
    EXPECT_EQ((*a.extra)[3], 0);
    EXPECT_FALSE(a.setExtraInt(-1, 4));
    a.clear(true);
    EXPECT_EQ(a.extra, nullptr);
    EXPECT_EQ(a.capacity, 0u);
}

TEST(PointerArrayManagerW, StringListsUseTheSharedDeleter) {
    PointerArrayManagerW list(DeleteStrStoreItem);
    list.itemCloner = CloneStrStoreItem;
    list.addItem(new StrStoreW(u"one"));
    list.addItem(new StrStoreW(u"two"));
    PointerArrayManagerW copy;
    // The copy holds clones made by CloneStrStoreItem, so its strings outlive clearing the
    // originals.
    copy.copyFrom(list);
    list.clear(true);
    EXPECT_EQ(std::u16string(copy.item<StrStoreW>(1)->view()), u"two");
}

TEST(ErrorStoreW, ChainingAndKeepFirst) {
    ErrorStoreW e;
    EXPECT_FALSE(e.hasError);
    // Each new error takes the code and puts its text first, then "; " and the old error as code:
    // text. KeepFirstError below ignores later errors, and setErrorFormatted returns the code
    // still held.
    e.setError(1, u"first");
    e.setError(2, u"second");
    EXPECT_EQ(e.code, 2);
    EXPECT_TRUE(e.hasError);
    EXPECT_EQ(std::u16string(e.getMessage()), u"second; 1: first");

    ErrorStoreW keep(ErrorStoreW::KeepFirstError);
    keep.setError(1, u"first");
    keep.setError(2, u"second");
    EXPECT_EQ(keep.code, 1);
    EXPECT_EQ(std::u16string(keep.getMessage()), u"first");
    EXPECT_EQ(keep.setErrorFormatted(3, u"x"), 1);
    EXPECT_EQ(keep.code, 1);
}

TEST(ErrorStoreW, TextsAreStoredLiterally) {
    ErrorStoreW e;
    // A null text reads back as (no error text). setError stores text as given; only
    // setErrorFormatted expands conversions, not text inserted by %s. There %% gives one % and %x,
    // with no argument left, gives 0.
    e.setError(2006040601, nullptr);
    EXPECT_EQ(std::u16string(e.getMessage()), u"(no error text)");
    ErrorStoreW p;
    p.setError(5, u"100%s done %d");
    EXPECT_EQ(std::u16string(p.getMessage()), u"100%s done %d");
    ErrorStoreW f;
    f.setErrorFormatted(7, u"%s failed (%d) on %s, %u%% %x", u"open", -3, u"a%s.htm", 42);
    EXPECT_EQ(std::u16string(f.getMessage()), u"open failed (-3) on a%s.htm, 42% 0");
    ErrorStoreW z;
    z.setError(0, u"not an error");
    EXPECT_FALSE(z.hasError);
}

TEST(ErrorStoreW, ErrorStringAndCopies) {
    ErrorStoreW e;
    e.setError(9805247, u"Can't open");
    StrStoreW target;
    // getErrorString writes code: message into the target. A target already holding that text
    // apart from letter case is left alone and its own buffer returned.
    EXPECT_EQ(std::u16string(e.getErrorString(target)), u"9805247: Can't open");
    StrStoreW same(u"9805247: CAN'T OPEN");
    const char16_t* before = same.getString();
    EXPECT_EQ(e.getErrorString(same), before);
    EXPECT_EQ(std::u16string(same.view()), u"9805247: CAN'T OPEN"); // already held, case aside
    ErrorStoreW none;
    none.code = 4;
    EXPECT_EQ(std::u16string(none.getErrorString(target)), u"4: (no error text)");

    e.extratext = std::make_unique<StrStoreW>(u"extra");
    // The copy gets its own message and extratext, so changing it leaves e alone.
    ErrorStoreW copy(e);
    copy.message->appendString(u"!");
    EXPECT_EQ(std::u16string(e.getMessage()), u"Can't open");
    EXPECT_EQ(std::u16string(copy.extratext->view()), u"extra");
    EXPECT_NE(copy.extratext.get(), e.extratext.get());

    ErrorStoreW sum;
    // Adding from a store without an error changes nothing; adding from itself chains like
    // setError.
    sum.addErrorFrom(ErrorStoreW());
    EXPECT_FALSE(sum.hasError);
    sum.addErrorFrom(e);
    EXPECT_EQ(sum.code, 9805247);
    sum.addErrorFrom(sum);
    EXPECT_EQ(std::u16string(sum.getMessage()), u"Can't open; 9805247: Can't open");
}
