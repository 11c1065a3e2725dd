// A list of at most N elements kept in place, ordered by `Less`, with slot
// numbers handed out from a stack of free slots. Lookups are binary searches
// over the ordered slot list; nothing is allocated.
#pragma once
#include <cstddef>

#include "src/nr/nr_types.h"
#include "zu/sys/zu_memory.h"

namespace NR {

template <class T, int N, class Less>
class FixedList {
public:
    struct Iterator {
        NRint pos;
        FixedList* list;

        T* operator->() const { return list->At(pos); }
        bool operator==(const Iterator& o) const { return pos == o.pos && list == o.list; }
        bool operator!=(const Iterator& o) const { return !(*this == o); }
    };

    // Empty and without a data array until Init.
    FixedList() : less(), num(0), max_used_num(0), used_list(), free_list(), p_data_array(nullptr) {}
    virtual ~FixedList() { Clear(); }

    FixedList(const FixedList&) = delete;
    FixedList& operator=(const FixedList&) = delete;

    static void* operator new(std::size_t size) { return zuMalloc(static_cast<int>(size)); }
    static void* operator new(std::size_t, void* where) { return where; }
    static void operator delete(void* p) { zuFree(p); }
    static void operator delete(void*, void*) {}

    NRbool Init() {
        num = 0;
        for (int k = 0; k < N; k++) free_list[k] = k;
        p_data_array = data_buf;
        return 1;
    }

    NRint Num() const { return num; }
    NRint MaxUsedNum() const { return max_used_num; }

    // Element at an ordered position; null at or past the end.
    T* At(NRint pos) const {
        if (pos < 0 || pos >= num || !p_data_array) return nullptr;
        return &p_data_array[used_list[pos]];
    }
    // Slot number of an element of this list, -1 for anything else.
    NRint SlotOf(const T* x) const {
        if (!p_data_array || x < p_data_array || x >= p_data_array + N) return -1;
        return static_cast<NRint>(x - p_data_array);
    }

    Iterator Begin() { return Iterator{0, this}; }
    Iterator End() { return Iterator{num, this}; }

    // First position whose element does not sort before x.
    NRint BSearchIndex(const T& x, NRint lo, NRint hi) const {
        while (lo < hi) {
            NRint mid = lo + (hi - lo) / 2;
            if (less(p_data_array[used_list[mid]], x)) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }
    NRint SearchIndex(const T& x) const { return BSearchIndex(x, 0, num); }

    Iterator Find(const T& x) {
        NRint pos = SearchIndex(x);
        if (pos < num && !less(x, p_data_array[used_list[pos]])) return Iterator{pos, this};
        return End();
    }

    // Refused (null) when full or when an equal element is present.
    T* Insert(const T& x) {
        if (num >= N || !p_data_array) return nullptr;
        NRint pos = SearchIndex(x);
        if (pos < num && !less(x, p_data_array[used_list[pos]])) return nullptr;
        NRint slot = free_list[N - 1 - num];
        for (NRint k = num; k > pos; k--) used_list[k] = used_list[k - 1];
        used_list[pos] = slot;
        p_data_array[slot] = x;
        num += 1;
        if (max_used_num < num) max_used_num = num;
        return &p_data_array[slot];
    }

    NRbool Erase(Iterator it) {
        if (it.list != this || it.pos < 0 || it.pos >= num) return 0;
        free_list[N - num] = used_list[it.pos];
        for (NRint k = it.pos; k < num - 1; k++) used_list[k] = used_list[k + 1];
        num -= 1;
        return 1;
    }

    void Clear() {
        while (num > 0) {
            free_list[N - num] = used_list[num - 1];
            num -= 1;
        }
    }

private:
    Less less;
    NRint num;
    NRint max_used_num;
    NRint used_list[N];   // slot numbers in ascending order
    NRint free_list[N];   // stack of free slot numbers
    T* p_data_array;
    T data_buf[N];
};

}  // namespace NR
