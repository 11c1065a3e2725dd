// Allocation on the engine heap for the framework's owning pointers and the
// containers of its users.
#pragma once
#include <cstddef>
#include <new>
#include <utility>

#include "zu/sys/zu_memory.h"

namespace NR {

// Untyped form: blocks from zuMalloc, returned with zuFree.
struct ZuMallocAlloc {
    static void* allocate(std::size_t size) {
        // zuMalloc takes an int; larger requests are exhaustion.
        if (size > static_cast<std::size_t>(0x7FFFFFFF)) EeHalt("ZuMallocAlloc: %zu bytes", size);
        return zuMalloc(static_cast<int>(size));
    }
    static void deallocate(void* p) { zuFree(p); }
};

// Standard-library allocator over the engine heap.
template <class T>
struct ZuMallocAllocator {
    typedef T value_type;

    ZuMallocAllocator() = default;
    template <class U>
    ZuMallocAllocator(const ZuMallocAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n > max_size()) EeHalt("ZuMallocAllocator: %zu elements of %zu bytes", n, sizeof(T));
        return static_cast<T*>(ZuMallocAlloc::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) { ZuMallocAlloc::deallocate(p); }
    std::size_t max_size() const { return static_cast<std::size_t>(0x7FFFFFFF) / sizeof(T); }

    template <class U>
    bool operator==(const ZuMallocAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const ZuMallocAllocator<U>&) const { return false; }
};

// Builds an object on the engine heap, where the owning pointers release it.
template <class T, class... Args>
T* ZuMallocNew(Args&&... args) {
    void* p = ZuMallocAlloc::allocate(sizeof(T));
    return ::new (p) T(std::forward<Args>(args)...);
}

}  // namespace NR
