// Owning pointer of the framework: holding a new object, resetting or
// destroying the holder destroys the object held and releases its memory
// through the allocator.
#pragma once
#include <memory>
#include <type_traits>

#include "src/nr/nr_allocator.h"

namespace NR {

template <class T, class A>
class BasicAutoPtr {
public:
    explicit BasicAutoPtr(T* p_ = nullptr) : alloc(), p(p_) {}
    virtual ~BasicAutoPtr() { free_ptr(); }

    BasicAutoPtr(const BasicAutoPtr&) = delete;
    BasicAutoPtr& operator=(const BasicAutoPtr&) = delete;

    // Takes q, destroying the object held before (holding it again does nothing).
    void Reset(T* q = nullptr) {
        if (q == p) return;
        free_ptr();
        p = q;
    }
    // Gives the object up without destroying it.
    T* Release() {
        T* q = p;
        p = nullptr;
        return q;
    }
    T* Get() const { return p; }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    explicit operator bool() const { return p != nullptr; }

protected:
    // The object's own destructor runs (through its virtual table when it has
    // one) without freeing; the memory goes back through the allocator.
    void free_ptr() {
        if (!p) return;
        T* q = p;
        p = nullptr;
        // A polymorphic object may be held through a base that does not start
        // the block; release the block where the whole object begins.
        void* block = q;
        if constexpr (std::is_polymorphic_v<T>) block = dynamic_cast<void*>(q);
        std::destroy_at(q);
        alloc.deallocate(static_cast<T*>(block), 1);
    }

    A alloc;
    T* p;
};

template <class T>
class AutoPtr : public BasicAutoPtr<T, ZuMallocAllocator<T>> {
public:
    explicit AutoPtr(T* p_ = nullptr) : BasicAutoPtr<T, ZuMallocAllocator<T>>(p_) {}

    AutoPtr& operator=(T* q) {
        this->Reset(q);
        return *this;
    }
};

}  // namespace NR
