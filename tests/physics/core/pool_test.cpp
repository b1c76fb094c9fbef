/*
 * Checks two containers: TPool, one block of records handed out through a free list and optionally
 * linked into a used list through the records' own next and prev fields, and TGrowableArray, which
 * appends copies and grows by a fixed step or by doubling. The shared counting allocator tallies
 * blocks or makes a chosen allocation fail, and ScribblingAllocator overwrites freed memory so a
 * read after free shows as changed values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core_test_util.h"
#include "physics/core/pool.h"

namespace {

// The pool writes next, prev and inUse in each record, so a pooled type needs these fields.
struct Record {
    int value;
    Record* next;
    Record* prev;
    uint8_t inUse;
};

struct Item {
    int32_t id;
    float payload;
};

// Overwrites every block it frees, so that a read of freed memory shows.
class ScribblingAllocator : public neAllocator {
public:
    // A size word is kept just before the returned pointer so Free knows how many bytes to
    // overwrite; Free works only on pointers from this Alloc.
    void* Alloc(size_t size, int32_t) override {
        auto* block = static_cast<size_t*>(std::malloc(size + sizeof(size_t)));
        *block = size;
        return block + 1;
    }
    void Free(void* p) override {
        if (!p) return;
        size_t* block = static_cast<size_t*>(p) - 1;
        std::memset(p, 0xAB, *block);
        std::free(block);
    }
};

}  // namespace

// Give pushes onto the free list head: giving back b then a makes the next Takes return a then b.
TEST(EnginePool, APoolOfThreeRefusesTheFourthAndReusesTheLastGivenBackFirst) {
    TPool<Record> pool;
    // The third argument runs on the records, as the 7 in a freshly taken record shows.
    ASSERT_TRUE(pool.Initialise(3, nullptr, [](Record* r) { r->value = 7; }));
    Record* a = pool.Take();
    Record* b = pool.Take();
    Record* c = pool.Take();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a, pool.base);  // handed out in address order
    EXPECT_EQ(b, pool.base + 1);
    EXPECT_EQ(a->value, 7);
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.freeCount, 0);
    EXPECT_EQ(pool.usedCount, 3);
    EXPECT_EQ(pool.freeHead, nullptr);

    pool.Give(b);
    pool.Give(a);
    EXPECT_EQ(pool.Take(), a);
    EXPECT_EQ(pool.Take(), b);
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(c->inUse, 1);
    pool.Give(c);
    EXPECT_EQ(c->inUse, 0);
    EXPECT_EQ(pool.freeCount, 1);
    EXPECT_EQ(pool.usedCount, 2);
}

// TakeUsed appends at the tail; GiveUsed unlinks from the middle, head and tail, and every record
// ends up free, including the one never taken.
TEST(EnginePool, UsedListKeepsTakenRecordsInOrder) {
    TPool<Record> pool;
    ASSERT_TRUE(pool.Initialise(4, nullptr));
    Record* a = pool.TakeUsed();
    Record* b = pool.TakeUsed();
    Record* c = pool.TakeUsed();
    EXPECT_EQ(pool.usedHead, a);
    EXPECT_EQ(pool.usedTail, c);
    pool.GiveUsed(b);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    pool.GiveUsed(a);
    EXPECT_EQ(pool.usedHead, c);
    pool.GiveUsed(c);
    EXPECT_EQ(pool.usedHead, nullptr);
    EXPECT_EQ(pool.usedTail, nullptr);
    EXPECT_EQ(pool.freeCount, 4);
}

// Owns accepts only pointers at record boundaries inside this pool's own block.
TEST(EnginePool, OwnershipIsTheRecordArrayOnly) {
    TPool<Record> pool, other;
    ASSERT_TRUE(pool.Initialise(2, nullptr));
    ASSERT_TRUE(other.Initialise(2, nullptr));
    EXPECT_TRUE(pool.Owns(pool.base + 1));
    EXPECT_FALSE(pool.Owns(pool.base + 2));
    EXPECT_FALSE(pool.Owns(other.base));
    EXPECT_FALSE(pool.Owns(reinterpret_cast<char*>(pool.base) + 1));  // inside, but not a record
    EXPECT_FALSE(pool.Owns(nullptr));
}

// Capacity 0 succeeds without allocating; a failed allocation leaves a pool that hands out
// nothing.
TEST(EnginePool, CapacityZeroAllocatesNothingAndNegativeIsRefused) {
    CountingAllocator alloc;
    TPool<Record> pool;
    EXPECT_TRUE(pool.Initialise(0, &alloc));
    EXPECT_EQ(alloc.allocs, 0);
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_FALSE(pool.Initialise(-1, &alloc));
    EXPECT_EQ(alloc.allocs, 0);
    alloc.failFrom = 0;
    EXPECT_FALSE(pool.Initialise(5, &alloc));
    EXPECT_EQ(pool.Take(), nullptr);
}

// All records share one block: Take and Give allocate nothing, a second Initialise frees the old
// block, and the destructor frees the current one.
TEST(EnginePool, BlocksComeFromAndGoBackToTheGivenAllocator) {
    CountingAllocator alloc;
    {
        TPool<Record> pool;
        ASSERT_TRUE(pool.Initialise(10, &alloc));
        EXPECT_EQ(alloc.allocs, 1);
        for (int i = 0; i < 10; ++i) pool.Give(pool.Take());
        EXPECT_EQ(alloc.allocs, 1);
        ASSERT_TRUE(pool.Initialise(5, &alloc));  // the old block is freed first
        EXPECT_EQ(alloc.frees, 1);
    }
    EXPECT_EQ(alloc.frees, 2);
}

// A positive step adds that many records and -1 doubles, going to 1 first from 0: three appends
// give 1, 2, then 4, and step 5 from 0 grows to 5, then 10.
TEST(EngineGrowableArray, GrowsByItsStepAndKeepsItsRecords) {
    struct Case {
        int32_t capacity, step, appends, expected;
    } cases[] = {
        {100, 100, 250, 300}, {200, -1, 201, 400}, {200, -1, 200, 200}, {0, -1, 1, 1}, {0, -1, 3, 4}, {0, 5, 6, 10},
    };
    for (const Case& c : cases) {
        TGrowableArray<Item> a;
        ASSERT_TRUE(a.Reserve(c.capacity, nullptr, c.step));
        for (int i = 0; i < c.appends; ++i) ASSERT_NE(a.Append(Item{i, i * 0.5f}), nullptr) << i;
        EXPECT_EQ(a.capacity, c.expected) << c.capacity << " " << c.step << " " << c.appends;
        EXPECT_EQ(a.count, c.appends);
        EXPECT_EQ(a.end, a.base + c.appends);
        for (int i = 0; i < c.appends; ++i) ASSERT_EQ(a[i].id, i);
        a.Clear();
        EXPECT_EQ(a.count, 0);
        EXPECT_EQ(a.capacity, c.expected);
    }
}

TEST(EngineGrowableArray, ClearingKeepsTheBlockSoRefillingAllocatesNothing) {
    CountingAllocator alloc;
    TGrowableArray<Item> a;
    ASSERT_TRUE(a.Reserve(100, &alloc, 100));
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 250; ++i) a.Append(Item{i, 0});
        a.Clear();
    }
    EXPECT_EQ(alloc.allocs, 3);  // 100, 200, 300 and never again
    // The two frees are the outgrown 100 and 200 blocks; the 300 block is still held.
    EXPECT_EQ(alloc.frees, 2);
}

// a[0] refers into the block being replaced; getting 41 and 1.5 back shows the record was copied
// before the scribbler overwrote the old block, for doubling and for step 3.
TEST(EngineGrowableArray, AppendingItsOwnRecordSurvivesTheGrowth) {
    for (int32_t step : {-1, 3}) {
        ScribblingAllocator alloc;
        TGrowableArray<Item> a;
        ASSERT_TRUE(a.Reserve(2, &alloc, step));
        a.Append(Item{41, 1.5f});
        a.Append(Item{42, 2.5f});
        const Item* copy = a.Append(a[0]);  // full: the array grows under its own record
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->id, 41) << step;
        EXPECT_EQ(copy->payload, 1.5f) << step;
        EXPECT_EQ(a[1].id, 42);
    }
}

// Step 0 fixes the capacity: the third Append returns null and changes nothing.
TEST(EngineGrowableArray, AFixedArrayRefusesAppendsBeyondItsCapacity) {
    TGrowableArray<Item> a;
    ASSERT_TRUE(a.Reserve(2, nullptr, 0));
    EXPECT_NE(a.Append(Item{1, 0}), nullptr);
    EXPECT_NE(a.Append(Item{2, 0}), nullptr);
    EXPECT_EQ(a.Append(Item{3, 0}), nullptr);
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(a[1].id, 2);
}

TEST(EngineGrowableArray, AFailedGrowthKeepsTheRecords) {
    CountingAllocator alloc;
    TGrowableArray<Item> a;
    ASSERT_TRUE(a.Reserve(2, &alloc, -1));
    a.Append(Item{1, 0});
    a.Append(Item{2, 0});
    // The next allocation, the growth, fails; Append returns null and capacity, count and records
    // stay.
    alloc.failFrom = alloc.allocs;
    EXPECT_EQ(a.Append(Item{3, 0}), nullptr);
    EXPECT_EQ(a.capacity, 2);
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(a[0].id, 1);
}

// View wraps caller memory: Append refuses rather than grow it, and leaving the scope frees
// nothing.
TEST(EngineGrowableArray, AViewOfForeignMemoryNeverGrowsOrFrees) {
    Item items[3] = {{1, 0}, {2, 0}, {3, 0}};
    {
        TGrowableArray<Item> a;
        a.View(items, 3);
        EXPECT_EQ(a.count, 3);
        EXPECT_EQ(a[2].id, 3);
        EXPECT_EQ(a.Append(Item{4, 0}), nullptr);
    }
    EXPECT_EQ(items[0].id, 1);  // still ours, not freed
}
