// The engine's containers: the heap allocator, fixed-capacity record pools
// with a free list, and contiguous growable arrays. Everything a world uses
// is allocated through one neAllocator when the world is created; taking and
// giving back pool records never allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "ne_physics.h"

// neAllocator over the process heap.
class TDefaultAllocator final : public neAllocator {
public:
    void* Alloc(size_t size, int32_t flags) override;
    void Free(void* block) override;
};

// Bytes for n records of `size` bytes, or 0 when n is negative or the
// product does not fit (the caller then refuses).
size_t TRecordBytes(int64_t n, size_t size);

// Links record r after the last record of a chain that its owner keeps
// through `next`/`prev` (head null: r becomes the head).
template <class T>
void TChainAppend(T*& head, T* r) {
    r->next = nullptr;
    r->prev = nullptr;
    if (!head) {
        head = r;
        return;
    }
    T* last = head;
    while (last->next) last = last->next;
    last->next = r;
    r->prev = last;
}

// Links record r after the tail of a chain whose owner keeps its head and tail.
template <class T>
void TChainAppendTail(T*& head, T*& tail, T* r) {
    r->next = nullptr;
    r->prev = tail;
    if (tail)
        tail->next = r;
    else
        head = r;
    tail = r;
}

// The record under an iteration cursor (null at the end), the cursor moved
// on to the next one.
template <class T>
T* TCursorNext(T*& cursor) {
    T* r = cursor;
    if (r) cursor = r->next;
    return r;
}

// Unlinks record r from a chain with a head and a tail kept by its owner;
// r's links are cleared.
template <class T>
void TChainUnlink(T*& head, T*& tail, T* r) {
    if (r->prev)
        r->prev->next = r->next;
    else
        head = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else
        tail = r->prev;
    r->next = r->prev = nullptr;
}

// A fixed-capacity pool of records of type T. T ends with the links
// `T* next`, `T* prev` and the byte `inUse`. A free record sits on the free
// list; a taken one sits either on the pool's used list (TakeUsed) or on a
// list its owner keeps (Take). The free list is a stack: the record given
// back last is the next one handed out.
template <class T>
class TPool {
public:
    T* base = nullptr;                       // the record array, `capacity` records
    T* freeHead = nullptr;                   // next record handed out; null when exhausted
    T* usedHead = nullptr;                   // first record of the used list
    T* freeTail = nullptr;                   // last free record
    T* usedTail = nullptr;                   // last record of the used list
    int32_t capacity = 0;                    // records in the block
    int32_t freeCount = 0;                   // records on the free list
    int32_t usedCount = 0;                   // records taken
    neAllocator* allocator = &ownAllocator;  // where the block came from
    TDefaultAllocator ownAllocator;          // used when no allocator is given

    TPool() = default;
    TPool(const TPool&) = delete;
    TPool& operator=(const TPool&) = delete;
    ~TPool() { Destroy(); }

    // Frees any previous block, then allocates n records through `alloc`
    // (null: the pool's own), constructs each with `init` and chains them
    // all onto the free list in address order. n = 0 allocates nothing.
    // False when n is negative or the allocation fails (the pool is empty).
    template <class Init>
    bool Initialise(int32_t n, neAllocator* alloc, Init init) {
        Destroy();
        allocator = alloc ? alloc : &ownAllocator;
        if (n < 0) return false;
        if (n == 0) return true;
        size_t bytes = TRecordBytes(n, sizeof(T));
        if (bytes == 0) return false;
        void* block = allocator->Alloc(bytes, 0);
        if (!block) return false;
        base = static_cast<T*>(block);
        for (int32_t i = 0; i < n; ++i) {
            T* r = new (base + i) T();
            init(r);
            r->prev = i > 0 ? base + i - 1 : nullptr;
            r->next = i + 1 < n ? base + i + 1 : nullptr;
            r->inUse = 0;
        }
        capacity = freeCount = n;
        freeHead = base;
        freeTail = base + n - 1;
        return true;
    }
    bool Initialise(int32_t n, neAllocator* alloc) {
        return Initialise(n, alloc, [](T*) {});
    }

    // Destroys the records and frees the block.
    void Destroy() {
        if (base) {
            if (!std::is_trivially_destructible<T>::value)
                for (int32_t i = 0; i < capacity; ++i) base[i].~T();
            allocator->Free(base);
        }
        base = freeHead = usedHead = freeTail = usedTail = nullptr;
        capacity = freeCount = usedCount = 0;
    }

    // The next free record, marked in use and on no list; null when the
    // pool is exhausted.
    T* Take() {
        T* r = freeHead;
        if (!r) return nullptr;
        r->inUse = 1;
        if (r == freeTail) {
            freeHead = freeTail = nullptr;
        } else {
            freeHead = r->next;
            freeHead->prev = nullptr;
        }
        r->next = r->prev = nullptr;
        --freeCount;
        ++usedCount;
        return r;
    }
    // Take, then append the record at the tail of the used list.
    T* TakeUsed() {
        T* r = Take();
        if (r) TChainAppendTail(usedHead, usedTail, r);
        return r;
    }
    // Gives back a record that sits on no list (its owner unlinked it).
    void Give(T* r) {
        r->inUse = 0;
        r->prev = nullptr;
        r->next = freeHead;
        if (freeHead)
            freeHead->prev = r;
        else
            freeTail = r;
        freeHead = r;
        ++freeCount;
        --usedCount;
    }
    // Gives back every record of a chain linked through `next` (a list its
    // owner keeps), in chain order; the owner then forgets the chain.
    void GiveChain(T* head) {
        while (head) {
            T* n = head->next;
            Give(head);
            head = n;
        }
    }
    // Unlinks a record from the used list and gives it back.
    void GiveUsed(T* r) {
        TChainUnlink(usedHead, usedTail, r);
        Give(r);
    }

    // True when p is one of this pool's records.
    bool Owns(const void* p) const {
        if (!base || !p) return false;
        auto a = reinterpret_cast<uintptr_t>(p);
        auto b = reinterpret_cast<uintptr_t>(base);
        if (a < b || a >= b + size_t(capacity) * sizeof(T)) return false;
        return (a - b) % sizeof(T) == 0;
    }
    // Index of a record of this pool.
    int32_t IndexOf(const T* r) const { return static_cast<int32_t>(r - base); }
    // Bytes of the block.
    size_t Bytes() const { return size_t(capacity) * sizeof(T); }
};

// A contiguous array of plain records that grows by `growStep` records
// (-1 doubles, 0 never grows). Records are copied as plain memory. An array
// may also view memory it does not own; it then never grows or frees.
template <class T>
class TGrowableArray {
public:
    T* base = nullptr;                       // first record
    T* end = nullptr;                        // next free slot
    int32_t capacity = 0;                    // records the block holds
    int32_t count = 0;                       // records appended
    neAllocator* allocator = &ownAllocator;  // null for a view of foreign memory
    TDefaultAllocator ownAllocator;
    int32_t growStep = 0;  // 0 fixed, -1 doubles, n > 0 adds n

    TGrowableArray() = default;
    TGrowableArray(const TGrowableArray&) = delete;
    TGrowableArray& operator=(const TGrowableArray&) = delete;
    ~TGrowableArray() { Free(); }

    // Allocates room for n records (dropping the old block) with the given
    // growth step. False when the allocation fails (the array is empty).
    bool Reserve(int32_t n, neAllocator* alloc, int32_t step) {
        Free();
        allocator = alloc ? alloc : &ownAllocator;
        growStep = step;
        if (n <= 0) return n == 0;
        size_t bytes = TRecordBytes(n, sizeof(T));
        if (bytes == 0) return false;
        void* block = allocator->Alloc(bytes, 0);
        if (!block) return false;
        base = end = static_cast<T*>(block);
        capacity = n;
        return true;
    }
    // Views `n` records at `memory` without owning them.
    void View(T* memory, int32_t n) {
        Free();
        allocator = nullptr;
        growStep = 0;
        base = memory;
        end = memory + n;
        capacity = count = n;
    }
    // Copies r to the end, growing when full. Null when the array is fixed
    // and full, or cannot grow. r may be one of the array's own records: the
    // old block is freed only after r has been copied.
    T* Append(const T& r) {
        T* oldBlock = nullptr;
        if (count >= capacity && !Grow(oldBlock)) return nullptr;
        T* slot = base + count;
        std::memcpy(static_cast<void*>(slot), static_cast<const void*>(&r), sizeof(T));
        ++count;
        end = slot + 1;
        if (oldBlock) allocator->Free(oldBlock);
        return slot;
    }
    // Forgets the records and keeps the block.
    void Clear() {
        end = base;
        count = 0;
    }
    // Frees an owned block.
    void Free() {
        if (base && allocator) allocator->Free(base);
        base = end = nullptr;
        capacity = count = 0;
    }
    T& operator[](int32_t i) { return base[i]; }
    const T& operator[](int32_t i) const { return base[i]; }
    size_t Bytes() const { return size_t(capacity) * sizeof(T); }

private:
    // Moves the records to a larger block; the old block is handed back in
    // `oldBlock` for the caller to free.
    bool Grow(T*& oldBlock) {
        if (growStep == 0 || !allocator) return false;
        int64_t n = growStep < 0 ? (capacity > 0 ? int64_t(capacity) * 2 : 1) : int64_t(capacity) + growStep;
        if (n > INT32_MAX) return false;
        size_t bytes = TRecordBytes(n, sizeof(T));
        if (bytes == 0) return false;
        T* block = static_cast<T*>(allocator->Alloc(bytes, 0));
        if (!block) return false;
        if (count > 0)
            std::memcpy(static_cast<void*>(block), static_cast<const void*>(base), size_t(count) * sizeof(T));
        oldBlock = base;
        base = block;
        end = base + count;
        capacity = static_cast<int32_t>(n);
        return true;
    }
};
