#pragma once
// Storage for what a streamed world makes and removes all the time. A freed
// block waits on a free list of its size for the next object of that size
// (nodes and components that opt in: a chunk's root and its components),
// and a removed node's lists wait for the next node that needs that room,
// so once a level has warmed up, building and tearing down chunks takes
// nothing from the heap. Only storage is reused: a new object is still
// constructed afresh, with its own id, wherever it would have been made.
//
// Blocks are kept for the life of the thread (the most ever freed at once).
// Under AddressSanitizer a waiting block stays poisoned, so a dangling
// pointer into it is still caught until the block is reused.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TW_RECYCLER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_RECYCLER_ASAN 1
#endif
#endif
#ifdef TW_RECYCLER_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace eng::recycle {

inline void Poison([[maybe_unused]] void* p, [[maybe_unused]] size_t n) {
#ifdef TW_RECYCLER_ASAN
    ASAN_POISON_MEMORY_REGION(p, n);
#endif
}
inline void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] size_t n) {
#ifdef TW_RECYCLER_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

// Blocks of one size and alignment.
template <size_t Size, size_t Align> class FreeList {
    struct Block {
        Block* next;
    };
    static_assert(Size >= sizeof(Block) && Align >= alignof(Block));
    static constexpr bool kOverAligned = Align > __STDCPP_DEFAULT_NEW_ALIGNMENT__;

public:
    static void* Take() {
        if (Block* b = head_) {
            Unpoison(b, Size);
            head_ = b->next;
            return b;
        }
        if constexpr (kOverAligned) return ::operator new(Size, std::align_val_t(Align));
        else return ::operator new(Size);
    }
    static void Give(void* p) noexcept {
        if (!p) return;
        auto* b = static_cast<Block*>(p);
        b->next = head_;
        head_ = b;
        Poison(reinterpret_cast<char*>(b) + sizeof(Block), Size - sizeof(Block));
    }

private:
    static inline thread_local Block* head_ = nullptr;
};

// Class-specific allocation from a FreeList, for a type made and removed
// all the time (a chunk's components): class T : ..., public
// recycle::RecycledStorage<T>. A type derived from T, of another size, takes
// the heap's. Only for such types: objects of one type drawn from one list
// lie apart from the nodes and components made with them.
template <class T> struct RecycledStorage {
    static void* operator new(std::size_t size) {
        constexpr size_t align = alignof(T) > alignof(void*) ? alignof(T) : alignof(void*);
        if (size == sizeof(T)) return FreeList<sizeof(T), align>::Take();
        return ::operator new(size, std::align_val_t(align));
    }
    static void operator delete(void* p, std::size_t size) noexcept {
        constexpr size_t align = alignof(T) > alignof(void*) ? alignof(T) : alignof(void*);
        if (size == sizeof(T)) return FreeList<sizeof(T), align>::Give(p);
        ::operator delete(p, std::align_val_t(align));
    }
};

// Emptied vectors kept with their room, by size class (at least 2^k
// elements), and handed to the next list that needs that much.
template <class T> class SpareVectors {
public:
    // Gives `v` room for `n` elements: a kept buffer when one is big enough
    // (and not far too big), else a fresh one.
    void Fit(std::vector<T>& v, size_t n) {
        if (n == 0 || v.capacity() >= n) return;
        if (v.empty()) {
            const size_t k = ClassOf(n);  // its lists may be big enough, those above are
            for (size_t c = k; c < kClasses && c <= k + 2; ++c)
                if (!kept_[c].empty() && kept_[c].back().capacity() >= n) {
                    v = std::move(kept_[c].back());
                    kept_[c].pop_back();
                    return;
                }
        }
        v.reserve(n);
    }
    // Keeps the buffer of `v`, which is left empty with no room.
    void Keep(std::vector<T>& v) {
        const size_t capacity = v.capacity();
        if (capacity == 0) return;
        v.clear();
        const size_t k = ClassOf(capacity);
        std::vector<std::vector<T>>& list = kept_[k];
        if (list.capacity() == 0) list.reserve(kKeptPerClass);
        if (list.size() < kKeptPerClass) list.push_back(std::move(v));
        else std::vector<T>().swap(v);
    }

private:
    static constexpr size_t kClasses = 12;  // the last holds 2048 and more
    // 2^k <= n < 2^(k+1), the last class open-ended.
    static size_t ClassOf(size_t n) {
        size_t k = 0;
        while (k + 1 < kClasses && (size_t(2) << k) <= n) ++k;
        return k;
    }
    static constexpr size_t kKeptPerClass = 64;
    std::vector<std::vector<T>> kept_[kClasses];
};

}  // namespace eng::recycle
